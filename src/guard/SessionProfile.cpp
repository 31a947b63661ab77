#include "guard/SessionProfile.h"

#include <algorithm>

#include "capture/CaptureReader.h"

namespace {

// The words of a voice row and a loaded row that the profile reads (the engine's
// record layout, docs/capture-file.md): a voice's status (1 audible, 2 virtual), a
// loaded object's unloaded flag and size.
constexpr int kVoiceWordStatus = 7;
constexpr std::uint32_t kVoiceAudible = 1;
constexpr std::uint32_t kVoiceVirtual = 2;
constexpr int kLoadedWordUnloaded = 4;
constexpr int kLoadedWordSize = 5;

}  // namespace

void CSessionProfiler::Add(const SCaptureRecord& record, const CCaptureTables& tables) {
    SSessionProfile& p = m_profile;
    if (!p.bAnyRecord) {
        p.bAnyRecord = true;
        p.llFirstMs = p.llLastMs = record.llTimeMs;
    }
    // Records of another thread may arrive a little out of order.
    p.llFirstMs = std::min(p.llFirstMs, record.llTimeMs);
    p.llLastMs = std::max(p.llLastMs, record.llTimeMs);
    ++p.ullRecords;
    switch (record.eKind) {
        case CAPTURE_EVENT: ++p.events[record.values[0]]; break;
        case CAPTURE_RESOURCE: ++p.resources[record.values[0]]; break;
        case CAPTURE_LOADING:
            if (record.values[1] == QV_LOADING_EVENT_LOAD_FAILED) ++p.loadFailures[record.values[0]];
            break;
        case CAPTURE_MIXER_CHANGE: ++p.ullMixerChanges; break;
        case CAPTURE_TABLE:
            if (record.values[0] == CAPTURE_TABLE_VOICES) AddVoices(tables.Rows(CAPTURE_TABLE_VOICES));
            if (record.values[0] == CAPTURE_TABLE_LOADED) AddLoaded(record.llTimeMs, tables.Rows(CAPTURE_TABLE_LOADED));
            break;
        default: break;
    }
}

void CSessionProfiler::AddVoices(const std::vector<SCaptureRow>& rows) {
    std::int64_t audible = 0, virtualVoices = 0;
    for (const SCaptureRow& row : rows) {
        audible += row.fields[kVoiceWordStatus] == kVoiceAudible;
        virtualVoices += row.fields[kVoiceWordStatus] == kVoiceVirtual;
    }
    SSessionProfile& p = m_profile;
    ++p.ullVoicePolls;
    p.llPeakAudible = std::max(p.llPeakAudible, audible);
    p.llPeakVirtual = std::max(p.llPeakVirtual, virtualVoices);
    p.dSumAudible += static_cast<double>(audible);
    p.dSumVirtual += static_cast<double>(virtualVoices);
}

void CSessionProfiler::AddLoaded(std::int64_t timeMs, const std::vector<SCaptureRow>& rows) {
    std::int64_t bytes = 0;
    for (const SCaptureRow& row : rows)
        if (row.fields[kLoadedWordUnloaded] == 0) bytes += row.fields[kLoadedWordSize];
    SSessionProfile& p = m_profile;
    if (bytes <= p.llPeakLoadedBytes) return;
    p.llPeakLoadedBytes = bytes;
    p.llPeakLoadedMs = timeMs;
    // Only a new peak looks at the objects, and keeps the few biggest: the vector's
    // room is taken once.
    std::vector<SProfileObject>& top = p.peakObjects;
    top.clear();
    top.reserve(QV_PROFILE_PEAK_OBJECTS + 1);
    const auto bigger = [](const SProfileObject& x, const SProfileObject& y) {
        return x.llBytes != y.llBytes ? x.llBytes > y.llBytes : x.llId < y.llId;
    };
    for (const SCaptureRow& row : rows) {
        if (row.fields[kLoadedWordUnloaded] != 0) continue;
        const SProfileObject object{row.llKey, row.fields[kLoadedWordSize]};
        if (top.size() == QV_PROFILE_PEAK_OBJECTS && !bigger(object, top.back())) continue;
        top.insert(std::upper_bound(top.begin(), top.end(), object, bigger), object);
        if (top.size() > QV_PROFILE_PEAK_OBJECTS) top.pop_back();
    }
}

bool ProfileCapture(std::istream& in, SSessionProfile* profile, std::string* error) {
    CCaptureReader reader;
    if (!reader.Open(in, error)) return false;
    CSessionProfiler profiler;
    // One record, reused: its texts and table change keep their room from one record to the next.
    SCaptureRecord record;
    while (reader.Next(&record)) profiler.Add(record, reader.Tables());
    *profile = profiler.Take();
    if (reader.LostBytes() || reader.Cut()) profile->csLoss = reader.LossText();
    return true;
}

/*
 * Builds one session's profile from capture records. Add widens the session's time span, counts
 * each record, and tallies events, resources, failed loads per object and mixer changes. It passes
 * voice and loaded-table polls to AddVoices and AddLoaded. ProfileCapture feeds a whole capture
 * through one reader and then takes the profile.
 */
#include "guard/SessionProfile.h"

#include <algorithm>

#include "capture/CaptureReader.h"
#include "capture/CaptureRows.h"

void CSessionProfiler::Add(const SCaptureRecord& record, const CCaptureTables& tables) {
    SSessionProfile& p = m_profile;
    // The first record sets both ends of the span, so the min and max below start from a real
    // time.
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
            // Of the loading records, only failed loads are counted, keyed by the object's id.
            if (record.values[1] == QV_LOADING_EVENT_LOAD_FAILED) ++p.loadFailures[record.values[0]];
            break;
        case CAPTURE_MIXER_CHANGE: ++p.ullMixerChanges; break;
        case CAPTURE_TABLE:
            // A table record's first value names the polled table. Its rows are the reader's
            // tables as of this record.
            if (record.values[0] == CAPTURE_TABLE_VOICES) AddVoices(tables.Rows(CAPTURE_TABLE_VOICES));
            if (record.values[0] == CAPTURE_TABLE_LOADED) AddLoaded(record.llTimeMs, tables.Rows(CAPTURE_TABLE_LOADED));
            break;
        default: break;
    }
}

void CSessionProfiler::AddVoices(const std::vector<SCaptureRow>& rows) {
    std::int64_t audible = 0, virtualVoices = 0;
    for (const SCaptureRow& row : rows) {
        audible += row.fields[QV_VOICE_WORD_STATUS] == QV_VOICE_AUDIBLE;
        virtualVoices += row.fields[QV_VOICE_WORD_STATUS] == QV_VOICE_VIRTUAL;
    }
    SSessionProfile& p = m_profile;
    // Every poll adds to the poll count and to both sums, even one with no rows, which adds 0 to
    // each sum.
    ++p.ullVoicePolls;
    p.llPeakAudible = std::max(p.llPeakAudible, audible);
    p.llPeakVirtual = std::max(p.llPeakVirtual, virtualVoices);
    p.dSumAudible += static_cast<double>(audible);
    p.dSumVirtual += static_cast<double>(virtualVoices);
}

void CSessionProfiler::AddLoaded(std::int64_t timeMs, const std::vector<SCaptureRow>& rows) {
    std::int64_t bytes = 0;
    for (const SCaptureRow& row : rows)
        if (row.fields[QV_LOADED_WORD_UNLOADED] == 0) bytes += row.fields[QV_LOADED_WORD_SIZE];
    SSessionProfile& p = m_profile;
    // Equal bytes keep the earlier peak and its objects. For example, polls of 500, 800 and 800
    // keep the time and objects of the first 800.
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
        if (row.fields[QV_LOADED_WORD_UNLOADED] != 0) continue;
        const SProfileObject object{row.llKey, row.fields[QV_LOADED_WORD_SIZE]};
        // The list stays sorted by bytes falling, then by id rising. Once it is full, an object no
        // bigger than the last is skipped; otherwise it is inserted in order and the smallest is
        // dropped.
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
    // csLoss is set only when the reader lost bytes or the file was cut.
    if (reader.LostBytes() || reader.Cut()) profile->csLoss = reader.LossText();
    return true;
}

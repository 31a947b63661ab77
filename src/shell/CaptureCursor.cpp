#include "shell/CaptureCursor.h"

#include <climits>
#include <utility>
#include <fstream>
#include <mutex>
#include <optional>

#include "capture/CaptureReader.h"
#include "shell/PolledRows.h"

namespace {
// How many records a reading goes through between looks for a newer moment.
constexpr std::uint64_t kLookEvery = 1024;
}  // namespace

struct CCaptureCursor::SShared {
    SShared(std::string path, SyncPoints syncPoints, SLists lists)
        : csPath(std::move(path)), syncPoints(std::move(syncPoints)), lists(std::move(lists)) {}

    // What a reading job does: the latest moment, until none is waiting.
    void Run();
    // Reads the tables up to the moment; false when a newer moment overtook the
    // reading, or the file cannot be read.
    bool ReadTo(std::int64_t ms);
    // Opens the file again, at the sync point if there is one.
    bool Restart(const CCaptureLoader::SSyncPoint* at);
    bool Waiting() {
        std::lock_guard guard(lock);
        return pending.has_value();
    }

    // Guards what follows, and the handing of a reading's tables to the lists.
    std::mutex lock;
    struct SMoment {
        std::int64_t llMs;
        INameResolver* pResolver;
    };
    std::optional<SMoment> pending;
    bool bQueued = false;  // a job is posted or running
    bool bStopped = false;

    // The reading's, on the thread that reads.
    const std::string csPath;
    const SyncPoints syncPoints;
    const SLists lists;
    std::ifstream file;
    std::optional<CCaptureReader> reader;
    // Every record up to this time has been read (of the last one's time, maybe not all).
    std::int64_t llReadTo = LLONG_MIN;
};

CCaptureCursor::CCaptureCursor(std::string path, SyncPoints syncPoints, SLists lists, CEngineCallThread* thread,
                               CTimeLink& link)
    : m_shared(std::make_shared<SShared>(std::move(path), std::move(syncPoints), std::move(lists))),
      m_pThread(thread),
      m_link(link) {
    m_link.Watch(this);
}

CCaptureCursor::~CCaptureCursor() {
    m_link.Unwatch(this);
    {
        std::lock_guard guard(m_shared->lock);
        m_shared->bStopped = true;
        m_shared->pending.reset();
    }
    const SLists& lists = m_shared->lists;
    if (lists.pVoices) lists.pVoices->ForgetCapture();
    if (lists.pObjects) lists.pObjects->ForgetCapture();
    if (lists.pLoaded) lists.pLoaded->ForgetCapture();
}

void CCaptureCursor::ShowAt(std::int64_t ms) {
    INameResolver* resolver = m_shared->lists.resolver ? m_shared->lists.resolver() : nullptr;
    {
        std::lock_guard guard(m_shared->lock);
        m_shared->pending = SShared::SMoment{ms, resolver};
        if (std::exchange(m_shared->bQueued, true)) return;  // the job running takes it next
    }
    std::shared_ptr<SShared> shared = m_shared;
    auto job = [shared] { shared->Run(); };
    if (!m_pThread || !m_pThread->Post(job)) job();
}

void CCaptureCursor::SShared::Run() {
    for (;;) {
        SMoment moment{};
        {
            std::lock_guard guard(lock);
            if (bStopped || !pending) {
                bQueued = false;
                return;
            }
            moment = *pending;
            pending.reset();
        }
        if (!ReadTo(moment.llMs)) continue;
        const CCaptureTables& tables = reader->Tables();
        auto voices = RecordsOf<CNorvVoiceRecord>(tables.Rows(CAPTURE_TABLE_VOICES));
        auto micros = RecordsOf<CNorvMicro>(tables.Rows(CAPTURE_TABLE_MICROPHONES));
        auto objects = RecordsOf<CNorvObjectRecord>(tables.Rows(CAPTURE_TABLE_OBJECTS));
        auto loaded = RecordsOf<CNorvLoadedObjectRecord>(tables.Rows(CAPTURE_TABLE_LOADED));
        std::lock_guard guard(lock);
        if (bStopped || pending) continue;  // gone, or overtaken
        if (lists.pVoices) lists.pVoices->ShowCaptured(std::move(voices));
        if (lists.pObjects) lists.pObjects->ShowCaptured(std::move(micros), std::move(objects));
        if (lists.pLoaded) lists.pLoaded->ShowCaptured(loaded, moment.pResolver);
    }
}

bool CCaptureCursor::SShared::ReadTo(std::int64_t ms) {
    std::vector<CCaptureLoader::SSyncPoint> points;
    {
        // The loader goes once the cursor has stopped, not before.
        std::lock_guard guard(lock);
        if (bStopped) return false;
        if (syncPoints) points = syncPoints();
    }
    // The last sync point at or before the moment (they come in file order).
    std::optional<CCaptureLoader::SSyncPoint> nearest;
    for (const CCaptureLoader::SSyncPoint& point : points)
        if (point.llTimeMs <= ms) nearest = point;
    const bool onwards = reader && ms >= llReadTo && (!nearest || nearest->ullOffset <= reader->Position());
    if (!onwards && !Restart(nearest ? &*nearest : nullptr)) return false;
    reader->StopAfter(ms);
    SCaptureRecord record;
    std::uint64_t records = 0;
    while (reader->Next(&record)) {
        llReadTo = record.llTimeMs;
        if (++records % kLookEvery == 0 && Waiting()) return false;
    }
    llReadTo = ms;
    return true;
}

bool CCaptureCursor::SShared::Restart(const CCaptureLoader::SSyncPoint* at) {
    reader.reset();
    llReadTo = LLONG_MIN;
    file.close();
    file.clear();
    file.open(csPath, std::ios::binary);
    reader.emplace();
    std::string error;
    // Files of the versions before the polled tables have no state to show.
    if (!file || !reader->Open(file, &error) || reader->Version() < 3 || (at && !reader->ResumeAt(at->ullOffset))) {
        reader.reset();
        return false;
    }
    return true;
}

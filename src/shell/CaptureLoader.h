#pragma once
// Opens a capture file as a session without an engine: a thread of the loader's
// own reads it record by record and hands each to the source of its kind, which
// keeps it and shows it as if it had just arrived, and to the session's timeline
// (every kind, a poll with its table whole as of it). The first records are on
// screen at once; the rest follow while the user works, and the loader tells how
// far it got. It notes the sync points it passes, where a reader may start later
// with the polled tables whole.

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/WindowMessages.h"
#include "capture/CaptureReader.h"
#include "loggers/LoggerSource.h"
#include "shell/SessionTap.h"
#include "timeline/SessionTimeline.h"

class CCaptureLoader {
public:
    // The file opened and its header read; none, with the reason, when it cannot be
    // opened or is no capture this program reads.
    static std::unique_ptr<CCaptureLoader> Open(const std::string& path, std::string* error);
    // Stops reading and waits for the thread.
    ~CCaptureLoader();
    CCaptureLoader(const CCaptureLoader&) = delete;
    CCaptureLoader& operator=(const CCaptureLoader&) = delete;

    // The source that takes a kind's records; none for a kind no logger shows.
    using SourceOf = std::function<CLoggerSource*(ECaptureKind)>;
    // Takes a record no logger shows (a scene notice); false when it was not understood.
    using OtherSink = std::function<bool(const SCaptureRecord&)>;
    // Reads on; the target hears doneMessage once, when the whole file is read.
    void Start(SourceOf sourceOf, OtherSink other, IMessageTarget* target, std::uint32_t doneMessage);
    // Every record read goes to the timeline too (given before Start; none: not).
    void FeedTimeline(CSessionTimeline* timeline) { m_pTimeline = timeline; }
    // And to the listener, which hears the file's end (given before Start; none: not).
    void FeedListener(ISessionListener* listener) { m_pListener = listener; }

    // A sync point passed: its time, where it starts in the file, and how many
    // records the writer had written before it.
    struct SSyncPoint {
        std::int64_t llTimeMs = 0;
        std::uint64_t ullOffset = 0;
        std::uint64_t ullRecords = 0;
        bool operator==(const SSyncPoint&) const = default;
    };
    // The sync points read past so far, in file order (a copy, from any thread). One
    // that a damaged stretch resumed at is not among them.
    std::vector<SSyncPoint> SyncPoints() const;

    const std::string& Path() const { return m_csPath; }
    const SCaptureHeader& Header() const { return m_reader.Header(); }
    std::uint64_t FileSize() const { return m_ullSize; }
    // Bytes read so far, and records handed on.
    std::uint64_t Position() const { return m_ullPosition; }
    std::uint64_t Records() const { return m_ullRecords; }
    bool Finished() const { return m_bFinished; }
    // Once finished: the records read, and what was lost on the way, if anything.
    std::string Summary() const;

private:
    CCaptureLoader(std::string path, std::uint64_t size) : m_csPath(std::move(path)), m_ullSize(size) {}
    void Run(const SourceOf& sourceOf, const OtherSink& other, IMessageTarget* target, std::uint32_t doneMessage);
    // Whether a sync point starts at offset; its values when it does.
    bool SyncPointAt(std::uint64_t offset, SSyncPoint* point);

    const std::string m_csPath;
    const std::uint64_t m_ullSize;
    std::ifstream m_file;
    CCaptureReader m_reader;
    CSessionTimeline* m_pTimeline = nullptr;
    ISessionListener* m_pListener = nullptr;
    std::ifstream m_peek;  // the same file, read only where a sync point is due
    mutable std::mutex m_syncLock;
    std::vector<SSyncPoint> m_syncPoints;
    std::atomic<std::uint64_t> m_ullPosition{0};
    std::atomic<std::uint64_t> m_ullRecords{0};
    std::atomic<bool> m_bFinished{false};
    std::atomic<bool> m_bStop{false};
    mutable std::mutex m_summaryLock;
    std::string m_csSummary;
    std::thread m_thread;
};

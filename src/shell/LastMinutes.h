#pragma once
// The last minutes of the application's session kept in memory, whether a capture
// is recorded or not, to be written out as a capture after something worth keeping
// happened. It listens at the session's tap, so it keeps what a capture would:
// every notification, mixer change and connection marker, and the lists' polls
// while the session polls them. A save runs on a thread of its own: the window
// never waits for the disk.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "capture/CaptureRing.h"
#include "shell/SessionTap.h"

inline constexpr int QV_LAST_MINUTES = 5;

// How a save ended: the file written, or why not.
struct SLastMinutesSaved {
    bool bSaved = false;
    std::string csPath;
    std::string csError;      // when not saved
    std::uint64_t ullRecords = 0;  // kept when the save began
    std::uint64_t ullBytes = 0;
};

class CLastMinutes final : public ISessionListener {
public:
    explicit CLastMinutes(int minutes = QV_LAST_MINUTES, std::size_t maxBytes = QV_CAPTURE_RING_BYTES)
        : m_nMinutes(minutes), m_ring(static_cast<std::int64_t>(minutes) * 60'000, maxBytes) {}
    // Waits for a save under way.
    ~CLastMinutes();
    CLastMinutes(const CLastMinutes&) = delete;
    CLastMinutes& operator=(const CLastMinutes&) = delete;

    void Add(const SCaptureRecord& record) override;
    void AddTable(std::uint8_t table, std::int64_t timeMs, const std::vector<SCaptureRow>& rows) override;

    int Minutes() const { return m_nMinutes; }
    // Whether anything was ever kept (a session that never connected keeps nothing).
    bool Kept() const { return m_bKept.load(std::memory_order_relaxed); }
    std::uint64_t Bytes() const { return m_ring.Bytes(); }
    std::uint64_t Records() const { return m_ring.Records(); }
    const CCaptureRing& Ring() const { return m_ring; }

    // Writes what is kept to path as a capture, on a thread of its own; done hears how
    // it ended, on that thread. False, and nothing started, while a save runs.
    bool SaveInBackground(std::string path, SCaptureHeader header, std::function<void(const SLastMinutesSaved&)> done);
    bool Saving() const { return m_bSaving.load(); }
    // Returns once no save runs (its done heard).
    void WaitForSave();

private:
    const int m_nMinutes;
    CCaptureRing m_ring;
    std::atomic<bool> m_bKept{false};
    std::atomic<bool> m_bSaving{false};
    std::mutex m_saveLock;  // the thread below, started and joined on the user's thread
    std::thread m_saver;
};

// "last-minutes-20261213-210830.qvc": the file a save suggests, by the local time of ms.
std::string LastMinutesFileName(std::int64_t ms);

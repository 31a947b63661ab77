#pragma once
// The clock of a session's polls: while anyone holds it (a capture being recorded,
// the timeline's viewer), a thread of its own calls the tick every interval. The
// tick only asks for polls, which never wait, so stopping the clock waits for
// nothing but a tick under way. Holds are counted; they are taken and let go on
// one thread (the user's).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

inline constexpr std::chrono::milliseconds QV_SESSION_POLL_INTERVAL{1000};

class CSessionPolls {
public:
    explicit CSessionPolls(std::function<void()> tick, std::chrono::milliseconds interval = QV_SESSION_POLL_INTERVAL)
        : m_tick(std::move(tick)), m_interval(interval) {}
    ~CSessionPolls() { Stop(); }
    CSessionPolls(const CSessionPolls&) = delete;
    CSessionPolls& operator=(const CSessionPolls&) = delete;

    // Counted: the first hold starts the clock (with a tick at once), letting go of
    // the last stops it. Letting go of more than was held does nothing. Whether the
    // clock started or stopped.
    bool Hold(bool hold);
    // From any thread.
    bool Held() const { return m_nHolds.load() > 0; }
    // No tick after this returns, and the holds are forgotten (the project closes).
    void Stop();

private:
    void Loop();

    const std::function<void()> m_tick;
    const std::chrono::milliseconds m_interval;
    std::atomic<int> m_nHolds{0};
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_bStopping = false;
    std::thread m_thread;
};

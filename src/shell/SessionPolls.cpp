/*
 * Runs a counted clock: the first Hold(true) starts a thread running Loop, and the last
 * Hold(false) or Stop ends it. Loop calls the tick outside the lock, then waits for the interval
 * on the condition variable, so Stop's flag and notify cut that wait short.
 */
#include "shell/SessionPolls.h"

bool CSessionPolls::Hold(bool hold) {
    if (hold) {
        if (m_nHolds++ > 0) return false;
        std::lock_guard lock(m_lock);
        m_bStopping = false;
        m_thread = std::thread([this] { Loop(); });
        return true;
    }
    int holds = m_nHolds.load();
    // Decrements only while the count is above zero, so an extra release leaves it at 0. On exit,
    // holds is the value before the decrement, so 1 means this call let go of the last hold.
    while (holds > 0 && !m_nHolds.compare_exchange_weak(holds, holds - 1)) {
    }
    if (holds != 1) return false;
    Stop();
    return true;
}

void CSessionPolls::Stop() {
    m_nHolds = 0;
    std::thread thread;
    {
        std::lock_guard lock(m_lock);
        m_bStopping = true;
        thread = std::move(m_thread);
    }
    m_wake.notify_all();
    if (thread.joinable()) thread.join();
}

void CSessionPolls::Loop() {
    std::unique_lock lock(m_lock);
    while (!m_bStopping) {
        lock.unlock();
        m_tick();
        lock.lock();
        m_wake.wait_for(lock, m_interval, [this] { return m_bStopping; });
    }
}

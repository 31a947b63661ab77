#pragma once
// The thread that makes the commanders' engine calls, so that the window never
// waits on the engine: a game stopped at a breakpoint answers nothing until the
// call time-out, and only this thread waits for it. An engine object belongs to
// the thread that opened it (its answers are queued for that thread), so a
// commander's objects are opened, called and released here and nowhere else.
// Jobs run one at a time, in the order they were given.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class CEngineCallThread {
public:
    CEngineCallThread();
    // Jobs not started yet are dropped; the one running is waited for.
    ~CEngineCallThread();
    CEngineCallThread(const CEngineCallThread&) = delete;
    CEngineCallThread& operator=(const CEngineCallThread&) = delete;

    // False once the thread is stopping: the job is dropped.
    bool Post(std::function<void()> job);
    // Runs the job after those given before it and waits for it; on this thread
    // itself the job runs at once.
    void Run(const std::function<void()>& job);
    // Waits until every job given so far has run.
    void Drain();
    bool IsCallingThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void Loop();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_bStopping = false;
    std::thread m_thread;
};

// Runs the job on the thread when there is one and in place when there is none
// (a project without widgets, a test's host).
inline void RunOnEngineThread(CEngineCallThread* thread, const std::function<void()>& job) {
    if (thread) thread->Run(job);
    else job();
}

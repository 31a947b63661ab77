/*
 * Runs posted jobs one at a time, in order, on one worker thread started in the constructor. Post
 * queues a job, Run queues one and blocks on its own flag until it has run, and Drain waits behind
 * everything queued so far. The destructor stops the loop and joins. The mutex guards the queue
 * and the stopping flag; each job runs with it released, so a job may post further jobs.
 */
#include "live/EngineCallThread.h"

// m_thread is the last member declared, so the lock, queue and flag are built before Loop starts
// using them.
CEngineCallThread::CEngineCallThread() : m_thread([this] { Loop(); }) {}

CEngineCallThread::~CEngineCallThread() {
    {
        std::lock_guard lock(m_lock);
        m_bStopping = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

bool CEngineCallThread::Post(std::function<void()> job) {
    {
        std::lock_guard lock(m_lock);
        if (m_bStopping) return false;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return true;
}

void CEngineCallThread::Run(const std::function<void()>& job) {
    if (IsCallingThread()) {
        job();
        return;
    }
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done = false;
    const bool posted = Post([&] {
        job();
        std::lock_guard lock(doneLock);
        done = true;
        doneSignal.notify_one();
    });
    // A refused post means the job was dropped and will never set done, so Run returns at once
    // instead of waiting forever.
    if (!posted) return;
    std::unique_lock lock(doneLock);
    doneSignal.wait(lock, [&] { return done; });
}

void CEngineCallThread::Drain() {
    if (IsCallingThread()) return;
    Run([] {});
}

void CEngineCallThread::Loop() {
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStopping || !m_jobs.empty(); });
        // Stopping wins over any jobs still queued; the destructor has already cleared them, so
        // none of them run.
        if (m_bStopping) return;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

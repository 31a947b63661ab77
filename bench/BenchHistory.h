#pragma once
// The event history as an open event logger keeps it, for benchmarks: the event
// source, one registered view queue, and the view's thread that lets the logger's
// view-model drain the queue into the rows it keeps. Also the process's resident
// memory, to weigh what the records cost.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include "loggers/EventLogger.h"
#include "loggers/LoggerRows.h"

inline std::size_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// A project that only takes note of changes.
struct BenchProject final : IProjectDocument {
    void SetModifiedFlag(bool) override {}
    bool ReadsFromEditor() const override { return false; }
    INameResolver* NameResolver() override { return nullptr; }
};

// The event logger view's thread: woken by its queue's message, it lets the
// view-model drain the queue into the rows it keeps.
class CBenchHistoryView final : public IMessageTarget {
public:
    CBenchHistoryView(CEventLoggerViewerDoc& document, CLoggerSource& source)
        : m_rows(document, source, *this, [](const CInfoContainer& r, std::int32_t column) {
              return EventCellText(static_cast<const CEventInfoContainer&>(r), column);
          }) {}
    void PostMessage(std::uint32_t, std::uintptr_t wParam, std::intptr_t) override {
        {
            std::lock_guard lock(m_lock);
            m_posted.push_back(wParam);
        }
        m_cv.notify_one();
    }
    void SendMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
    // As the application's window does with a timer: called on the view's thread only.
    bool PostMessageAfter(std::uint32_t ms, std::uint32_t, std::uintptr_t wParam, std::intptr_t) override {
        std::lock_guard lock(m_lock);
        m_later.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), wParam});
        return true;
    }
    void Start() { m_rows.Start(); }
    void Run() {
        for (;;) {
            std::uintptr_t wParam;
            {
                std::unique_lock lock(m_lock);
                const auto due = [this] { return !m_later.empty() && m_later.front().first <= std::chrono::steady_clock::now(); };
                while (m_posted.empty() && !m_bStop && !due()) {
                    if (m_later.empty())
                        m_cv.wait(lock);
                    else
                        m_cv.wait_until(lock, m_later.front().first);
                }
                if (m_posted.empty() && !due()) return;
                if (!m_posted.empty()) {
                    wParam = m_posted.front();
                    m_posted.pop_front();
                } else {
                    wParam = m_later.front().second;
                    m_later.pop_front();
                }
            }
            m_rows.OnQueueMessage(wParam);
            m_shown = m_rows.RowCount();
        }
    }
    void Stop() {
        {
            std::lock_guard lock(m_lock);
            m_bStop = true;
        }
        m_cv.notify_one();
    }
    std::size_t Shown() const { return m_shown; }

private:
    CLoggerRows m_rows;
    std::atomic<std::size_t> m_shown{0};
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::deque<std::uintptr_t> m_posted;
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::uintptr_t>> m_later;
    bool m_bStop = false;
};

// An event source with an open logger's view draining it on its own thread, for
// the lifetime of the object.
class CBenchHistory {
public:
    CBenchHistory() : m_source(nullptr), m_view((m_document.Initialise(&m_project), m_document), m_source) {
        m_view.Start();
        m_thread = std::thread([this] { m_view.Run(); });
    }
    ~CBenchHistory() {
        m_view.Stop();
        m_thread.join();
    }
    CBenchHistory(const CBenchHistory&) = delete;
    CBenchHistory& operator=(const CBenchHistory&) = delete;

    CEventLoggerSource& Source() { return m_source; }
    // Waits until the view shows n records.
    void WaitShown(std::size_t n) const {
        while (m_view.Shown() < n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    BenchProject m_project;
    CEventLoggerViewerDoc m_document;
    CEventLoggerSource m_source;
    CBenchHistoryView m_view;
    std::thread m_thread;
};

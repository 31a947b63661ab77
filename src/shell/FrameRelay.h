#pragma once
// The main frame as the link's threads see it. The frame is set and cleared on the
// user's thread; the worker, the engine-call thread and a teardown still running
// post to it from theirs. Once Set(nullptr) returns nothing more reaches the old
// frame, so a link taken down after its window closed cannot post into it.

#include <functional>
#include <mutex>

#include "base/WindowMessages.h"

class CFrameRelay final : public IMessageTarget {
public:
    // Sees every message posted, on the posting thread, before the frame does (or
    // when there is none): the project notes a lost link there. Set before any
    // thread posts; it is not guarded.
    void SetWatcher(std::function<void(std::uint32_t)> watcher) { m_watcher = std::move(watcher); }
    void Set(IMessageTarget* frame) {
        std::lock_guard lock(m_lock);
        m_pFrame = frame;
    }
    void PostMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        if (m_watcher) m_watcher(message);
        std::lock_guard lock(m_lock);
        if (m_pFrame) m_pFrame->PostMessage(message, wParam, lParam);
    }
    // Waits for the frame's thread: not under the lock, and only from that thread.
    void SendMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        IMessageTarget* frame;
        {
            std::lock_guard lock(m_lock);
            frame = m_pFrame;
        }
        if (frame) frame->SendMessage(message, wParam, lParam);
    }

private:
    std::function<void(std::uint32_t)> m_watcher;
    std::mutex m_lock;
    IMessageTarget* m_pFrame = nullptr;
};

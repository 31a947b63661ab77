#pragma once
// The main frame's part in quorvel-cli: what the project posts to its window (a
// queue drained, the link lost, a refused caller) waits here for the main thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "base/WindowMessages.h"

class CCliFrame final : public IMessageTarget {
public:
    void PostMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) override {
        {
            std::lock_guard lock(m_lock);
            m_messages.push_back({message, wParam});
        }
        m_cv.notify_all();
    }
    void SendMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {}  // the status bar: nothing to redraw
    struct Message {
        std::uint32_t ulMessage = 0;  // 0 when none came within the time-out
        std::uintptr_t wParam = 0;
    };
    Message Wait(std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_lock);
        if (!m_cv.wait_for(lock, timeout, [this] { return !m_messages.empty(); })) return {};
        const Message message = m_messages.front();
        m_messages.pop_front();
        return message;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::deque<Message> m_messages;
};

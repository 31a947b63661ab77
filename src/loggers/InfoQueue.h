#pragma once
// The records waiting for one open view. A queue wakes its view only when it goes
// from empty to one record, so a burst of notifications costs one message. The
// message carries the queue's id: its view compares it with the id of the queue it
// holds, and never takes the message's word for where a queue is.
//
// A queue may be bounded: the thread that delivers notifications then waits for
// room, so a reader slower than the engine slows the engine down (through the
// link's back-pressure) instead of letting the queue grow without end.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

#include "base/WindowMessages.h"
#include "loggers/InfoContainer.h"

class CInfoQueue {
public:
    CInfoQueue(IMessageTarget* target, std::uint32_t message);
    ~CInfoQueue() { Clear(); }
    CInfoQueue(const CInfoQueue&) = delete;
    CInfoQueue& operator=(const CInfoQueue&) = delete;

    void SetTarget(IMessageTarget* target, std::uint32_t message);
    void Detach() { SetTarget(nullptr, 0); }
    // Unique in the process, never 0; the wParam of the queue's messages.
    std::uintptr_t Id() const { return m_ulId; }

    // At most this many records wait; 0 for no bound (the default).
    void SetCapacity(std::size_t records);
    // Takes a reference of its own. True when the queue is full afterwards.
    bool Push(CInfoContainer* record);
    // Returns once the queue has room, is detached, or the time limit passed.
    void WaitForRoom(std::chrono::milliseconds limit);
    // The oldest record with the caller's reference, or none.
    CInfoContainer* Pop();
    std::size_t Count();
    void Clear();

private:
    bool Full() const { return m_ulCapacity && m_records.size() >= m_ulCapacity; }

    std::mutex m_lock;
    std::condition_variable m_room;
    std::deque<CInfoContainer*> m_records;
    std::size_t m_ulCapacity = 0;
    IMessageTarget* m_pTarget;
    std::uint32_t m_ulMessage;
    const std::uintptr_t m_ulId;
};

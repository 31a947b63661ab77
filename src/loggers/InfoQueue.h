#pragma once
// Where one open view stands in its source's records: the next record it has not
// taken. The records stay in the source's slots; the queue holds a place, not
// copies, so a view that is behind costs nothing per record and a refresh from
// history is a move of that place. A queue wakes its view only when it had caught
// up and a record came, so a burst of notifications costs one message. The message
// carries the queue's id: its view compares it with the id of the queue it holds,
// and never takes the message's word for where a queue is.
//
// A queue may be bounded: the thread that delivers notifications then waits for
// room, so a reader slower than the engine slows the engine down (through the
// link's back-pressure) instead of letting the records wait without end.
//
// Everything but the id is kept under the source's lock.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <vector>

#include "base/WindowMessages.h"
#include "loggers/HistorySlot.h"
#include "loggers/InfoContainer.h"

class CLoggerSource;

class CInfoQueue {
public:
    CInfoQueue(CLoggerSource& source, IMessageTarget* target, std::uint32_t message, std::uint64_t next);
    CInfoQueue(const CInfoQueue&) = delete;
    CInfoQueue& operator=(const CInfoQueue&) = delete;

    void SetTarget(IMessageTarget* target, std::uint32_t message);
    void Detach() { SetTarget(nullptr, 0); }
    // Unique in the process, never 0; the wParam of the queue's messages.
    std::uintptr_t Id() const { return m_ulId; }
    // None once the source removed the queue or went.
    CLoggerSource* Source() const { return m_pSource.load(); }

    // At most this many records wait; 0 for no bound (the default).
    void SetCapacity(std::size_t records);
    // Returns once the queue has room, is detached, or the time limit passed.
    void WaitForRoom(std::chrono::milliseconds limit);
    // The oldest waiting record, made for the caller with the caller's reference, or none.
    CInfoContainer* Pop();
    std::size_t Count();
    // Nothing waits any more: the queue stands after the newest record.
    void Clear();

private:
    friend class CLoggerSource;
    bool Full(std::uint64_t end) const { return m_ulCapacity && end - m_ullNext >= m_ulCapacity; }

    std::atomic<CLoggerSource*> m_pSource;  // none once the source is gone
    IMessageTarget* m_pTarget;
    std::uint32_t m_ulMessage;
    std::uint64_t m_ullNext;
    bool m_bWaiting = true;  // caught up: the next record wakes the view
    std::size_t m_ulCapacity = 0;
    std::condition_variable m_room;  // waited on with the source's lock
    const std::uintptr_t m_ulId;
    // Records taken out of the source ahead of the view, a thousand for one hold of
    // the source's lock, and handed to the view a message's worth at a time. Only the
    // view's thread reads them; a refresh or a clear has them let go before the next take.
    std::vector<SHistoryRead> m_ahead;
    std::size_t m_ulAheadAt = 0;
    IMessageTarget* m_pAheadTarget = nullptr;
    std::uint32_t m_ulAheadMessage = 0;
    std::atomic<bool> m_bDropAhead{false};
};

/*
 * Implements a view's queue as a position in its source's records; each change is made under the
 * source's lock, after checking that the queue still has a source. Changes of target, capacity or
 * position wake the writers blocked in WaitForRoom through the queue's condition variable. Pop and
 * Count read through the source, and Clear moves the position to the source's end.
 */
#include "loggers/InfoQueue.h"

#include "loggers/LoggerSource.h"

namespace {
std::atomic<std::uintptr_t> g_ulLastQueueId{0};
}

CInfoQueue::CInfoQueue(CLoggerSource& source, IMessageTarget* target, std::uint32_t message, std::uint64_t next)
    : m_pSource(&source), m_pTarget(target), m_ulMessage(message), m_ullNext(next),
      m_ulId(g_ulLastQueueId.fetch_add(1, std::memory_order_relaxed) + 1) {}

void CInfoQueue::SetTarget(IMessageTarget* target, std::uint32_t message) {
    CLoggerSource* source = m_pSource.load();
    if (!source) {
        m_pTarget = target;  // nobody else looks at a queue its source let go of
        m_ulMessage = message;
        return;
    }
    std::lock_guard lock(source->m_lock);
    m_pTarget = target;
    m_ulMessage = message;
    m_room.notify_all();  // nobody drains a detached queue: its writers stop waiting
}

void CInfoQueue::SetCapacity(std::size_t records) {
    CLoggerSource* source = m_pSource.load();
    if (!source) return;
    std::lock_guard lock(source->m_lock);
    m_ulCapacity = records;
    m_room.notify_all();
}

void CInfoQueue::WaitForRoom(std::chrono::milliseconds limit) {
    CLoggerSource* source = m_pSource.load();
    if (!source) return;
    std::unique_lock lock(source->m_lock);
    m_room.wait_for(lock, limit, [&] {
        // The wait also ends when the source let go of the queue or the queue was detached; with
        // capacity 0, Full is false and it returns at once.
        return m_pSource.load(std::memory_order_relaxed) != source || !m_pTarget || !Full(source->m_store.End());
    });
}

CInfoContainer* CInfoQueue::Pop() {
    CLoggerSource* source = m_pSource.load();
    if (!source) return nullptr;
    CInfoContainer* record = nullptr;
    // The extra reference taken in the callback is the one Pop hands to its caller.
    source->TakeMadeRecords(*this, 1, [&](CInfoContainer* made) {
        made->AddRef();
        record = made;
    }, false);
    return record;
}

std::size_t CInfoQueue::Count() {
    CLoggerSource* source = m_pSource.load();
    if (!source) return 0;
    std::lock_guard lock(source->m_lock);
    // A queue whose next record was already dropped counts from First(), not from below it.
    const std::uint64_t next = std::max(m_ullNext, source->m_store.First());
    return static_cast<std::size_t>(source->m_store.End() - next);
}

void CInfoQueue::Clear() {
    CLoggerSource* source = m_pSource.load();
    if (!source) return;
    std::lock_guard lock(source->m_lock);
    m_ullNext = source->m_store.End();
    // Records already taken ahead are marked to be let go, and the queue is caught up again, so
    // the next record wakes the view.
    m_bDropAhead = true;
    m_bWaiting = true;
    m_room.notify_all();
    source->Retain();
}

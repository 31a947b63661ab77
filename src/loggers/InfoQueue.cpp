#include "loggers/InfoQueue.h"

#include <atomic>

namespace {
std::atomic<std::uintptr_t> g_ulLastQueueId{0};
}

CInfoQueue::CInfoQueue(IMessageTarget* target, std::uint32_t message)
    : m_pTarget(target), m_ulMessage(message), m_ulId(g_ulLastQueueId.fetch_add(1, std::memory_order_relaxed) + 1) {}

void CInfoQueue::SetTarget(IMessageTarget* target, std::uint32_t message) {
    {
        std::lock_guard lock(m_lock);
        m_pTarget = target;
        m_ulMessage = message;
    }
    m_room.notify_all();  // nobody drains a detached queue: its writers stop waiting
}

void CInfoQueue::SetCapacity(std::size_t records) {
    {
        std::lock_guard lock(m_lock);
        m_ulCapacity = records;
    }
    m_room.notify_all();
}

void CInfoQueue::WaitForRoom(std::chrono::milliseconds limit) {
    std::unique_lock lock(m_lock);
    m_room.wait_for(lock, limit, [this] { return !Full() || !m_pTarget; });
}

bool CInfoQueue::Push(CInfoContainer* record) {
    std::lock_guard lock(m_lock);
    record->AddRef();
    m_records.push_back(record);
    if (m_records.size() == 1 && m_pTarget) m_pTarget->PostMessage(m_ulMessage, m_ulId, 0);
    return Full();
}

CInfoContainer* CInfoQueue::Pop() {
    CInfoContainer* record;
    bool room;
    {
        std::lock_guard lock(m_lock);
        if (m_records.empty()) return nullptr;
        record = m_records.front();
        m_records.pop_front();
        room = m_ulCapacity && m_records.size() + 1 == m_ulCapacity;  // it was full
    }
    if (room) m_room.notify_all();
    return record;
}

std::size_t CInfoQueue::Count() {
    std::lock_guard lock(m_lock);
    return m_records.size();
}

void CInfoQueue::Clear() {
    std::deque<CInfoContainer*> released;
    {
        std::lock_guard lock(m_lock);
        released.swap(m_records);
    }
    for (CInfoContainer* record : released) record->Release();
}

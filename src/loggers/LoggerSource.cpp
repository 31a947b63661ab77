#include "loggers/LoggerSource.h"

#include "connection/ConnectionResults.h"

#include <new>
#include <utility>
#include <vector>

namespace {

// How long a notification waits for a full queue before it goes on anyway: long
// enough for any reader that is alive, short enough that a stuck one hangs nothing.
constexpr std::chrono::milliseconds kQueueRoomWait{2000};

}  // namespace

CLoggerSource::~CLoggerSource() {
    m_queues.clear();
    EmptyHistory();
}

void CLoggerSource::UnregisterCookie() {
    if (m_ulCookie) CSourceCookies::Instance().Unregister(m_ulCookie);
    m_ulCookie = 0;
}

bool IsNotConnectedCode(RpcResult code) {
    const auto c = static_cast<std::uint32_t>(code);
    const auto n = static_cast<std::uint32_t>(CONN_E_NOT_CONNECTED);
    return (c & 0x80000000u) == (n & 0x80000000u) && (c & 0xFFFFu) == (n & 0xFFFFu);
}

RpcResult CLoggerSource::Enable(bool enable) {
    // The engine is called without the source's lock: a notification that arrives
    // meanwhile needs that lock on the worker thread, and the call may wait for
    // the engine for seconds.
    RpcPtr<INorvMonitorManager> manager;
    RpcResult r = m_pOwner ? m_pOwner->GetEngineInfo(&manager) : CONN_E_NOT_CONNECTED;
    if (RpcFailed(r)) {
        m_bEnabled = false;
        return r;
    }
    if (enable) {
        r = manager->AddListener(m_eKind, m_ulCookie);
        m_bEnabled = RpcSucceeded(r);
        return RpcFailed(r) ? r : 0;
    }
    manager->RemoveListener(m_eKind);
    m_bEnabled = false;
    return 0;
}

std::shared_ptr<CInfoQueue> CLoggerSource::AddQueue(IMessageTarget* window, std::uint32_t message) {
    return AttachQueue(window, message, false);
}

std::shared_ptr<CInfoQueue> CLoggerSource::AddQueueWithHistory(IMessageTarget* window, std::uint32_t message) {
    return AttachQueue(window, message, true);
}

std::shared_ptr<CInfoQueue> CLoggerSource::AttachQueue(IMessageTarget* window, std::uint32_t message,
                                                       bool withHistory) {
    auto queue = std::make_shared<CInfoQueue>(window, message);
    std::shared_ptr<CInfoQueue> replaced;  // let go of outside the lock
    std::lock_guard lock(m_lock);
    if (withHistory)
        for (CInfoContainer* record : m_history) queue->Push(record);
    std::shared_ptr<CInfoQueue>& slot = m_queues[window];
    if (slot) slot->Detach();
    replaced = std::exchange(slot, queue);
    return queue;
}

void CLoggerSource::RemoveQueue(IMessageTarget* window) {
    std::shared_ptr<CInfoQueue> removed;
    std::lock_guard lock(m_lock);
    auto it = m_queues.find(window);
    if (it == m_queues.end()) return;
    it->second->Detach();
    removed = std::move(it->second);
    m_queues.erase(it);
}

int CLoggerSource::RefreshFromHistory(IMessageTarget* window) {
    std::lock_guard lock(m_lock);
    auto it = m_queues.find(window);
    if (it == m_queues.end()) return 0;
    for (CInfoContainer* record : m_history) it->second->Push(record);
    return 1;
}

void CLoggerSource::EmptyHistory() {
    std::deque<CInfoContainer*> released;
    {
        std::lock_guard lock(m_lock);
        released.swap(m_history);
        m_index.Clear();
    }
    for (CInfoContainer* record : released) record->Release();
}

void CLoggerSource::DropWaiting() {
    std::lock_guard lock(m_lock);
    for (auto& [target, queue] : m_queues) queue->Clear();
}

std::size_t CLoggerSource::HistorySize() {
    std::lock_guard lock(m_lock);
    return m_history.size();
}

void CLoggerSource::SetHistoryLimit(std::size_t records) {
    std::deque<CInfoContainer*> dropped;
    {
        std::lock_guard lock(m_lock);
        m_ulHistoryLimit = records;
        while (m_history.size() > m_ulHistoryLimit) {
            dropped.push_back(m_history.front());
            m_index.DropFront(m_history.front()->Key());
            m_history.pop_front();
        }
    }
    for (CInfoContainer* record : dropped) record->Release();
}

void CLoggerSource::SetTap(INotificationTap* tap) {
    std::lock_guard lock(m_tapLock);
    m_pTap = tap;
    m_bTapped.store(tap != nullptr, std::memory_order_release);
}

RpcResult CLoggerSource::Distribute(CInfoContainer* record, std::uint32_t key, bool tap) {
    if (!record) return E_OUTOFMEMORY;
    if (tap) WithTap([record](INotificationTap& t) { t.OnRecord(*record); });
    CInfoContainer* dropped = nullptr;
    std::vector<std::shared_ptr<CInfoQueue>> full;
    const std::uint32_t secondsOfDay = record->SecondsOfDay();
    {
        std::lock_guard lock(m_lock);
        for (auto& [window, queue] : m_queues)
            if (queue->Push(record)) full.push_back(queue);
        if (m_ulHistoryLimit > 0) {
            m_history.push_back(record);
            m_index.Append(key, secondsOfDay);
            if (m_history.size() > m_ulHistoryLimit) {
                dropped = m_history.front();
                m_index.DropFront(dropped->Key());
                m_history.pop_front();
            }
        } else {
            dropped = record;  // nobody keeps it but the queues
        }
    }
    if (dropped) dropped->Release();
    // Outside the source's lock: the reader needs it to let go of its queue.
    for (const auto& queue : full) queue->WaitForRoom(kQueueRoomWait);
    return 0;
}

CEventLoggerSource::CEventLoggerSource(IEngineInfoProvider* owner) : CLoggerSource(NORV_LISTENER_EVENTS, owner) {
    RegisterCookie<IEventSource>(this);
}
CEventLoggerSource::~CEventLoggerSource() { UnregisterCookie(); }
RpcResult CEventLoggerSource::OnEvent(std::uint32_t eventId, std::uint32_t eventType, std::int32_t priority,
                                      std::int32_t objectId, std::int32_t objectType) {
    return Distribute(new (std::nothrow) CEventInfoContainer(eventId, eventType, priority, objectId, objectType),
                      eventId);
}

CResourceLoggerSource::CResourceLoggerSource(IEngineInfoProvider* owner)
    : CLoggerSource(NORV_LISTENER_RESOURCES, owner) {
    RegisterCookie<IResourceSource>(this);
}
CResourceLoggerSource::~CResourceLoggerSource() { UnregisterCookie(); }
RpcResult CResourceLoggerSource::OnResource(std::uint32_t resourceId, std::uint32_t resourceType, std::int32_t volume) {
    return Distribute(new (std::nothrow) CResourceInfoContainer(resourceId, resourceType, volume), resourceId);
}

CAtomicLoadingLoggerSource::CAtomicLoadingLoggerSource(IEngineInfoProvider* owner)
    : CLoggerSource(NORV_LISTENER_ATOMIC_LOADING, owner) {
    RegisterCookie<IAtomicLoadingSource>(this);
}
CAtomicLoadingLoggerSource::~CAtomicLoadingLoggerSource() { UnregisterCookie(); }
RpcResult CAtomicLoadingLoggerSource::OnAtomicLoading(std::uint32_t objectId, std::uint32_t eventType,
                                                      std::uint32_t dataType) {
    return Distribute(new (std::nothrow) CAtomicLoadingInfoContainer(objectId, eventType, dataType), objectId);
}

/*
 * Keeps one logger's notifications as a history and hands them to the views' queues. Engine
 * notifications come in through the On handlers and go through ReplayBatch, which appends them to
 * the slot store and the history index under m_lock and wakes each waiting queue's window. A
 * view's thread then takes records from its queue's next sequence onward, either by TakeBite or
 * through TakeAhead's read-ahead buffer, and AfterTake decides whether to post again, wait, or
 * look later. Retain frees store slots that neither the history, any queue nor any pin still
 * needs.
 */
#include "loggers/LoggerSource.h"

#include "connection/ConnectionResults.h"

#include <utility>
#include <vector>

namespace {

// How long a notification waits for a full queue before it goes on anyway: long
// enough for any reader that is alive, short enough that a stuck one hangs nothing.
constexpr std::chrono::milliseconds kQueueRoomWait{2000};

}  // namespace

// Each queue is cut from this source and its window, and its blocked writers are woken, so
// TakeBite and TakeAhead find m_pSource changed and hand such a queue nothing.
CLoggerSource::~CLoggerSource() {
    std::lock_guard lock(m_lock);
    for (auto& [window, queue] : m_queues) {
        queue->m_pSource = nullptr;
        queue->m_pTarget = nullptr;
        queue->m_room.notify_all();
    }
    m_queues.clear();
}

// The cookie is cleared after unregistering, so a second call does nothing.
void CLoggerSource::UnregisterCookie() {
    if (m_ulCookie) CSourceCookies::Instance().Unregister(m_ulCookie);
    m_ulCookie = 0;
}

// Only the severity bit and the low 16 bits are compared, so a result that differs from
// CONN_E_NOT_CONNECTED only in bits 16 to 30 still counts as not connected.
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
    // With no owner the result is not connected, and any failure here leaves the source disabled.
    RpcResult r = m_pOwner ? m_pOwner->GetEngineInfo(&manager) : CONN_E_NOT_CONNECTED;
    if (RpcFailed(r)) {
        m_bEnabled = false;
        return r;
    }
    if (enable) {
        // The listener is registered under this source's cookie; m_bEnabled follows the outcome,
        // and success is returned as 0.
        r = manager->AddListener(m_eKind, m_ulCookie);
        m_bEnabled = RpcSucceeded(r);
        return RpcFailed(r) ? r : 0;
    }
    // RemoveListener's result is not looked at: disabling always reports 0 and clears m_bEnabled.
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

// A queue with history starts at the index's first sequence, one without starts at the store's
// end; both are made under the lock that appends take, so old and new records follow without a
// gap. A window holds at most one queue: the older one is detached like a removed one, Wake posts
// at once if records lie ahead, and Retain frees slots only the old queue needed.
std::shared_ptr<CInfoQueue> CLoggerSource::AttachQueue(IMessageTarget* window, std::uint32_t message,
                                                       bool withHistory) {
    // Declared before the lock guard, so the replaced queue is destroyed after the lock is
    // released.
    std::shared_ptr<CInfoQueue> replaced;  // let go of outside the lock
    std::lock_guard lock(m_lock);
    auto queue = std::make_shared<CInfoQueue>(*this, window, message, withHistory ? m_index.First() : m_store.End());
    std::shared_ptr<CInfoQueue>& slot = m_queues[window];
    if (slot) {
        slot->m_pSource = nullptr;
        slot->m_pTarget = nullptr;
        slot->m_room.notify_all();
    }
    replaced = std::exchange(slot, queue);
    Wake(*queue);
    Retain();
    return queue;
}

void CLoggerSource::RemoveQueue(IMessageTarget* window) {
    std::shared_ptr<CInfoQueue> removed;
    std::lock_guard lock(m_lock);
    auto it = m_queues.find(window);
    if (it == m_queues.end()) return;
    it->second->m_pSource = nullptr;
    it->second->m_pTarget = nullptr;
    it->second->m_room.notify_all();  // nobody reads a removed queue: its writers stop waiting
    removed = std::move(it->second);
    m_queues.erase(it);
    // Slots that only the removed queue still needed can go now.
    Retain();
}

// Moves the queue's next sequence back to the history's start, never forward, and flags its
// read-ahead buffer for clearing; the return is 1 if the window has a queue, 0 if not.
int CLoggerSource::RefreshFromHistory(IMessageTarget* window) {
    std::lock_guard lock(m_lock);
    auto it = m_queues.find(window);
    if (it == m_queues.end()) return 0;
    it->second->m_ullNext = std::min(it->second->m_ullNext, m_index.First());
    it->second->m_bDropAhead = true;
    Wake(*it->second);
    return 1;
}

// Retain(true) drops every slot that no queue or pin still needs, and gives the store's memory
// back once no slot is left.
void CLoggerSource::EmptyHistory() {
    std::lock_guard lock(m_lock);
    m_index.Clear();
    m_ullDropped = 0;
    Retain(true);
}

// Every queue skips to the store's end and drops its read-ahead. It is marked waiting, so the next
// append wakes it, and its blocked writers are released.
void CLoggerSource::DropWaiting() {
    std::lock_guard lock(m_lock);
    for (auto& [target, queue] : m_queues) {
        queue->m_ullNext = m_store.End();
        queue->m_bDropAhead = true;
        queue->m_bWaiting = true;
        queue->m_room.notify_all();
    }
    Retain();
}

// Counts the history index's records, which can be fewer than the store keeps for queues and pins.
std::size_t CLoggerSource::HistorySize() {
    std::lock_guard lock(m_lock);
    return static_cast<std::size_t>(m_index.End() - m_index.First());
}

std::size_t CLoggerSource::HistoryBytes() {
    std::lock_guard lock(m_lock);
    return m_store.Bytes() + m_shapes.Bytes();
}

// Rebuilds a record from its slot, its interned shape and its key's names; a sequence outside what
// the store keeps gives null.
TInfoPtr<CInfoContainer> CLoggerSource::MakeRecord(std::uint64_t sequence) {
    std::lock_guard lock(m_lock);
    if (sequence < m_store.First() || sequence >= m_store.End()) return nullptr;
    const SHistorySlot& slot = m_store.At(sequence);
    return MakeStoredRecord(m_eKind, {slot, m_shapes.Shape(slot.ulShape), m_names.Get(slot.ulKey)});
}

std::optional<std::uint32_t> CLoggerSource::SecondsOfDayOf(std::uint64_t sequence) {
    std::lock_guard lock(m_lock);
    if (sequence < m_store.First() || sequence >= m_store.End()) return std::nullopt;
    return m_store.At(sequence).ulSecondsOfDay;
}

// Each holder keeps one pin, the oldest sequence it needs; an empty value removes the pin, and
// Retain then gives memory back if the store emptied.
void CLoggerSource::SetPin(const void* holder, std::optional<std::uint64_t> oldest) {
    std::lock_guard lock(m_lock);
    if (oldest)
        m_pins[holder] = *oldest;
    else
        m_pins.erase(holder);
    Retain(!oldest);
}

// A lower limit drops the oldest index entries at once; their slots go only when no queue or pin
// still needs them.
void CLoggerSource::SetHistoryLimit(std::size_t records) {
    std::lock_guard lock(m_lock);
    m_ulHistoryLimit = records;
    while (m_index.End() - m_index.First() > m_ulHistoryLimit) m_index.DropFront(m_store.At(m_index.First()).ulKey);
    Retain();
}

// A nonzero budget is raised to at least two store blocks, and 0 switches the budget off. Each
// pass drops at most one oldest block, and the loop stops once a pass frees nothing.
void CLoggerSource::SetMemoryBudget(std::size_t bytes) {
    std::lock_guard lock(m_lock);
    m_ulMemoryBudget = bytes ? std::max(bytes, 2 * CHistoryStore::kBlockBytes) : 0;
    while (m_ulMemoryBudget && m_store.Bytes() > m_ulMemoryBudget) {
        const std::size_t before = m_store.Bytes();
        KeepToBudget();
        if (m_store.Bytes() == before) break;
    }
}

std::uint64_t CLoggerSource::DroppedCount() {
    std::lock_guard lock(m_lock);
    return m_ullDropped;
}

std::uint64_t CLoggerSource::FirstKept() {
    std::lock_guard lock(m_lock);
    return m_store.First();
}

// Acts only when one more block would exceed the budget. The history entries in the oldest block
// are dropped and counted, then the block itself goes whatever queues and pins hold. For example,
// with a budget of two blocks and two in use, 2 + 1 > 2, so the oldest block goes.
void CLoggerSource::KeepToBudget() {
    if (!m_ulMemoryBudget || m_store.Count() == 0 || m_store.Bytes() + CHistoryStore::kBlockBytes <= m_ulMemoryBudget)
        return;
    const std::uint64_t end = std::min(m_store.OldestBlockEnd(), m_store.End());
    while (m_index.First() < end && m_index.First() < m_index.End()) {
        m_index.DropFront(m_store.At(m_index.First()).ulKey);
        ++m_ullDropped;
    }
    m_store.DropBefore(end);
}

// The tap has its own lock, apart from m_lock; m_bTapped mirrors whether a tap is set and is
// stored with release ordering.
void CLoggerSource::SetTap(INotificationTap* tap) {
    std::lock_guard lock(m_tapLock);
    m_pTap = tap;
    m_bTapped.store(tap != nullptr, std::memory_order_release);
}

// Called under m_lock. Posts at most once per wait: the flag is cleared on posting and set again
// only when the queue has caught up or was told to drop. A detached queue, or one with nothing
// ahead, gets no post.
void CLoggerSource::Wake(CInfoQueue& queue) {
    if (!queue.m_bWaiting || !queue.m_pTarget || queue.m_ullNext >= m_store.End()) return;
    queue.m_bWaiting = false;
    queue.m_pTarget->PostMessage(queue.m_ulMessage, queue.m_ulId, 0);
}

// Slots before the lowest of the index's start, every queue's next sequence and every pin are
// dropped; giveBack also releases the store's memory once it is empty.
void CLoggerSource::Retain(bool giveBack) {
    std::uint64_t first = m_index.First();
    for (const auto& [window, queue] : m_queues) first = std::min(first, queue->m_ullNext);
    for (const auto& [holder, oldest] : m_pins) first = std::min(first, oldest);
    m_store.DropBefore(first);
    if (giveBack && m_store.Count() == 0) m_store.Clear();
}

RpcResult CLoggerSource::Append(SHistorySlot slot, const SHistoryShape& shape) {
    const SReplayed record{slot, shape};
    return ReplayBatch(&record, 1);
}

// Takes over the caller's reference: the record is released whether or not it converts.
RpcResult CLoggerSource::Replay(CInfoContainer* record) {
    if (!record) return E_OUTOFMEMORY;
    SHistorySlot slot;
    SHistoryShape shape;
    const bool kept = record->ToSlot(&slot, &shape);
    record->Release();
    return kept ? Append(slot, shape) : E_INVALIDARG;
}

RpcResult CLoggerSource::ReplayBatch(const SReplayed* records, std::size_t count) {
    // Most of the time no queue is full: the list of full ones is made only when one is.
    std::vector<std::shared_ptr<CInfoQueue>> full;
    {
        std::lock_guard lock(m_lock);
        bool limited = false;
        for (std::size_t i = 0; i < count; ++i) {
            SHistorySlot slot = records[i].slot;
            // Shapes are interned, so records that share type fields store one shape index.
            slot.ulShape = m_shapes.Intern(records[i].shape);
            // Before a new block is started, the budget may drop the oldest one.
            if (m_store.NextNeedsBlock()) KeepToBudget();
            // On failure, records already appended from this batch stay in the history.
            if (!m_store.Append(slot)) return E_OUTOFMEMORY;
            m_index.Append(slot.ulKey, slot.ulSecondsOfDay);
            // The limit drops one oldest index entry per append; the freed slots go in Retain
            // after the loop, and only if a drop happened.
            if (m_index.End() - m_index.First() > m_ulHistoryLimit) {
                m_index.DropFront(m_store.At(m_index.First()).ulKey);
                limited = true;
            }
        }
        const std::uint64_t end = m_store.End();
        for (auto& [window, queue] : m_queues) {
            Wake(*queue);
            // Fullness is checked against the store's end after the whole batch; the full queues
            // are collected here and waited on after the lock is released.
            if (queue->Full(end)) full.push_back(queue);
        }
        if (limited) Retain();
    }
    // Outside the lock: the reader needs it to take records.
    for (const auto& queue : full) queue->WaitForRoom(kQueueRoomWait);
    return 0;
}

// Takes at most kMostInBite records into a stack buffer, then makes each one outside m_lock with
// its key's names. A record that cannot be made is skipped but still counted in the return.
std::size_t CLoggerSource::TakeMadeRecords(CInfoQueue& queue, std::size_t most,
                                          const std::function<void(CInfoContainer*)>& add, bool wake) {
    SHistoryRead bite[kMostInBite];
    const std::size_t count = TakeBite(queue, std::min(most, kMostInBite), bite, wake);
    for (std::size_t i = 0; i < count; ++i)
        if (TInfoPtr<CInfoContainer> record =
                MakeStoredRecord(m_eKind, {bite[i].slot, bite[i].shape, m_names.Get(bite[i].slot.ulKey)}))
            add(record.get());
    return count;
}

// Caller holds m_lock. For example, with next 90, first kept 100, end 130 and most 51, copying
// starts at 100 and 30 records are taken.
std::size_t CLoggerSource::TakeOut(CInfoQueue& queue, std::size_t most, SHistoryRead* out) {
    // Records a bound dropped before the view took them are gone for it.
    queue.m_ullNext = std::max(queue.m_ullNext, m_store.First());
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(most, m_store.End() - queue.m_ullNext));
    for (std::size_t i = 0; i < count; ++i, ++queue.m_ullNext) {
        const SHistorySlot& slot = m_store.At(queue.m_ullNext);
        out[i] = {queue.m_ullNext, slot, m_shapes.Shape(slot.ulShape)};
    }
    Retain();
    return count;
}

std::size_t CLoggerSource::TakeBite(CInfoQueue& queue, std::size_t most, SHistoryRead* bite, bool wake) {
    std::unique_lock lock(m_lock);
    if (queue.m_pSource.load(std::memory_order_relaxed) != this) return 0;
    // Fullness is measured before the take, so writers in WaitForRoom are woken only when this
    // take could have made room.
    const bool wasFull = queue.Full(m_store.End());
    const std::size_t count = TakeOut(queue, most, bite);
    if (wasFull) queue.m_room.notify_all();
    AfterTake(queue, lock, count, wake, false);
    return count;
}

// m_lock is taken only when the buffer is used up; then up to kReadAhead records are copied at
// once and handed out in bites of at most most. The target and message are copied with each batch,
// so that later posts need no lock.
const SHistoryRead* CLoggerSource::TakeAhead(CInfoQueue& queue, std::size_t most, bool paced, std::size_t* count) {
    *count = 0;
    std::vector<SHistoryRead>& ahead = queue.m_ahead;
    // A refresh or DropWaiting asked for the buffered records to be dropped; they are discarded
    // before anything is handed out.
    if (queue.m_bDropAhead.exchange(false)) {
        ahead.clear();
        queue.m_ulAheadAt = 0;
    }
    std::unique_lock lock(m_lock, std::defer_lock);
    if (queue.m_ulAheadAt == ahead.size()) {
        ahead.clear();
        queue.m_ulAheadAt = 0;
        lock.lock();
        if (queue.m_pSource.load(std::memory_order_relaxed) != this) return nullptr;
        ahead.resize(kReadAhead);
        ahead.resize(TakeOut(queue, kReadAhead, ahead.data()));
        queue.m_pAheadTarget = queue.m_pTarget;
        queue.m_ulAheadMessage = queue.m_ulMessage;
    }
    *count = std::min(most, ahead.size() - queue.m_ulAheadAt);
    const SHistoryRead* bite = ahead.data() + queue.m_ulAheadAt;
    queue.m_ulAheadAt += *count;
    // While buffered records remain, the queue posts to itself again and returns; AfterTake runs
    // only after the last bite of a batch.
    if (queue.m_ulAheadAt < ahead.size()) {
        // More taken ahead: the view's own thread posts to its own window, no lock needed.
        if (queue.m_pAheadTarget) queue.m_pAheadTarget->PostMessage(queue.m_ulAheadMessage, queue.m_ulId, 0);
        return bite;
    }
    // If this call fetched the batch, the lock is already held; otherwise it is taken now, and a
    // detached queue returns its bite without AfterTake.
    if (!lock.owns_lock()) {
        lock.lock();
        if (queue.m_pSource.load(std::memory_order_relaxed) != this) return bite;
    }
    AfterTake(queue, lock, *count, true, paced);
    return bite;
}

// If records remain in the store, the queue posts again when asked to wake. If a paced take of
// some records has caught up, it posts a delayed message kPaceMs later and does not mark itself
// waiting, so appends do not wake it sooner. Otherwise it is marked waiting, so the next append's
// Wake posts.
void CLoggerSource::AfterTake(CInfoQueue& queue, std::unique_lock<std::mutex>& lock, std::size_t taken, bool wake,
                              bool paced) {
    bool lookLater = false;
    if (queue.m_ullNext < m_store.End()) {
        if (wake && queue.m_pTarget) queue.m_pTarget->PostMessage(queue.m_ulMessage, queue.m_ulId, 0);
    } else if (paced && taken > 0 && queue.m_pTarget) {
        lookLater = true;  // not waiting: records coming meanwhile wait for the look
    } else {
        queue.m_bWaiting = true;
    }
    if (lookLater) {
        // Outside the lock: the window starts a timer. Only the view's own thread
        // takes records, so the queue and its window stay as they are meanwhile.
        IMessageTarget* target = queue.m_pTarget;
        const std::uint32_t message = queue.m_ulMessage;
        lock.unlock();
        // If the delayed message cannot be set, the queue falls back to waiting, and Wake posts at
        // once if records arrived while the lock was free.
        if (!target->PostMessageAfter(kPaceMs, message, queue.m_ulId, 0)) {
            lock.lock();
            if (queue.m_pSource.load(std::memory_order_relaxed) == this) {
                queue.m_bWaiting = true;
                Wake(queue);
            }
        }
    }
}

// Names are cached per key and resolved only with a resolver while unresolved; the result is
// stored as it returns, so a key left unresolved is tried again on a later call.
SKeyNames CLoggerSource::NamesOf(std::uint32_t key, INameResolver* resolver) {
    SKeyNames names = m_names.Get(key);
    if (resolver && !names.bResolved) {
        names = ResolveKeyNames(m_eKind, key, names, resolver);
        m_names.Set(key, names);
    }
    return names;
}

// Registers the source under a cookie for the event interface; Enable passes m_ulCookie to the
// engine, and the destructor unregisters it.
CEventLoggerSource::CEventLoggerSource(IEngineInfoProvider* owner) : CLoggerSource(NORV_LISTENER_EVENTS, owner) {
    RegisterCookie<IEventSource>(this);
}
CEventLoggerSource::~CEventLoggerSource() { UnregisterCookie(); }
RpcResult CEventLoggerSource::OnEvent(std::uint32_t eventId, std::uint32_t eventType, std::int32_t priority,
                                      std::int32_t objectId, std::int32_t objectType) {
    // The time is read once, so the tap's record and the stored slot carry the same second of day.
    const std::uint32_t now = LocalSecondsOfDay();
    WithTap([&](INotificationTap& tap) {
        CEventInfoContainer record(eventId, eventType, priority, objectId, objectType);
        record.SetSecondsOfDay(now);
        tap.OnRecord(record);
    });
    // The slot holds the event id as key, the object id as value and the time, and its shape index
    // is filled in when ReplayBatch interns the shape.
    return Append({eventId, objectId, 0, now}, {eventType, priority, objectType});
}

CResourceLoggerSource::CResourceLoggerSource(IEngineInfoProvider* owner)
    : CLoggerSource(NORV_LISTENER_RESOURCES, owner) {
    RegisterCookie<IResourceSource>(this);
}
CResourceLoggerSource::~CResourceLoggerSource() { UnregisterCookie(); }
RpcResult CResourceLoggerSource::OnResource(std::uint32_t resourceId, std::uint32_t resourceType, std::int32_t volume) {
    const std::uint32_t now = LocalSecondsOfDay();
    WithTap([&](INotificationTap& tap) {
        CResourceInfoContainer record(resourceId, resourceType, volume);
        record.SetSecondsOfDay(now);
        tap.OnRecord(record);
    });
    // The volume is the slot's value; the shape keeps only the resource type.
    return Append({resourceId, volume, 0, now}, {resourceType, 0, 0});
}

CAtomicLoadingLoggerSource::CAtomicLoadingLoggerSource(IEngineInfoProvider* owner)
    : CLoggerSource(NORV_LISTENER_ATOMIC_LOADING, owner) {
    RegisterCookie<IAtomicLoadingSource>(this);
}
CAtomicLoadingLoggerSource::~CAtomicLoadingLoggerSource() { UnregisterCookie(); }
RpcResult CAtomicLoadingLoggerSource::OnAtomicLoading(std::uint32_t objectId, std::uint32_t eventType,
                                                      std::uint32_t dataType) {
    const std::uint32_t now = LocalSecondsOfDay();
    WithTap([&](INotificationTap& tap) {
        CAtomicLoadingInfoContainer record(objectId, eventType, dataType);
        record.SetSecondsOfDay(now);
        tap.OnRecord(record);
    });
    // The data type goes into the shape's signed field by a cast and comes back by the opposite
    // cast when a record is made from the history.
    return Append({objectId, 0, 0, now}, {eventType, static_cast<std::int32_t>(dataType), 0});
}

#pragma once
// A logger source keeps every record of its kind in a history, for as long as the
// project lives or until the history is emptied, and wakes every open view of its
// kind that is waiting for new records. The records are slots in blocks (no object
// each); a view's queue is its place in them. Notifications reach the source on the
// connection worker's thread; views take their records on the user's thread.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "connection/EngineModule.h"
#include "loggers/HistoryView.h"
#include "loggers/InfoQueue.h"
#include "loggers/InfoRecords.h"
#include "loggers/NotificationTap.h"
#include "remote/NotificationSources.h"

// How a source reaches the engine's monitor manager (the project document).
struct IEngineInfoProvider {
    virtual RpcResult GetEngineInfo(RpcPtr<INorvMonitorManager>* out) = 0;

protected:
    ~IEngineInfoProvider() = default;
};

class CLoggerSource : public IEngineModule {
public:
    CLoggerSource(ENorvListenerKind kind, IEngineInfoProvider* owner) : m_eKind(kind), m_pOwner(owner) {}
    virtual ~CLoggerSource();
    CLoggerSource(const CLoggerSource&) = delete;
    CLoggerSource& operator=(const CLoggerSource&) = delete;

    bool IsSwitchable() const override { return m_bSwitchable; }
    bool IsEnabled() const override { return m_bEnabled; }
    // Registers or removes this source as the engine's listener of its kind.
    RpcResult Enable(bool enable) override;
    // The link is gone and the engine with it: off, without calling anyone.
    void ForgetEngine() { m_bEnabled = false; }
    // Gives the window a new queue (replacing the one it had), from which it takes
    // every new record until RemoveQueue; the caller keeps its share to drain it.
    std::shared_ptr<CInfoQueue> AddQueue(IMessageTarget* window, std::uint32_t message);
    // The same, starting with the whole history, oldest first: no record arriving
    // meanwhile is missed or queued twice.
    std::shared_ptr<CInfoQueue> AddQueueWithHistory(IMessageTarget* window, std::uint32_t message);
    void RemoveQueue(IMessageTarget* window);
    // Moves the window's queue back to the history's oldest record; 0 when it has none.
    int RefreshFromHistory(IMessageTarget* window);
    void EmptyHistory();
    // The records waiting in the views' queues are let go: what came before a
    // capture opened over another must not reach the lists after it.
    void DropWaiting();
    std::size_t HistorySize();
    // The memory the kept records take (their blocks).
    std::size_t HistoryBytes();
    // Calls read(view) with the history in place, under the source's lock: every
    // notification waits until it returns, so a reader takes a small bite at a time.
    template <class F>
    decltype(auto) ReadHistory(F&& read) {
        std::lock_guard lock(m_lock);
        return read(CHistoryView(m_eKind, m_store, m_index, m_shapes, m_names));
    }

    // Takes at most `most` of the queue's waiting records, oldest first, and calls
    // take(sequence, record) for each, the record made on the stack with its key's
    // names (looked up through `names` once per key, if given). When more wait, the
    // queue's message is posted again; otherwise the next record wakes the view.
    // Paced: a view that took records and caught up looks again a tick later
    // instead, so that a stream of records wakes it once a tick rather than once a
    // record or two (where its window cannot wait, the next record wakes it).
    // Returns how many were taken.
    // A queue is read either this way or through TakeMadeRecords (and Pop), not both.
    template <class F>
    std::size_t TakeRecords(CInfoQueue& queue, std::size_t most, INameResolver* names, F&& take,
                            bool paced = false) {
        std::size_t count = 0;
        const SHistoryRead* bite = TakeAhead(queue, most, paced, &count);
        for (std::size_t i = 0; i < count; ++i) {
            const SStoredRecord stored{bite[i].slot, bite[i].shape, NamesOf(bite[i].slot.ulKey, names)};
            WithStoredRecord(m_eKind, stored, [&](const CInfoContainer& record) { take(bite[i].ullSequence, record); });
        }
        return count;
    }
    // Records a view takes out of the source in one hold of its lock.
    static constexpr std::size_t kReadAhead = 1024;
    // How long a paced view waits before it looks again, in milliseconds.
    static constexpr std::uint32_t kPaceMs = 2;
    static constexpr std::size_t kMostInBite = 64;
    // The same with each record made on the heap and handed to add, which takes a
    // reference of its own to keep it; `wake` false leaves the queue's view unwoken.
    std::size_t TakeMadeRecords(CInfoQueue& queue, std::size_t most, const std::function<void(CInfoContainer*)>& add,
                                bool wake = true);
    // A record kept, made for the caller; none once it is gone.
    TInfoPtr<CInfoContainer> MakeRecord(std::uint64_t sequence);
    // The time of day of a record kept; none once it is gone.
    std::optional<std::uint32_t> SecondsOfDayOf(std::uint64_t sequence);
    // The records from `oldest` on are kept for the holder (a view's rows) whether
    // or not the history keeps them; none: the holder needs none.
    void SetPin(const void* holder, std::optional<std::uint64_t> oldest);
    // Keeps at most this many records in the history, dropping the oldest; a client
    // that shows records once and never again keeps none. Unlimited by default.
    void SetHistoryLimit(std::size_t records);
    // The memory the records may take (at least two blocks); past it the oldest go,
    // a block at a time, whether or not a view still shows them (its rows follow),
    // and are counted. 0: no bound (the default).
    void SetMemoryBudget(std::size_t bytes);
    // The history's records dropped for the memory budget since it was last emptied.
    std::uint64_t DroppedCount();
    // The oldest record kept for anybody (history, queues or rows).
    std::uint64_t FirstKept();
    ENorvListenerKind ListenerKind() const { return m_eKind; }

    // Every notification from now on is also told to the tap (none: no more).
    // Setting it waits for a notification being told to the one it replaces.
    void SetTap(INotificationTap* tap);
    // A record from a capture, kept and shown as if it had just arrived (the tap
    // does not hear it: it is no notification). Takes the caller's reference.
    RpcResult Replay(CInfoContainer* record);
    // Records from a capture, kept and shown as if they had just arrived, in one
    // hold of the lock: a reader of a long capture hands them over a batch at a time.
    struct SReplayed {
        SHistorySlot slot;
        SHistoryShape shape;
    };
    RpcResult ReplayBatch(const SReplayed* records, std::size_t count);
    // While a capture feeds the source, its views do not ask for it to be switched on.
    void SetReplaying(bool replaying) { m_bReplaying = replaying; }
    bool IsReplaying() const { return m_bReplaying; }

protected:
    // Appends a new record and wakes every waiting view; E_OUTOFMEMORY when it could
    // not be kept.
    RpcResult Append(SHistorySlot slot, const SHistoryShape& shape);
    // Calls f with the tap, if there is one, under the tap's lock.
    template <class F>
    void WithTap(F&& f) {
        if (!m_bTapped.load(std::memory_order_acquire)) return;  // the usual case costs no lock
        std::lock_guard lock(m_tapLock);
        if (m_pTap) f(*m_pTap);
    }
    // Called by the derived source once it is fully built, and before it goes.
    template <class Source>
    void RegisterCookie(Source* self) {
        m_ulCookie = CSourceCookies::Instance().Register<Source>(self);
    }
    void UnregisterCookie();

private:
    friend class CInfoQueue;
    std::shared_ptr<CInfoQueue> AttachQueue(IMessageTarget* window, std::uint32_t message, bool withHistory);
    // Under the lock: the queue's next records, at most `most`, copied out and its place moved on.
    std::size_t TakeOut(CInfoQueue& queue, std::size_t most, SHistoryRead* out);
    // In one hold of the lock: the queue's next records copied out, its place moved on, its
    // view woken again or marked waiting.
    std::size_t TakeBite(CInfoQueue& queue, std::size_t most, SHistoryRead* bite, bool wake);
    // The same through the queue's records taken ahead: the next `most` of them
    // (*count), taking more from the source when none are left.
    const SHistoryRead* TakeAhead(CInfoQueue& queue, std::size_t most, bool paced, std::size_t* count);
    // Under the lock, once a queue's view has taken `taken` records and none are left
    // ahead: wakes it again at once, a tick later (paced), or when the next record comes.
    void AfterTake(CInfoQueue& queue, std::unique_lock<std::mutex>& lock, std::size_t taken, bool wake, bool paced);
    SKeyNames NamesOf(std::uint32_t key, INameResolver* resolver);
    // Under the lock: the records nobody needs any more (out of the history, taken
    // by every queue, shown by no view) go. `giveBack`: with nothing left, the
    // blocks go back to the system too (emptying a history; not a bounded history
    // that holds no record between two, which would map a block for each).
    void Retain(bool giveBack = false);
    // Under the lock: the queue's view is told records wait, if it was waiting.
    void Wake(CInfoQueue& queue);
    // Under the lock: the oldest block goes when the next record needs a new one past the budget.
    void KeepToBudget();

    const ENorvListenerKind m_eKind;
    IEngineInfoProvider* const m_pOwner;
    std::mutex m_lock;
    bool m_bSwitchable = true;
    std::atomic<bool> m_bEnabled{false};
    CHistoryStore m_store;  // the history and what queues and views still need before it
    CHistoryIndex m_index;  // of the history, record for record
    CShapeTable m_shapes;
    CKeyNames m_names;
    std::size_t m_ulHistoryLimit = SIZE_MAX;
    std::size_t m_ulMemoryBudget = 0;
    std::uint64_t m_ullDropped = 0;
    std::map<IMessageTarget*, std::shared_ptr<CInfoQueue>> m_queues;
    std::map<const void*, std::uint64_t> m_pins;
    RpcCookie m_ulCookie = 0;
    std::mutex m_tapLock;
    INotificationTap* m_pTap = nullptr;
    std::atomic<bool> m_bTapped{false};
    std::atomic<bool> m_bReplaying{false};
};

// The error text the navigator shows when a source cannot be switched on for want of a connection.
inline constexpr const char* QV_NOT_CONNECTED_TEXT = "Error: connection with NORV is not established !";
bool IsNotConnectedCode(RpcResult code);

class CEventLoggerSource final : public CLoggerSource, public IEventSource {
public:
    explicit CEventLoggerSource(IEngineInfoProvider* owner);
    ~CEventLoggerSource() override;
    std::string GetName() const override { return "Event Logger Viewer"; }
    RpcResult OnEvent(std::uint32_t eventId, std::uint32_t eventType, std::int32_t priority, std::int32_t objectId,
                      std::int32_t objectType) override;
};

class CResourceLoggerSource final : public CLoggerSource, public IResourceSource {
public:
    explicit CResourceLoggerSource(IEngineInfoProvider* owner);
    ~CResourceLoggerSource() override;
    std::string GetName() const override { return "Resource Logger Viewer"; }
    RpcResult OnResource(std::uint32_t resourceId, std::uint32_t resourceType, std::int32_t volume) override;
};

class CAtomicLoadingLoggerSource final : public CLoggerSource, public IAtomicLoadingSource {
public:
    explicit CAtomicLoadingLoggerSource(IEngineInfoProvider* owner);
    ~CAtomicLoadingLoggerSource() override;
    std::string GetName() const override { return "Atomic Loading Logger"; }
    RpcResult OnAtomicLoading(std::uint32_t objectId, std::uint32_t eventType, std::uint32_t dataType) override;
};

#pragma once
// A logger source keeps every record of its kind in a history, for as long as the
// project lives or until the history is emptied, and hands each new record to the
// queue of every open view of its kind. Notifications reach it on the connection
// worker's thread; views drain their queues on the user's thread.

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "connection/EngineModule.h"
#include "loggers/HistoryIndex.h"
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
    // Gives the window a new queue (replacing the one it had), which the source
    // fills with every new record until RemoveQueue; the caller keeps its share to
    // drain it.
    std::shared_ptr<CInfoQueue> AddQueue(IMessageTarget* window, std::uint32_t message);
    // The same, starting with the whole history, oldest first: no record arriving
    // meanwhile is missed or queued twice.
    std::shared_ptr<CInfoQueue> AddQueueWithHistory(IMessageTarget* window, std::uint32_t message);
    void RemoveQueue(IMessageTarget* window);
    // Pushes the whole history, oldest first, into the window's queue; 0 when it has none.
    int RefreshFromHistory(IMessageTarget* window);
    void EmptyHistory();
    // The records waiting in the views' queues are let go: what came before a
    // capture opened over another must not reach the lists after it.
    void DropWaiting();
    std::size_t HistorySize();
    // Calls read(view) with the history in place, under the source's lock: every
    // notification waits until it returns, so a reader takes a small bite at a time.
    template <class F>
    decltype(auto) ReadHistory(F&& read) {
        std::lock_guard lock(m_lock);
        return read(CHistoryView(m_history, m_index));
    }
    // Keeps at most this many records in the history, dropping the oldest; a client
    // that shows records once and never again keeps none. Unlimited by default.
    void SetHistoryLimit(std::size_t records);
    ENorvListenerKind ListenerKind() const { return m_eKind; }

    // Every notification from now on is also told to the tap (none: no more).
    // Setting it waits for a notification being told to the one it replaces.
    void SetTap(INotificationTap* tap);
    // A record from a capture, kept and shown as if it had just arrived (the tap
    // does not hear it: it is no notification).
    RpcResult Replay(CInfoContainer* record) { return Distribute(record, record ? record->Key() : 0, false); }
    // While a capture feeds the source, its views do not ask for it to be switched on.
    void SetReplaying(bool replaying) { m_bReplaying = replaying; }
    bool IsReplaying() const { return m_bReplaying; }

protected:
    // Appends a new record (taking its creation reference) and queues it for every
    // view; E_OUTOFMEMORY when it could not be made. The key is the record's Key(),
    // handed in by the notification that knows it without asking the record.
    RpcResult Distribute(CInfoContainer* record, std::uint32_t key, bool tap = true);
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
    std::shared_ptr<CInfoQueue> AttachQueue(IMessageTarget* window, std::uint32_t message, bool withHistory);

    const ENorvListenerKind m_eKind;
    IEngineInfoProvider* const m_pOwner;
    std::mutex m_lock;
    bool m_bSwitchable = true;
    std::atomic<bool> m_bEnabled{false};
    std::deque<CInfoContainer*> m_history;
    CHistoryIndex m_index;  // of m_history, record for record
    std::size_t m_ulHistoryLimit = SIZE_MAX;
    std::map<IMessageTarget*, std::shared_ptr<CInfoQueue>> m_queues;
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

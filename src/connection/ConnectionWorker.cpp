#include "connection/ConnectionWorker.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <utility>

#include "remote/QuorvelFactories.h"
#include "transport/RpcHost.h"
#include "transport/RpcSocket.h"

struct CConnectionWorker::Shared {
    RpcPtr<CRpcInstance> instance;
    CRpcEvent commandEvent{false};
    // One command is in flight at a time; each caller waits for its own command's
    // result (by number), never for another's, and for no longer than it allows.
    std::timed_mutex sendLock;
    std::mutex commandLock;
    std::condition_variable completed;
    int command = 0;                    // under commandLock, with its number
    std::uint64_t ulCommandNumber = 0;
    std::uint64_t ulDoneNumber = 0;
    RpcResult doneResult = 0;
    // An open of the root object under way ends at once when either turns true.
    std::atomic<bool> abandonOpen{false};
    std::atomic<const std::atomic<bool>*> callerCancel{nullptr};
    std::atomic<std::uint32_t> ulConnectTimeoutMs{RPC_DEFAULT_CONNECT_TIMEOUT_MS};
    std::atomic<std::uint32_t> threadId{0};
    std::mutex addressLock;
    std::string engineAddress;
    std::string localAddress;  // of the root object's connection, as the engine sees us
    std::atomic<std::int32_t> enginePort{0};
    // Posts go out under the lock, so once SetTarget(nullptr) returns nothing more
    // reaches the old target, even from a thread that had to be abandoned.
    std::mutex targetLock;
    IMessageTarget* notifyTarget = nullptr;
    // Set while the root is let go on purpose: a probe that fails then is no loss.
    std::atomic<bool> releasing{false};
    std::atomic<std::uint32_t> rootBinding{0};
    // The socket layer's reason for the last failed open, handed to the caller's thread.
    std::atomic<int> openSocketError{0};
    RpcPtr<INorvKeepAlive> root;  // used on the worker thread only
    std::uint32_t lastProbe = 0;
    std::shared_ptr<Silence> silence;

    void SetTarget(IMessageTarget* target) {
        std::lock_guard lock(targetLock);
        notifyTarget = target;
    }
    void Notify(std::uint32_t message) {
        std::lock_guard lock(targetLock);
        if (notifyTarget) notifyTarget->PostMessage(message, 0, 0);
    }
    RpcResult OpenRoot() {
        CRpcAddress address{};
        {
            std::lock_guard lock(addressLock);
            std::snprintf(address.szAddress, sizeof address.szAddress, "%s", engineAddress.c_str());
        }
        address.lPort = enginePort;
        // The engine accepts and answers the open within the connect time-out, or the
        // attempt fails: an engine that never answers must not hold anyone for long.
        SRpcOpenLimits limits;
        limits.ulTimeoutMs = ulConnectTimeoutMs;
        limits.abandoned = [this] {
            const std::atomic<bool>* cancel = callerCancel.load();
            return abandonOpen.load() || (cancel && cancel->load());
        };
        RpcPtr<INorvKeepAlive> opened;
        releasing = false;
        RpcNoteSocketError(0);
        const RpcResult r =
            instance->OpenRemote(&address, &INorvKeepAlive::CLSID, &INorvKeepAlive::IID, opened.PutVoid(), limits);
        openSocketError = RpcSucceeded(r) ? 0 : RpcLastSocketError();
        if (RpcSucceeded(r)) {
            root = std::move(opened);
            RememberLocalAddress();
        }
        lastProbe = RpcClockMs();
        return r;
    }

    // The address the engine sees this program at, to tell it where to call back:
    // the local end of the root object's connection, never a name looked up.
    void RememberLocalAddress() {
        RpcPtr<IRpcProxy> proxy;
        std::string address;
        if (RpcSucceeded(root->QueryInterface(&IID_IRpcProxy, proxy.PutVoid()))) {
            instance->LocalAddressOf(proxy->BindingId(), &address);
            rootBinding = proxy->BindingId();
        }
        std::lock_guard lock(addressLock);
        localAddress = address;
    }

    void ReleaseRoot() {
        rootBinding = 0;
        root.Reset();
        silence->ulSince = 0;
        std::lock_guard lock(addressLock);
        localAddress.clear();
    }

    void Probe() {
        const std::uint32_t now = RpcClockMs();
        // While the engine is silent it is asked again at once, so that a call is
        // under way when it comes back and its answer says so without delay.
        const bool silent = silence->ulSince.load() != 0;
        if (!root || (!silent && now - lastProbe <= WORKER_PROBE_INTERVAL_MS)) return;
        if (!silent) silence->ulSince = now ? now : 1;
        // Only a connection that is closed or failed is lost. An engine that does not
        // answer in time may be stopped at a breakpoint: it is asked again later.
        const RpcResult r = root->IsAlive();
        if (r != RPC_E_CALL_TIMEOUT) silence->ulSince = 0;
        if (RpcFailed(r) && r != RPC_E_CALL_TIMEOUT && !releasing) Notify(UM_CONNECTION_LOST);
        lastProbe = RpcClockMs();
    }
};

CConnectionWorker::CConnectionWorker()
    : m_instance(CRpcInstance::Create()), m_shared(std::make_shared<Shared>()) {
    m_shared->instance = m_instance;
    m_shared->silence = m_silence;
}

CConnectionWorker::~CConnectionWorker() { Stop(); }

std::uint32_t CConnectionWorker::ThreadRoutine(const std::shared_ptr<Shared>& shared) {
    bool running = true, pumping = false;
    while (running) {
        // Pumping sleeps on the thread's queue, so an incoming call runs at once;
        // a command wakes the queue too.
        bool commanded;
        if (pumping && RpcSucceeded(shared->instance->WaitForMessages(1))) {
            commanded = shared->commandEvent.Wait(0);
        } else {  // not attached, or the instance stopped under it (Sever)
            commanded = shared->commandEvent.Wait(1);
        }
        if (commanded) {
            RpcResult result = 0;
            int command;
            std::uint64_t number;
            {
                std::lock_guard lock(shared->commandLock);
                command = shared->command;
                number = shared->ulCommandNumber;
            }
            switch (command) {
            case WORKER_CMD_ATTACH:
                result = shared->instance->RegisterThread();
                if (RpcSucceeded(result)) {
                    shared->threadId = RpcCurrentThreadId();
                    pumping = true;
                }
                break;
            case WORKER_CMD_SHUTDOWN:
                shared->ReleaseRoot();
                shared->instance->UnregisterThread();
                shared->threadId = 0;
                pumping = false;
                running = false;
                break;
            case WORKER_CMD_OPEN_ROOT:
                result = shared->OpenRoot();
                break;
            case WORKER_CMD_RELEASE_ROOT:
                shared->ReleaseRoot();
                break;
            default:
                break;
            }
            {
                std::lock_guard lock(shared->commandLock);
                shared->ulDoneNumber = number;
                shared->doneResult = result;
            }
            shared->completed.notify_all();
        }
        shared->Probe();
    }
    return 0;
}

RpcResult CConnectionWorker::Send(EWorkerCommand command, std::uint32_t timeoutMs) {
    if (!m_thread) return CONN_E_NOT_STARTED;
    // A year stands for no limit: the clock's arithmetic must not overflow.
    const std::chrono::milliseconds limit = timeoutMs == RPC_INFINITE ? std::chrono::hours(24 * 365)
                                                                       : std::chrono::milliseconds(timeoutMs);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock<std::timed_mutex> turn(m_shared->sendLock, std::defer_lock);
    if (!turn.try_lock_until(deadline)) return RPC_E_CALL_TIMEOUT;
    std::uint64_t number;
    {
        std::lock_guard lock(m_shared->commandLock);
        m_shared->command = command;
        number = ++m_shared->ulCommandNumber;
    }
    m_shared->commandEvent.Set();
    if (const std::uint32_t worker = m_shared->threadId) m_instance->WakeThread(worker);
    std::unique_lock lock(m_shared->commandLock);
    if (!m_shared->completed.wait_until(lock, deadline, [&] { return m_shared->ulDoneNumber >= number; }))
        return RPC_E_CALL_TIMEOUT;
    return m_shared->doneResult;
}

RpcResult CConnectionWorker::StartThread() {
    if (m_thread) return CONN_E_ALREADY_STARTED;
    auto thread = std::make_unique<CRpcThread>();
    // The routine holds its own reference to what it uses.
    if (RpcFailed(thread->Create([shared = m_shared] { return ThreadRoutine(shared); }, RPC_PRIORITY_NORMAL)))
        return E_OUTOFMEMORY;
    m_thread = std::move(thread);
    return 0;
}

void CConnectionWorker::StopThread(std::uint32_t deadline) {
    if (!m_thread) return;
    Send(WORKER_CMD_SHUTDOWN, LeftUntil(deadline));
    if (m_thread->Join(LeftUntil(deadline)) != 0) {
        // A thread stuck in a call is freed by stopping the instance under it; if even
        // that does not end it, it is left to itself with what it shares.
        m_instance->Stop();
        m_thread->Join(LeftUntil(deadline));
    }
    m_thread.reset();
}

RpcResult CConnectionWorker::Start(std::int32_t localPort, IMessageTarget* notifyTarget) {
    if (m_bStarted) return CONN_E_ALREADY_STARTED;
    RpcResult r = m_instance->Start(localPort, RPC_PRIORITY_NORMAL);
    if (RpcFailed(r)) return r;
    for (auto factory : {CreateQuorvelFactory(), CreateQuorvelSceneFactory()})
        if (RpcSucceeded(r)) r = factory ? m_instance->RegisterFactory(factory.Get()) : E_OUTOFMEMORY;
    if (RpcSucceeded(r)) r = StartThread();
    if (RpcSucceeded(r)) {
        r = Send(WORKER_CMD_ATTACH, WORKER_SHUTDOWN_WAIT_MS);
        if (RpcFailed(r)) StopThread(RpcClockMs() + WORKER_SHUTDOWN_WAIT_MS);
    }
    if (RpcFailed(r)) {
        Reset();
        return r;
    }
    m_shared->SetTarget(notifyTarget);
    // On the I/O thread: noted, and said. The instance is stopped before its shared
    // state or this worker goes.
    Shared* shared = m_shared.get();
    m_instance->SetRefusalListener([this, shared](const std::string& address) {
        {
            std::lock_guard lock(m_refusedLock);
            m_refused.push_back(address);
        }
        shared->Notify(UM_CALLBACK_REFUSED);
    });
    m_instance->SetPeerRule(m_callbackPeers);  // no engine yet: only what the setting admits
    m_bStarted = true;
    return 0;
}

void CConnectionWorker::Reset() {
    m_instance->Stop();
    // The factories go with the stopped instance: the next Start begins afresh. A
    // thread that had to be abandoned keeps the old shared state to itself.
    m_instance = CRpcInstance::Create();
    m_shared = std::make_shared<Shared>();
    m_shared->instance = m_instance;
    m_shared->silence = m_silence;
    m_silence->ulSince = 0;  // an abandoned thread may have left its call's time
}

void CConnectionWorker::Stop() {
    if (!m_bStarted) return;
    // Whoever is told of a lost link may be going away with this stop: a thread
    // that has to be abandoned below must not reach it afterwards.
    m_shared->SetTarget(nullptr);
    // Everything together within WORKER_SHUTDOWN_WAIT_MS: an open under way is given
    // up at once, an IsAlive under way is cut short, and a thread stuck in a call is
    // abandoned.
    const std::uint32_t deadline = RpcClockMs() + WORKER_SHUTDOWN_WAIT_MS;
    m_shared->abandonOpen = true;
    CutRoot();
    ReleaseRoot(LeftUntil(deadline));
    StopThread(deadline);
    Reset();
    m_bStarted = false;
}

RpcResult CConnectionWorker::AttachCallingThread() {
    if (!m_bStarted) return CONN_E_NOT_STARTED;
    return m_instance->RegisterThread();
}

void CConnectionWorker::DetachCallingThread() {
    if (m_bStarted) m_instance->UnregisterThread();
}

RpcResult CConnectionWorker::Connect(const std::string& host, std::int32_t port, const std::atomic<bool>* cancel) {
    if (m_bConnected) return CONN_E_CONNECT_FAILED;
    std::string dotted;
    if (!RpcResolveIPv4(host, &dotted)) {
        RpcNoteSocketError(0);
        return CONN_E_CONNECT_FAILED;
    }
    {
        std::lock_guard lock(m_shared->addressLock);
        m_shared->engineAddress = dotted;
    }
    m_shared->enginePort = port;
    m_lEnginePort = port;
    m_shared->ulConnectTimeoutMs = m_ulConnectTimeoutMs.load();
    // The engine calls back from the address it is reached at (any loopback one for
    // a local engine); the setting may admit one more, or anyone.
    SRpcPeerRule rule = m_callbackPeers;
    if (rule.eKind != SRpcPeerRule::ANYONE) {
        rule.ulAlso = rule.eKind == SRpcPeerRule::ADDRESS ? rule.ulAddress : 0;
        rule.eKind = SRpcPeerRule::ADDRESS;
        RpcParseIPv4(dotted.c_str(), &rule.ulAddress);
    }
    m_instance->SetPeerRule(rule);
    m_shared->abandonOpen = false;
    // The open ends within the connect time-out or when the caller cancels, so
    // this waits for its result: the thread uses the cancel flag until then.
    m_shared->callerCancel = cancel;
    const RpcResult r = Send(WORKER_CMD_OPEN_ROOT, RPC_INFINITE);
    m_shared->callerCancel = nullptr;
    RpcNoteSocketError(RpcFailed(r) ? m_shared->openSocketError.load() : 0);
    if (RpcFailed(r)) {
        std::lock_guard lock(m_shared->addressLock);
        m_shared->engineAddress.clear();
        m_shared->enginePort = 0;
        m_lEnginePort = 0;
        return r;
    }
    m_bConnected = true;
    return 0;
}

RpcResult CConnectionWorker::Disconnect() {
    if (!m_thread) return CONN_E_NOT_STARTED;
    CutRoot();
    return ReleaseRoot(WORKER_SHUTDOWN_WAIT_MS);
}

void CConnectionWorker::CutRoot() {
    m_shared->releasing = true;
    if (const std::uint32_t root = m_shared->rootBinding.load()) m_instance->CloseConnectionOf(root);
}

void CConnectionWorker::Sever() {
    if (!m_bStarted) return;
    m_shared->releasing = true;
    m_instance->Stop();
}

bool ParseCallbacksFrom(const std::string& setting, SRpcPeerRule* rule) {
    SRpcPeerRule parsed;
    if (setting.empty()) {
        parsed.eKind = SRpcPeerRule::NOBODY;
    } else if (setting != QV_CALLBACKS_FROM_ANY) {
        parsed.eKind = SRpcPeerRule::ADDRESS;
        if (!RpcParseIPv4(setting.c_str(), &parsed.ulAddress) || parsed.ulAddress == 0) return false;
    }
    if (rule) *rule = parsed;
    return true;
}

bool CConnectionWorker::SetCallbacksFrom(const std::string& setting) {
    return ParseCallbacksFrom(setting, &m_callbackPeers);
}

std::vector<std::string> CConnectionWorker::TakeRefusedPeers() {
    std::lock_guard lock(m_refusedLock);
    return std::exchange(m_refused, {});
}

RpcResult CConnectionWorker::ReleaseRoot(std::uint32_t timeoutMs) {
    {
        std::lock_guard lock(m_shared->addressLock);
        m_shared->engineAddress.clear();
    }
    m_shared->enginePort = 0;
    m_lEnginePort = 0;
    const RpcResult r = Send(WORKER_CMD_RELEASE_ROOT, timeoutMs);
    m_bConnected = false;
    return r;
}

std::uint32_t CConnectionWorker::LeftUntil(std::uint32_t deadline) {
    const auto left = static_cast<std::int32_t>(deadline - RpcClockMs());
    return left > 0 ? static_cast<std::uint32_t>(left) : 0;
}

RpcResult CConnectionWorker::CreateRemoteObject(const GUID& classId, const GUID& interfaceId, void** out) {
    CRpcAddress address{};
    {
        std::lock_guard lock(m_shared->addressLock);
        std::snprintf(address.szAddress, sizeof address.szAddress, "%s", m_shared->engineAddress.c_str());
    }
    address.lPort = m_shared->enginePort;
    return m_instance->OpenRemote(&address, &classId, &interfaceId, out);
}

std::uint32_t CConnectionWorker::UnansweredForMs() const {
    const std::uint32_t since = m_silence->ulSince.load();
    return since ? RpcClockMs() - since : 0;
}

std::string CConnectionWorker::LocalAddress() const {
    std::lock_guard lock(m_shared->addressLock);
    return m_shared->localAddress;
}

std::string CConnectionWorker::EngineAddress() const {
    std::lock_guard lock(m_shared->addressLock);
    return m_shared->engineAddress;
}

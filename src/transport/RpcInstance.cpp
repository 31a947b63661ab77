/*
 * Ties the listening server, the I/O thread, the registered threads and the bindings into one
 * instance guarded by m_lock. Start listens and launches the I/O thread. OpenRemote and AcceptOpen
 * create client-side and server-side bindings, each tied to a link. Incoming frames reach a
 * binding through PostToOwner, which queues them on the owner thread's context; that thread drains
 * the queue with Pump or the Wait calls. Stop joins the I/O thread, then empties every table and
 * releases the contents after the lock.
 */
#include "transport/RpcInstance.h"

#include <arpa/inet.h>

#include <algorithm>
#include <new>

#include "transport/RpcClientLink.h"
#include "transport/RpcServerLink.h"

RpcPtr<CRpcInstance> CRpcInstance::Create() { return RpcPtr<CRpcInstance>::Adopt(new (std::nothrow) CRpcInstance()); }

CRpcInstance::CRpcInstance() {
    m_threads.reserve(255);
    m_bindings.reserve(255);
}

CRpcInstance::~CRpcInstance() {
    Stop();
    m_registry.Clear();
}

RpcResult CRpcInstance::Start(std::int32_t localPort, int ioPriority) {
    Lock lock(m_lock);
    // m_bStopping also refuses a Start while Stop is still tearing down.
    if (m_bStarted || m_bStopping) return RPC_E_INSTANCE_STARTED;
    if (!m_wakeup.IsValid()) return RPC_E_OUTOFMEMORY;
    RpcResult r = m_server.Start();
    if (RpcFailed(r)) return r;

    CRpcEndpointHandlers handlers;
    handlers.pfnAccept = &CRpcInstance::OnAccept;
    handlers.pvAcceptUser = this;
    // Barrier only takes and drops the instance lock, so these callbacks cannot return while
    // another thread is inside a locked section.
    handlers.pfnChannelAdded = &CRpcInstance::Barrier;
    handlers.pvAddedUser = this;
    handlers.pfnDefaultClosed = &CRpcInstance::Barrier;
    handlers.pvClosedUser = this;
    handlers.pfnAdmit = &CRpcInstance::Admit;
    handlers.pvAdmitUser = this;
    m_server.SetDelayFlag(0);
    r = m_server.Listen(localPort, &handlers);
    if (RpcFailed(r)) {
        m_server.CleanUp();
        return r;
    }

    m_bIoStop = false;
    m_ioThread.reset(new (std::nothrow) CRpcThread());
    // Every failure after Listen is undone with CleanUp, so a failed Start leaves the instance
    // stopped and able to start again.
    if (!m_ioThread || RpcFailed(m_ioThread->Create(&CRpcInstance::IoRoutine, this, ioPriority))) {
        m_ioThread.reset();
        m_server.CleanUp();
        return RPC_E_OUTOFMEMORY;
    }
    m_bStarted = true;
    return RPC_S_OK;
}

void CRpcInstance::Stop() {
    {
        Lock lock(m_lock);
        if (!m_bStarted || m_bStopping) return;
        m_bStopping = true;
        // The flags are set under the lock, but the join runs without it; a concurrent Stop or
        // Start meanwhile returns at once because m_bStopping is set.
        m_bIoStop = true;
    }
    WakeIoThread();
    m_ioThread->Join(RPC_INFINITE);

    // The tables are swapped into these locals, so their references drop only when the function
    // returns, after the last lock scope.
    std::unordered_map<std::uint32_t, RpcPtr<CRpcThreadContext>> threads;
    std::vector<RpcPtr<CRpcLink>> links;
    std::unordered_map<std::uint32_t, RpcPtr<CRpcBinding>> bindings;
    {
        Lock lock(m_lock);
        m_ioThread.reset();
        m_server.CleanUp();
        threads.swap(m_threads);
        m_ulMainThreadId = 0;
        // Threads still waiting for an answer are woken and fail their wait: nothing
        // will ever answer them now.
        for (auto& [id, context] : threads) context->Clear();
        links.swap(m_links);
        for (auto& link : links) {
            link->ForgetChannel();
            link->Stop();
        }
        bindings.swap(m_bindings);
        for (auto& [id, binding] : bindings) binding->Unbind();
        m_bIoStop = false;
        m_bStarted = false;
        m_bStopping = false;
    }
    // Released outside the lock: a served object's destruction may call back in.
}

RpcResult CRpcInstance::RegisterFactory(IRpcFactory* factory) { return m_registry.Register(factory); }

RpcResult CRpcInstance::UnregisterFactory(IRpcFactory* factory) { return m_registry.Unregister(factory); }

RpcResult CRpcInstance::RegisterThread(std::uint32_t reserved) {
    if (reserved != 0) return RPC_E_NOT_SUPPORTED;
    const std::uint32_t self = RpcCurrentThreadId();
    Lock lock(m_lock);
    // A thread that is already registered keeps its context and gets RPC_S_FALSE.
    if (m_threads.count(self)) return RPC_S_FALSE;
    auto context = RpcMake<CRpcThreadContext>();
    if (!context) return RPC_E_OUTOFMEMORY;
    m_threads.emplace(self, std::move(context));
    // The first thread to register becomes the main thread, which owns server-side bindings. When
    // it unregisters the slot returns to 0, and the next thread to register takes it.
    if (m_ulMainThreadId == 0) m_ulMainThreadId = self;
    return RPC_S_OK;
}

void CRpcInstance::UnregisterThread() {
    const std::uint32_t self = RpcCurrentThreadId();
    RpcPtr<CRpcThreadContext> context;
    {
        Lock lock(m_lock);
        auto it = m_threads.find(self);
        if (it == m_threads.end()) return;
        context = std::move(it->second);
        m_threads.erase(it);
        if (m_ulMainThreadId == self) m_ulMainThreadId = 0;
    }
    // Cleared after the lock is released; the local reference keeps the context alive.
    context->Clear();
}

RpcPtr<CRpcThreadContext> CRpcInstance::CallingContext() {
    Lock lock(m_lock);
    auto it = m_threads.find(RpcCurrentThreadId());
    return it == m_threads.end() ? nullptr : it->second;
}

RpcPtr<CRpcBinding> CRpcInstance::FindBinding(std::uint32_t bindingId) {
    Lock lock(m_lock);
    auto it = m_bindings.find(bindingId);
    return it == m_bindings.end() ? nullptr : it->second;
}

std::uint32_t CRpcInstance::NewBindingId() {
    std::uint32_t id;
    do {
        id = m_ulNextBindingId++;
    } while (id == 0 || m_bindings.count(id));
    return id;
}

RpcResult CRpcInstance::OpenRemote(const CRpcAddress* address, const GUID* clsid, const GUID* iid, void** out) {
    return OpenRemote(address, clsid, iid, out, SRpcOpenLimits{});
}

RpcResult CRpcInstance::OpenRemote(const CRpcAddress* address, const GUID* clsid, const GUID* iid, void** out,
                                   const SRpcOpenLimits& limits) {
    if (!address || !clsid || !out) return RPC_E_INVALIDARG;
    if (!CallingContext()) return RPC_E_THREAD_NOT_REGISTERED;
    // Without the I/O thread nobody would ever read the object's answers.
    if (!IsStarted()) return RPC_E_SERVER_NOT_STARTED;

    auto binding = RpcMake<CRpcBinding>(RPC_SIDE_CLIENT, m_lock);
    auto link = RpcMake<CRpcClientLink>(this);
    if (!binding || !link) return RPC_E_OUTOFMEMORY;
    binding->m_link = link;
    // Every failure after this point unbinds the binding, which holds the link.
    const auto fail = [&binding](RpcResult r) {
        binding->Unbind();
        return r;
    };

    RpcResult r = link->Start();
    if (RpcFailed(r)) return fail(r);
    // Nobody else can see the link yet, so neither the blocking connect nor the
    // open exchange needs the instance lock; holding it would stall every other
    // connection for as long as an unreachable peer takes to refuse.
    char peer[sizeof address->szAddress + 1] = {};
    // peer is one byte longer than szAddress and starts zeroed, so the copy stays terminated even
    // when szAddress is filled to the end.
    std::copy_n(address->szAddress, sizeof address->szAddress, peer);
    const std::uint32_t start = RpcClockMs();
    const auto within = [&](std::uint32_t own) {
        // Each stage gets the smaller of its own limit and what RpcRemainingMs reports as left of
        // the caller's overall time-out since start. If that reports 3800 ms, an open limit of
        // 10000 ms becomes 3800.
        return std::min(own, RpcRemainingMs(limits.ulTimeoutMs, start));
    };
    SRpcOpenLimits connecting = limits;
    connecting.ulTimeoutMs = within(m_ulConnectTimeoutMs);
    r = link->Connect(peer, address->lPort, connecting);
    if (RpcFailed(r)) return fail(r);
    r = link->Open(*clsid, within(m_ulOpenTimeoutMs), limits);
    if (r != RPC_S_OK)
        // A status that is neither S_OK nor a failure would pass a caller's failure
        // test with no object behind it; it is a malformed answer.
        return fail(RpcFailed(r) ? r : RPC_E_BAD_OPEN_ANSWER);

    Lock lock(m_lock);
    // The instance may have stopped while we waited: nobody would poll the link.
    if (!m_bStarted || m_bStopping) return fail(RPC_E_SERVER_NOT_STARTED);
    // The calling thread may have unregistered during the unlocked wait, and the binding's owner
    // must be a registered thread.
    if (!m_threads.count(RpcCurrentThreadId())) return fail(RPC_E_THREAD_NOT_REGISTERED);
    RpcPtr<IRpcProxy> proxy;
    r = m_registry.CreateProxy(clsid, &IID_IRpcProxy, proxy.PutVoid());
    if (RpcFailed(r)) return fail(r);
    if (!iid) return fail(E_INVALIDARG);
    r = proxy->QueryInterface(iid, out);
    if (RpcFailed(r)) return fail(r);

    const std::uint32_t id = NewBindingId();
    binding->m_ulId = id;
    binding->m_ulOwnerThreadId = RpcCurrentThreadId();
    binding->m_pProxy = proxy.Get();
    // The id is set, and reading resumes, before the link enters m_links and the binding enters
    // m_bindings, all under the lock.
    link->SetBindingId(id);
    proxy->Attach(this, id);
    m_links.push_back(link);
    m_bindings.emplace(id, binding);
    WakeIoThread();  // a new connection to watch
    return RPC_S_OK;
}

RpcResult CRpcInstance::AcceptOpen(CRpcServerLink* link, const GUID& clsid) {
    Lock lock(m_lock);
    // Server-side bindings are owned by the main thread, so an open that arrives while none is
    // registered is refused.
    if (m_ulMainThreadId == 0) return RPC_E_THREAD_NOT_REGISTERED;
    // One connection carries one object; a second open on it is refused.
    if (link->HasBinding()) return RPC_E_NOT_SUPPORTED;
    auto binding = RpcMake<CRpcBinding>(RPC_SIDE_SERVER, m_lock);
    if (!binding) return RPC_E_OUTOFMEMORY;
    RpcPtr<IRpcStub> stub;
    // The stub is created first and the object second; if either fails, nothing has been attached
    // to the link yet.
    RpcResult r = m_registry.CreateStub(&clsid, &IID_IRpcStub, stub.PutVoid());
    if (RpcFailed(r)) return r;
    RpcPtr<IRpcUnknown> object;
    r = m_registry.CreateObject(&clsid, &IID_IRpcUnknown, object.PutVoid());
    if (RpcFailed(r)) return r;

    const std::uint32_t id = NewBindingId();
    binding->m_ulId = id;
    binding->m_link = RpcPtr<CRpcLink>::Retain(link);
    binding->m_stub = stub;
    binding->m_ulOwnerThreadId = m_ulMainThreadId;
    link->SetBinding(binding.Get());
    stub->Attach(this, id, object.Get());
    m_bindings.emplace(id, std::move(binding));
    return RPC_S_OK;
}

void CRpcInstance::CloseBinding(CRpcServerLink* link, std::uint32_t bindingId) {
    Lock lock(m_lock);
    // Keeps the link alive across Stop and the erase below, even if those drop the other
    // references to it.
    RpcPtr<CRpcLink> keepLink = RpcPtr<CRpcLink>::Retain(link);
    link->Stop();
    auto it = m_bindings.find(bindingId);
    // An unknown binding id still leaves the link stopped.
    if (it == m_bindings.end()) return;
    RpcPtr<CRpcBinding> binding = std::move(it->second);
    m_bindings.erase(it);
    binding->Unbind();
}

void CRpcInstance::RemoveLink(CRpcLink* link) {
    Lock lock(m_lock);
    // Only the first entry for the link is removed; a link not in the list is ignored.
    auto it = std::find_if(m_links.begin(), m_links.end(), [link](const auto& l) { return l.Get() == link; });
    if (it != m_links.end()) m_links.erase(it);
}

RpcResult CRpcInstance::PostToOwner(std::uint32_t bindingId, ERpcMessageKind kind, CRpcBuffer* frame,
                                    std::uint32_t offset, std::uint32_t length, SRpcQueueLoad* load) {
    RpcPtr<CRpcThreadContext> context;
    RpcPtr<CRpcBinding> target;
    {
        // The lookups happen under the lock, but the message is built and posted without it; the
        // copied references keep the context and the binding alive meanwhile.
        Lock lock(m_lock);
        auto binding = m_bindings.find(bindingId);
        if (binding == m_bindings.end()) return RPC_E_INVALIDARG;
        auto owner = m_threads.find(binding->second->m_ulOwnerThreadId);
        // A binding whose owner thread has unregistered gets RPC_E_NO_OWNER_THREAD.
        if (owner == m_threads.end()) return RPC_E_NO_OWNER_THREAD;
        context = owner->second;
        target = binding->second;
    }
    auto message = RpcPtr<CRpcQueuedMessage>::Adopt(
        new (std::nothrow) CRpcQueuedMessage(kind, target.Get(), frame, offset, length));
    if (!message) return RPC_E_OUTOFMEMORY;
    const SRpcQueueLoad waiting = context->Post(std::move(message));
    // The load that Post returns lets the caller throttle reading, as CRpcClientLink does when the
    // load is high.
    if (load) *load = waiting;
    return RPC_S_OK;
}

SRpcQueueLoad CRpcInstance::OwnerQueueLoad(std::uint32_t bindingId) {
    Lock lock(m_lock);
    auto binding = m_bindings.find(bindingId);
    // An unknown binding or owner thread yields a default-constructed load.
    if (binding == m_bindings.end()) return {};
    auto owner = m_threads.find(binding->second->m_ulOwnerThreadId);
    return owner == m_threads.end() ? SRpcQueueLoad{} : owner->second->QueueLoad();
}

void CRpcInstance::WakeOwner(std::uint32_t bindingId) {
    Lock lock(m_lock);
    auto binding = m_bindings.find(bindingId);
    if (binding == m_bindings.end()) return;
    auto owner = m_threads.find(binding->second->m_ulOwnerThreadId);
    if (owner != m_threads.end()) owner->second->Wake();
}

void CRpcInstance::WakeThread(std::uint32_t threadId) {
    Lock lock(m_lock);
    auto it = m_threads.find(threadId);
    if (it != m_threads.end()) it->second->Wake();
}

RpcResult CRpcInstance::SendOnChannel(CRpcChannel* channel, CRpcBuffer* buffer, bool oneWay) {
    Lock lock(m_lock);
    const RpcResult r = m_server.SendOnChannel(channel, buffer, oneWay);
    // TakeIoRequest reports whether the send left work for the I/O thread; only then is the thread
    // woken.
    if (channel && channel->TakeIoRequest()) WakeIoThread();
    return r;
}

void CRpcInstance::HoldSendsOn(CRpcChannel* channel, bool hold) {
    Lock lock(m_lock);
    if (m_server.HoldSendsOn(channel, hold)) WakeIoThread();
}

RpcResult CRpcInstance::HoldSends(std::uint32_t bindingId, bool hold) {
    Lock lock(m_lock);
    auto it = m_bindings.find(bindingId);
    if (it == m_bindings.end() || !it->second->m_link) return RPC_E_INVALIDARG;
    CRpcLink* link = it->second->m_link.Get();
    link->HoldSends(hold);
    if (link->TakeIoRequest()) WakeIoThread();
    return RPC_S_OK;
}

RpcResult CRpcInstance::Pump() {
    auto context = CallingContext();
    if (!context) return RPC_E_THREAD_NOT_REGISTERED;
    context->ProcessQueue();
    return RPC_S_OK;
}

RpcResult CRpcInstance::WaitForAnswer(std::uint32_t bindingId, std::uint32_t timeoutMs) {
    auto context = CallingContext();
    if (!context) return RPC_E_THREAD_NOT_REGISTERED;
    // An unknown binding id passes a null binding on to the context's wait.
    return context->WaitForAnswer(FindBinding(bindingId).Get(), timeoutMs);
}

RpcResult CRpcInstance::WaitForMessages(std::uint32_t timeoutMs) {
    auto context = CallingContext();
    if (!context) return RPC_E_THREAD_NOT_REGISTERED;
    return context->WaitForMessages(timeoutMs);
}

RpcResult CRpcInstance::GetHeldMessage(std::uint32_t messageKey, RpcPtr<CRpcQueuedMessage>* message) {
    auto context = CallingContext();
    // An unregistered thread gets E_HANDLE here, not the RPC_E_THREAD_NOT_REGISTERED that the
    // other calls return.
    if (!context) return E_HANDLE;
    return context->GetHeldMessage(messageKey, message);
}

void CRpcInstance::DropHeldMessage(std::uint32_t messageKey) {
    if (auto context = CallingContext()) context->DropHeldMessage(messageKey);
}

RpcResult CRpcInstance::SendAs(ERpcBindingSide side, std::uint32_t bindingId, const void* data, std::uint32_t length,
                               std::uint32_t mode) {
    // Null data is accepted only together with a length of 0.
    if (!data && length) return RPC_E_INVALIDARG;
    Lock lock(m_lock);
    auto it = m_bindings.find(bindingId);
    if (it == m_bindings.end() || !it->second->m_link) return RPC_E_INVALIDARG;
    CRpcLink* link = it->second->m_link.Get();
    const RpcResult r = side == RPC_SIDE_CLIENT ? link->SendAsClient(data, length, mode)
                                                 : link->SendAsServer(data, length, mode);
    if (link->TakeIoRequest()) WakeIoThread();
    // Statuses that are not failures are all reported as RPC_S_OK.
    return RpcFailed(r) ? r : RPC_S_OK;
}

RpcResult CRpcInstance::SendAsClient(std::uint32_t bindingId, const void* data, std::uint32_t length,
                                     std::uint32_t mode) {
    return SendAs(RPC_SIDE_CLIENT, bindingId, data, length, mode);
}

RpcResult CRpcInstance::SendAsServer(std::uint32_t bindingId, const void* data, std::uint32_t length,
                                     std::uint32_t mode) {
    return SendAs(RPC_SIDE_SERVER, bindingId, data, length, mode);
}

RpcResult CRpcInstance::ReleaseBinding(std::uint32_t bindingId) {
    Lock lock(m_lock);
    auto it = m_bindings.find(bindingId);
    if (it == m_bindings.end()) return RPC_E_INVALIDARG;
    RpcPtr<CRpcBinding> binding = std::move(it->second);
    m_bindings.erase(it);
    // The link leaves m_links before the binding is unbound, so the instance drops both references
    // in this call.
    RemoveLink(binding->m_link.Get());
    binding->Unbind();
    return RPC_S_OK;
}

std::uint32_t CRpcInstance::NextCallId() {
    Lock lock(m_lock);
    // The counter is unsigned, so after 0xFFFFFFFF the next id is 0.
    return m_ulNextCallId++;
}

// The host-name look-up may take its time: it runs outside the instance lock.
const char* CRpcInstance::LocalAddress() { return m_server.LocalAddress(); }

bool CRpcInstance::LocalAddressOf(std::uint32_t bindingId, std::string* address) {
    char text[RPC_TEXT_SIZE] = {};
    Lock lock(m_lock);
    auto it = m_bindings.find(bindingId);
    if (it == m_bindings.end() || !it->second->m_link || !it->second->m_link->LocalAddress(text)) return false;
    *address = text;
    return true;
}

std::int32_t CRpcInstance::ListeningPort() {
    // Stays -1 unless GetPort writes a port.
    std::int32_t port = -1;
    m_server.GetPort(&port);
    return port;
}

bool CRpcInstance::IsStarted() {
    Lock lock(m_lock);
    return m_bStarted;
}

std::uint32_t CRpcInstance::MainThreadId() {
    Lock lock(m_lock);
    return m_ulMainThreadId;
}

std::size_t CRpcInstance::BindingCount() {
    Lock lock(m_lock);
    return m_bindings.size();
}

std::size_t CRpcInstance::PendingSendBytes(std::uint32_t bindingId) {
    Lock lock(m_lock);
    auto it = m_bindings.find(bindingId);
    return it != m_bindings.end() && it->second->m_link ? it->second->m_link->PendingBytes() : 0;
}

void CRpcInstance::OnAccept(CRpcChannel* channel, void* self, CRpcChannelHandlers* toFill) {
    auto* instance = static_cast<CRpcInstance*>(self);
    // Each accepted channel gets its own server link; if allocation fails, toFill is left as it
    // was.
    auto link = RpcMake<CRpcServerLink>(instance, channel);
    if (!link) return;
    link->Start();
    *toFill = link->Handlers();
    // The link is built and started, and its handlers copied out, before the lock; the lock covers
    // only the push onto m_links.
    Lock lock(instance->m_lock);
    instance->m_links.push_back(std::move(link));
}

bool CRpcInstance::Admit(std::uint32_t peer, void* self) {
    auto* instance = static_cast<CRpcInstance*>(self);
    Lock lock(instance->m_lock);
    // peer holds an IPv4 address in host order; htonl converts it for inet_ntop, so 0x0A000001
    // prints as 10.0.0.1.
    if (instance->m_peerRule.Admits(peer)) return true;
    // insert(...).second is true only the first time a peer is refused, so the listener hears of
    // each address once until SetPeerRule clears the set; the listener runs with m_lock held.
    if (instance->m_refusalListener && instance->m_refusedPeers.insert(peer).second) {
        in_addr address{htonl(peer)};
        char dotted[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &address, dotted, sizeof dotted);
        instance->m_refusalListener(dotted);
    }
    return false;
}

void CRpcInstance::SetPeerRule(const SRpcPeerRule& rule) {
    Lock lock(m_lock);
    m_peerRule = rule;
    // Clearing the set lets peers that were refused under the old rule be reported again.
    m_refusedPeers.clear();
}

void CRpcInstance::SetRefusalListener(std::function<void(const std::string& address)> listener) {
    Lock lock(m_lock);
    m_refusalListener = std::move(listener);
}

RpcResult CRpcInstance::CloseConnectionOf(std::uint32_t bindingId) {
    Lock lock(m_lock);
    auto it = m_bindings.find(bindingId);
    // Only client-side bindings can be closed this way; the binding stays in m_bindings until
    // ReleaseBinding.
    if (it == m_bindings.end() || !it->second->m_link || it->second->m_eSide != RPC_SIDE_CLIENT)
        return RPC_E_INVALIDARG;
    it->second->m_link->Stop();
    auto owner = m_threads.find(it->second->m_ulOwnerThreadId);
    // Waking the owner lets a thread blocked on this binding see the closed link.
    if (owner != m_threads.end()) owner->second->Wake();
    return RPC_S_OK;
}

// Serves as both the channel-added and the default-closed callback.
void CRpcInstance::Barrier(CRpcChannel*, void* self) { Lock lock(static_cast<CRpcInstance*>(self)->m_lock); }

#pragma once
// The transport instance: listens for peers, opens remote objects on peers, keeps
// the table of live bindings and routes every incoming message to the thread that
// owns its binding. Every binding belongs to one registered thread, which runs its
// messages when it pumps or waits for an answer; socket traffic runs on the
// instance's own I/O thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "transport/RpcBinding.h"
#include "transport/RpcClock.h"
#include "transport/RpcFactoryRegistry.h"
#include "transport/RpcInterfaces.h"
#include "transport/RpcLinkHost.h"
#include "transport/RpcOpenLimits.h"
#include "transport/RpcPeerRule.h"
#include "transport/RpcServerEndpoint.h"
#include "transport/RpcThread.h"
#include "transport/RpcThreadContext.h"
#include "transport/RpcWakeup.h"

class CRpcServerLink;

// Where to open a remote object. The caller zero-fills it, then writes the dotted
// IPv4 address and the port.
struct CRpcAddress {
    char szReserved[255];
    char szAddress[17];
    std::int32_t lPort;
};

inline constexpr std::uint32_t RPC_DEFAULT_OPEN_TIMEOUT_MS = 60000;
// Ours: how long a peer may take to accept a connection.
inline constexpr std::uint32_t RPC_DEFAULT_CONNECT_TIMEOUT_MS = 10000;
inline constexpr std::uint32_t RPC_FIRST_CALL_ID = 0xF0000000u;
inline constexpr std::uint32_t RPC_DEFAULT_CALL_TIMEOUT_MS = 5000;

class CRpcInstance : public CRpcInternalObject, public IRpcLinkHost {
public:
    static RpcPtr<CRpcInstance> Create();

    RpcResult Start(std::int32_t localPort, int ioPriority);
    void Stop();
    RpcResult RegisterFactory(IRpcFactory* factory);
    RpcResult UnregisterFactory(IRpcFactory* factory);
    RpcResult RegisterThread(std::uint32_t reserved = 0);
    void UnregisterThread();
    RpcResult OpenRemote(const CRpcAddress* address, const GUID* clsid, const GUID* iid, void** out);
    // Ours: the same within the limits: the connection and the open exchange
    // together take at most their time, and end early when their caller gives up.
    RpcResult OpenRemote(const CRpcAddress* address, const GUID* clsid, const GUID* iid, void** out,
                         const SRpcOpenLimits& limits);
    RpcResult Pump();
    // Waits for a message for the calling thread and processes its queue. 0 after a
    // wake-up; RPC_E_DISCONNECTED when the binding's connection is gone or the
    // instance stopped; RPC_E_CALL_TIMEOUT when the time-out passed first.
    RpcResult WaitForAnswer(std::uint32_t bindingId, std::uint32_t timeoutMs = RPC_INFINITE);
    // For a registered thread's main loop: sleeps until a message is queued for it
    // (or the time-out passes), then pumps.
    RpcResult WaitForMessages(std::uint32_t timeoutMs);
    // Keeps the message alive for as long as the caller holds it.
    RpcResult GetHeldMessage(std::uint32_t messageKey, RpcPtr<CRpcQueuedMessage>* message);
    void DropHeldMessage(std::uint32_t messageKey);
    RpcResult SendAsClient(std::uint32_t bindingId, const void* data, std::uint32_t length, std::uint32_t mode);
    RpcResult SendAsServer(std::uint32_t bindingId, const void* data, std::uint32_t length, std::uint32_t mode);
    RpcResult ReleaseBinding(std::uint32_t bindingId);
    // Ours: while held, the binding's connection keeps small frames back until
    // those that follow make a full send, so that a run of calls leaves in a few
    // socket sends; released, what waits goes at once. The I/O thread sends what
    // was held longer than a millisecond or so. RPC_E_INVALIDARG for no binding.
    RpcResult HoldSends(std::uint32_t bindingId, bool hold);
    std::uint32_t NextCallId();
    const char* LocalAddress();
    // Ours: the local address of the connection behind a binding this side opened,
    // which is the address its peer sees this program at; false when there is none.
    bool LocalAddressOf(std::uint32_t bindingId, std::string* address);

    // Ours: a test may shorten the open time-out; the listening port actually bound.
    void SetOpenTimeout(std::uint32_t timeoutMs) { m_ulOpenTimeoutMs = timeoutMs; }
    std::uint32_t OpenTimeout() const { return m_ulOpenTimeoutMs; }
    void SetConnectTimeout(std::uint32_t timeoutMs) { m_ulConnectTimeoutMs = timeoutMs; }
    std::uint32_t ConnectTimeout() const { return m_ulConnectTimeoutMs; }
    // How long a proxy waits for the answer to a two-way call before it fails the
    // call with RPC_E_CALL_TIMEOUT; RPC_INFINITE waits until the connection closes.
    void SetCallTimeout(std::uint32_t timeoutMs) { m_ulCallTimeoutMs = timeoutMs; }
    std::uint32_t CallTimeout() const { return m_ulCallTimeoutMs; }
    std::int32_t ListeningPort();
    bool IsStarted();
    std::uint32_t MainThreadId();
    std::size_t BindingCount();
    // Bytes sent on the binding's connection that the socket has not taken yet: a
    // sender that must not outrun its peer waits while this grows.
    std::size_t PendingSendBytes(std::uint32_t bindingId);
    // Wakes a registered thread that sleeps in WaitForMessages.
    void WakeThread(std::uint32_t threadId);
    // Ours: closes the connection behind a binding this side opened, as if the peer
    // had, and wakes the thread that owns it: a call waiting on it ends now with
    // RPC_E_DISCONNECTED. The binding stays until its proxy lets it go.
    RpcResult CloseConnectionOf(std::uint32_t bindingId);

    // Ours: who may connect to the listening port (anyone until told). A connection
    // the rule refuses is closed before anything of it is read, and the listener
    // hears its peer's dotted address once per address until the rule is set again;
    // it is called on the I/O thread and must return at once.
    void SetPeerRule(const SRpcPeerRule& rule);
    void SetRefusalListener(std::function<void(const std::string& address)> listener);

    // How many messages wait for the thread that owns the binding.
    std::size_t OwnerQueueLength(std::uint32_t bindingId) { return OwnerQueueLoad(bindingId).ulMessages; }
    SRpcQueueLoad OwnerQueueLoad(std::uint32_t bindingId) override;

private:
    CRpcInstance();
    ~CRpcInstance() override;

    using Lock = std::unique_lock<std::recursive_mutex>;

    // What the links ask of the instance; reached only through IRpcLinkHost.
    RpcResult AcceptOpen(CRpcServerLink* link, const GUID& clsid) override;
    void CloseBinding(CRpcServerLink* link, std::uint32_t bindingId) override;
    void RemoveLink(CRpcLink* link) override;
    RpcResult PostToOwner(std::uint32_t bindingId, ERpcMessageKind kind, CRpcBuffer* frame, std::uint32_t offset,
                          std::uint32_t length, SRpcQueueLoad* load) override;
    void WakeOwner(std::uint32_t bindingId) override;
    RpcResult SendOnChannel(CRpcChannel* channel, CRpcBuffer* buffer, bool oneWay) override;
    void HoldSendsOn(CRpcChannel* channel, bool hold) override;

    static std::uint32_t IoRoutine(void* self);
    void RunIoLoop();
    void WakeIoThread() { m_wakeup.Signal(); }
    RpcPtr<CRpcThreadContext> CallingContext();
    RpcPtr<CRpcBinding> FindBinding(std::uint32_t bindingId);
    std::uint32_t NewBindingId();
    RpcResult SendAs(ERpcBindingSide side, std::uint32_t bindingId, const void* data, std::uint32_t length,
                     std::uint32_t mode);
    static void OnAccept(CRpcChannel* channel, void* self, CRpcChannelHandlers* toFill);
    static void Barrier(CRpcChannel* channel, void* self);
    static bool Admit(std::uint32_t peer, void* self);

    std::recursive_mutex m_lock;
    bool m_bStarted = false;
    bool m_bStopping = false;
    std::unordered_map<std::uint32_t, RpcPtr<CRpcThreadContext>> m_threads;
    std::unordered_map<std::uint32_t, RpcPtr<CRpcBinding>> m_bindings;
    std::vector<RpcPtr<CRpcLink>> m_links;
    CRpcServerEndpoint m_server;
    CRpcFactoryRegistry m_registry;
    std::unique_ptr<CRpcThread> m_ioThread;
    std::atomic<bool> m_bIoStop{false};
    CRpcWakeup m_wakeup;
    std::uint32_t m_ulMainThreadId = 0;
    std::uint32_t m_ulNextCallId = RPC_FIRST_CALL_ID;
    std::uint32_t m_ulNextBindingId = 1;
    std::atomic<std::uint32_t> m_ulOpenTimeoutMs{RPC_DEFAULT_OPEN_TIMEOUT_MS};
    std::atomic<std::uint32_t> m_ulConnectTimeoutMs{RPC_DEFAULT_CONNECT_TIMEOUT_MS};
    std::atomic<std::uint32_t> m_ulCallTimeoutMs{RPC_DEFAULT_CALL_TIMEOUT_MS};
    SRpcPeerRule m_peerRule;  // under m_lock, as the rest below
    std::function<void(const std::string&)> m_refusalListener;
    std::set<std::uint32_t> m_refusedPeers;  // said once each
};

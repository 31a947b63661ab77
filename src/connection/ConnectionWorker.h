#pragma once
// The one place where the link with a running engine is opened, kept alive and
// closed. It owns the transport instance, a worker thread that runs the engine's
// incoming calls and the commands that must run there, and the engine's root
// object, probed every 3 s.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/WindowMessages.h"
#include "connection/ConnectionResults.h"
#include "remote/NorvInterfaces.h"
#include "transport/RpcEvent.h"
#include "transport/RpcInstance.h"
#include "transport/RpcThread.h"

enum EWorkerCommand : int {
    WORKER_CMD_ATTACH = 1,
    WORKER_CMD_SHUTDOWN = 2,
    WORKER_CMD_OPEN_ROOT = 3,
    WORKER_CMD_RELEASE_ROOT = 4,
};

inline constexpr std::uint32_t WORKER_PROBE_INTERVAL_MS = 3000;
inline constexpr std::uint32_t WORKER_SHUTDOWN_WAIT_MS = 5000;
// An engine that leaves the probe's call unanswered this long is said not to respond
// (a game stopped at a breakpoint, or hung); it is not lost for that.
inline constexpr std::uint32_t WORKER_SILENCE_LIMIT_MS = 2000;

// Posted to the notify target when a connection to the callback port was refused
// (its peer is not the engine); TakeRefusedPeers says whose.
inline constexpr std::uint32_t UM_CALLBACK_REFUSED = WM_USER + 230;
// The setting that admits anyone to the callback port.
inline constexpr const char* QV_CALLBACKS_FROM_ANY = "any";

// What a callback setting admits besides the engine; false for a text that is not
// "", QV_CALLBACKS_FROM_ANY or a dotted IPv4 address.
bool ParseCallbacksFrom(const std::string& setting, SRpcPeerRule* rule);

class CConnectionWorker {
public:
    CConnectionWorker();
    ~CConnectionWorker();
    CConnectionWorker(const CConnectionWorker&) = delete;
    CConnectionWorker& operator=(const CConnectionWorker&) = delete;

    RpcResult Start(std::int32_t localPort, IMessageTarget* notifyTarget);
    void Stop();
    RpcResult AttachCallingThread();
    void DetachCallingThread();
    // Opens the engine's root object; fails with RPC_E_CONNECT_TIMEOUT or
    // RPC_E_OPEN_TIMEOUT when the engine does not accept and answer within the
    // connect time-out, and with RPC_E_OPEN_ABANDONED soon after *cancel turns true.
    RpcResult Connect(const std::string& host, std::int32_t port, const std::atomic<bool>* cancel = nullptr);
    void SetConnectTimeout(std::uint32_t timeoutMs) { m_ulConnectTimeoutMs = timeoutMs; }
    std::uint32_t ConnectTimeout() const { return m_ulConnectTimeoutMs; }
    // Releases the root object. An IsAlive under way is cut short by closing the
    // root's connection first, so this never waits on an engine that does not answer.
    RpcResult Disconnect();
    // Stops the link's traffic at once: every connection is closed, calls waiting on
    // the engine end with RPC_E_DISCONNECTED, and nothing is reported lost. Stop
    // follows; until then the worker is started but linked to nothing.
    void Sever();
    // Who besides the engine may connect to the callback port: "" nobody (the
    // default), QV_CALLBACKS_FROM_ANY anyone, or one dotted IPv4 address (a game
    // behind NAT calls back from an address of its own). Takes effect at Start and
    // Connect; false, and nothing changed, for a text that is none of these.
    bool SetCallbacksFrom(const std::string& setting);
    // The dotted addresses refused on the callback port since the last call, each once.
    std::vector<std::string> TakeRefusedPeers();
    RpcResult CreateRemoteObject(const GUID& classId, const GUID& interfaceId, void** out);
    // The local address of the connection to the engine (the address the engine
    // sees us at); empty before the engine's root object is open.
    std::string LocalAddress() const;

    // How long the engine has left the probe's call unanswered: 0 while it answers,
    // and from when the first unanswered call was made until one is answered.
    // Lock-free, for the user's thread.
    std::uint32_t UnansweredForMs() const;
    // Whether that has lasted the silence limit (WORKER_SILENCE_LIMIT_MS unless set).
    bool IsEngineSilent() const { return UnansweredForMs() >= m_silence->ulLimitMs; }
    void SetSilenceLimit(std::uint32_t limitMs) { m_silence->ulLimitMs = limitMs; }

    bool IsStarted() const { return m_bStarted; }
    bool IsConnected() const { return m_bConnected; }
    std::string EngineAddress() const;
    std::int32_t EnginePort() const { return m_lEnginePort.load(); }
    CRpcInstance* Instance() const { return m_instance.Get(); }

private:
    // What the worker thread uses lives here, shared with the thread, so that a
    // thread that had to be abandoned never touches a destroyed worker.
    struct Shared;
    // When the probe's unanswered call was made (RpcClockMs, never 0), or 0: written
    // by the worker's thread, read by anyone; it outlives every Shared.
    struct Silence {
        std::atomic<std::uint32_t> ulSince{0};
        std::atomic<std::uint32_t> ulLimitMs{WORKER_SILENCE_LIMIT_MS};
    };
    static std::uint32_t ThreadRoutine(const std::shared_ptr<Shared>& shared);
    // Runs a command on the worker thread and waits at most timeoutMs for its result.
    RpcResult Send(EWorkerCommand command, std::uint32_t timeoutMs);
    RpcResult StartThread();
    // Ends the thread by the deadline (a RpcClockMs value), abandoning it if it must.
    void StopThread(std::uint32_t deadline);
    RpcResult ReleaseRoot(std::uint32_t timeoutMs);
    static std::uint32_t LeftUntil(std::uint32_t deadline);
    // Stops the instance and starts over with fresh state.
    void Reset();
    // Closes the root object's connection without waiting for its thread.
    void CutRoot();

    const std::shared_ptr<Silence> m_silence = std::make_shared<Silence>();
    RpcPtr<CRpcInstance> m_instance;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<CRpcThread> m_thread;
    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_bConnected{false};
    std::atomic<std::int32_t> m_lEnginePort{0};  // read by the user's thread while a teardown runs
    SRpcPeerRule m_callbackPeers{SRpcPeerRule::NOBODY};
    std::mutex m_refusedLock;
    std::vector<std::string> m_refused;  // said to nobody yet  // the widening setting; the engine's address joins it at Connect
    std::atomic<std::uint32_t> m_ulConnectTimeoutMs{RPC_DEFAULT_CONNECT_TIMEOUT_MS};
};

/*
 * Holds at most one outgoing connection and keeps its channel behind the endpoint's lock, which
 * nested calls here take again while holding it. Connect starts the socket layer when needed,
 * connects without blocking and hands the socket to a new channel; the other calls check the
 * connection and forward to the channel. Poll pumps the channel and drops it once it has closed,
 * after which Fd, the senders and AddPollDescriptors see no connection.
 */
#include "transport/RpcClientEndpoint.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

namespace {
constexpr const char* kNotStartedText = "ERROR: CALL InitializeInstance";
}

CRpcClientEndpoint::CRpcClientEndpoint() {
    std::snprintf(m_szLocalAddress, sizeof m_szLocalAddress, "%s", kNotStartedText);
    std::snprintf(m_szLocalHostName, sizeof m_szLocalHostName, "%s", kNotStartedText);
}

CRpcClientEndpoint::~CRpcClientEndpoint() {
    // The channel is closed before the socket layer stops.
    Disconnect();
    CleanUp();
}

RpcResult CRpcClientEndpoint::Start() {
    std::lock_guard lock(m_lock);
    if (m_bStarted) return RPC_S_ALREADY_STARTED;
    if (!RpcSocketLayerStart()) return RPC_E_CLIENT_SOCKET;
    m_bStarted = true;
    RpcReadLocalHost(m_szLocalHostName, m_szLocalAddress);
    return RPC_S_CLIENT_OK;
}

void CRpcClientEndpoint::CleanUp() {
    std::lock_guard lock(m_lock);
    if (!m_bStarted) return;
    RpcSocketLayerStop();
    m_bStarted = false;
}

RpcResult CRpcClientEndpoint::Connect(const char* address, std::int32_t port, const CRpcChannelHandlers* handlers,
                                      const SRpcOpenLimits& limits) {
    std::lock_guard lock(m_lock);
    if (!address || !handlers) return RPC_E_INVALIDARG;
    if (!m_bStarted) {
        const RpcResult r = Start();
        if (RpcFailed(r)) return r;
    }
    // A second Connect while a channel exists is refused until Disconnect.
    if (m_channel) return RPC_E_CLIENT_CONNECTED;

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(port));
    // The port is cast before its range is checked, but a bad value returns before the address is
    // used.
    if (port < 0 || port > 65535 || ::inet_pton(AF_INET, address, &peer.sin_addr) != 1) return RPC_E_CLIENT_SOCKET;

    m_lPort = port;
    m_socket = CRpcSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!m_socket.IsValid()) return RPC_E_CLIENT_SOCKET;
    // No-delay is asked for exactly when the delay flag is 0; SetDelayFlag changes it later.
    RpcSetNoDelay(m_socket.Fd(), m_nDelayFlag == 0);
    RpcBoundSilentPeer(m_socket.Fd());
    // Never a blocking connect: a peer that does not answer would hold the caller
    // for as long as the system keeps trying.
    RpcResult r = RpcSetNonBlocking(m_socket.Fd()) ? 0 : RPC_E_CLIENT_SOCKET;
    // Clearing the noted error first leaves only this attempt's error to be read.
    RpcNoteSocketError(0);
    if (RpcSucceeded(r) && ::connect(m_socket.Fd(), reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        // A non-blocking connect normally reports EINPROGRESS, and after EINTR it goes on too;
        // RpcAwaitConnect waits for it within the given limits.
        if (errno == EINPROGRESS || errno == EINTR) {
            r = RpcAwaitConnect(m_socket.Fd(), limits);
        } else {
            RpcNoteSocketError(errno);
            r = RPC_E_CLIENT_SOCKET;
        }
    }
    if (RpcFailed(r)) {
        // Failure leaves the endpoint unconnected with port -1, so Connect can be called again.
        m_socket.Close();
        m_lPort = -1;
        return r;
    }

    // The socket moves into the channel, leaving m_socket empty.
    m_channel.reset(new (std::nothrow) CRpcChannel(std::move(m_socket)));
    if (!m_channel) {
        // Disconnect also resets the port set above.
        Disconnect();
        return RPC_E_OUTOFMEMORY;
    }
    m_channel->SetHandlers(handlers);
    std::snprintf(m_szPeerAddress, sizeof m_szPeerAddress, "%s", address);
    return RPC_S_CLIENT_OK;
}

void CRpcClientEndpoint::Disconnect() {
    std::lock_guard lock(m_lock);
    // The channel is moved out, closed without notification and destroyed, all while the lock is
    // held.
    std::unique_ptr<CRpcChannel> channel = std::move(m_channel);
    if (channel) channel->Close(false);
    channel.reset();
    m_socket.Close();
    m_lPort = -1;
    m_szPeerAddress[0] = '\0';
}

bool CRpcClientEndpoint::IsConnected() {
    std::lock_guard lock(m_lock);
    return m_channel && !m_channel->IsClosed();
}

const char* CRpcClientEndpoint::PeerAddress() {
    std::lock_guard lock(m_lock);
    // A connection found closed clears the kept text, so no stale address is returned.
    if (!IsConnected()) m_szPeerAddress[0] = '\0';
    return m_szPeerAddress;
}

std::int32_t CRpcClientEndpoint::Port() {
    std::lock_guard lock(m_lock);
    return IsConnected() ? m_lPort : -1;
}

RpcResult CRpcClientEndpoint::Send(CRpcBuffer* buffer, bool oneWay) {
    std::lock_guard lock(m_lock);
    if (!IsConnected()) return RPC_E_CLIENT_NOT_CONNECTED;
    return m_channel->SendData(buffer, oneWay);
}

RpcResult CRpcClientEndpoint::Ping() {
    std::lock_guard lock(m_lock);
    if (!IsConnected()) return RPC_E_CLIENT_NOT_CONNECTED;
    return m_channel->Ping();
}

const char* CRpcClientEndpoint::LocalAddress() {
    std::lock_guard lock(m_lock);
    // The local name and address are read again on each call once started; before that the
    // not-started text is returned.
    if (m_bStarted) RpcReadLocalHost(m_szLocalHostName, m_szLocalAddress);
    return m_szLocalAddress;
}

const char* CRpcClientEndpoint::LocalHostName() {
    std::lock_guard lock(m_lock);
    if (m_bStarted) RpcReadLocalHost(m_szLocalHostName, m_szLocalAddress);
    return m_szLocalHostName;
}

void CRpcClientEndpoint::Poll(const std::vector<pollfd>* polled) {
    std::lock_guard lock(m_lock);
    if (!m_channel) return;
    // Without a poll result the channel is pumped as if readable.
    m_channel->PumpPolled(polled ? RpcPolledEvents(*polled, m_channel->Fd()) : POLLIN);
    // Disconnect drops the closed channel without notice; a close inside the pump has gone through
    // the channel's own handler.
    if (m_channel && m_channel->IsClosed()) Disconnect();
}

void CRpcClientEndpoint::SetDelayFlag(int value) {
    std::lock_guard lock(m_lock);
    m_nDelayFlag = value;
    // The new flag applies to the live socket at once as well as to later connections.
    if (IsConnected()) RpcSetNoDelay(m_channel->Fd(), value == 0);
}

int CRpcClientEndpoint::GetDelayFlag() {
    std::lock_guard lock(m_lock);
    return m_nDelayFlag;
}

bool CRpcClientEndpoint::HasPendingSend() {
    std::lock_guard lock(m_lock);
    return IsConnected() && m_channel->HasPendingSend();
}

void CRpcClientEndpoint::HoldSends(bool hold) {
    std::lock_guard lock(m_lock);
    if (m_channel) m_channel->HoldSends(hold);
}

bool CRpcClientEndpoint::TakeIoRequest() {
    std::lock_guard lock(m_lock);
    return IsConnected() && m_channel->TakeIoRequest();
}

std::size_t CRpcClientEndpoint::PendingBytes() {
    std::lock_guard lock(m_lock);
    return IsConnected() ? m_channel->PendingBytes() : 0;
}

void CRpcClientEndpoint::SetReceivePaused(bool paused) {
    std::lock_guard lock(m_lock);
    if (m_channel) m_channel->SetReceivePaused(paused);
}

bool CRpcClientEndpoint::IsReceivePaused() {
    std::lock_guard lock(m_lock);
    return m_channel && m_channel->IsReceivePaused();
}

int CRpcClientEndpoint::Fd() {
    std::lock_guard lock(m_lock);
    return IsConnected() ? m_channel->Fd() : -1;
}

void CRpcClientEndpoint::AddPollDescriptors(std::vector<pollfd>& fds) {
    std::lock_guard lock(m_lock);
    if (!IsConnected()) return;
    // Input is watched unless receiving is paused, and output only while frames wait for room, so
    // held frames do not wake poll each time the socket is writable.
    const short events = static_cast<short>((m_channel->IsReceivePaused() ? 0 : POLLIN) |
                                            (m_channel->WaitsForRoom() ? POLLOUT : 0));
    fds.push_back(pollfd{m_channel->Fd(), events, 0});
}

/*
 * Runs the listening side of the transport. Start counts the socket layer in and reads the local
 * host's name and address. Listen opens a non-blocking IPv4 listener and keeps a copy of the
 * caller's handlers. Poll is driven by the I/O thread with the results of a poll() over the
 * descriptors AddPollDescriptors gave it; it accepts waiting connections and pumps each channel.
 * Accepted channels are owned by m_channels, and any method that takes a channel pointer finds it
 * there before using it. Stop undoes Listen, CleanUp undoes Start and calls Stop first.
 */
#include "transport/RpcServerEndpoint.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

namespace {
// Both address fields show this text until Start reads the host. They keep it if that lookup
// fails.
constexpr const char* kNotStartedText = "INIT INSTANCE FIRST";
}

CRpcServerEndpoint::CRpcServerEndpoint() {
    std::snprintf(m_szLocalAddress, sizeof m_szLocalAddress, "%s", kNotStartedText);
    std::snprintf(m_szLocalHostName, sizeof m_szLocalHostName, "%s", kNotStartedText);
}

CRpcServerEndpoint::~CRpcServerEndpoint() { CleanUp(); }

// A second Start returns RPC_S_ALREADY_STARTED without counting the socket layer again, so each
// successful Start is matched by the single RpcSocketLayerStop in CleanUp. A failed host lookup
// does not fail Start.
RpcResult CRpcServerEndpoint::Start() {
    std::lock_guard lock(m_lock);
    if (m_bStarted) return RPC_S_ALREADY_STARTED;
    if (!RpcSocketLayerStart()) return RPC_E_SERVER_SOCKET;
    m_bStarted = true;
    RpcReadLocalHost(m_szLocalHostName, m_szLocalAddress);
    return RPC_S_SERVER_OK;
}

// Also runs from the destructor. It does nothing when not started, so a second call has no effect.
void CRpcServerEndpoint::CleanUp() {
    std::lock_guard lock(m_lock);
    if (!m_bStarted) return;
    // The listener and channels close before the socket layer count is dropped.
    Stop();
    RpcSocketLayerStop();
    m_bStarted = false;
}

RpcResult CRpcServerEndpoint::Listen(std::int32_t port, const CRpcEndpointHandlers* handlers) {
    std::lock_guard lock(m_lock);
    if (!m_bStarted) return RPC_E_SERVER_NOT_STARTED;
    if (m_bListening) return RPC_E_SERVER_LISTENING;
    // Only pfnChannelAdded is required. The record is copied, so the caller's struct need not
    // outlive this call.
    if (!handlers || !handlers->pfnChannelAdded) return RPC_E_SERVER_HANDLERS;
    m_handlers = *handlers;

    m_lPort = port;
    // Clearing the noted error first makes RpcLastSocketError, after a failure here, tell this
    // call's reason.
    RpcNoteSocketError(0);
    CRpcSocket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener.IsValid()) {
        RpcNoteSocketError(errno);
        return RPC_E_SERVER_SOCKET;
    }
    // A delay flag of 0 turns TCP_NODELAY on. The default of 1 leaves Nagle's algorithm on.
    // Accepted sockets get the same setting at accept time.
    RpcSetNoDelay(listener.Fd(), m_nDelayFlag == 0);
    // Without this a restarted listener could not take its port back while
    // connections of the previous run linger in TIME_WAIT.
    const int reuse = 1;
    ::setsockopt(listener.Fd(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Any failure returns with the listener still local, so it closes on the way out. Non-blocking
    // mode lets AcceptPending's loop end when no connection waits.
    if (::bind(listener.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.Fd(), 5) != 0 || !RpcSetNonBlocking(listener.Fd())) {
        RpcNoteSocketError(errno);  // the port in use, most often
        // -1 is the port value whenever nothing listens.
        m_lPort = -1;
        return RPC_E_SERVER_SOCKET;
    }
    socklen_t size = sizeof address;
    // For Listen(0), this replaces the 0 with the port the system picked. If getsockname fails,
    // the asked value stays.
    if (::getsockname(listener.Fd(), reinterpret_cast<sockaddr*>(&address), &size) == 0)
        m_lPort = ntohs(address.sin_port);
    // The listener is owned by the endpoint only from here. Every earlier return closed it.
    m_socket = std::move(listener);
    m_bListening = true;
    return RPC_S_SERVER_OK;
}

void CRpcServerEndpoint::Stop() {
    std::lock_guard lock(m_lock);
    if (!m_bListening) return;
    // The listener closes first, so no new connection arrives while the channels are being closed.
    m_socket.Close();
    // Taken out of the list first: a channel's destruction must not find itself listed.
    auto channels = std::move(m_channels);
    m_channels.clear();
    for (auto& channel : channels) channel->Close(false);
    // The channels are destroyed here, after they are out of the list.
    channels.clear();
    m_bListening = false;
    m_lPort = -1;
}

RpcResult CRpcServerEndpoint::GetPort(std::int32_t* port) {
    std::lock_guard lock(m_lock);
    if (!port) return RPC_E_INVALIDARG;
    if (!m_bListening) return RPC_E_SERVER_NOT_STARTED;
    *port = m_lPort;
    return RPC_S_SERVER_OK;
}

const char* CRpcServerEndpoint::LocalAddress() {
    std::lock_guard lock(m_lock);
    // Each call reads the host again, so a changed address shows. Before Start, the placeholder
    // text is returned.
    if (m_bStarted) RpcReadLocalHost(m_szLocalHostName, m_szLocalAddress);
    return m_szLocalAddress;
}

const char* CRpcServerEndpoint::LocalHostName() {
    std::lock_guard lock(m_lock);
    if (m_bStarted) RpcReadLocalHost(m_szLocalHostName, m_szLocalAddress);
    return m_szLocalHostName;
}

RpcResult CRpcServerEndpoint::ChannelCount(std::uint32_t* count) {
    std::lock_guard lock(m_lock);
    if (!count) return RPC_E_INVALIDARG;
    *count = static_cast<std::uint32_t>(m_channels.size());
    return RPC_S_SERVER_OK;
}

RpcResult CRpcServerEndpoint::ListPeers(std::vector<CRpcPeerInfo>* peers) {
    std::lock_guard lock(m_lock);
    if (!peers) return RPC_E_INVALIDARG;
    peers->clear();
    for (auto& channel : m_channels) {
        CRpcPeerInfo info;
        channel->PeerInfo(&info);
        peers->push_back(info);
    }
    return RPC_S_SERVER_OK;
}

// Takes no lock itself: each caller already holds m_lock. The pointer is compared by identity only
// and never dereferenced here.
RpcResult CRpcServerEndpoint::CheckChannel(CRpcChannel* channel) {
    if (!m_bListening) return RPC_E_SERVER_NOT_LISTENING;
    if (m_channels.empty() || !channel) return RPC_E_INVALIDARG;
    // A handle that is not (or no longer) ours is refused rather than followed.
    const bool known = std::any_of(m_channels.begin(), m_channels.end(),
                                   [channel](const auto& c) { return c.get() == channel; });
    return known ? RPC_S_SERVER_OK : RPC_E_INVALIDARG;
}

RpcResult CRpcServerEndpoint::PeerOfChannel(CRpcChannel* channel, CRpcPeerInfo* info) {
    std::lock_guard lock(m_lock);
    const RpcResult r = CheckChannel(channel);
    // The channel is dereferenced only after CheckChannel found it in the list.
    return RpcFailed(r) ? r : channel->PeerInfo(info);
}

RpcResult CRpcServerEndpoint::CloseChannel(CRpcChannel* channel) {
    std::lock_guard lock(m_lock);
    auto it = std::find_if(m_channels.begin(), m_channels.end(),
                           [channel](const auto& c) { return c.get() == channel; });
    if (!channel || it == m_channels.end()) return RPC_E_INVALIDARG;
    // The channel leaves the list before Close, for the same reason as in Stop. It is destroyed
    // when closing goes out of scope at return.
    std::unique_ptr<CRpcChannel> closing = std::move(*it);
    m_channels.erase(it);
    closing->Close(false);
    return RPC_S_SERVER_OK;
}

RpcResult CRpcServerEndpoint::PingChannel(CRpcChannel* channel) {
    std::lock_guard lock(m_lock);
    const RpcResult r = CheckChannel(channel);
    return RpcFailed(r) ? r : channel->Ping();
}

RpcResult CRpcServerEndpoint::SendOnChannel(CRpcChannel* channel, CRpcBuffer* buffer, bool oneWay) {
    std::lock_guard lock(m_lock);
    const RpcResult r = CheckChannel(channel);
    return RpcFailed(r) ? r : channel->SendData(buffer, oneWay);
}

bool CRpcServerEndpoint::HoldSendsOn(CRpcChannel* channel, bool hold) {
    std::lock_guard lock(m_lock);
    if (RpcFailed(CheckChannel(channel))) return false;
    channel->HoldSends(hold);
    // Returns false for a channel that is not in the list. Otherwise it tells whether the I/O
    // thread should be woken.
    return channel->TakeIoRequest();
}

RpcResult CRpcServerEndpoint::Broadcast(CRpcBuffer* buffer) {
    std::lock_guard lock(m_lock);
    for (std::size_t i = 0; i < m_channels.size(); ++i) m_channels[i]->SendData(buffer);
    return RPC_S_SERVER_OK;
}

void CRpcServerEndpoint::Poll(const std::vector<pollfd>* polled) {
    std::lock_guard lock(m_lock);
    if (!m_bListening) return;
    // The listener is accepted from only when poll() reported it readable, or when no results were
    // given. Channels are pumped either way.
    if (!polled || RpcPolledReadable(RpcPolledEvents(*polled, m_socket.Fd()))) AcceptPending();
    PumpChannels(polled);
}

void CRpcServerEndpoint::AcceptPending() {
    // Runs until accept4 fails. On the non-blocking listener that happens once no connection
    // waits, and EINTR is retried. m_bListening is read again on each turn because a handler may
    // call Stop.
    while (m_bListening) {
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        CRpcSocket accepted(::accept4(m_socket.Fd(), reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC));
        if (!accepted.IsValid()) {
            if (errno == EINTR) continue;
            return;
        }
        // Refused before a byte of it is read: the socket closes as it goes.
        if (m_handlers.pfnAdmit && !m_handlers.pfnAdmit(ntohl(peer.sin_addr.s_addr), m_handlers.pvAdmitUser))
            continue;
        RpcSetNoDelay(accepted.Fd(), m_nDelayFlag == 0);
        // Sets a bound on how long a silent peer can keep the connection looking open.
        RpcBoundSilentPeer(accepted.Fd());
        std::unique_ptr<CRpcChannel> channel(new (std::nothrow) CRpcChannel(std::move(accepted)));
        // On allocation failure the loop ends. Connections still waiting are left for a later
        // Poll.
        if (!channel) return;
        CRpcChannelHandlers handlers;
        if (m_handlers.pfnAccept) m_handlers.pfnAccept(channel.get(), m_handlers.pvAcceptUser, &handlers);
        // An accept handler that set no closed handler gets the endpoint's default one.
        if (!handlers.pfnClosed) {
            handlers.pfnClosed = m_handlers.pfnDefaultClosed;
            handlers.pvClosedUser = m_handlers.pvClosedUser;
        }
        channel->SetHandlers(&handlers);
        // The raw pointer is taken before the move, because channel is empty afterwards.
        CRpcChannel* added = channel.get();
        m_channels.push_back(std::move(channel));
        // Called after the push, so the handler already sees the new channel in the list.
        if (m_handlers.pfnChannelAdded) m_handlers.pfnChannelAdded(added, m_handlers.pvAddedUser);
    }
}

void CRpcServerEndpoint::PumpChannels(const std::vector<pollfd>* polled) {
    // Handlers may add or close channels while we walk, so the list is re-checked
    // by index and by identity after every pump.
    for (std::size_t i = 0; i < m_channels.size();) {
        CRpcChannel* channel = m_channels[i].get();
        // Without poll results, each channel is pumped as if readable.
        channel->PumpPolled(polled ? RpcPolledEvents(*polled, channel->Fd()) : POLLIN);
        if (i < m_channels.size() && m_channels[i].get() == channel && channel->IsClosed()) {
            std::unique_ptr<CRpcChannel> gone = std::move(m_channels[i]);
            // i is not advanced: the next channel has moved down into slot i.
            m_channels.erase(m_channels.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
}

void CRpcServerEndpoint::SetDelayFlag(int value) {
    std::lock_guard lock(m_lock);
    m_nDelayFlag = value;
    // Only the listener is changed here. Existing channels keep their setting; channels accepted
    // later take the new flag.
    if (m_socket.IsValid()) RpcSetNoDelay(m_socket.Fd(), value == 0);
}

int CRpcServerEndpoint::GetDelayFlag() {
    std::lock_guard lock(m_lock);
    return m_nDelayFlag;
}

bool CRpcServerEndpoint::IsListening() {
    std::lock_guard lock(m_lock);
    return m_bListening;
}

void CRpcServerEndpoint::AddPollDescriptors(std::vector<pollfd>& fds) {
    std::lock_guard lock(m_lock);
    if (!m_bListening) return;
    // The listener is always watched for readability, which signals a waiting connection.
    fds.push_back(pollfd{m_socket.Fd(), POLLIN, 0});
    for (auto& channel : m_channels) {
        // A closed channel is not watched; the next PumpChannels removes it.
        if (channel->IsClosed()) continue;
        // For example, a paused channel that waits for room asks for POLLOUT only. A channel with
        // neither asks for nothing, and poll() still reports hang-ups and errors for it.
        const short events = static_cast<short>((channel->IsReceivePaused() ? 0 : POLLIN) |
                                                (channel->WaitsForRoom() ? POLLOUT : 0));
        fds.push_back(pollfd{channel->Fd(), events, 0});
    }
}

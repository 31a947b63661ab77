#include "connection/EngineProbe.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include "transport/RpcSocket.h"

bool CEngineProbe::Probe(const std::string& host, std::int32_t port, std::chrono::milliseconds limit) {
    if (m_bBusy) return false;
    if (m_thread.joinable()) m_thread.join();  // the last probe has ended: it said so
    m_bCancel = false;
    m_bBusy = true;
    m_thread = std::thread([this, host, port, limit] {
        const bool answered = Answers(host, port, limit, m_bCancel);
        const bool cancelled = m_bCancel;
        m_bBusy = false;
        if (!cancelled && m_pTarget) m_pTarget->PostMessage(m_ulMessage, answered ? 1 : 0, 0);
    });
    return true;
}

void CEngineProbe::Cancel() {
    m_bCancel = true;
    if (m_thread.joinable()) m_thread.join();
    m_bBusy = false;
}

bool CEngineProbe::Answers(const std::string& host, std::int32_t port, std::chrono::milliseconds limit,
                           const std::atomic<bool>& cancel) {
    if (port <= 0 || port > 65535) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    sockaddr_in peer = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
    ::freeaddrinfo(found);
    peer.sin_port = htons(static_cast<std::uint16_t>(port));

    CRpcSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.IsValid()) return false;
    if (::connect(socket.Fd(), reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0) return true;
    if (errno != EINPROGRESS) return false;
    SRpcOpenLimits limits;
    limits.ulTimeoutMs = static_cast<std::uint32_t>(limit.count());
    limits.abandoned = [&cancel] { return cancel.load(); };
    return RpcAwaitConnect(socket.Fd(), limits) == 0;
}

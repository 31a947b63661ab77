/*
 * Wraps getaddrinfo and a non-blocking connect for callers that do not include socket headers;
 * both functions report only success or failure.
 */
#include "transport/RpcHost.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>

#include "transport/RpcSocket.h"

bool RpcResolveIPv4(const std::string& host, std::string* dotted) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Only the first IPv4 result is used; on any failure *dotted is left unchanged.
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    char text[INET_ADDRSTRLEN] = {};
    const bool ok =
        ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text) != nullptr;
    ::freeaddrinfo(found);
    if (ok) *dotted = text;
    return ok;
}

bool RpcAcceptsConnections(const std::string& dotted, std::int32_t port, const SRpcOpenLimits& limits) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(port));
    // The address must be dotted IPv4 text and the port must be 1 to 65535; a port of 0, -1 or
    // 70000 returns false before any socket is made.
    if (port <= 0 || port > 65535 || ::inet_pton(AF_INET, dotted.c_str(), &peer.sin_addr) != 1) return false;
    CRpcSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.IsValid()) return false;
    if (::connect(socket.Fd(), reinterpret_cast<sockaddr*>(&peer), sizeof peer) == 0) return true;
    // EINPROGRESS is the normal reply of a non-blocking connect; RpcAwaitConnect then waits within
    // the limits, and 0 counts as accepted.
    if (errno != EINPROGRESS) return false;
    return RpcAwaitConnect(socket.Fd(), limits) == 0;
}

/*
 * Implements the thin socket layer. It keeps an atomic count of layer starts, a replaceable send
 * function held atomically, and the last socket error of each thread. It also holds option setters
 * for listeners and accepted sockets, and a polling wait for non-blocking connects that checks for
 * abandonment between short polls.
 */
#include "transport/RpcSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "transport/RpcHost.h"

// Setting m_fd to -1 makes a repeated Close, and the destructor after it, do nothing.
void CRpcSocket::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

namespace {
std::atomic<int> g_starts{0};

ssize_t DefaultSend(int fd, const void* data, std::size_t length) {
    // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of a signal.
    // MSG_DONTWAIT makes a full buffer fail with EAGAIN instead of blocking.
    return ::send(fd, data, length, MSG_NOSIGNAL | MSG_DONTWAIT);
}
std::atomic<RpcSendFunction> g_send{&DefaultSend};
}  // namespace

bool RpcSocketLayerStart() {
    g_starts.fetch_add(1);
    return true;
}

void RpcSocketLayerStop() { g_starts.fetch_sub(1); }

int RpcSocketLayerStarts() { return g_starts.load(); }

// A linear scan that returns the first entry for fd.
short RpcPolledEvents(const std::vector<pollfd>& polled, int fd) {
    for (const pollfd& p : polled)
        if (p.fd == fd) return p.revents;
    return 0;
}

bool RpcSetNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    // Existing status flags are kept; only O_NONBLOCK is added.
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

void RpcSetNoDelay(int fd, bool noDelay) {
    const int value = noDelay ? 1 : 0;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
}

void RpcBoundSilentPeer(int fd) {
    const unsigned userTimeout = RPC_LINK_USER_TIMEOUT_MS;
    const int on = 1, idle = RPC_LINK_KEEPALIVE_IDLE_S, interval = RPC_LINK_KEEPALIVE_INTERVAL_S,
              probes = RPC_LINK_KEEPALIVE_PROBES;
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

void RpcReadLocalHost(char (&hostName)[RPC_TEXT_SIZE], char (&address)[RPC_TEXT_SIZE]) {
    char name[RPC_TEXT_SIZE] = {};
    // One byte is held back, and the buffer starts zeroed, so a truncated name is still
    // terminated.
    if (::gethostname(name, sizeof name - 1) != 0) return;
    std::string dotted;
    if (!RpcResolveIPv4(name, &dotted)) return;
    // The outputs are written only after both lookups succeeded, so a failure leaves the old texts
    // in place.
    std::snprintf(hostName, RPC_TEXT_SIZE, "%s", name);
    std::snprintf(address, RPC_TEXT_SIZE, "%s", dotted.c_str());
}

bool RpcSocketLocalAddress(int fd, char (&address)[RPC_TEXT_SIZE]) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    // A socket that is not IPv4 yields false.
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET)
        return false;
    return ::inet_ntop(AF_INET, &local.sin_addr, address, RPC_TEXT_SIZE) != nullptr;
}

ssize_t RpcSocketSend(int fd, const void* data, std::size_t length) { return g_send.load()(fd, data, length); }

// A null function restores DefaultSend.
void RpcSetSendFunction(RpcSendFunction function) { g_send.store(function ? function : &DefaultSend); }

namespace {
// Per thread, so one thread's failure does not overwrite the reason another thread is about to
// read.
thread_local int t_lastSocketError = 0;
}  // namespace

int RpcLastSocketError() { return t_lastSocketError; }
void RpcNoteSocketError(int error) { t_lastSocketError = error; }

RpcResult RpcAwaitConnect(int fd, const SRpcOpenLimits& limits) {
    constexpr std::uint32_t kCheckMs = 20;
    const std::uint32_t start = RpcClockMs();
    for (;;) {
        if (limits.Abandoned()) return RPC_E_OPEN_ABANDONED;
        const std::uint32_t left = RpcRemainingMs(limits.ulTimeoutMs, start);
        if (left == 0) return RPC_E_CONNECT_TIMEOUT;
        pollfd p{fd, POLLOUT, 0};
        // Each poll lasts at most 20 ms, so abandonment is seen quickly. For example, a 50 ms
        // limit polls for about 20, 20 and 10 ms, then returns RPC_E_CONNECT_TIMEOUT.
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<std::uint32_t>(left, kCheckMs)));
        if (ready < 0 && errno != EINTR) {
            RpcNoteSocketError(errno);
            return RPC_E_CLIENT_SOCKET;
        }
        // An interrupted poll, or one that saw nothing yet, goes round again.
        if (ready <= 0) continue;
        int error = 0;
        socklen_t length = sizeof error;
        // SO_ERROR holds the result of the connect. If getsockopt itself fails, its errno stands
        // in.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
        if (error != 0) {
            RpcNoteSocketError(error);  // refused, unreachable, ...
            return RPC_E_CLIENT_SOCKET;
        }
        return 0;
    }
}

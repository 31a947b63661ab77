#pragma once
// The thin layer between the transport and POSIX sockets: an owning socket handle,
// the counted start of the socket layer, and the few socket calls the endpoints make.

#include <poll.h>
#include <sys/types.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "transport/RpcOpenLimits.h"
#include "transport/RpcResult.h"

class CRpcSocket {
public:
    CRpcSocket() = default;
    explicit CRpcSocket(int fd) : m_fd(fd) {}
    CRpcSocket(CRpcSocket&& o) noexcept : m_fd(std::exchange(o.m_fd, -1)) {}
    CRpcSocket& operator=(CRpcSocket&& o) noexcept {
        if (this != &o) {
            Close();
            m_fd = std::exchange(o.m_fd, -1);
        }
        return *this;
    }
    CRpcSocket(const CRpcSocket&) = delete;
    CRpcSocket& operator=(const CRpcSocket&) = delete;
    ~CRpcSocket() { Close(); }

    int Fd() const { return m_fd; }
    bool IsValid() const { return m_fd >= 0; }
    void Close();

private:
    int m_fd = -1;
};

// Starting the socket layer on POSIX only counts; it always succeeds.
bool RpcSocketLayerStart();
void RpcSocketLayerStop();
int RpcSocketLayerStarts();

// The system's error (an errno value) behind the last socket failure of the calling
// thread, 0 when none was noted: result codes say which step failed, this says why.
int RpcLastSocketError();
void RpcNoteSocketError(int error);

// What a poll() over these descriptors said of fd; 0 when it was not among them.
short RpcPolledEvents(const std::vector<pollfd>& polled, int fd);
// Whether poll() said fd can be read: bytes, an end, or an error.
inline bool RpcPolledReadable(short revents) { return (revents & (POLLIN | POLLHUP | POLLERR)) != 0; }

bool RpcSetNonBlocking(int fd);
void RpcSetNoDelay(int fd, bool noDelay);

// A host that is powered off or unplugged sends no FIN: without a bound, data it
// never acknowledges is sent again for a quarter of an hour and an idle connection
// to it looks open for ever. Every connection of the link closes once what it sent
// stays unacknowledged this long, and an idle one is probed after a few quiet
// seconds. A peer whose process is stopped (a game at a breakpoint) is not cut: its
// kernel still acknowledges.
inline constexpr unsigned RPC_LINK_USER_TIMEOUT_MS = 10000;
inline constexpr int RPC_LINK_KEEPALIVE_IDLE_S = 5;
inline constexpr int RPC_LINK_KEEPALIVE_INTERVAL_S = 1;
inline constexpr int RPC_LINK_KEEPALIVE_PROBES = 5;
void RpcBoundSilentPeer(int fd);
// Waits for a non-blocking connect under way, looking every 20 ms at whether the
// caller gave up: 0 once connected, else the failure (its reason noted).
RpcResult RpcAwaitConnect(int fd, const SRpcOpenLimits& limits);

// Text fields of the endpoints are 255 bytes.
inline constexpr std::size_t RPC_TEXT_SIZE = 255;

// Looks up the local host's name and its first IPv4 address. On failure both
// texts keep what they held.
void RpcReadLocalHost(char (&hostName)[RPC_TEXT_SIZE], char (&address)[RPC_TEXT_SIZE]);
// The dotted local IPv4 address of a connected socket: the address its peer sees.
// False when the socket has none.
bool RpcSocketLocalAddress(int fd, char (&address)[RPC_TEXT_SIZE]);

// Every socket send of the transport goes through here (no SIGPIPE, never blocks).
// A test may install its own function to watch or shape the sends.
using RpcSendFunction = ssize_t (*)(int fd, const void* data, std::size_t length);
ssize_t RpcSocketSend(int fd, const void* data, std::size_t length);
void RpcSetSendFunction(RpcSendFunction function);  // none restores the default

// The channel's receive path fed arbitrary bytes from memory, as if they had been
// read from its socket. The socket is a socket pair made once: the channel writes
// its answers to pings there, and they are thrown away.

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "transport/RpcChannel.h"

namespace {

struct Pair {
    int fds[2] = {-1, -1};
    Pair() {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) fds[0] = fds[1] = -1;
    }
    ~Pair() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Pair pair;
    if (pair.fds[0] < 0) return 0;
    CRpcChannel channel{CRpcSocket(::dup(pair.fds[0]))};
    std::size_t frames = 0;
    CRpcChannelHandlers handlers;
    handlers.pfnDataReceived = [](CRpcChannel*, CRpcBuffer* frame, void* user) {
        *static_cast<std::size_t*>(user) += frame->PayloadLength() > 0 ? 1 : 0;
    };
    handlers.pvDataUser = &frames;
    channel.SetHandlers(&handlers);
    channel.ReceiveBytes(data, size);
    channel.Close(false);
    std::uint8_t sink[4096];
    while (::recv(pair.fds[1], sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }  // pongs
    return 0;
}

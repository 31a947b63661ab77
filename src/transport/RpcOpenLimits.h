#pragma once
// Ours: how long opening a remote object may take, and how its caller gives up on
// it. A peer that never accepts, or accepts and never answers, must not hold its
// caller for a minute, and a user who cancels must not wait for a time-out.

#include <cstdint>
#include <functional>

#include "transport/RpcClock.h"

struct SRpcOpenLimits {
    // For the connection and the open exchange together; RPC_INFINITE leaves each
    // to the instance's own time-out.
    std::uint32_t ulTimeoutMs = RPC_INFINITE;
    // Asked every few milliseconds while the open waits; true ends it.
    std::function<bool()> abandoned;

    bool Abandoned() const { return abandoned && abandoned(); }
};

// What is left of a time-out that began at start; RPC_INFINITE stays infinite.
inline std::uint32_t RpcRemainingMs(std::uint32_t timeoutMs, std::uint32_t start) {
    if (timeoutMs == RPC_INFINITE) return RPC_INFINITE;
    const std::uint32_t elapsed = RpcClockMs() - start;
    return elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
}

// Finding a host's IPv4 address and seeing whether it takes connections, on loopback only.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "support/RawPeer.h"
#include "support/SilentListener.h"
#include "transport/RpcHost.h"

namespace {

using namespace std::chrono_literals;

// The output starts as "kept", so the empty host, which must fail, also shows that a failed
// resolve leaves the output untouched; names are checked only by prefix since localhost may
// resolve to any 127 address.
TEST(Host, ResolvingGivesTheFirstIPv4AddressDotted) {
    struct Case {
        const char* host;
        bool found;
        const char* dotted;  // a prefix for names
    };
    const Case cases[] = {
        {"127.0.0.1", true, "127.0.0.1"},
        {"127.1.2.3", true, "127.1.2.3"},
        {"localhost", true, "127."},
        {"", false, "kept"},
    };
    for (const Case& c : cases) {
        std::string dotted = "kept";
        EXPECT_EQ(RpcResolveIPv4(c.host, &dotted), c.found) << c.host;
        // rfind from position 0 matches only at the start, so it gives 0 exactly when the output
        // begins with the expected text and npos otherwise.
        EXPECT_EQ(dotted.rfind(c.dotted, 0), 0u) << c.host << " gave " << dotted;
    }
}

// The listener is destroyed on return, so nothing here still listens on the port it gives.
std::int32_t ClosedPort() {
    RawListener gone;
    return gone.Port();
}

TEST(Host, OnlyAListeningPortTakesTheConnection) {
    RawListener open;
    const SRpcOpenLimits limits{2000, {}};
    EXPECT_TRUE(RpcAcceptsConnections("127.0.0.1", open.Port(), limits));
    EXPECT_TRUE(open.Accept().IsValid()) << "the connection was made";
    EXPECT_FALSE(RpcAcceptsConnections("127.0.0.1", ClosedPort(), limits));
    // Each of these lies outside 1 to 65535.
    for (std::int32_t port : {0, -1, 65536}) EXPECT_FALSE(RpcAcceptsConnections("127.0.0.1", port, limits)) << port;
    EXPECT_FALSE(RpcAcceptsConnections("localhost", open.Port(), limits)) << "a name is resolved first";
    EXPECT_FALSE(RpcAcceptsConnections("", open.Port(), limits));
}

TEST(Host, AConnectionNobodyTakesEndsAtItsLimitOrWhenItsCallerGivesUp) {
    CSilentListener silent;
    silent.FillBacklog();
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(RpcAcceptsConnections("127.0.0.1", silent.Port(), {200, {}}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);

    std::atomic<bool> cancel{false};
    // The check flips after 100 ms while the call has a 60000 limit, so ending under 3 s shows the
    // check is heeded during the wait.
    auto giveUp = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(100ms);
        cancel = true;
    });
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(RpcAcceptsConnections("127.0.0.1", silent.Port(), {60000, [&] { return cancel.load(); }}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    giveUp.get();
}

}  // namespace

// Server and client endpoints over loopback: their operation results, accepting and
// pumping channels, and noticing a peer that goes away.

#include <gtest/gtest.h>

#include <functional>

#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <thread>

#include "support/RawPeer.h"
#include "transport/RpcClientEndpoint.h"
#include "transport/RpcFrame.h"
#include "transport/RpcPeerRule.h"
#include "transport/RpcServerEndpoint.h"

namespace {

// Counts what the endpoint's callbacks report; `endpoint` lets the closed callback query the
// server during the notification.
struct ServerEvents {
    int accepted = 0;
    int added = 0;
    int closed = 0;
    int data = 0;
    CRpcServerEndpoint* endpoint = nullptr;
    // Starts at 99 so that a value stored by ChannelCount inside the closed callback can be told
    // from the initial one.
    std::uint32_t countAtClose = 99;
};

// Builds endpoint handlers whose callbacks all count into the given events; the accept callback
// also fills the new channel's handlers, so each data frame on any accepted channel raises `data`.
CRpcEndpointHandlers CountingHandlers(ServerEvents* e) {
    CRpcEndpointHandlers h;
    h.pfnAccept = [](CRpcChannel*, void* user, CRpcChannelHandlers* fill) {
        ++static_cast<ServerEvents*>(user)->accepted;
        fill->pfnDataReceived = [](CRpcChannel*, CRpcBuffer*, void* u) { ++static_cast<ServerEvents*>(u)->data; };
        // The channel's data callback gets the same events pointer as user value that the accept
        // callback received.
        fill->pvDataUser = user;
    };
    h.pvAcceptUser = e;
    h.pfnChannelAdded = [](CRpcChannel*, void* user) { ++static_cast<ServerEvents*>(user)->added; };
    h.pvAddedUser = e;
    h.pfnDefaultClosed = [](CRpcChannel*, void* user) {
        auto* events = static_cast<ServerEvents*>(user);
        ++events->closed;
        // Stores the channel count as seen from inside the closed notification.
        events->endpoint->ChannelCount(&events->countAtClose);
    };
    h.pvClosedUser = e;
    return h;
}

// A server endpoint listening on a free loopback port with the counting handlers,
// which a test may add to before it listens.
struct CountingServer {
    // Members are built in declaration order, so `events` exists before `handlers` takes its
    // address. Port 0 lets the system choose a free port, which GetPort reads back; the listen
    // result is kept rather than asserted, so each test checks it itself.
    explicit CountingServer(const std::function<void(CRpcEndpointHandlers&)>& adjust = {})
        : handlers(CountingHandlers(&events)) {
        events.endpoint = &server;
        // The adjust hook runs before Listen, so callbacks it adds, such as admission, already
        // apply to the first connection.
        if (adjust) adjust(handlers);
        server.Start();
        listening = server.Listen(0, &handlers);
        server.GetPort(&port);
    }
    ServerEvents events;
    CRpcEndpointHandlers handlers;
    CRpcServerEndpoint server;
    RpcResult listening = 0;
    std::int32_t port = 0;
};

template <class Pred>
bool PollUntil(CRpcServerEndpoint& server, Pred done, int timeoutMs = 3000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        server.Poll();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

TEST(ServerEndpoint, ResultsBeforeStartAndWhileListening) {
    CRpcServerEndpoint server;
    // Before Start both address queries return this placeholder text.
    EXPECT_STREQ(server.LocalAddress(), "INIT INSTANCE FIRST");
    EXPECT_STREQ(server.LocalHostName(), "INIT INSTANCE FIRST");
    ServerEvents events;
    const auto handlers = CountingHandlers(&events);
    std::int32_t port = 0;
    // Listen and GetPort both refuse until Start has run.
    EXPECT_EQ(server.Listen(0, &handlers), RPC_E_SERVER_NOT_STARTED);
    EXPECT_EQ(server.GetPort(&port), RPC_E_SERVER_NOT_STARTED);

    EXPECT_EQ(server.Start(), RPC_S_SERVER_OK);
    EXPECT_EQ(server.Start(), RPC_S_ALREADY_STARTED);
    EXPECT_STRNE(server.LocalAddress(), "INIT INSTANCE FIRST");
    // A missing handlers struct, or one without a channel-added callback, is refused.
    EXPECT_EQ(server.Listen(0, nullptr), RPC_E_SERVER_HANDLERS);
    CRpcEndpointHandlers noAdded = handlers;
    noAdded.pfnChannelAdded = nullptr;
    EXPECT_EQ(server.Listen(0, &noAdded), RPC_E_SERVER_HANDLERS);

    EXPECT_EQ(server.Listen(0, &handlers), RPC_S_SERVER_OK);
    // A second Listen while already listening is refused.
    EXPECT_EQ(server.Listen(0, &handlers), RPC_E_SERVER_LISTENING);
    EXPECT_EQ(server.GetPort(nullptr), RPC_E_INVALIDARG);
    EXPECT_EQ(server.GetPort(&port), RPC_S_SERVER_OK);
    EXPECT_GT(port, 0);
    EXPECT_EQ(server.PingChannel(nullptr), RPC_E_INVALIDARG);
    EXPECT_EQ(server.CloseChannel(nullptr), RPC_E_INVALIDARG);

    server.Stop();
    EXPECT_FALSE(server.IsListening());
    // After Stop a null channel gets "not listening" rather than "invalid argument", so the
    // listening check comes first.
    EXPECT_EQ(server.PingChannel(nullptr), RPC_E_SERVER_NOT_LISTENING);
    // The port is free again.
    CRpcServerEndpoint again;
    again.Start();
    EXPECT_EQ(again.Listen(port, &handlers), RPC_S_SERVER_OK);
}

TEST(ServerEndpoint, ListeningOnAHeldPortFailsAndLeavesTheEndpointNotListening) {
    ServerEvents events;
    const auto handlers = CountingHandlers(&events);
    // Holding the port with another listener makes the endpoint's Listen fail.
    RawListener holder;
    CRpcServerEndpoint server;
    server.Start();
    EXPECT_EQ(server.Listen(holder.Port(), &handlers), RPC_E_SERVER_SOCKET);
    EXPECT_FALSE(server.IsListening());
    std::int32_t port;
    // After the failed Listen, GetPort reports not started rather than a port.
    EXPECT_EQ(server.GetPort(&port), RPC_E_SERVER_NOT_STARTED);
    // The endpoint stays usable on a free port.
    EXPECT_EQ(server.Listen(0, &handlers), RPC_S_SERVER_OK);  // still usable
}

TEST(ServerEndpoint, AcceptsPumpsAndDropsAClosedChannelInTheSamePoll) {
    CountingServer listening;
    ASSERT_EQ(listening.listening, RPC_S_SERVER_OK);
    ServerEvents& events = listening.events;
    CRpcServerEndpoint& server = listening.server;
    const std::int32_t port = listening.port;

    RawConnection peer = RawConnection::ConnectTo(port);
    // One 12-byte data frame; `data` reaches 1 only once polling has accepted the connection,
    // added the channel and pumped it.
    ASSERT_TRUE(peer.Send(Frame(FRAME_DATA, Bytes(12, 1))));
    ASSERT_TRUE(PollUntil(server, [&] { return events.data == 1; }));
    EXPECT_EQ(events.accepted, 1);
    EXPECT_EQ(events.added, 1);
    std::vector<CRpcPeerInfo> peers;
    ASSERT_EQ(server.ListPeers(&peers), RPC_S_SERVER_OK);
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_STREQ(peers[0].szAddress, "127.0.0.1");

    auto frame = CRpcBuffer::Create(4, true);
    // A 4-byte buffer with header room is sent to the listed channel and then broadcast; the peer
    // reads one frame for each call.
    EXPECT_EQ(server.SendOnChannel(peers[0].pChannel, frame.Get()), RPC_S_CHANNEL_OK);
    EXPECT_TRUE(peer.ReadFrame().has_value());
    EXPECT_EQ(server.Broadcast(frame.Get()), RPC_S_SERVER_OK);
    EXPECT_TRUE(peer.ReadFrame().has_value());

    peer.Close();
    // The poll that sees the peer's close runs the closed handler once and removes the channel, so
    // the count is 0 right after.
    ASSERT_TRUE(PollUntil(server, [&] { return events.closed > 0; }));
    EXPECT_EQ(events.closed, 1);
    std::uint32_t count = 99;
    server.ChannelCount(&count);
    EXPECT_EQ(count, 0u);
    // A further poll must not notify again.
    server.Poll();
    EXPECT_EQ(events.closed, 1);
    // A handle that is no longer listed is refused, not followed.
    EXPECT_EQ(server.SendOnChannel(peers[0].pChannel, frame.Get()), RPC_E_INVALIDARG);
}

TEST(ServerEndpoint, StopClosesEveryChannelWithoutNotification) {
    CountingServer listening;
    ServerEvents& events = listening.events;
    CRpcServerEndpoint& server = listening.server;
    const std::int32_t port = listening.port;
    RawConnection a = RawConnection::ConnectTo(port), b = RawConnection::ConnectTo(port);
    // Waits until both raw connections have become channels.
    ASSERT_TRUE(PollUntil(server, [&] { return events.added == 2; }));
    // Stop closes both channels without running the closed handler, and each raw peer sees its end
    // closed.
    server.Stop();
    EXPECT_EQ(events.closed, 0);
    EXPECT_TRUE(a.WaitClosed());
    EXPECT_TRUE(b.WaitClosed());
}

TEST(ClientEndpoint, OperationsOnANeverConnectedEndpoint) {
    CRpcClientEndpoint client;
    // Before any connection the local address is this text, sends and pings are refused and the
    // port is -1.
    EXPECT_STREQ(client.LocalAddress(), "ERROR: CALL InitializeInstance");
    auto frame = CRpcBuffer::Create(4, true);
    EXPECT_EQ(client.Send(frame.Get()), RPC_E_CLIENT_NOT_CONNECTED);
    EXPECT_EQ(client.Ping(), RPC_E_CLIENT_NOT_CONNECTED);
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(client.Port(), -1);
    CRpcChannelHandlers handlers;
    // A null host or null handlers are refused as invalid arguments.
    EXPECT_EQ(client.Connect(nullptr, 1, &handlers), RPC_E_INVALIDARG);
    EXPECT_EQ(client.Connect("127.0.0.1", 1, nullptr), RPC_E_INVALIDARG);
}

TEST(ClientEndpoint, HostNamesAreNotResolvedAndRefusedConnectsFail) {
    RawListener listener;
    CRpcClientEndpoint client;
    CRpcChannelHandlers handlers;
    // The host must be given as a numeric address: "localhost" fails with a socket error although
    // a listener is there.
    EXPECT_EQ(client.Connect("localhost", listener.Port(), &handlers), RPC_E_CLIENT_SOCKET);
    std::int32_t freePort;
    {
        // A port taken from a listener that lives only in this block; the connect below, made
        // after the block, is expected to be refused.
        RawListener gone;
        freePort = gone.Port();
    }
    EXPECT_EQ(client.Connect("127.0.0.1", freePort, &handlers), RPC_E_CLIENT_SOCKET);
    EXPECT_FALSE(client.IsConnected());
    // Failed connects leave the client able to connect.
    EXPECT_EQ(client.Connect("127.0.0.1", listener.Port(), &handlers), RPC_S_CLIENT_OK);  // still usable
}

TEST(ClientEndpoint, ConnectsSendsAndDisconnectsAtThePollAfterThePeerLeaves) {
    RawListener listener;
    CRpcClientEndpoint client;
    int closed = 0;
    CRpcChannelHandlers handlers;
    // Counts closed notifications, so a single disconnect can be checked.
    handlers.pfnClosed = [](CRpcChannel*, void* user) { ++*static_cast<int*>(user); };
    handlers.pvClosedUser = &closed;
    ASSERT_EQ(client.Connect("127.0.0.1", listener.Port(), &handlers), RPC_S_CLIENT_OK);
    // A second connect while connected is refused.
    EXPECT_EQ(client.Connect("127.0.0.1", listener.Port(), &handlers), RPC_E_CLIENT_CONNECTED);
    EXPECT_TRUE(client.IsConnected());
    EXPECT_STREQ(client.PeerAddress(), "127.0.0.1");
    EXPECT_EQ(client.Port(), listener.Port());
    EXPECT_STRNE(client.LocalAddress(), "ERROR: CALL InitializeInstance");

    // Accepting the client's connection lets the raw side read what it sends.
    RawConnection server = listener.Accept();
    auto frame = CRpcBuffer::CreateCopy("abcd", 4, true);
    EXPECT_EQ(client.Send(frame.Get()), RPC_S_CHANNEL_OK);
    // The four bytes arrive wrapped in a data frame header.
    EXPECT_EQ(server.ReadFrame(), Frame(FRAME_DATA, Bytes{'a', 'b', 'c', 'd'}));

    server.Close();
    // Up to 3000 polls, 1 ms apart; the client notices the peer's close on a poll, disconnects and
    // notifies once.
    for (int i = 0; i < 3000 && client.IsConnected(); ++i) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(client.IsConnected());
    EXPECT_EQ(closed, 1);
    // After disconnecting, port and peer address read as for a client that never connected.
    EXPECT_EQ(client.Port(), -1);
    EXPECT_STREQ(client.PeerAddress(), "");
    EXPECT_EQ(client.Send(frame.Get()), RPC_E_CLIENT_NOT_CONNECTED);
}

TEST(ClientEndpoint, DelayFlagSwitchesNagleOnTheConnectedSocket) {
    RawListener listener;
    CRpcClientEndpoint client;
    EXPECT_EQ(client.GetDelayFlag(), 1);
    // Flag 1 is the default; setting 0 before connecting leaves TCP_NODELAY set on the connected
    // socket, so Nagle is off.
    client.SetDelayFlag(0);
    CRpcChannelHandlers handlers;
    ASSERT_EQ(client.Connect("127.0.0.1", listener.Port(), &handlers), RPC_S_CLIENT_OK);
    int noDelay = 0;
    socklen_t size = sizeof noDelay;
    ASSERT_EQ(::getsockopt(client.Fd(), IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
    EXPECT_NE(noDelay, 0);
    EXPECT_EQ(client.GetDelayFlag(), 0);
}

// A host that vanishes without a FIN must not hold a connection open for ever: both
// the connections we open and those we accept give up on unacknowledged data and
// probe an idle peer.
TEST(Endpoints, EveryConnectionIsBoundedAgainstAPeerThatVanishes) {
    // Reads the user timeout and the four keepalive settings from a socket and reports whether all
    // match the library's constants; the getsockopt results are not checked, so a failed read
    // leaves 0 and the check fails.
    const auto bounded = [](int fd) {
        unsigned timeout = 0;
        int keepAlive = 0, idle = 0, interval = 0, probes = 0;
        socklen_t size = sizeof timeout;
        ::getsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &timeout, &size);
        // Set again before the int options because getsockopt may overwrite the size.
        size = sizeof(int);
        ::getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &keepAlive, &size);
        ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &size);
        ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, &size);
        ::getsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, &size);
        return timeout == RPC_LINK_USER_TIMEOUT_MS && keepAlive == 1 && idle == RPC_LINK_KEEPALIVE_IDLE_S &&
               interval == RPC_LINK_KEEPALIVE_INTERVAL_S && probes == RPC_LINK_KEEPALIVE_PROBES;
    };
    // Within about 10 s of the last sign of life, not a quarter of an hour.
    EXPECT_LE(RPC_LINK_USER_TIMEOUT_MS, 10000u);
    // Idle time plus every probe interval must fit in 10 s, so a silent peer is dropped within
    // that.
    EXPECT_LE(RPC_LINK_KEEPALIVE_IDLE_S + RPC_LINK_KEEPALIVE_INTERVAL_S * RPC_LINK_KEEPALIVE_PROBES, 10);

    CountingServer listening;
    ASSERT_EQ(listening.listening, RPC_S_SERVER_OK);
    ServerEvents& events = listening.events;
    CRpcServerEndpoint& server = listening.server;
    const std::int32_t port = listening.port;
    CRpcClientEndpoint client;
    CRpcChannelHandlers none;
    ASSERT_EQ(client.Connect("127.0.0.1", port, &none), RPC_S_CLIENT_OK);
    ASSERT_TRUE(PollUntil(server, [&] { return events.added == 1; }));
    std::vector<CRpcPeerInfo> peers;
    server.ListPeers(&peers);
    ASSERT_EQ(peers.size(), 1u);
    EXPECT_TRUE(bounded(client.Fd())) << "the connection we opened";
    // The accepted side's descriptor, reached through the listed peer handle.
    EXPECT_TRUE(bounded(peers[0].pChannel->Fd())) << "the connection we accepted";
    RawConnection plain = RawConnection::ConnectTo(port);
    // A plain socket failing the check shows that the check tells configured sockets from others.
    EXPECT_FALSE(bounded(plain.Fd())) << "the check itself tells a plain socket";
}

// A connection the admission refuses is closed before anything it sent is read,
// and the listener goes on accepting others.
TEST(ServerEndpoint, ARefusedPeerIsClosedUnreadAndOthersAreAccepted) {
    // Records how often admission was asked and the peer value it got, and holds the answer to
    // give.
    struct Admission {
        int asked = 0;
        bool admit = false;
        std::uint32_t peer = 0;
    } admission;
    CountingServer listening([&admission](CRpcEndpointHandlers& handlers) {
        // Records each call and returns the stored answer.
        handlers.pfnAdmit = [](std::uint32_t peer, void* user) {
            auto* a = static_cast<Admission*>(user);
            ++a->asked;
            a->peer = peer;
            return a->admit;
        };
        handlers.pvAdmitUser = &admission;
    });
    ASSERT_EQ(listening.listening, RPC_S_SERVER_OK);
    ServerEvents& events = listening.events;
    CRpcServerEndpoint& server = listening.server;
    const std::int32_t port = listening.port;

    RawConnection refused = RawConnection::ConnectTo(port);
    ASSERT_TRUE(refused.Send(Frame(FRAME_DATA, Bytes(12, 1))));
    ASSERT_TRUE(PollUntil(server, [&] { return admission.asked == 1; }));
    // The loopback peer's address as the admission callback receives it.
    EXPECT_EQ(admission.peer, 0x7F000001u);
    // The refused connection is closed within 1 s; the accept callback never runs, and its 12-byte
    // frame never reaches the data handler.
    EXPECT_TRUE(refused.WaitClosed(1000));
    EXPECT_EQ(events.accepted, 0);
    EXPECT_EQ(events.data, 0) << "nothing of it was read";

    // The same listener, now admitting, accepts the next connection and delivers its frame.
    admission.admit = true;
    RawConnection admitted = RawConnection::ConnectTo(port);
    ASSERT_TRUE(admitted.Send(Frame(FRAME_DATA, Bytes(12, 1))));
    ASSERT_TRUE(PollUntil(server, [&] { return events.data == 1; }));
    EXPECT_EQ(events.added, 1);
}

TEST(PeerRule, AdmitsTheEngineAnyLoopbackForALocalOneTheWidenedAddressOrAnyone) {
    // Parses dotted text into the integer the rules take, failing the test for text it cannot
    // parse.
    const auto ip = [](const char* text) {
        std::uint32_t a = 0;
        EXPECT_TRUE(RpcParseIPv4(text, &a)) << text;
        return a;
    };
    struct Case {
        SRpcPeerRule rule;
        const char* peer;
        bool admitted;
    };
    const SRpcPeerRule remote{SRpcPeerRule::ADDRESS, ip("10.77.0.1"), 0};
    const SRpcPeerRule local{SRpcPeerRule::ADDRESS, ip("127.0.0.1"), 0};
    const SRpcPeerRule natted{SRpcPeerRule::ADDRESS, ip("10.77.0.1"), ip("192.168.5.9")};
    // A rule with one address admits just that one; the loopback rule also admits any other
    // loopback address; a rule with a second address admits either. NOBODY admits no one, ANYONE
    // everyone.
    const std::vector<Case> cases = {
        {remote, "10.77.0.1", true},   {remote, "10.77.0.2", false},    {remote, "127.0.0.1", false},
        {local, "127.0.0.1", true},    {local, "127.1.2.3", true},      {local, "10.77.0.1", false},
        {natted, "192.168.5.9", true}, {natted, "10.77.0.1", true},     {natted, "192.168.5.8", false},
        {SRpcPeerRule{SRpcPeerRule::NOBODY}, "127.0.0.1", false},
        {SRpcPeerRule{SRpcPeerRule::ANYONE}, "203.0.113.7", true},
        {SRpcPeerRule{SRpcPeerRule::ADDRESS}, "0.0.0.0", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.rule.Admits(ip(c.peer)), c.admitted) << c.peer;
    std::uint32_t a = 0;
    // The parser rejects empty text, words, three-part addresses, a part above 255 and host names.
    for (const char* bad : {"", "any", "10.0.0", "10.0.0.256", "host.example"}) EXPECT_FALSE(RpcParseIPv4(bad, &a)) << bad;
}

}  // namespace

// The transport instance over real loopback connections: opening remote objects,
// calls in both patterns, the answers to malformed or unexpected link messages,
// thread registration, and what happens to waiting callers when links die.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <random>
#include <thread>

#include "support/EchoObject.h"
#include "support/RawEnginePeer.h"
#include "support/SendRecorder.h"
#include "support/ServingPeer.h"
#include "support/SilentListener.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Resets the shared echo counters before every test, since they outlive each test and the checks
// below compare absolute counts such as liveObjects == 1.
struct InstanceTest : ::testing::Test {
    void SetUp() override { TestEchoStats().Reset(); }
};

// Polls done every 1 ms and returns true as soon as it holds, or false once the timeout has passed
// with done still false; a condition already true returns at once without sleeping.
template <class Pred>
bool Eventually(Pred done, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The echo round trip, the 50 one-way notifications and the 100000-byte argument all go over the
// one connection the open makes; releasing the only reference then ends the binding on both sides.
TEST_F(InstanceTest, TwoWayAndOneWayCallsReachTheServedObjectAndReleasingClosesTheConnection) {
    ServingPeer engine;
    CallingPeer quorvel;
    RpcPtr<ITestEcho> echo;
    ASSERT_EQ(OpenTestEcho(quorvel.Instance(), engine.Port(), &echo), RPC_S_OK);
    EXPECT_EQ(TestEchoStats().liveObjects, 1);

    std::vector<std::uint8_t> out;
    const std::vector<std::uint8_t> in = {1, 2, 3, 250};
    EXPECT_EQ(echo->Echo(in, &out), 0);
    EXPECT_EQ(out, in);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(echo->Notify({std::uint8_t(i)}), RPC_S_OK);
    // Notify returns before the object has run, so its count is polled rather than read at once.
    EXPECT_TRUE(Eventually([] { return TestEchoStats().notifications == 50; }));
    // A large argument crosses in several sends and comes back whole.
    const std::vector<std::uint8_t> big(100000, 0x5A);
    EXPECT_EQ(echo->Echo(big, &out), 0);
    EXPECT_EQ(out, big);

    EXPECT_EQ(engine.Instance()->BindingCount(), 1u);
    echo.Reset();
    // The caller's binding is gone as soon as Reset returns, while the serving side learns of the
    // release over the connection, so its binding count and the object's end are polled.
    EXPECT_EQ(quorvel.Instance()->BindingCount(), 0u);
    EXPECT_TRUE(Eventually([&] { return engine.Instance()->BindingCount() == 0; }));
    EXPECT_TRUE(Eventually([] { return TestEchoStats().liveObjects == 0; }));
}

// A stream of one-way calls leaves in a few sends, and every call reaches the
// object; a two-way call right behind it still gets its answer.
TEST_F(InstanceTest, AStreamOfOneWayCallsLeavesInFewSendsAndArrivesWhole) {
    ServingPeer engine;
    CallingPeer quorvel;
    RpcPtr<ITestEcho> echo;
    ASSERT_EQ(OpenTestEcho(quorvel.Instance(), engine.Port(), &echo), RPC_S_OK);
    constexpr int kCalls = 2000;
    SendRecorder sends;
    for (int i = 0; i < kCalls; ++i) ASSERT_EQ(echo->Notify({std::uint8_t(i)}), RPC_S_OK);
    std::vector<std::uint8_t> out;
    EXPECT_EQ(echo->Echo({9}, &out), 0);
    EXPECT_EQ(out, std::vector<std::uint8_t>{9});
    EXPECT_TRUE(Eventually([] { return TestEchoStats().notifications == kCalls; }));
    // Whether calls share a send depends on how closely they follow each other; on a
    // loaded machine under the sanitizers some come more than the gap apart, so the
    // test holds the stream to well under one send a call, not to a figure of speed.
    EXPECT_LT(sends.Sends().size(), static_cast<std::size_t>(kCalls / 2)) << "one send a call";
}

TEST_F(InstanceTest, ManyObjectsOnOnePeerEachOnItsOwnConnection) {
    ServingPeer engine;
    CallingPeer quorvel;
    std::vector<RpcPtr<ITestEcho>> objects(8);
    // Eight opens on one port give eight live objects, and echoing each object's index back shows
    // every call reaches its own object.
    for (auto& o : objects) ASSERT_EQ(OpenTestEcho(quorvel.Instance(), engine.Port(), &o), RPC_S_OK);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        std::vector<std::uint8_t> out;
        ASSERT_EQ(objects[i]->Echo({std::uint8_t(i)}, &out), 0);
        EXPECT_EQ(out, std::vector<std::uint8_t>{std::uint8_t(i)});
    }
    EXPECT_EQ(TestEchoStats().liveObjects, 8);
}

// Calls a, b, a on two connections get 0xF0000000, 0xF0000001 and 0xF0000002, so the counter is
// shared by the whole instance rather than kept per binding.
TEST_F(InstanceTest, CallIdsComeFromOneCounterStartingAt0xF0000000) {
    CallingPeer quorvel;
    RawEnginePeer engine;
    RpcPtr<ITestEcho> a, b;
    RawConnection ca, cb;
    ASSERT_EQ(engine.OpenEcho(quorvel.Instance(), &a, &ca), RPC_S_OK);
    ASSERT_EQ(engine.OpenEcho(quorvel.Instance(), &b, &cb), RPC_S_OK);

    // One-way calls need no answer, so the raw peer can simply read the three frames in the order
    // they were sent.
    a->Notify({});
    b->Notify({});
    a->Notify({});
    auto fa1 = ca.ReadFrame(), fb = cb.ReadFrame(), fa2 = ca.ReadFrame();
    ASSERT_TRUE(fa1 && fb && fa2);
    // Call id sits after frame header (8), link header (8), method (4), IID (16), args length (4).
    EXPECT_EQ(Get32(*fa1, 40), 0xF0000000u);
    EXPECT_EQ(Get32(*fb, 40), 0xF0000001u);
    EXPECT_EQ(Get32(*fa2, 40), 0xF0000002u);
    // Offset 8 is the start of the link header, whose first 32 bits hold the frame's kind.
    EXPECT_EQ(Get32(*fa1, 8), LINK_CALL_ONEWAY);
}

TEST_F(InstanceTest, UnknownClassIsAnsweredByExactlyOneStatus) {
    ServingPeer engine;
    RawConnection c = RawConnection::ConnectTo(engine.Port());
    ASSERT_TRUE(c.Send(OpenFrame(MakeGuid("{01234567-89AB-CDEF-0123-456789ABCDEF}"))));
    // The exact status must come back once and then nothing more for 100 ms, and the failed open
    // must leave no binding.
    EXPECT_EQ(c.ReadFrame(), StatusFrame(0x8205501D));
    EXPECT_TRUE(c.Quiet(100));
    EXPECT_EQ(engine.Instance()->BindingCount(), 0u);
}

TEST_F(InstanceTest, OpenOnAPeerWithNoRegisteredThreadIsRefusedWithoutABinding) {
    // With no thread registered on the serving instance, the open is refused by status before any
    // binding or object exists.
    ServingPeer engine(CLSID_TestEcho, IID_ITestEcho, /*registerMainThread=*/false);
    RawConnection c = RawConnection::ConnectTo(engine.Port());
    ASSERT_TRUE(c.Send(OpenFrame(CLSID_TestEcho)));
    EXPECT_EQ(c.ReadFrame(), StatusFrame(0x82045001));
    EXPECT_EQ(engine.Instance()->BindingCount(), 0u);
    EXPECT_EQ(TestEchoStats().liveObjects, 0);
}

TEST_F(InstanceTest, ShortOpenIsLeftUnansweredAndTheConnectionStaysUsable) {
    ServingPeer engine;
    RawConnection c = RawConnection::ConnectTo(engine.Port());
    // Fifteen bytes cannot hold a 16-byte class id; this malformed open gets no reply for 200 ms,
    // and a proper open afterwards on the same connection is still accepted.
    Bytes shortBody(15, 0xAB);
    ASSERT_TRUE(c.Send(DataFrame(LINK_OPEN, shortBody)));
    EXPECT_TRUE(c.Quiet(200));
    ASSERT_TRUE(c.Send(OpenFrame(CLSID_TestEcho)));
    EXPECT_EQ(c.ReadFrame(), StatusFrame(kOpenAccepted));
}

TEST_F(InstanceTest, SecondOpenOnOneConnectionIsRefused) {
    ServingPeer engine;
    RawConnection c = RawConnection::ConnectTo(engine.Port());
    ASSERT_TRUE(c.Send(OpenFrame(CLSID_TestEcho)));
    EXPECT_EQ(c.ReadFrame(), StatusFrame(kOpenAccepted));
    ASSERT_TRUE(c.Send(OpenFrame(CLSID_TestEcho)));
    // A connection holds one binding: the second open is refused and leaves the first binding and
    // its object in place.
    EXPECT_EQ(c.ReadFrame(), StatusFrame(static_cast<std::uint32_t>(RPC_E_NOT_SUPPORTED)));
    EXPECT_EQ(engine.Instance()->BindingCount(), 1u);
    EXPECT_EQ(TestEchoStats().liveObjects, 1);
}

TEST_F(InstanceTest, ServerSideIgnoresMode1CallsAndUnknownKinds) {
    ServingPeer engine;
    RawConnection c = RawConnection::ConnectTo(engine.Port());
    ASSERT_TRUE(c.Send(OpenFrame(CLSID_TestEcho)));
    // Reads away the open's status so the next frame read can only be an answer to a call.
    ASSERT_TRUE(c.ReadFrame());
    // Of the five frames that follow, only the mode 0 call with id 9 may be answered and run, so
    // echoes is 1 and nothing else comes back.
    ASSERT_TRUE(c.Send(DataFrame(LINK_CALL_MODE1, CallBody(ECHO_METHOD_ECHO, IID_ITestEcho, 7, {1}))));
    ASSERT_TRUE(c.Send(DataFrame(0xF00000AA, CallBody(ECHO_METHOD_ECHO, IID_ITestEcho, 8, {1}))));
    ASSERT_TRUE(c.Send(DataFrame(LINK_STATUS, Bytes(4, 0))));
    ASSERT_TRUE(c.Send(Frame(FRAME_DATA, Bytes{1, 2, 3})));  // shorter than a link header
    ASSERT_TRUE(c.Send(DataFrame(LINK_CALL, CallBody(ECHO_METHOD_ECHO, IID_ITestEcho, 9, {5}))));
    auto answer = c.ReadFrame();
    ASSERT_TRUE(answer);
    EXPECT_EQ(Get32(*answer, 40), 9u) << "the first answer must be the one to the mode 0 call";
    EXPECT_EQ(TestEchoStats().echoes, 1);
    EXPECT_TRUE(c.Quiet(50));
}

TEST_F(InstanceTest, ClientSideDeliversMode1WithoutEndingTheWait) {
    CallingPeer quorvel;
    RawEnginePeer engine;
    RpcPtr<ITestEcho> echo;
    RawConnection c;
    ASSERT_EQ(engine.OpenEcho(quorvel.Instance(), &echo, &c), RPC_S_OK);

    // The peer first sends a mode 1 frame with another call id, then the real answer after 100 ms;
    // Echo taking at least 90 ms shows the first frame did not end the wait, and answersReceived
    // of 2 shows both reached the object.
    std::thread peer([&] {
        auto request = c.ReadFrame();
        if (!request) return;
        const std::uint32_t callId = Get32(*request, 40);
        c.Send(DataFrame(LINK_CALL_MODE1, CallBody(ECHO_METHOD_ECHO, IID_ITestEcho, callId + 100, {0, 0, 0, 0})));
        std::this_thread::sleep_for(100ms);
        Bytes values;
        // The answer's values are a 32-bit zero followed by the byte 77, and the call returns 0
        // with out holding just 77.
        Put32(values, 0);
        values.push_back(77);
        c.Send(DataFrame(LINK_CALL, CallBody(ECHO_METHOD_ECHO, IID_ITestEcho, callId, values)));
    });
    const auto start = Clock::now();
    std::vector<std::uint8_t> out;
    EXPECT_EQ(echo->Echo({1}, &out), 0);
    EXPECT_GE(Clock::now() - start, 90ms) << "the notification ended the wait";
    EXPECT_EQ(out, std::vector<std::uint8_t>{77});
    EXPECT_EQ(TestEchoStats().answersReceived, 2);
    peer.join();
}

// An engine may notify at once after its status: both can arrive in one read, and
// the notification must reach the object all the same.
TEST_F(InstanceTest, AFrameInTheSameReadAsTheOpenStatusReachesTheObject) {
    CallingPeer quorvel;
    RawEnginePeer engine;
    // Status and notification are joined into one buffer handed to the opener, so they reach the
    // calling instance together in a single read.
    Bytes both = StatusFrame(kOpenAccepted);
    const Bytes notice = DataFrame(LINK_CALL_MODE1, CallBody(ECHO_METHOD_ECHO, IID_ITestEcho, 7, {0, 0, 0, 0}));
    both.insert(both.end(), notice.begin(), notice.end());
    RpcPtr<ITestEcho> echo;
    RawConnection c;
    ASSERT_EQ(engine.OpenEcho(quorvel.Instance(), &echo, &c, both), RPC_S_OK);
    EXPECT_TRUE(Eventually([&] {
        // Each poll pumps the instance on this registered thread so the queued notification can
        // run before the count is checked.
        quorvel.Instance()->Pump();
        return TestEchoStats().answersReceived == 1;
    }, 2s)) << "the notification behind the status was lost";
    // The connection reads on as before.
    ASSERT_TRUE(c.Send(DataFrame(LINK_CALL_MODE1, CallBody(ECHO_METHOD_ECHO, IID_ITestEcho, 8, {0, 0, 0, 0}))));
    EXPECT_TRUE(Eventually([&] {
        quorvel.Instance()->Pump();
        return TestEchoStats().answersReceived == 2;
    }, 2s));
}

// Each case answers the open with something other than a plain success status; every case uses a
// fresh raw engine but the same caller instance, so the final count shows no failure left a
// binding.
TEST_F(InstanceTest, OpenResults) {
    struct Case {
        const char* what;
        Bytes answer;
        RpcResult expected;
    };
    Bytes call = DataFrame(LINK_CALL, CallBody(1, IID_ITestEcho, 0, {}));
    const std::vector<Case> cases = {
        {"failure status", StatusFrame(0x8206501D), RPC_E_UNKNOWN_CLASS},
        {"other kind first", call, RPC_E_BAD_OPEN_ANSWER},
        {"status too short", DataFrame(LINK_STATUS, Bytes{0, 0, 4}), RPC_E_BAD_OPEN_ANSWER},
        {"success code that is not S_OK", StatusFrame(0x02040001), RPC_E_BAD_OPEN_ANSWER},
    };
    CallingPeer quorvel;
    for (const auto& c : cases) {
        RawEnginePeer engine;
        RpcPtr<ITestEcho> echo;
        RawConnection conn;
        EXPECT_EQ(engine.OpenEcho(quorvel.Instance(), &echo, &conn, c.answer), c.expected) << c.what;
        EXPECT_FALSE(echo) << c.what;
        // The opener closes a failed open with LINK_CLOSE.
        const auto close = conn.ReadFrame();
        // The close must carry an empty LINK_CLOSE body and be followed by the connection ending.
        EXPECT_TRUE(close && *close == DataFrame(LINK_CLOSE, {}) && conn.WaitClosed()) << c.what;
    }
    EXPECT_EQ(quorvel.Instance()->BindingCount(), 0u);
}

TEST_F(InstanceTest, OpenTimesOutOnlyAtItsTimeOutEvenWhenTheServerCloses) {
    CallingPeer quorvel;
    // The 300 ms open time-out is shorter than the 600 ms the peer holds on, so in both rounds the
    // open must run its full time-out and report RPC_E_OPEN_TIMEOUT, even when the server closes
    // first.
    quorvel.Instance()->SetOpenTimeout(300);
    for (bool serverCloses : {false, true}) {
        RawListener engine;
        auto peer = std::async(std::launch::async, [&] {
            RawConnection c = engine.Accept();
            c.Read(32);
            if (serverCloses) c.Close();
            std::this_thread::sleep_for(600ms);
        });
        const auto start = Clock::now();
        RpcPtr<ITestEcho> echo;
        EXPECT_EQ(OpenTestEcho(quorvel.Instance(), engine.Port(), &echo), RPC_E_OPEN_TIMEOUT);
        EXPECT_GE(Clock::now() - start, 300ms) << (serverCloses ? "server closed" : "server silent");
        peer.get();
    }
}

// A peer that never accepts or never answers holds an open only as long as its
// limits allow, and a caller that gives up ends the wait at once.
TEST_F(InstanceTest, AnOpenEndsWithinItsLimitsOrWhenItsCallerGivesUp) {
    CallingPeer quorvel;
    CSilentListener silent;
    CRpcAddress address{};
    std::snprintf(address.szAddress, sizeof address.szAddress, "127.0.0.1");
    address.lPort = silent.Port();
    const auto open = [&](const SRpcOpenLimits& limits, std::chrono::milliseconds* took) {
        RpcPtr<ITestEcho> echo;
        const auto start = Clock::now();
        const RpcResult r =
            quorvel.Instance()->OpenRemote(&address, &CLSID_TestEcho, &IID_ITestEcho, echo.PutVoid(), limits);
        *took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        EXPECT_FALSE(echo);
        return r;
    };
    std::chrono::milliseconds took{};
    // Taken by the system, never answered: the open exchange times out.
    EXPECT_EQ(open({300, {}}, &took), RPC_E_OPEN_TIMEOUT);
    // 3 s leaves slack over the 300 limit on a slow machine.
    EXPECT_LT(took, 3s);
    // Not even taken: the connection times out.
    silent.FillBacklog();
    EXPECT_EQ(open({300, {}}, &took), RPC_E_CONNECT_TIMEOUT);
    EXPECT_LT(took, 3s);
    // Given up on: ends soon after, long before its time-out.
    std::atomic<bool> cancel{false};
    auto giveUp = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(100ms);
        cancel = true;
    });
    // The give-up check turns true after 100 ms against a 60000 limit, so ending within 2 s can
    // only come from the check.
    EXPECT_EQ(open({60000, [&] { return cancel.load(); }}, &took), RPC_E_OPEN_ABANDONED);
    EXPECT_LT(took, 2s);
    giveUp.get();
    EXPECT_EQ(quorvel.Instance()->BindingCount(), 0u);
}

TEST_F(InstanceTest, OpenArgumentAndRegistrationErrors) {
    CallingPeer quorvel;
    CRpcAddress address{};
    void* out = nullptr;
    // A null address, class or output pointer is each rejected on its own.
    EXPECT_EQ(quorvel.Instance()->OpenRemote(nullptr, &CLSID_TestEcho, &IID_ITestEcho, &out), RPC_E_INVALIDARG);
    EXPECT_EQ(quorvel.Instance()->OpenRemote(&address, nullptr, &IID_ITestEcho, &out), RPC_E_INVALIDARG);
    EXPECT_EQ(quorvel.Instance()->OpenRemote(&address, &CLSID_TestEcho, &IID_ITestEcho, nullptr), RPC_E_INVALIDARG);
    // A fresh thread has never registered, so opening, pumping and waiting are all refused there;
    // get() waits for it so its checks finish before the test goes on.
    std::async(std::launch::async, [&] {
        RpcPtr<ITestEcho> echo;
        EXPECT_EQ(OpenTestEcho(quorvel.Instance(), 1, &echo), RPC_E_THREAD_NOT_REGISTERED);
        EXPECT_EQ(quorvel.Instance()->Pump(), RPC_E_THREAD_NOT_REGISTERED);
        EXPECT_EQ(quorvel.Instance()->WaitForAnswer(1), RPC_E_THREAD_NOT_REGISTERED);
    }).get();
    std::int32_t freePort;
    {
        // The listener's scope ends here, so the open to freePort finds nothing listening and
        // reports a client socket error.
        RawListener gone;
        freePort = gone.Port();
    }
    RpcPtr<ITestEcho> echo;
    EXPECT_EQ(OpenTestEcho(quorvel.Instance(), freePort, &echo), RPC_E_CLIENT_SOCKET);
}

TEST_F(InstanceTest, OpeningNeedsAStartedInstance) {
    ServingPeer engine;
    // The instance has a registered thread but was never started, so opening from it is refused;
    // unregistering at the end keeps registration balanced.
    auto idle = CRpcInstance::Create();
    idle->RegisterThread();
    RpcPtr<ITestEcho> echo;
    EXPECT_EQ(OpenTestEcho(idle.Get(), engine.Port(), &echo), RPC_E_SERVER_NOT_STARTED);
    idle->UnregisterThread();
}

TEST_F(InstanceTest, RegistrationAndMainThreadHandOver) {
    auto instance = CRpcInstance::Create();
    // RegisterThread refuses an argument of 1, gives RPC_S_FALSE when the same thread registers
    // twice, and makes the first registered thread main.
    EXPECT_EQ(instance->RegisterThread(1), RPC_E_NOT_SUPPORTED);
    EXPECT_EQ(instance->RegisterThread(), RPC_S_OK);
    EXPECT_EQ(instance->RegisterThread(), RPC_S_FALSE);
    const std::uint32_t self = RpcCurrentThreadId();
    EXPECT_EQ(instance->MainThreadId(), self);

    // registered, unregisterMain and done make this thread and the other take turns, so each
    // main-id check runs at a known point.
    std::promise<void> registered, unregisterMain, done;
    std::uint32_t otherId = 0;
    std::thread other([&] {
        otherId = RpcCurrentThreadId();
        EXPECT_EQ(instance->RegisterThread(), RPC_S_OK);
        registered.set_value();
        unregisterMain.get_future().wait();
        instance->UnregisterThread();
        done.set_value();
    });
    registered.get_future().wait();
    EXPECT_EQ(instance->MainThreadId(), self) << "a later thread does not take over while the first is registered";
    instance->UnregisterThread();
    // Once the main thread unregisters, the id drops to 0 even though the other thread is still
    // registered: it is not handed over.
    EXPECT_EQ(instance->MainThreadId(), 0u);
    EXPECT_EQ(instance->RegisterThread(), RPC_S_OK);
    EXPECT_EQ(instance->MainThreadId(), self) << "the next registration becomes main";
    unregisterMain.set_value();
    done.get_future().wait();
    other.join();
    EXPECT_NE(otherId, self);
    instance->UnregisterThread();
}

TEST_F(InstanceTest, SecondStartIsRefusedAndLeavesTheListenerAlone) {
    ServingPeer engine;
    const std::int32_t port = engine.Port();
    // A second Start with port 0 is refused and must leave the listening port and its connections
    // as they were, which a fresh open then shows.
    EXPECT_EQ(engine.Instance()->Start(0, RPC_PRIORITY_NORMAL), RPC_E_INSTANCE_STARTED);
    EXPECT_EQ(engine.Port(), port);
    CallingPeer quorvel;
    RpcPtr<ITestEcho> echo;
    EXPECT_EQ(OpenTestEcho(quorvel.Instance(), port, &echo), RPC_S_OK);
}

TEST_F(InstanceTest, StartOnAHeldPortFailsAndCanBeRetried) {
    RawListener holder;
    auto instance = CRpcInstance::Create();
    // The held port makes Start fail and leaves the instance unstarted, yet the same instance can
    // then start on port 0, which lets the system choose a free port.
    EXPECT_EQ(instance->Start(holder.Port(), RPC_PRIORITY_NORMAL), RPC_E_SERVER_SOCKET);
    EXPECT_FALSE(instance->IsStarted());
    EXPECT_EQ(instance->Start(0, RPC_PRIORITY_NORMAL), RPC_S_OK);
    instance->Stop();
}

TEST_F(InstanceTest, PeerClosingDuringAWaitFailsTheCallAndLaterCallsSendNothing) {
    CallingPeer quorvel;
    RawEnginePeer engine;
    RpcPtr<ITestEcho> echo;
    RawConnection c;
    ASSERT_EQ(engine.OpenEcho(quorvel.Instance(), &echo, &c), RPC_S_OK);
    // The closer reads the request and waits 20 ms before closing, so Echo is already waiting when
    // the link dies.
    std::thread closer([&] {
        c.ReadFrame();
        std::this_thread::sleep_for(20ms);
        c.Close();
    });
    std::vector<std::uint8_t> out;
    EXPECT_EQ(echo->Echo({1}, &out), RPC_E_DISCONNECTED);
    closer.join();
    // Once the link has died, both two-way and one-way calls fail as not connected.
    EXPECT_EQ(echo->Echo({1}, &out), RPC_E_CLIENT_NOT_CONNECTED);
    EXPECT_EQ(echo->Notify({1}), RPC_E_CLIENT_NOT_CONNECTED);
}

TEST_F(InstanceTest, StopWakesAWaitingCallerWithDisconnected) {
    ServingPeer engine;
    // Built by hand instead of through CallingPeer so the caller thread registers itself and Stop
    // can be called from this thread while that caller waits.
    auto quorvel = CRpcInstance::Create();
    auto factory = RpcMake<CTestEchoFactory>();
    quorvel->RegisterFactory(factory.Get());
    ASSERT_EQ(quorvel->Start(0, RPC_PRIORITY_NORMAL), RPC_S_OK);
    std::promise<void> waiting;
    auto caller = std::async(std::launch::async, [&] {
        quorvel->RegisterThread();
        RpcPtr<ITestEcho> echo;
        if (OpenTestEcho(quorvel.Get(), engine.Port(), &echo) != RPC_S_OK) return RpcResult(E_FAIL);
        waiting.set_value();
        return echo->Swallow();  // the engine never answers this one
    });
    waiting.get_future().wait();
    // waiting is set just before Swallow, so the 50 ms lets the caller get into its wait before
    // Stop.
    std::this_thread::sleep_for(50ms);
    quorvel->Stop();
    ASSERT_EQ(caller.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(caller.get(), RPC_E_DISCONNECTED);
}

TEST_F(InstanceTest, WaitWithATimeOutGivesUpWhenNoAnswerComes) {
    ServingPeer engine;
    CallingPeer quorvel;
    RpcPtr<ITestEcho> echo;
    ASSERT_EQ(OpenTestEcho(quorvel.Instance(), engine.Port(), &echo), RPC_S_OK);
    const auto start = Clock::now();
    // Binding 1 is the only binding of the fresh caller instance and no answer is due on it, so
    // the wait ends by time-out after at least 50 ms; an id no binding has ends with
    // RPC_E_DISCONNECTED.
    EXPECT_EQ(quorvel.Instance()->WaitForAnswer(1, 50), RPC_E_CALL_TIMEOUT);
    EXPECT_GE(Clock::now() - start, 50ms);
    EXPECT_EQ(quorvel.Instance()->WaitForAnswer(12345, 50), RPC_E_DISCONNECTED) << "an unknown binding";
}

TEST_F(InstanceTest, StopWithLiveBindingsReleasesThemAndFreesThePort) {
    auto engine = std::make_unique<ServingPeer>();
    const std::int32_t port = engine->Port();
    CallingPeer quorvel;
    RpcPtr<ITestEcho> a, b;
    ASSERT_EQ(OpenTestEcho(quorvel.Instance(), port, &a), RPC_S_OK);
    ASSERT_EQ(OpenTestEcho(quorvel.Instance(), port, &b), RPC_S_OK);
    EXPECT_EQ(TestEchoStats().liveObjects, 2);

    // Stop releases both bindings and objects before it returns, since the counts are read at once
    // without polling; a's next call then fails with some nonzero result.
    engine->Instance()->Stop();
    EXPECT_EQ(engine->Instance()->BindingCount(), 0u);
    EXPECT_EQ(TestEchoStats().liveObjects, 0);
    std::vector<std::uint8_t> out;
    EXPECT_NE(a->Echo({}, &out), 0);

    // The same port can be listened on again at once, by this instance or another.
    EXPECT_EQ(engine->Instance()->Start(port, RPC_PRIORITY_NORMAL), RPC_S_OK);
    engine->Instance()->Stop();
    auto other = CRpcInstance::Create();
    EXPECT_EQ(other->Start(port, RPC_PRIORITY_NORMAL), RPC_S_OK);
    other->Stop();
}

TEST_F(InstanceTest, AnswersAreMatchedByMethodAndCallIdAndOthersStayHeld) {
    CallingPeer quorvel;
    RawEnginePeer engine;
    RpcPtr<ITestEcho> echo;
    RawConnection c;
    ASSERT_EQ(engine.OpenEcho(quorvel.Instance(), &echo, &c), RPC_S_OK);
    // Of the three answers only the third matches both the method and the call id of the waiting
    // Echo, and out of {3} shows the first two were not taken as its answer.
    std::thread peer([&] {
        auto request = c.ReadFrame();
        if (!request) return;
        const std::uint32_t callId = Get32(*request, 40);
        const auto answer = [&](std::uint32_t method, std::uint32_t id, std::uint8_t value) {
            Bytes values;
            Put32(values, 0);
            values.push_back(value);
            c.Send(DataFrame(LINK_CALL, CallBody(method, IID_ITestEcho, id, values)));
        };
        answer(ECHO_METHOD_ECHO, callId + 1, 1);       // another call's answer
        answer(ECHO_METHOD_SWALLOW, callId, 2);        // another method with this call id
        answer(ECHO_METHOD_ECHO, callId, 3);           // the one
    });
    std::vector<std::uint8_t> out;
    EXPECT_EQ(echo->Echo({}, &out), 0);
    EXPECT_EQ(out, std::vector<std::uint8_t>{3});
    peer.join();
}

// A served echo object whose owner (the test's thread) is busy and does not pump
// until the test says so, and the raw peer that opened it.
struct BusyOwner {
    // Registers this thread, starts on a system-chosen port, connects a raw peer and opens the
    // echo object, reading away its status; a failed step leaves Ready false, and the early return
    // and the && skip the steps after it.
    BusyOwner() : instance(CRpcInstance::Create()), factory(RpcMake<CTestEchoFactory>()) {
        instance->RegisterFactory(factory.Get());
        m_bReady = instance->RegisterThread() == RPC_S_OK && instance->Start(0, RPC_PRIORITY_NORMAL) == RPC_S_OK;
        if (!m_bReady) return;
        peer = RawConnection::ConnectTo(instance->ListeningPort());
        m_bReady = peer.Send(OpenFrame(CLSID_TestEcho)) && peer.ReadFrame().has_value();
    }
    ~BusyOwner() {
        instance->UnregisterThread();
        instance->Stop();
    }
    bool Ready() const { return m_bReady; }

    RpcPtr<CRpcInstance> instance;
    RpcPtr<CTestEchoFactory> factory;
    RawConnection peer;

private:
    bool m_bReady = false;
};

TEST_F(InstanceTest, AFloodingPeerIsHeldBackWhileItsMessagesWaitAndNothingIsLost) {
    BusyOwner owner;
    ASSERT_TRUE(owner.Ready());
    CRpcInstance* instance = owner.instance.Get();
    RawConnection& c = owner.peer;

    constexpr int kMessages = 20000;
    Bytes all;
    // The 20000 one-way notify frames are built into one buffer and sent from another thread while
    // this thread does not pump, so they pile up in the owner queue until the peer is held back.
    for (int i = 0; i < kMessages; ++i) {
        const Bytes one = DataFrame(LINK_CALL_ONEWAY, CallBody(ECHO_METHOD_NOTIFY, IID_ITestEcho, i, {1, 2, 3, 4}));
        all.insert(all.end(), one.begin(), one.end());
    }
    std::thread flood([&] { c.Send(all); });  // blocks once the connection is held back
    const std::uint32_t binding = 1;  // the only binding of a fresh instance
    ASSERT_TRUE(Eventually([&] { return instance->OwnerQueueLength(binding) >= RPC_QUEUE_HIGH_WATER; }));
    // The 200 ms pause gives a peer that was not held back time to overfill the queue before the
    // bound is checked.
    std::this_thread::sleep_for(200ms);
    // At most the high-water mark plus what one read had already brought in.
    EXPECT_LE(instance->OwnerQueueLength(binding), RPC_QUEUE_HIGH_WATER + 65536 / 44);

    // Pumping drains the queue and lets the held-back peer send on; all 20000 notifications must
    // arrive, and the flood thread can be joined only once its Send has finished.
    ASSERT_TRUE(Eventually([&] {
        instance->Pump();
        return TestEchoStats().notifications == kMessages;
    }, 20s));
    flood.join();
}

// Few large messages: the bytes waiting for the owner thread are bounded too, not
// only their number.
TEST_F(InstanceTest, LargeMessagesAreHeldBackByTheirBytes) {
    BusyOwner owner;
    ASSERT_TRUE(owner.Ready());
    CRpcInstance* instance = owner.instance.Get();
    RawConnection& c = owner.peer;

    constexpr int kMessages = 100;
    // (1 << 20) - 64 is 1048512 bytes per message.
    const Bytes values((1u << 20) - 64, 7);  // about 1 MiB each: far fewer than the message high-water mark
    std::thread flood([&] {
        for (int i = 0; i < kMessages; ++i)
            c.Send(DataFrame(LINK_CALL_ONEWAY, CallBody(ECHO_METHOD_NOTIFY, IID_ITestEcho, i, values)));
    });
    const std::uint32_t binding = 1;
    ASSERT_TRUE(Eventually([&] { return instance->OwnerQueueLoad(binding).ulBytes >= RPC_QUEUE_HIGH_WATER_BYTES; }));
    std::this_thread::sleep_for(200ms);
    // Two messages give 2097024 bytes of slack over the byte high-water mark, and fewer than 100
    // queued messages show the peer was stopped by bytes before all of them arrived.
    EXPECT_LE(instance->OwnerQueueLoad(binding).ulBytes, RPC_QUEUE_HIGH_WATER_BYTES + 2 * values.size());
    EXPECT_LT(instance->OwnerQueueLength(binding), static_cast<std::size_t>(kMessages)) << "held back";

    ASSERT_TRUE(Eventually([&] {
        instance->Pump();
        return TestEchoStats().notifications == kMessages;
    }, 20s));
    flood.join();
}

// Requests that wait in a row for the object's owner thread are answered in a few
// socket sends instead of one each, every answer whole and in order.
TEST_F(InstanceTest, AnswersToARunOfWaitingRequestsLeaveTogether) {
    BusyOwner owner;
    ASSERT_TRUE(owner.Ready());
    CRpcInstance* instance = owner.instance.Get();
    RawConnection& c = owner.peer;

    constexpr int kRequests = 400;
    Bytes all;
    // Call ids run from 1000 to 1399 and each request echoes i cast to a byte, so i = 256 echoes
    // 0.
    for (int i = 0; i < kRequests; ++i) {
        const Bytes one = DataFrame(LINK_CALL, CallBody(ECHO_METHOD_ECHO, IID_ITestEcho, 1000 + i,
                                                        {static_cast<std::uint8_t>(i)}));
        all.insert(all.end(), one.begin(), one.end());
    }
    ASSERT_TRUE(c.Send(all));
    const std::uint32_t binding = 1;
    // All 400 requests are queued before the single Pump, so that one Pump must produce every
    // answer.
    ASSERT_TRUE(Eventually([&] { return instance->OwnerQueueLength(binding) == kRequests; }));

    // Made after the requests are queued, so only the sends of the answers are counted.
    SendRecorder sends;
    instance->Pump();
    for (int i = 0; i < kRequests; ++i) {
        const auto answer = c.ReadFrame();
        ASSERT_TRUE(answer) << "answer " << i;
        EXPECT_EQ(Get32(*answer, 40), static_cast<std::uint32_t>(1000 + i));
        EXPECT_EQ(answer->back(), static_cast<std::uint8_t>(i));
    }
    // About 20 000 bytes: two sends, and a few more if the I/O thread sent what
    // waited while the owner thread was slow.
    EXPECT_LE(sends.Sends().size(), static_cast<std::size_t>(kRequests / 8));
    EXPECT_TRUE(c.Quiet(50)) << "nothing more than the answers";
}

TEST_F(InstanceTest, GarbageFromAPeerNeverHurtsTheInstance) {
    ServingPeer engine;
    // A fixed seed gives the same junk on every run.
    std::mt19937 random(1234);
    for (int round = 0; round < 20; ++round) {
        RawConnection c = RawConnection::ConnectTo(engine.Port());
        // Even rounds send up to 1999 random bytes; odd rounds send a well-framed message of one
        // of the five link kinds with a random body of up to 199 bytes.
        Bytes junk(random() % 2000);
        for (auto& b : junk) b = static_cast<std::uint8_t>(random());
        if (round % 2) {  // plausible headers with hostile contents
            Bytes body(random() % 200);
            for (auto& b : body) b = static_cast<std::uint8_t>(random());
            const std::uint32_t kinds[] = {LINK_OPEN, LINK_CALL, LINK_CLOSE, LINK_CALL_ONEWAY, LINK_STATUS};
            junk = DataFrame(kinds[random() % 5], body);
        }
        c.Send(junk);
    }
    CallingPeer quorvel;
    RpcPtr<ITestEcho> echo;
    // After all 20 rounds, a normal open and echo on the same serving instance must still succeed.
    ASSERT_EQ(OpenTestEcho(quorvel.Instance(), engine.Port(), &echo), RPC_S_OK);
    std::vector<std::uint8_t> out;
    EXPECT_EQ(echo->Echo({3}, &out), 0);
}

}  // namespace

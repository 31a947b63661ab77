// Every method of the six engine interfaces through real proxies and stubs over
// loopback, served by fakes on the peer's main thread, and the proxies' answers to
// failures, stray answers, silence and hostile counts.

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "remote/QuorvelFactories.h"
#include "support/FakeEngine.h"
#include "support/RawPeer.h"
#include "support/SendRecorder.h"
#include "support/ServingPeer.h"
#include "transport/RpcFrame.h"

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// The fake engine's log is shared by every test, so it is cleared before each one. failCalls is
// also reset in TearDown, so a test that stops early cannot leave later tests failing. quorvel
// opens proxies to the port that engine serves.
struct EngineInterfaces : ::testing::Test {
    void SetUp() override {
        FakeEngineLog::Get().Clear();
        FakeEngineLog::Get().failCalls = false;
    }
    void TearDown() override { FakeEngineLog::Get().failCalls = false; }

    ServingPeer engine{FactoryList{CreateFakeEngineFactory()}};
    CallingPeer quorvel{FactoryList{CreateQuorvelFactory()}};
};

TEST_F(EngineInterfaces, KeepAliveAndMonitorManager) {
    RpcPtr<INorvKeepAlive> keepAlive;
    ASSERT_EQ(quorvel.Open(engine.Port(), &keepAlive), RPC_S_OK);
    // Each proxy is opened through its own Open call on the same port. A result of 0 means success
    // here.
    EXPECT_EQ(keepAlive->IsAlive(), 0);

    RpcPtr<INorvMonitorManager> manager;
    ASSERT_EQ(quorvel.Open(engine.Port(), &manager), RPC_S_OK);
    EXPECT_EQ(manager->SetQuorvelAddress("192.168.1.20", 12988), 0);
    EXPECT_EQ(manager->Reserved2(), 0);
    CRpcFixedText version;
    EXPECT_EQ(manager->GetVersion(&version), 0);
    EXPECT_STREQ(version.Get(), "22.2.1");
    EXPECT_EQ(manager->AddListener(NORV_LISTENER_EVENTS, 0xC0C0), 0);
    EXPECT_EQ(manager->RemoveListener(NORV_LISTENER_EVENTS), 0);
    // Null arguments are refused on the calling side. The log below confirms this: it has no
    // entries for these two calls.
    EXPECT_EQ(manager->SetQuorvelAddress(nullptr, 1), E_INVALIDARG) << "checked before anything is sent";
    EXPECT_EQ(manager->GetVersion(nullptr), E_INVALIDARG);
    // The fake logs each served call with its arguments in decimal, so 0xC0C0 appears as 49344.
    EXPECT_EQ(FakeEngineLog::Get().Take(),
              (Lines{"IsAlive", "SetQuorvelAddress 192.168.1.20 12988", "Reserved2", "GetVersion", "AddListener 1 49344",
                     "RemoveListener 1"}));
}

TEST_F(EngineInterfaces, MonitorsReturnTheirRecordsDecoded) {
    RpcPtr<INorvObjectMonitor> objects;
    ASSERT_EQ(quorvel.Open(engine.Port(), &objects), RPC_S_OK);
    EXPECT_EQ(objects->StartMonitoring(), 0);
    TRpcArray<CNorvObjectRecord> list;
    ASSERT_EQ(objects->GetObjects(&list), 0);
    ASSERT_EQ(list.Count(), 2u);
    // The fake answers with sample records, and the decoded records must compare equal to the same
    // samples built locally.
    EXPECT_TRUE(list[0] == SampleObject(100));
    EXPECT_TRUE(list[1] == SampleObject(101));
    CNorvMicroList micros;
    ASSERT_EQ(objects->GetMicros(&micros), 0);
    ASSERT_EQ(micros.Count(), 1u);
    EXPECT_TRUE(micros[0] == SampleMicro(7));
    EXPECT_EQ(objects->StopMonitoring(), 0);

    RpcPtr<INorvVoiceMonitor> voices;
    ASSERT_EQ(quorvel.Open(engine.Port(), &voices), RPC_S_OK);
    EXPECT_EQ(voices->StartMonitoring(), 0);
    TRpcArray<CNorvVoiceRecord> voiceList;
    ASSERT_EQ(voices->GetVoices(&voiceList), 0);
    ASSERT_EQ(voiceList.Count(), 2u);
    EXPECT_TRUE(voiceList[0] == SampleVoice(1, "Rain"));
    // A voice with an empty name must decode just as a named one does.
    EXPECT_TRUE(voiceList[1] == SampleVoice(2, ""));
    EXPECT_EQ(voices->StopMonitoring(), 0);

    RpcPtr<INorvAtomicLoadingMonitor> loading;
    ASSERT_EQ(quorvel.Open(engine.Port(), &loading), RPC_S_OK);
    TRpcArray<CNorvLoadedObjectRecord> loaded;
    ASSERT_EQ(loading->GetLoadedObjects(&loaded), 0);
    ASSERT_EQ(loaded.Count(), 3u);
    EXPECT_TRUE(loaded[2] == SampleLoaded(3));
    EXPECT_EQ(FakeEngineLog::Get().Take(), (Lines{"StartObjects", "GetObjects", "GetMicros", "StopObjects",
                                                  "StartVoices", "GetVoices", "StopVoices", "GetLoadedObjects"}));
}

TEST_F(EngineInterfaces, ResourceMixerInBothPatterns) {
    RpcPtr<INorvResMixer> mixer;
    ASSERT_EQ(quorvel.Open(engine.Port(), &mixer), RPC_S_OK);
    // This value is logged in decimal as 65537.
    EXPECT_EQ(mixer->AddResource(0x00010001), 0);
    EXPECT_EQ(mixer->RemoveResource(2), 0);
    EXPECT_EQ(mixer->Reserved3(3), 0);
    EXPECT_EQ(mixer->Reserved4(4), 0);
    // IsPlaying returns its answer as the call result: 0x10000 for resource 1 and 1 for resource
    // 2.
    EXPECT_EQ(mixer->IsPlaying(1), 0x10000);
    EXPECT_EQ(mixer->IsPlaying(2), 1);
    // -6 × 65536 reaches the fake as -393216.
    EXPECT_EQ(mixer->SetVolume(5, -6 * 65536), 0);
    std::int32_t value = 0;
    EXPECT_EQ(mixer->Reserved7(7, &value), 0);
    EXPECT_EQ(value, -12345);
    EXPECT_EQ(mixer->SetMute(5, 1), 0);
    EXPECT_EQ(mixer->Reserved9(9), 0);
    EXPECT_EQ(mixer->SetSolo(5, 0), 0);
    EXPECT_EQ(mixer->Reserved11(11), 0);
    EXPECT_EQ(mixer->AddResource(1), 0);  // a two-way call after the one-way ones: all of them have arrived
    EXPECT_EQ(FakeEngineLog::Get().Take(),
              (Lines{"AddResource 65537", "RemoveResource 2", "Reserved3 3", "Reserved4 4", "IsPlaying 1", "IsPlaying 2",
                     "SetVolume 5 -393216", "Reserved7 7", "SetMute 5 1", "Reserved9 9", "SetSolo 5 0",
                     "Reserved11 11", "AddResource 1"}));
}

// The batch controls sit on the IRpcProxy interface, which is reached through QueryInterface on
// the mixer proxy.
TEST_F(EngineInterfaces, ABatchSendsWithoutWaitingAndGivesTheResultsInOrder) {
    RpcPtr<INorvResMixer> mixer;
    ASSERT_EQ(quorvel.Open(engine.Port(), &mixer), RPC_S_OK);
    RpcPtr<IRpcProxy> proxy;
    ASSERT_EQ(mixer->QueryInterface(&IID_IRpcProxy, proxy.PutVoid()), 0);

    ASSERT_TRUE(proxy->BeginBatch());
    EXPECT_FALSE(proxy->BeginBatch()) << "one batch at a time";
    // A two-way call without outputs returns RPC_S_CALL_QUEUED inside a batch. Its real result
    // only comes back from EndBatch.
    EXPECT_EQ(mixer->AddResource(1), RPC_S_CALL_QUEUED);
    EXPECT_EQ(mixer->SetVolume(1, -65536), 0) << "one-way calls go as always";
    std::int32_t value = 0;
    EXPECT_EQ(mixer->Reserved7(7, &value), 0) << "a call with outputs waits inside a batch";
    EXPECT_EQ(value, -12345);
    EXPECT_EQ(mixer->IsPlaying(1), RPC_S_CALL_QUEUED);
    EXPECT_EQ(mixer->IsPlaying(2), RPC_S_CALL_QUEUED);
    std::vector<RpcResult> results;
    EXPECT_EQ(proxy->EndBatch(&results), 0);
    // EndBatch returns only the queued results, in queue order: AddResource gives 0, then
    // IsPlaying(1) and IsPlaying(2) give 0x10000 and 1. SetVolume and Reserved7 are not in the
    // list.
    EXPECT_EQ(results, (std::vector<RpcResult>{0, 0x10000, 1}));
    EXPECT_EQ(mixer->IsPlaying(1), 0x10000) << "after the batch, calls wait again";

    // With failCalls set, each served call fails, but EndBatch itself still returns 0. Per-call
    // failures appear only in the results.
    FakeEngineLog::Get().failCalls = true;
    ASSERT_TRUE(proxy->BeginBatch());
    for (std::uint32_t id = 1; id <= 3; ++id) mixer->RemoveResource(id);
    EXPECT_EQ(proxy->EndBatch(&results), 0) << "the answers all came";
    EXPECT_EQ(results, (std::vector<RpcResult>(3, E_FAIL)));
}

// A batch's requests leave in a few socket sends instead of one each, and every
// call still gets its own answer.
TEST_F(EngineInterfaces, ABatchsRequestsLeaveInAFewSends) {
    RpcPtr<INorvResMixer> mixer;
    ASSERT_EQ(quorvel.Open(engine.Port(), &mixer), RPC_S_OK);
    RpcPtr<IRpcProxy> proxy;
    ASSERT_EQ(mixer->QueryInterface(&IID_IRpcProxy, proxy.PutVoid()), 0);

    constexpr std::uint32_t kCalls = 1000;
    // Each request is 48 bytes, so 1000 calls make 48 000 bytes.
    constexpr std::size_t kRequestBytes = 8 + 8 + 28 + 4;  // frame, link and call headers, the id
    SendRecorder sends;
    ASSERT_TRUE(proxy->BeginBatch());
    for (std::uint32_t id = 1; id <= kCalls; ++id) ASSERT_EQ(mixer->IsPlaying(id), RPC_S_CALL_QUEUED);
    std::vector<RpcResult> results;
    EXPECT_EQ(proxy->EndBatch(&results), 0);
    ASSERT_EQ(results.size(), kCalls);
    EXPECT_EQ(results[0], 0x10000);
    EXPECT_EQ(results[kCalls - 1], 1);

    // No answer can leave before a request arrived: the first send is ours.
    const auto all = sends.Sends();
    ASSERT_FALSE(all.empty());
    // Every send is filtered to the socket of the first one. Their bytes must add up to exactly
    // 1000 × 48, so no other traffic went out on that socket.
    const auto ours = sends.On(all.front().fd);
    std::size_t bytes = 0;
    for (const auto& s : ours) bytes += s.bytes;
    EXPECT_EQ(bytes, kCalls * kRequestBytes);
    // About 48 000 bytes: three sends, and a few more if the I/O thread sent what
    // waited while this thread was slow.
    EXPECT_LE(ours.size(), kCalls / 20);
}

TEST_F(EngineInterfaces, ABatchWhoseEngineGoesEndsWithoutWaitingTheTimeOut) {
    // The engine is held by a pointer so it can be destroyed partway through the test.
    auto gone = std::make_unique<ServingPeer>(FactoryList{CreateFakeEngineFactory()});
    RpcPtr<INorvResMixer> mixer;
    ASSERT_EQ(quorvel.Open(gone->Port(), &mixer), RPC_S_OK);
    RpcPtr<IRpcProxy> proxy;
    ASSERT_EQ(mixer->QueryInterface(&IID_IRpcProxy, proxy.PutVoid()), 0);
    ASSERT_TRUE(proxy->BeginBatch());
    EXPECT_EQ(mixer->AddResource(1), RPC_S_CALL_QUEUED);
    // A first batch completes while the engine is still there, which shows the connection worked
    // before it closed.
    EXPECT_EQ(proxy->EndBatch(nullptr), 0);
    gone.reset();
    // The pause gives the closed connection time to be noticed before the second batch starts.
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(proxy->BeginBatch());
    // The send itself may already know the connection is closed.
    const RpcResult sent = mixer->AddResource(2);
    std::vector<RpcResult> results;
    const auto start = std::chrono::steady_clock::now();
    const RpcResult r = proxy->EndBatch(&results);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << "the call time-out is far longer";
    // There are two outcomes. If the call was queued, EndBatch fails and reports one failed
    // result. If the send failed at once, nothing was queued and the results stay empty.
    if (sent == RPC_S_CALL_QUEUED) {
        EXPECT_TRUE(RpcFailed(r));
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(RpcFailed(results[0]));
    } else {
        EXPECT_TRUE(RpcFailed(sent));
        EXPECT_TRUE(results.empty());
    }
}

TEST_F(EngineInterfaces, NegativeResultsLeaveEveryOutPlaceUntouched) {
    RpcPtr<INorvMonitorManager> manager;
    RpcPtr<INorvObjectMonitor> objects;
    RpcPtr<INorvResMixer> mixer;
    ASSERT_EQ(quorvel.Open(engine.Port(), &manager), RPC_S_OK);
    ASSERT_EQ(quorvel.Open(engine.Port(), &objects), RPC_S_OK);
    ASSERT_EQ(quorvel.Open(engine.Port(), &mixer), RPC_S_OK);
    // From here on, every method the fake serves returns E_FAIL.
    FakeEngineLog::Get().failCalls = true;

    // Each out argument starts with a known value: "before", one SampleObject(5) and 99. Each one
    // must still hold that value after its call fails.
    CRpcFixedText version("before");
    EXPECT_EQ(manager->GetVersion(&version), E_FAIL);
    EXPECT_STREQ(version.Get(), "before");
    TRpcArray<CNorvObjectRecord> list;
    list.Allocate(1);
    list[0] = SampleObject(5);
    EXPECT_EQ(objects->GetObjects(&list), E_FAIL);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_TRUE(list[0] == SampleObject(5));
    std::int32_t value = 99;
    EXPECT_EQ(mixer->Reserved7(1, &value), E_FAIL);
    EXPECT_EQ(value, 99);
}

TEST_F(EngineInterfaces, ReleasingTheLastProxyClosesTheConnectionAndFreesTheServedObject) {
    RpcPtr<INorvVoiceMonitor> voices;
    ASSERT_EQ(quorvel.Open(engine.Port(), &voices), RPC_S_OK);
    // liveObjects counts the fake objects that are alive on the engine side; opening the proxy
    // created one.
    EXPECT_EQ(FakeEngineLog::Get().liveObjects, 1);
    RpcPtr<IRpcUnknown> another;
    // This adds a second reference to the same served object.
    voices->QueryInterface(&IID_IRpcUnknown, another.PutVoid());
    voices.Reset();
    // One reference is still held, so the engine keeps its binding after the first proxy is
    // released.
    EXPECT_EQ(engine.Instance()->BindingCount(), 1u) << "a reference is still held";
    another.Reset();
    // The served object is freed on the engine side without the test waiting for it, so the count
    // is polled for up to about two seconds.
    for (int i = 0; i < 2000 && FakeEngineLog::Get().liveObjects != 0; ++i) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(FakeEngineLog::Get().liveObjects, 0);
    EXPECT_EQ(engine.Instance()->BindingCount(), 0u);
}

// A raw engine: answers the open, then lets the test script the rest.
struct RawEngine {
    // Accepts one connection on a background thread and reads the 32-byte open request. It answers
    // with a LINK_STATUS frame carrying 0x02040000, then hands the connection to the test through
    // the future.
    RawListener listener;
    std::future<RawConnection> connection;
    RawEngine() {
        connection = std::async(std::launch::async, [this] {
            RawConnection c = listener.Accept();
            c.Read(32);
            Bytes status;
            Put32(status, 0x02040000);
            c.Send(DataFrame(LINK_STATUS, status));
            return c;
        });
    }
};

// Wraps a call body in a LINK_CALL data frame. Tests echo the method, interface and call id of the
// request being answered.
Bytes AnswerFrame(std::uint32_t method, const GUID& iid, std::uint32_t callId, const Bytes& values) {
    return DataFrame(LINK_CALL, CallBody(method, iid, callId, values));
}

TEST_F(EngineInterfaces, AnAnswerNamingAOneWayMethodIsNeverMatchedAndLateAnswersAreDropped) {
    RawEngine raw;
    RpcPtr<INorvResMixer> mixer;
    ASSERT_EQ(quorvel.Open(raw.listener.Port(), &mixer), RPC_S_OK);
    RawConnection c = raw.connection.get();
    // With a 150 ms time-out, the AddResource call below gives up long before the peer's late
    // answer arrives.
    quorvel.Instance()->SetCallTimeout(150);

    std::thread peer([&] {
        auto request = c.ReadFrame();
        if (!request) return;
        // The request carries its call id at byte 40, and an answer must echo that id to be
        // matched.
        const std::uint32_t callId = Get32(*request, 40);
        Bytes ok;
        Put32(ok, 0);
        // The call id is right, but the frame names method 4, a one-way method, so the proxy
        // refuses to match it.
        c.Send(AnswerFrame(4, INorvResMixer::IID, callId, ok));  // one-way method 4: refused
        std::this_thread::sleep_for(300ms);
        // This frame names the right method but arrives after the 150 ms time-out, so it must be
        // dropped.
        c.Send(AnswerFrame(1, INorvResMixer::IID, callId, ok));  // too late
        auto second = c.ReadFrame();
        if (!second) return;
        Bytes playing;
        Put32(playing, 0x10000);
        c.Send(AnswerFrame(5, INorvResMixer::IID, Get32(*second, 40), playing));
    });
    EXPECT_EQ(mixer->AddResource(1), RPC_E_CALL_TIMEOUT);
    std::this_thread::sleep_for(400ms);  // the late answer arrives meanwhile
    // The time-out is raised again so the next call can wait for its answer.
    quorvel.Instance()->SetCallTimeout(5000);
    // IsPlaying must return the peer's 0x10000, not the stale answer that arrived earlier.
    EXPECT_EQ(mixer->IsPlaying(1), 0x10000) << "the next call gets its own answer";
    peer.join();
}

TEST_F(EngineInterfaces, HostileCountsInAnswersFailTheCallWithoutAllocating) {
    RawEngine raw;
    RpcPtr<INorvObjectMonitor> objects;
    ASSERT_EQ(quorvel.Open(raw.listener.Port(), &objects), RPC_S_OK);
    RawConnection c = raw.connection.get();
    std::thread peer([&] {
        // Each answer gives a result of 0, then a count far above the single 52-byte object that
        // follows, so decoding would run past the end of the data.
        for (std::uint32_t count : {0x7FFFFFFFu, 0x10000u}) {
            auto request = c.ReadFrame();
            if (!request) return;
            Bytes values;
            Put32(values, 0);
            Put32(values, count);
            values.resize(values.size() + 52, 0);  // one object's worth
            // The method index is read from byte 16 of the request and echoed back, so each answer
            // matches its own call.
            c.Send(AnswerFrame(Get32(*request, 16), INorvObjectMonitor::IID, Get32(*request, 40), values));
        }
    });
    TRpcArray<CNorvObjectRecord> list;
    EXPECT_EQ(objects->GetObjects(&list), RPC_E_READ_PAST_END);
    CNorvMicroList micros;
    EXPECT_EQ(objects->GetMicros(&micros), RPC_E_READ_PAST_END);
    // The failed decode leaves the list empty.
    EXPECT_EQ(list.Count(), 0u);
    peer.join();
}

TEST_F(EngineInterfaces, CallsFailOnceTheEngineHasGone) {
    auto gone = std::make_unique<ServingPeer>(FactoryList{CreateFakeEngineFactory()});
    RpcPtr<INorvKeepAlive> keepAlive;
    ASSERT_EQ(quorvel.Open(gone->Port(), &keepAlive), RPC_S_OK);
    gone.reset();
    RpcResult r = 0;
    // Losing the connection is noticed asynchronously, so IsAlive is retried up to 200 times, 5 ms
    // apart, until it reports that the client is not connected.
    for (int i = 0; i < 200 && r != RPC_E_CLIENT_NOT_CONNECTED; ++i) {
        r = keepAlive->IsAlive();
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(r, RPC_E_CLIENT_NOT_CONNECTED);
}

}  // namespace

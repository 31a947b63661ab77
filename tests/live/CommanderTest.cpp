// The commanders against served fakes of the engine's objects over loopback, and
// against norvsim through the project document.

#include <gtest/gtest.h>

#include <filesystem>
#include <condition_variable>
#include <future>
#include <mutex>

#include "connection/ConnectProcedure.h"
#include "live/AtomicLoadingCommander.h"
#include "live/ObjectCommander.h"
#include "live/ResMixerCommander.h"
#include "live/VoiceListCommander.h"
#include "remote/QuorvelFactories.h"
#include "shell/QuorvelDoc.h"
#include "support/FakeEngine.h"
#include "support/FakeEngineHost.h"
#include "support/RunningSimulator.h"
#include "support/ServingPeer.h"

namespace {

// Each test builds a fresh fixture, but FakeEngineLog is one shared object, so SetUp clears its
// recorded calls and failure switches and sets two voices and an empty loaded set. It then points
// the host at the calling peer's instance and the serving peer's port, so commanders open their
// engine objects on the fake engine over loopback.
struct Commanders : ::testing::Test {
    void SetUp() override {
        FakeEngineLog::Get().Clear();
        FakeEngineLog::Get().failCalls = false;
        FakeEngineLog::Get().failMicros = false;
        FakeEngineLog::Get().voiceCount = 2;
        FakeEngineLog::Get().SetLoaded({});
        host.pInstance = caller.Instance();
        host.lPort = engine.Port();
    }
    std::vector<std::string> Logged(std::size_t n) { return FakeEngineLines(n); }

    // The serving peer hosts the fake engine objects and the calling peer reaches them. Both exist
    // before SetUp runs, which is why SetUp can read Port() and Instance() from them.
    ServingPeer engine{FactoryList{CreateFakeEngineFactory()}};
    CallingPeer caller{FactoryList{CreateQuorvelFactory()}};
    FakeEngineHost host;
};

// The table pairs each commander with the result expected when it is switched on without a
// connection. The mixer and loading commanders report E_FAIL, while the object and voice
// commanders report CONN_E_NOT_CONNECTED.
TEST_F(Commanders, SwitchingOnOpensOneEngineObjectAndOnlyWhenConnected) {
    CResMixerCommander mixer(&host);
    CAtomicLoadingCommander loading(&host);
    CObjectCommander objects(&host);
    CVoiceListCommander voices(&host);
    struct Case {
        CEngineCommander* commander;
        const char* name;
        RpcResult notConnected;
    };
    for (const Case& c : {Case{&mixer, "CResMixerCommander", E_FAIL},
                          Case{&loading, "CAtomicLoadingCommander", E_FAIL},
                          Case{&objects, "CObjectCommander", CONN_E_NOT_CONNECTED},
                          Case{&voices, "CVoiceListCommander", CONN_E_NOT_CONNECTED}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.commander->GetName(), c.name);
        EXPECT_TRUE(c.commander->IsSwitchable());
        // The host is shared by all four cases, so the connection state and the open counter are
        // reset for each commander.
        host.eState = CONNECTION_NONE;
        host.nOpens = 0;
        EXPECT_EQ(c.commander->Enable(true), c.notConnected);
        EXPECT_FALSE(c.commander->IsEnabled());
        EXPECT_EQ(c.commander->Enable(false), 0) << "off already: nothing to do";
        host.eState = CONNECTION_ESTABLISHED;
        EXPECT_EQ(c.commander->Enable(true), 0);
        // A second switch-on while already on still returns 0. nOpens staying at 1 shows that it
        // opens nothing new.
        EXPECT_EQ(c.commander->Enable(true), 0);
        EXPECT_EQ(host.nOpens, 1) << "one engine object";
        EXPECT_TRUE(c.commander->IsEnabled());
        EXPECT_EQ(c.commander->Enable(false), 0);
        EXPECT_FALSE(c.commander->IsEnabled());
    }
    // Only the object and voice commanders leave Start and Stop lines in the fake's log, in loop
    // order. The mixer and loading commanders' opens and closes add none.
    EXPECT_EQ(Logged(4), std::vector<std::string>({"StartObjects", "StopObjects", "StartVoices", "StopVoices"}));
}

// Nothing listens on port 1, so the open fails. The commander must then hold no engine object and
// report an empty object list.
TEST_F(Commanders, AFailedOpenLeavesTheCommanderOffAndEmpty) {
    host.lPort = 1;  // nobody listens there
    CObjectCommander objects(&host);
    EXPECT_TRUE(RpcFailed(objects.Enable(true)));
    EXPECT_FALSE(objects.IsEnabled());
    EXPECT_FALSE(objects.HoldsEngineObject());
    EXPECT_TRUE(objects.CopyObjectList().empty());
}

// The first poll fills both lists from the fake: one micro (sample 7) and objects 100 and 101.
// When only the micro request fails, the micro list empties and the objects stay. When every call
// fails, the two objects from the earlier poll are still reported. Switching off then empties both
// lists.
TEST_F(Commanders, ObjectPollsKeepTheLastObjectsWhenOnlyTheMicrosFail) {
    CObjectCommander objects(&host);
    ASSERT_EQ(objects.Enable(true), 0);
    objects.Poll();
    ASSERT_EQ(objects.CopyMicroList().size(), 1u);
    EXPECT_EQ(objects.CopyMicroList()[0], SampleMicro(7));
    EXPECT_EQ(objects.CopyObjectList(), std::vector<CNorvObjectRecord>({SampleObject(100), SampleObject(101)}));

    FakeEngineLog::Get().failMicros = true;
    objects.Poll();
    EXPECT_TRUE(objects.CopyMicroList().empty());
    EXPECT_EQ(objects.CopyObjectList().size(), 2u);

    FakeEngineLog::Get().failCalls = true;
    objects.Poll();
    EXPECT_EQ(objects.CopyObjectList().size(), 2u) << "a failed object request keeps the previous poll's";
    FakeEngineLog::Get().failCalls = false;
    objects.Enable(false);
    EXPECT_TRUE(objects.CopyObjectList().empty() && objects.CopyMicroList().empty());
}

TEST_F(Commanders, VoicePollsReplaceTheList) {
    CVoiceListCommander voices(&host);
    // Polling before the commander is switched on is refused with CONN_E_NOT_STARTED.
    EXPECT_EQ(voices.Poll(), CONN_E_NOT_STARTED);
    ASSERT_EQ(voices.Enable(true), 0);
    EXPECT_EQ(voices.Poll(), 0);
    const std::vector<CNorvVoiceRecord> list = voices.CopyVoiceList();
    ASSERT_FALSE(list.empty());
    // Unlike the object commander, a failed voice poll returns E_FAIL and drops the earlier list
    // instead of keeping it.
    FakeEngineLog::Get().failCalls = true;
    EXPECT_EQ(voices.Poll(), E_FAIL);
    EXPECT_TRUE(voices.CopyVoiceList().empty());
}

TEST_F(Commanders, TheLoadedSetIsKeptByIdWithTheLaterRecordWinning) {
    // Only AtomicObjectName writes a name, built from the id's low byte. For example, 0x10000005 &
    // 0xFF is 5, which gives "object 5".
    struct Names final : INameResolver {
        bool EventName(std::uint32_t, std::string*) override { return true; }
        bool ResourceName(std::uint32_t, std::string*) override { return true; }
        bool GroupName(std::uint32_t, std::string*) override { return true; }
        bool AtomicObjectName(std::uint32_t id, std::string* name) override {
            *name = "object " + std::to_string(id & 0xFF);
            return true;
        }
    } names;
    // Names are only looked up when the host reads from the editor and has a resolver.
    host.bReadsFromEditor = true;
    host.pResolver = &names;
    // Wire order: id, data type, load count, reference count, unloaded flag, size.
    FakeEngineLog::Get().SetLoaded({{0x10000005, 1, 2, 3, 0, 100}, {0x50000004, 4, 1, 1, 0, 50}, {0x10000005, 1, 7, 8, 1, 200}});
    CAtomicLoadingCommander loading(&host);
    ASSERT_EQ(loading.Enable(true), 0);
    ASSERT_EQ(loading.Poll(), 0);
    // Three wire records share two ids, so the map keeps two entries. For 0x10000005 the second
    // record (load 7, reference 8, unloaded 1, size 200) replaces the first.
    ASSERT_EQ(loading.Loaded()->size(), 2u);
    EXPECT_EQ(loading.Loaded()->begin()->first, 0x10000005u) << "ascending ids";
    const CAtomicLoadingInfoContainer& later = *loading.Loaded()->at(0x10000005);
    EXPECT_EQ(later.LoadCount(), 7u);
    EXPECT_EQ(later.ReferenceCount(), 8u);
    // LoadState is the inverse of the wire's unloaded flag: flag 1 gives state 0, and flag 0 gives
    // state 1.
    EXPECT_EQ(later.LoadState(), 0u) << "unloaded flag 1";
    EXPECT_EQ(later.ObjectSize(), 200u);
    EXPECT_EQ(later.ObjectName(), "object 5");
    const CAtomicLoadingInfoContainer& other = *loading.Loaded()->at(0x50000004);
    EXPECT_EQ(other.LoadState(), 1u) << "unloaded flag 0";
    // The resolver would answer "object 4" for 0x50000004, yet the name stays empty, so the
    // commander does not ask it for this id.
    EXPECT_EQ(other.ObjectName(), "") << "only ids of the four editor families have names there";
    loading.Enable(false);
    // Switching off clears the loaded set while the set object itself stays reachable.
    EXPECT_TRUE(loading.Loaded()->empty());
}

TEST_F(Commanders, TheMixerForwardsEveryOperationOnlyWithAnEngineObject) {
    CResMixerCommander mixer(&host);
    std::int32_t value = 0;
    // The braced list runs all eleven operations in order before the loop checks them. Each
    // returns CONN_E_NOT_STARTED because no engine object is open yet.
    for (RpcResult r : {mixer.AddResource(3), mixer.RemoveResource(3), mixer.Reserved3(3), mixer.Reserved4(3),
                        mixer.IsResourcePlaying(3), mixer.SetResourceVolume(3, 1), mixer.GetResourceVolume(3, &value),
                        mixer.SetResourceMute(3, 1), mixer.Reserved9(1), mixer.SetResourceSolo(3, 1),
                        mixer.Reserved11(3)})
        EXPECT_EQ(r, CONN_E_NOT_STARTED);
    ASSERT_EQ(mixer.Enable(true), 0);
    EXPECT_EQ(mixer.AddResource(3), 0);
    // Results pass straight through: 0x10000 is the value the fake engine returns for this call.
    EXPECT_EQ(mixer.IsResourcePlaying(1), 0x10000);
    EXPECT_EQ(mixer.SetResourceVolume(3, -65536), 0);
    EXPECT_EQ(mixer.SetResourceMute(3, 1), 0);
    EXPECT_EQ(mixer.SetResourceSolo(3, 0), 0);
    // The log shows each argument exactly as given, including the negative volume. The operations
    // from before the switch-on left no line.
    EXPECT_EQ(Logged(5), std::vector<std::string>({"AddResource 3", "IsPlaying 1", "SetVolume 3 -65536", "SetMute 3 1",
                                                   "SetSolo 3 0"}));
}

// A window that only counts the messages posted to it.
struct CountingWindow final : IMessageTarget {
    // Records the post under the lock and wakes WaitFor. This runs on the engine call thread while
    // the test thread waits. wParam is kept as the poll count the commander reports.
    void PostMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) override {
        std::lock_guard lock(m_lock);
        ++nPosted;
        ulLastMessage = message;
        ulLastPollCount = wParam;
        m_posted.notify_all();
    }
    // Sends are counted exactly like posts, so the test sees one count whichever way the commander
    // notifies.
    void SendMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) override {
        PostMessage(message, wParam, lParam);
    }
    // The wait is bounded at ten seconds, so a poll that never completes turns into a false result
    // instead of a hung test.
    bool WaitFor(int posts) {
        std::unique_lock lock(m_lock);
        return m_posted.wait_for(lock, std::chrono::seconds(10), [&] { return nPosted >= posts; });
    }
    int Posted() {
        std::lock_guard lock(m_lock);
        return nPosted;
    }
    int nPosted = 0;
    std::uint32_t ulLastMessage = 0;
    std::uintptr_t ulLastPollCount = 0;

private:
    std::mutex m_lock;
    std::condition_variable m_posted;
};

// While the fake's gate is closed, every engine call blocks on the call thread. The test checks
// three things: that RequestPoll returns at once, that it accepts only one poll until that poll
// completes, and that the window is told through message 1234 once the poll completes.
TEST_F(Commanders, AStalledEnginePollsOnceOnTheEngineCallThreadAndNeverBlocksTheAsker) {
    CEngineCallThread callThread;
    // The host hands this call thread to the commander. Posted polls run on it, and Drain waits
    // for them.
    host.pCallThread = &callThread;
    CountingWindow window;
    {
        CVoiceListCommander voices(&host);
        voices.SetPollListener(&window, 1234);
        EXPECT_FALSE(voices.RequestPoll()) << "off: not polled";
        ASSERT_EQ(voices.Enable(true), 0);

        FakeEngineLog::Get().CloseGate();
        ASSERT_TRUE(voices.RequestPoll());
        // Were the asker waiting on the engine, the test would hang here.
        EXPECT_FALSE(voices.RequestPoll()) << "one poll in flight at most";
        EXPECT_FALSE(voices.RequestPoll());
        EXPECT_TRUE(voices.PollInFlight());
        EXPECT_EQ(window.Posted(), 0);
        FakeEngineLog::Get().OpenGate();
        ASSERT_TRUE(window.WaitFor(1));
        EXPECT_EQ(window.ulLastMessage, 1234u);
        // wParam carries the commander's poll count: 1 after the first completed poll.
        EXPECT_EQ(window.ulLastPollCount, 1u);
        EXPECT_EQ(voices.CopyVoiceList().size(), 2u);
        EXPECT_EQ(Logged(2), std::vector<std::string>({"StartVoices", "GetVoices"})) << "asked once";

        ASSERT_TRUE(voices.RequestPoll()) << "the next tick asks again";
        ASSERT_TRUE(window.WaitFor(2));
        EXPECT_EQ(voices.Poll(), 0) << "a waiting poll from any thread";
        // Two requested polls plus one direct Poll give a count of 3.
        EXPECT_EQ(voices.PollCount(), 3u);

        // A disconnect while the engine does not answer: off at once, closed after.
        FakeEngineLog::Get().CloseGate();
        ASSERT_TRUE(voices.RequestPoll());
        // The poll is still blocked at the closed gate here. Switching off reports off at once,
        // and once the gate opens and the call thread is drained, the engine object is released
        // and the list is empty.
        voices.SwitchOffWithoutWaiting();
        EXPECT_FALSE(voices.IsEnabled());
        EXPECT_FALSE(voices.RequestPoll());
        FakeEngineLog::Get().OpenGate();
        callThread.Drain();
        EXPECT_FALSE(voices.HoldsEngineObject());
        EXPECT_TRUE(voices.CopyVoiceList().empty());
        // After this off and release, switching on again opens a new engine object.
        EXPECT_EQ(voices.Enable(true), 0) << "on again with the next connection";
        EXPECT_TRUE(voices.HoldsEngineObject());
        // Destroyed with a poll asked for: the poll finishes first and posts nothing after.
        voices.RequestPoll();
    }
    // The commander was destroyed with a poll requested. If draining adds no post, no notification
    // reached the window after destruction.
    const int posted = window.Posted();
    callThread.Drain();
    EXPECT_EQ(window.Posted(), posted);
    // callThread is a local that dies at the end of this test, while host belongs to the fixture,
    // so the host must stop pointing at it.
    host.pCallThread = nullptr;
}

// Runs the whole path against norvsim: connect through the project document, switch on all four
// commanders, poll each, then kill the simulator. It checks that every commander goes off and
// drops its data.
TEST(CommandersWithNorvsim, PollTheEngineAndGoOffWithTheConnection) {
    RunningSimulator simulator;
    // The key store is written under the test temp directory and removed at the end.
    const std::string storePath = (std::filesystem::path(::testing::TempDir()) / "commander-store.xml").string();
    CKeyStore store(storePath);
    CQuorvelDoc document(store);
    ASSERT_TRUE(document.OnNewDocument());
    // Local port 0 leaves the choice of local port to the system.
    document.Settings().SetLocalPort(0);
    std::atomic<bool> cancel{false};
    // The connect procedure runs on another thread, and get() waits for its outcome. cancel stays
    // false, so it is never cancelled.
    const ConnectOutcome outcome = std::async(std::launch::async, [&] {
        return RunConnectProcedure(document, {"sim", "127.0.0.1", "", simulator.PortText()}, cancel);
    }).get();
    ASSERT_EQ(outcome.lResult, 0);
    ASSERT_TRUE(RpcSucceeded(document.AttachCallingThread()));
    // Keys 1 to 4 are the mixer, loading, object and voice commanders, as the GetCommanderOf calls
    // below show.
    for (int key = 1; key <= 4; ++key) ASSERT_EQ(document.GetCommander(key)->Enable(true), 0) << key;

    auto* objects = document.GetCommanderOf<CObjectCommander>(3);
    objects->Poll();
    EXPECT_EQ(objects->CopyMicroList().size(), 1u);
    // The simulator answers with one micro and five objects.
    EXPECT_EQ(objects->CopyObjectList().size(), 5u);
    auto* loading = document.GetCommanderOf<CAtomicLoadingCommander>(2);
    EXPECT_EQ(loading->Poll(), 0);
    EXPECT_FALSE(loading->Loaded()->empty());
    EXPECT_EQ(document.GetCommanderOf<CVoiceListCommander>(4)->Poll(), 0);
    EXPECT_EQ(document.GetCommanderOf<CResMixerCommander>(1)->AddResource(0x10001), 0);

    simulator.Kill();
    document.Disconnect();  // what the main frame does when the link is lost
    document.EngineCallThread()->Drain();  // the polled commanders go off there
    // The Drain above runs the switch-off queued on the call thread, so all four commanders are
    // off by this check.
    for (int key = 1; key <= 4; ++key) EXPECT_FALSE(document.GetCommander(key)->IsEnabled()) << key;
    EXPECT_FALSE(objects->HoldsEngineObject());
    EXPECT_TRUE(objects->CopyObjectList().empty());
    EXPECT_TRUE(loading->Loaded()->empty());
    // The link is stopped before the store file is removed.
    document.StopLink();
    std::filesystem::remove(storePath);
}

}  // namespace

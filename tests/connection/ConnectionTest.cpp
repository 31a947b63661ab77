// The connection worker, the project document's connection half and the connect
// procedure against norvsim on loopback (and against a failing engine).

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <future>
#include <thread>

#include "base/StringTable.h"
#include "live/VoiceListCommander.h"
#include "connection/ConnectProcedure.h"
#include "remote/NotificationSources.h"
#include "remote/QuorvelFactories.h"
#include "shell/QuorvelDoc.h"
#include "support/FakeEngine.h"
#include "support/RawPeer.h"
#include "support/RunningSimulator.h"
#include "support/SilentListener.h"
#include "support/ServingPeer.h"
#include "transport/RpcFrame.h"

namespace {

using namespace std::chrono_literals;

// Stands in for the main frame. Every posted or sent message id is appended under the lock and
// waiters are woken, so a test can block until a message comes or count how often it came. The
// message parameters are dropped.
class RecordingFrame : public IMessageTarget {
public:
    void PostMessage(std::uint32_t message, std::uintptr_t, std::intptr_t) override { Add(message); }
    void SendMessage(std::uint32_t message, std::uintptr_t, std::intptr_t) override { Add(message); }
    // The predicate rechecks the whole list, so a message recorded before the call counts at once.
    // Returns false only if the timeout passes with no such message recorded.
    bool WaitFor(std::uint32_t message, std::chrono::milliseconds timeout) {
        std::unique_lock lock(m_lock);
        return m_cv.wait_for(lock, timeout, [&] { return Count(message) > 0; });
    }
    std::size_t CountOf(std::uint32_t message) {
        std::lock_guard lock(m_lock);
        return Count(message);
    }

private:
    // The lock is let go before notify_all, so a woken waiter does not at once block again on the
    // mutex held here.
    void Add(std::uint32_t message) {
        {
            std::lock_guard lock(m_lock);
            m_messages.push_back(message);
        }
        m_cv.notify_all();
    }
    // The caller must hold m_lock. This is a linear count over every message received since the
    // frame was made.
    std::size_t Count(std::uint32_t message) const {
        return static_cast<std::size_t>(std::count(m_messages.begin(), m_messages.end(), message));
    }
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::vector<std::uint32_t> m_messages;
};

// Records each question's text in order and answers every yes/no question with the answer fixed at
// construction. AskYesNoCancel never yields a cancel, and Show records its text too, so
// questions.size() counts every prompt shown.
class ScriptedPrompt : public IPrompt {
public:
    explicit ScriptedPrompt(bool answer) : m_bAnswer(answer) {}
    void Show(EPromptKind, const std::string& text) override { questions.push_back(text); }
    bool AskYesNo(const std::string& text) override {
        questions.push_back(text);
        return m_bAnswer;
    }
    EPromptAnswer AskYesNoCancel(const std::string& text) override { return AskYesNo(text) ? ANSWER_YES : ANSWER_NO; }
    std::vector<std::string> questions;

private:
    bool m_bAnswer;
};

// Each test gets a fresh key store file in the test temp directory, named by process id, a
// document bound to that store and to the recording frame, and a local port of 0.
struct Connection : ::testing::Test {
    void SetUp() override {
        storePath = (std::filesystem::path(::testing::TempDir()) / ("conn-" + std::to_string(::getpid()) + ".xml")).string();
        store = std::make_unique<CKeyStore>(storePath);
        document = std::make_unique<CQuorvelDoc>(*store);
        document->SetFrame(&frame);
        // Port 0 lets the system pick a free listening port, so runs on one machine do not compete
        // for a fixed port.
        document->Settings().SetLocalPort(0);
    }
    void TearDown() override {
        // The document is destroyed before its store file is removed, since it was built on
        // *store.
        document.reset();
        std::filesystem::remove(storePath);
    }
    CConnectionRecord Record(const std::string& port, const std::string& address = "127.0.0.1") {
        // The fields are name, address, comment and port in that order; the comment is left empty
        // and the port stays text, as the record holds it.
        return {"Test engine", address, "", port};
    }
    // The status dialog's procedure on a thread of its own, then the steps after it.
    ConnectOutcome Procedure(const CConnectionRecord& record) {
        // The flag lives in this frame and is captured by reference. This is sound because get()
        // blocks until the procedure returns. The flag is never set, so the procedure always runs
        // to its end.
        std::atomic<bool> cancel{false};
        return std::async(std::launch::async, [&] { return RunConnectProcedure(*document, record, cancel); }).get();
    }

    std::string storePath;
    std::unique_ptr<CKeyStore> store;
    RecordingFrame frame;
    std::unique_ptr<CQuorvelDoc> document;
};

TEST_F(Connection, WorkerStartAttachConnectAndDisconnect) {
    RunningSimulator engine;
    CConnectionWorker& worker = document->Worker();
    // Before Start, attach and disconnect report CONN_E_NOT_STARTED, while detach and stop return
    // quietly.
    EXPECT_EQ(worker.AttachCallingThread(), CONN_E_NOT_STARTED);
    worker.DetachCallingThread();  // does nothing
    EXPECT_EQ(worker.Disconnect(), CONN_E_NOT_STARTED);
    worker.Stop();  // does nothing

    ASSERT_EQ(worker.Start(0, &frame), 0);
    // A second Start is refused. The first attach of a thread gives RPC_S_OK and a repeated one
    // gives RPC_S_FALSE.
    EXPECT_EQ(worker.Start(0, &frame), CONN_E_ALREADY_STARTED);
    EXPECT_EQ(worker.AttachCallingThread(), RPC_S_OK);
    EXPECT_EQ(worker.AttachCallingThread(), RPC_S_FALSE);

    // An unresolvable name fails and leaves no engine address (empty) and port 0 behind.
    EXPECT_EQ(worker.Connect("no-such-host.invalid", 1), CONN_E_CONNECT_FAILED);
    EXPECT_EQ(worker.EngineAddress(), "");
    EXPECT_EQ(worker.EnginePort(), 0);
    const std::int32_t port = engine.Port();
    ASSERT_EQ(worker.Connect("localhost", port), 0);
    // The address is kept as resolved, so "localhost" reads back as 127.0.0.1.
    EXPECT_EQ(worker.EngineAddress(), "127.0.0.1");
    // A connect while already connected fails but keeps the connection that is already held.
    EXPECT_EQ(worker.Connect("127.0.0.1", port), CONN_E_CONNECT_FAILED);
    EXPECT_TRUE(worker.IsConnected()) << "the held root object is untouched";

    RpcPtr<INorvKeepAlive> keepAlive;
    // A remote object made through the worker answers a call. The reference is dropped before the
    // disconnect so nothing remote is held across it.
    ASSERT_EQ(worker.CreateRemoteObject(INorvKeepAlive::CLSID, INorvKeepAlive::IID, keepAlive.PutVoid()), RPC_S_OK);
    EXPECT_EQ(keepAlive->IsAlive(), 0);
    keepAlive.Reset();

    EXPECT_EQ(worker.Disconnect(), 0);
    EXPECT_FALSE(worker.IsConnected());
    // Disconnect leaves the worker started, so the same engine can be reached again without a
    // restart.
    EXPECT_EQ(worker.Connect("127.0.0.1", port), 0) << "the same engine again after a disconnect";
    // The calling thread is detached before Stop, mirroring the attach made earlier.
    worker.DetachCallingThread();
    worker.Stop();
    EXPECT_FALSE(worker.IsStarted());
    EXPECT_EQ(worker.Start(0, &frame), 0) << "started again after a stop";
    worker.Stop();
}

// An engine that never answers: the connection gives up within its time-out; a
// second caller meanwhile waits its turn and gets its own result; a stop under way
// ends the attempt and is done within its bound.
TEST_F(Connection, AnEngineThatNeverAnswersHoldsNobodyForLong) {
    // Accepts connections but never answers the open.
    CSilentListener silent;
    CConnectionWorker& worker = document->Worker();
    ASSERT_EQ(worker.Start(0, &frame), 0);
    // With a 400 ms time-out the connect must end with RPC_E_OPEN_TIMEOUT. The 50 ms sleep makes
    // sure the disconnect arrives while the open is under way, so it waits its turn and returns
    // its own 0.
    worker.SetConnectTimeout(400);
    auto connecting = std::async(std::launch::async, [&] { return worker.Connect("127.0.0.1", silent.Port()); });
    std::this_thread::sleep_for(50ms);  // the open is under way
    EXPECT_EQ(worker.Disconnect(), 0) << "its own result, after the connect's turn";
    EXPECT_EQ(connecting.get(), RPC_E_OPEN_TIMEOUT);
    EXPECT_FALSE(worker.IsConnected());

    // At 60 s the time-out cannot end the attempt within the test, so only Stop can. It must
    // return within 5 s, and the connect reports RPC_E_OPEN_ABANDONED.
    worker.SetConnectTimeout(60000);
    connecting = std::async(std::launch::async, [&] { return worker.Connect("127.0.0.1", silent.Port()); });
    std::this_thread::sleep_for(100ms);
    const auto start = std::chrono::steady_clock::now();
    worker.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "a stop is bounded";
    EXPECT_EQ(connecting.get(), RPC_E_OPEN_ABANDONED);
    EXPECT_FALSE(worker.IsStarted());
}

TEST_F(Connection, CancellingTheProcedureEndsAConnectionUnderWay) {
    CSilentListener silent;
    std::atomic<bool> cancel{false};
    auto procedure = std::async(std::launch::async, [&] {
        // The procedure is given the silent listener's port, so it stays in its connect until the
        // flag is set 200 ms later.
        return RunConnectProcedure(*document, Record(silent.PortText()), cancel);
    });
    std::this_thread::sleep_for(200ms);
    cancel = true;
    // The procedure must end within 1 s of the cancel. It leaves no error text and no connection,
    // and the worker it started is stopped.
    ASSERT_EQ(procedure.wait_for(1s), std::future_status::ready) << "within a second of Cancel";
    const ConnectOutcome outcome = procedure.get();
    EXPECT_TRUE(outcome.bCancelled);
    EXPECT_EQ(outcome.nErrorText, 0);
    EXPECT_EQ(document->ConnectionState(), CONNECTION_NONE);
    EXPECT_FALSE(document->Worker().IsStarted()) << "the link started for the attempt is stopped";
}

TEST_F(Connection, TheProcedureConnectsAndTheVersionMatches) {
    RunningSimulator engine;
    const ConnectOutcome outcome = Procedure(Record(engine.PortText()));
    // The procedure itself must succeed with no error text and name the connection after the
    // record.
    ASSERT_EQ(outcome.lResult, 0);
    EXPECT_EQ(outcome.nErrorText, 0);
    EXPECT_EQ(document->ConnectionState(), CONNECTION_ESTABLISHED);
    EXPECT_EQ(document->ConnectionName(), "Test engine");
    // At least one status refresh has been posted to the frame by the time the procedure returns.
    EXPECT_GE(frame.CountOf(UM_STATUS_REFRESH), 1u);
    ScriptedPrompt prompt(false);
    // The prompt would answer no, but a matching version asks nothing, so CompleteConnection keeps
    // the connection and returns true.
    EXPECT_TRUE(CompleteConnection(*document, prompt));
    EXPECT_TRUE(prompt.questions.empty()) << "22.2.1 asks nothing";
    std::string version;
    EXPECT_EQ(document->GetEngineVersion(&version), 0);
    EXPECT_EQ(version, "22.2.1");
    RpcPtr<INorvMonitorManager> info;
    // A null output pointer gives E_POINTER, and a real one gets the engine's monitor manager.
    EXPECT_EQ(document->GetEngineInfo(nullptr), E_POINTER);
    EXPECT_EQ(document->GetEngineInfo(&info), 0);
    // The document refuses a second connect with E_FAIL while one is established.
    EXPECT_EQ(document->Connect("127.0.0.1", 1, "x"), E_FAIL) << "already connected";
    document->Disconnect();
    EXPECT_EQ(document->ConnectionState(), CONNECTION_NONE);
    EXPECT_EQ(document->ConnectionName(), "");
    // Once disconnected, the version query fails with CONN_E_NOT_CONNECTED and still writes
    // "INVALID VERSION" into the output.
    EXPECT_EQ(document->GetEngineVersion(&version), CONN_E_NOT_CONNECTED);
    EXPECT_EQ(version, "INVALID VERSION");
    document->StopLink();
}

TEST_F(Connection, OtherVersionsAndUnreadableVersionsAskAndNoClosesTheLink) {
    struct Case {
        std::string version;
        bool answer;
    };
    // One version below and one above the expected one. Each asks exactly once, the answer becomes
    // CompleteConnection's result, and no ends the connection and stops the worker.
    for (const Case& c : {Case{"22.2.0", false}, Case{"22.2.10", true}}) {
        RunningSimulator engine(RunningSimulator::WithVersion(c.version));
        ASSERT_EQ(Procedure(Record(engine.PortText())).lResult, 0) << c.version;
        ScriptedPrompt prompt(c.answer);
        EXPECT_EQ(CompleteConnection(*document, prompt), c.answer);
        ASSERT_EQ(prompt.questions.size(), 1u) << c.version;
        // The question names the engine's version next to the expected 22.2.1.
        EXPECT_NE(prompt.questions[0].find("Norv version is " + c.version + " and isn't full compatible with Quorvel built for version 22.2.1"),
                  std::string::npos);
        EXPECT_EQ(document->ConnectionState(), c.answer ? CONNECTION_ESTABLISHED : CONNECTION_NONE);
        document->WaitForLinkTeardown();  // StopLink returns at once; the link goes behind it
        EXPECT_EQ(document->Worker().IsStarted(), c.answer);
        // Called in every case, so the next iteration starts from a stopped link whatever was
        // answered.
        document->StopLink();
    }
    // An engine whose version cannot be read.
    FakeEngineLog::Get().failCalls = true;
    ServingPeer failing(FactoryList{CreateFakeEngineFactory()});
    ASSERT_EQ(Procedure(Record(std::to_string(failing.Port()))).lResult, 0);
    ScriptedPrompt prompt(false);
    EXPECT_FALSE(CompleteConnection(*document, prompt));
    FakeEngineLog::Get().failCalls = false;
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_NE(prompt.questions[0].find("Norv version is INVALID VERSION"), std::string::npos);
    EXPECT_EQ(document->ConnectionState(), CONNECTION_NONE);
}

TEST_F(Connection, FailuresGiveTheirTextsAndLeaveTheWorkerStopped) {
    // Nobody listens on the engine's port.
    std::string freePort;
    {
        // The listener is opened and closed inside the scope, leaving a port where nobody listens.
        RawListener gone;
        freePort = std::to_string(gone.Port());
    }
    ConnectOutcome outcome = Procedure(Record(freePort));
    EXPECT_EQ(outcome.nErrorText, IDS_CANNOT_CONNECT);
    EXPECT_STREQ(QvString(outcome.nErrorText), "Cannot establish the connection!");
    // The text stays; a second line says what failed and why.
    EXPECT_EQ(outcome.ErrorMessage(), "Cannot establish the connection!\n127.0.0.1:" + freePort + ": Connection refused");
    EXPECT_FALSE(document->Worker().IsStarted());
    EXPECT_EQ(document->ConnectionState(), CONNECTION_NONE);

    // A failed name lookup gets the same text, with CONN_E_CONNECT_FAILED and a detail of its own.
    outcome = Procedure(Record("12987", "no-such-host.invalid"));
    EXPECT_EQ(outcome.lResult, CONN_E_CONNECT_FAILED);
    EXPECT_EQ(outcome.nErrorText, IDS_CANNOT_CONNECT);
    EXPECT_EQ(outcome.csDetail, "no-such-host.invalid:12987: the host name cannot be resolved");

    // The local port is taken.
    RawListener holder;
    // The local port is set to one a listener already holds, so starting the link fails. The
    // result is the RPC text, a detail naming that port, and a stopped worker.
    document->Settings().SetLocalPort(holder.Port());
    outcome = Procedure(Record(freePort));
    EXPECT_EQ(outcome.nErrorText, IDS_CANNOT_INITIALIZE_RPC);
    EXPECT_STREQ(QvString(outcome.nErrorText), "Cannot initialize RPC.\nTry to change the TCP Port of Quorvel");
    EXPECT_EQ(outcome.csDetail, "Local port " + std::to_string(holder.Port()) + ": Address already in use");
    EXPECT_FALSE(document->Worker().IsStarted());

    // A cancel before anything happens.
    std::atomic<bool> cancel{true};
    outcome = RunConnectProcedure(*document, Record(freePort), cancel);
    EXPECT_TRUE(outcome.bCancelled);
}

TEST_F(Connection, ASecondConnectWhileOneIsPendingIsRefused) {
    RawListener silent;  // accepts and never answers the open
    // The link is started directly, without the procedure, and the open time-out is set to 1500 ms
    // on its instance.
    ASSERT_EQ(document->StartLink(), 0);
    document->Worker().Instance()->SetOpenTimeout(1500);
    auto pending = std::async(std::launch::async, [&] { return document->Connect("127.0.0.1", silent.Port(), "slow"); });
    // Accept succeeding shows the open has reached the peer, so the first connect is pending from
    // here on.
    RawConnection c = silent.Accept();
    ASSERT_TRUE(c.IsValid());
    EXPECT_EQ(document->ConnectionState(), CONNECTION_PENDING);
    // A second connect is refused at once while one is pending. The first then ends by time-out
    // and leaves no connection.
    EXPECT_EQ(document->Connect("127.0.0.1", silent.Port(), "again"), E_FAIL);
    EXPECT_EQ(pending.get(), RPC_E_OPEN_TIMEOUT);
    EXPECT_EQ(document->ConnectionState(), CONNECTION_NONE);
    document->StopLink();
}

TEST_F(Connection, AnEngineThatDiesIsNoticedWithinAboutThreeSeconds) {
    RunningSimulator engine;
    ASSERT_EQ(Procedure(Record(engine.PortText())).lResult, 0);
    ScriptedPrompt prompt(false);
    ASSERT_TRUE(CompleteConnection(*document, prompt));
    const auto killed = std::chrono::steady_clock::now();
    engine.Kill();
    // The loss must reach the frame: the wait allows up to 6 s, and the measured time must stay
    // under 4.5 s.
    ASSERT_TRUE(frame.WaitFor(UM_CONNECTION_LOST, 6s));
    EXPECT_LT(std::chrono::steady_clock::now() - killed, 4500ms);
    // What the main frame does with it.
    const std::size_t refreshes = frame.CountOf(UM_STATUS_REFRESH);
    document->Disconnect();
    document->StopLink();
    EXPECT_EQ(document->ConnectionState(), CONNECTION_NONE);
    document->WaitForLinkTeardown();  // StopLink returns at once; the link goes behind it
    EXPECT_FALSE(document->Worker().IsStarted());
    EXPECT_GT(frame.CountOf(UM_STATUS_REFRESH), refreshes);
}

TEST_F(Connection, NotificationsRunOnTheWorkerThread) {
    // Stores the id of the thread that delivered the latest event. Zero means no event yet.
    struct ThreadRecorder : IEventSource {
        std::atomic<std::uint32_t> thread{0};
        RpcResult OnEvent(std::uint32_t, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) override {
            thread = RpcCurrentThreadId();
            return 0;
        }
    } source;
    RunningSimulator engine;
    ASSERT_EQ(Procedure(Record(engine.PortText())).lResult, 0);
    ScriptedPrompt prompt(false);
    ASSERT_TRUE(CompleteConnection(*document, prompt));
    RpcPtr<INorvMonitorManager> info;
    ASSERT_EQ(document->GetEngineInfo(&info), 0);
    const RpcCookie cookie = CSourceCookies::Instance().Register<IEventSource>(&source);
    ASSERT_EQ(info->AddListener(NORV_LISTENER_EVENTS, cookie), 0);
    // Polls for up to 500 × 10 ms = 5 s for the first event.
    for (int i = 0; i < 500 && source.thread == 0; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_NE(source.thread.load(), 0u);
    EXPECT_NE(source.thread.load(), RpcCurrentThreadId());
    // The delivering thread is not the test's thread; it is the worker instance's main thread.
    EXPECT_EQ(source.thread.load(), document->Worker().Instance()->MainThreadId()) << "the worker is the main thread";
    // The listener is removed, the cookie unregistered and the reference dropped before the link
    // is stopped.
    info->RemoveListener(NORV_LISTENER_EVENTS);
    CSourceCookies::Instance().Unregister(cookie);
    info.Reset();
    document->StopLink();
}

// A worker stopped while its thread waits on an engine that never answers the
// probe (the call time-out lifted, so the thread is stuck until freed) tells its
// window nothing from then on: the window may be going away with the stop.
TEST_F(Connection, AStoppedWorkerTellsItsWindowNothingMore) {
    RawListener engine;
    // Plays the engine by hand: it accepts, reads up to 32 bytes of the open, answers with a
    // link-status frame, and returns the connection so it stays open.
    auto accepted = std::async(std::launch::async, [&engine] {
        RawConnection c = engine.Accept();
        c.Read(32);
        Bytes status;
        Put32(status, 0x02040000);
        c.Send(DataFrame(LINK_STATUS, status));
        return c;
    });
    // A worker and window of the test's own, not the document's.
    CConnectionWorker worker;
    RecordingFrame window;
    ASSERT_EQ(worker.Start(0, &window), 0);
    // With no call time-out, the probe's call can only be ended by the stop.
    worker.Instance()->SetCallTimeout(RPC_INFINITE);
    ASSERT_EQ(worker.Connect("127.0.0.1", engine.Port()), 0);
    RawConnection c = accepted.get();
    // Waits up to the probe interval plus 3 s for the probe's frame to arrive on the raw
    // connection. It is never answered.
    ASSERT_TRUE(c.ReadFrame(WORKER_PROBE_INTERVAL_MS + 3000)) << "the probe's call, never answered";
    const auto start = std::chrono::steady_clock::now();
    worker.Stop();
    // The stop must cut the stuck call short within 3 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << "the probe under way was cut short, not waited out";
    // Leaves 200 ms for any late message, and none may reach the window after the stop.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(window.CountOf(UM_CONNECTION_LOST), 0u);
}

// An engine stopped at a breakpoint (it serves nothing; its kernel keeps its
// connections): letting go of it returns at once on the user's thread, and the link
// is taken down behind it without waiting out a call time-out. A connect right
// after waits for that, off the user's thread, and works.
TEST_F(Connection, LettingGoOfAStoppedEngineHoldsTheUsersThreadForNoTime) {
    ASSERT_TRUE(document->OnNewDocument());
    // Port 0 is set after the new project is opened, so it applies to that project.
    document->Settings().SetLocalPort(0);
    RunningSimulator engine;
    ASSERT_EQ(Procedure(Record(engine.PortText())).lResult, 0);
    ScriptedPrompt prompt(false);
    ASSERT_TRUE(CompleteConnection(*document, prompt));
    // Commanders 1 to 4 are all enabled, so the disconnect has to turn each of them off.
    for (int key = 1; key <= 4; ++key) ASSERT_EQ(document->GetCommander(key)->Enable(true), 0) << key;
    engine.Stop();
    auto* voices = document->GetCommanderOf<CVoiceListCommander>(COMMANDER_VOICES);
    ASSERT_TRUE(voices->RequestPoll());  // waits on the engine, on the engine-call thread
    // Sleeps past one probe interval, so a probe is also waiting on the stopped engine.
    std::this_thread::sleep_for(std::chrono::milliseconds(WORKER_PROBE_INTERVAL_MS + 500));  // the probe waits too

    auto start = std::chrono::steady_clock::now();
    document->Disconnect();
    document->StopLink();
    // Disconnect and StopLink together must return within 500 ms, and every enabled commander ends
    // disabled.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms) << "the user's thread waited on the engine";
    EXPECT_EQ(document->ConnectionState(), CONNECTION_NONE);
    for (int key = 1; key <= 4; ++key) EXPECT_FALSE(document->GetCommander(key)->IsEnabled()) << key;

    RunningSimulator next;
    start = std::chrono::steady_clock::now();
    // The new procedure waits for the earlier teardown and must still finish within 3 s.
    ASSERT_EQ(Procedure(Record(next.PortText())).lResult, 0) << "sequenced after the teardown";
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << "the teardown cut the calls rather than wait for them";
    EXPECT_TRUE(CompleteConnection(*document, prompt));
    EXPECT_EQ(frame.CountOf(UM_CONNECTION_LOST), 0u) << "letting go is no loss";
    EXPECT_EQ(document->GetCommander(COMMANDER_VOICES)->Enable(true), 0);
    // The commander pointer taken before the disconnect is polled again and is served by the new
    // link.
    EXPECT_EQ(voices->Poll(), 0) << "the new link serves";
    document->Disconnect();
    document->StopLink();
    // Closing the project while that teardown runs.
    ASSERT_TRUE(document->OnNewDocument());
    EXPECT_FALSE(document->Worker().IsStarted());
}

}  // namespace

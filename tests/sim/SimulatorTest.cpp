// norvsim end to end over loopback: this program's own proxies and notification
// objects against a simulator running on a free port.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "remote/NotificationSinks.h"
#include "remote/QuorvelFactories.h"
#include "sim/SimOptions.h"
#include "sim/SimProject.h"
#include "support/RawPeer.h"
#include "support/RunningSimulator.h"
#include "support/ServingPeer.h"
#include "transport/RpcFrame.h"

namespace {

using namespace std::chrono_literals;

// One recording source of every kind.
class Recorder : public IEventSource,
                 public IResourceSource,
                 public IAtomicLoadingSource,
                 public IMixerNoticeSource,
                 public ISceneSource {
public:
    // Per-kind lists of ids in the order the engine delivered them; WaitUntil predicates and the
    // assertions read them only through the lock or a Snapshot copy.
    struct Counts {
        std::vector<std::uint32_t> events, resources, loading, notices, zones, portals;
        // One entry per loading notification, kept as a pair so a test can count exact (object id,
        // event type) combinations, which the folded value in loading cannot show.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> loads;  // object id, event type
        std::vector<std::int32_t> volumes;
        std::size_t scenes = 0, occluders = 0;
    };
    // Every notification goes through With, so the engine's calls and the test thread's reads of
    // m_counts never overlap; only the object id is kept.
    RpcResult OnEvent(std::uint32_t id, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) override {
        return With([&](Counts& c) { c.events.push_back(id); });
    }
    // The id and volume are pushed in the same locked step, so volumes[i] always belongs to
    // resources[i].
    RpcResult OnResource(std::uint32_t id, std::uint32_t, std::int32_t volume) override {
        return With([&](Counts& c) {
            c.resources.push_back(id);
            c.volumes.push_back(volume);
        });
    }
    RpcResult OnAtomicLoading(std::uint32_t id, std::uint32_t type, std::uint32_t dataType) override {
        return With([&](Counts& c) {
            // A record with data type 0 keeps the bare id; otherwise the id's top four bits are
            // XORed with the data type, which gives 0 exactly when they agree: id 0x20020001 with
            // data type 0x20000000 yields 0, while data type 0x30000000 yields 0x10000000.
            c.loading.push_back(dataType == 0 ? id : (id & 0xF0000000) ^ dataType);
            c.loads.push_back({id, type});
        });
    }
    RpcResult PostToTargets(std::uint32_t code, std::uint32_t) override {
        return With([&](Counts& c) { c.notices.push_back(code); });
    }
    RpcResult UpdateScene(const TRpcArray<CPropSceneObjectRecord>&, const CVec3&, std::int32_t, const CVec2&,
                          const CVec2&) override {
        return With([&](Counts& c) { ++c.scenes; });
    }
    RpcResult AddZone(const CPropZoneRecord&, std::int32_t id) override {
        return With([&](Counts& c) { c.zones.push_back(std::uint32_t(id)); });
    }
    // Removals and the occluder rename are answered with 0 and not recorded, because no test
    // counts them.
    RpcResult RemoveZone(std::int32_t) override { return 0; }
    RpcResult AddPortal(const CPropPortalRecord&, std::int32_t id) override {
        return With([&](Counts& c) { c.portals.push_back(std::uint32_t(id)); });
    }
    RpcResult RemovePortal(std::int32_t) override { return 0; }
    RpcResult SetOccluderValue(std::int32_t, std::int32_t, float) override {
        return With([&](Counts& c) { ++c.occluders; });
    }
    RpcResult RenameOccluder(std::int32_t, std::int32_t) override { return 0; }

    // Polls pred under the lock every 5 ms until it holds or the timeout passes; returns false on
    // timeout so callers can ASSERT on it instead of hanging.
    template <class Pred>
    bool WaitUntil(Pred pred, std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(m_lock);
                if (pred(m_counts)) return true;
            }
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }
    // Returns a copy taken under the lock, so assertions run on a stable set while the engine
    // keeps calling in.
    Counts Snapshot() {
        std::lock_guard lock(m_lock);
        return m_counts;
    }

private:
    // Runs f on the counts under the lock and answers the engine with 0, the result every
    // recording handler returns.
    template <class F>
    RpcResult With(F&& f) {
        std::lock_guard lock(m_lock);
        f(m_counts);
        return 0;
    }
    std::mutex m_lock;
    Counts m_counts;
};

// This program's side: an instance whose main thread serves the notification
// objects, and the test's thread calling the engine.
class QuorvelSide {
public:
    // Serves both the main and the scene factories, and registers the current thread with the
    // serving instance for this object's lifetime.
    QuorvelSide() : m_serving(FactoryList{CreateQuorvelFactory(), CreateQuorvelSceneFactory()}) {
        m_serving.Instance()->RegisterThread();
    }
    // Undoes construction in reverse order: the manager proxy is released first, then each cookie
    // from Listen is unregistered, and the thread registration goes last.
    ~QuorvelSide() {
        m_manager.Reset();
        for (RpcCookie c : m_cookies) CSourceCookies::Instance().Unregister(c);
        m_serving.Instance()->UnregisterThread();
    }
    CRpcInstance* Instance() { return m_serving.Instance(); }

    // Opens the monitor manager and tells the engine where to call back.
    RpcResult Connect(std::int32_t enginePort) {
        RpcResult r = OpenOn(Instance(), enginePort, &m_manager);
        if (RpcFailed(r)) return r;
        // Gives the engine the loopback address and this side's serving port, the address it calls
        // back on; listeners cannot be added on a manager that skipped this step.
        return m_manager->SetQuorvelAddress("127.0.0.1", static_cast<std::uint32_t>(m_serving.Port()));
    }
    template <class Source>
    RpcResult Listen(Source* source) {
        // The cookie is kept so the destructor can unregister it; the listener kind comes from the
        // source interface, so one Recorder is registered once per kind.
        const RpcCookie cookie = CSourceCookies::Instance().Register(source);
        m_cookies.push_back(cookie);
        return m_manager->AddListener(Source::kListenerKind, cookie);
    }
    INorvMonitorManager* Manager() { return m_manager.Get(); }

private:
    ServingPeer m_serving;
    RpcPtr<INorvMonitorManager> m_manager;
    std::vector<RpcCookie> m_cookies;
};

TEST(Simulator, EveryEngineObjectAnswersThroughOurProxies) {
    RunningSimulator engine;
    ASSERT_EQ(engine.StartResult(), RPC_S_OK);
    QuorvelSide quorvel;
    ASSERT_EQ(quorvel.Connect(engine.Port()), 0);

    // The version string is fixed by the simulator and compared exactly.
    CRpcFixedText version;
    EXPECT_EQ(quorvel.Manager()->GetVersion(&version), 0);
    EXPECT_STREQ(version.Get(), "22.2.1");
    EXPECT_EQ(quorvel.Manager()->Reserved2(), 0);

    RpcPtr<INorvKeepAlive> keepAlive;
    ASSERT_EQ(OpenOn(quorvel.Instance(), engine.Port(), &keepAlive), RPC_S_OK);
    EXPECT_EQ(keepAlive->IsAlive(), 0);

    RpcPtr<INorvObjectMonitor> objects;
    ASSERT_EQ(OpenOn(quorvel.Instance(), engine.Port(), &objects), RPC_S_OK);
    EXPECT_EQ(objects->StartMonitoring(), 0);
    TRpcArray<CNorvObjectRecord> list;
    ASSERT_EQ(objects->GetObjects(&list), 0);
    // The sample has five objects with ids 1 to 5 in order, each placed between 0 and 40 on x.
    ASSERT_EQ(list.Count(), 5u);
    for (std::uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i].m_ulObjectId, i + 1);
        EXPECT_GE(list[i].m_position.x, 0.f);
        EXPECT_LE(list[i].m_position.x, 40.f);
    }
    CNorvMicroList micros;
    ASSERT_EQ(objects->GetMicros(&micros), 0);
    ASSERT_EQ(micros.Count(), 1u);
    EXPECT_FLOAT_EQ(micros[0].m_record.m_position.z, 1.7f);
    EXPECT_EQ(objects->StopMonitoring(), 0);

    RpcPtr<INorvAtomicLoadingMonitor> loading;
    ASSERT_EQ(OpenOn(quorvel.Instance(), engine.Port(), &loading), RPC_S_OK);
    TRpcArray<CNorvLoadedObjectRecord> loaded;
    ASSERT_EQ(loading->GetLoadedObjects(&loaded), 0);
    ASSERT_GE(loaded.Count(), 5u);
    // Each loaded record's data type must equal the top four bits of its object id, the same
    // relation the Recorder folds into zero.
    for (const auto& l : loaded) EXPECT_EQ(l.m_ulDataType, l.m_ulObjectId & 0xF0000000);

    RpcPtr<INorvVoiceMonitor> voices;
    ASSERT_EQ(OpenOn(quorvel.Instance(), engine.Port(), &voices), RPC_S_OK);
    EXPECT_EQ(voices->StartMonitoring(), 0);
    TRpcArray<CNorvVoiceRecord> voiceList;
    // Voices appear only once something plays, so this polls up to 200 times 10 ms, about two
    // seconds, and stops at the first non-empty list.
    for (int i = 0; i < 200 && voiceList.Count() == 0; ++i) {
        ASSERT_EQ(voices->GetVoices(&voiceList), 0);
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_GT(voiceList.Count(), 0u) << "something plays at 100 events a second";
    // The voice's name must match the simulator's resource table entry for its resource id.
    const SimResource* resource = SimFindResource(static_cast<std::uint32_t>(voiceList[0].m_lResourceId));
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(std::string(voiceList[0].m_szName), resource->csName);

    RpcPtr<INorvResMixer> mixer;
    ASSERT_EQ(OpenOn(quorvel.Instance(), engine.Port(), &mixer), RPC_S_OK);
    // The first id is accepted and the second refused with E_INVALIDARG.
    EXPECT_EQ(mixer->AddResource(0x00010001), 0);
    EXPECT_EQ(mixer->AddResource(0x00990001), E_INVALIDARG);
    const RpcResult playing = mixer->IsPlaying(0x00010001);
    // Whether the resource is already playing depends on timing, so both answers pass.
    EXPECT_TRUE(playing == 0 || playing == 1);
    // -12 * 65536 is -786432; the read-back below must return that exact value.
    EXPECT_EQ(mixer->SetVolume(0x00010001, -12 * 65536), 0);
    std::int32_t volume = 0;
    EXPECT_EQ(mixer->Reserved7(0x00010001, &volume), 0);
    // The read-back only matches if the engine handled the earlier SetVolume before answering this
    // call.
    EXPECT_EQ(volume, -12 * 65536) << "the one-way volume arrived before the two-way question";
}

TEST(Simulator, EveryListenerKindReceivesPlausibleNotifications) {
    RunningSimulator engine;
    Recorder recorder;
    QuorvelSide quorvel;
    ASSERT_EQ(quorvel.Connect(engine.Port()), 0);
    ASSERT_EQ(quorvel.Listen<IEventSource>(&recorder), 0);
    ASSERT_EQ(quorvel.Listen<IResourceSource>(&recorder), 0);
    ASSERT_EQ(quorvel.Listen<IAtomicLoadingSource>(&recorder), 0);
    ASSERT_EQ(quorvel.Listen<IMixerNoticeSource>(&recorder), 0);
    ASSERT_EQ(quorvel.Listen<ISceneSource>(&recorder), 0);
    RpcPtr<INorvResMixer> mixer;
    ASSERT_EQ(OpenOn(quorvel.Instance(), engine.Port(), &mixer), RPC_S_OK);
    // The code at the front of the notices list below must be this call's notice.
    EXPECT_EQ(mixer->AddResource(0x00020001), 0);  // notice 10

    // Waits until every listener kind has delivered something: at least 20 events, four zones,
    // exactly four portals and three scene updates.
    ASSERT_TRUE(recorder.WaitUntil([](const Recorder::Counts& c) {
        return c.events.size() >= 20 && !c.resources.empty() && !c.loading.empty() && !c.notices.empty() &&
               c.zones.size() >= 4 && c.portals.size() == 4 && c.scenes >= 3 && c.occluders >= 1;
    }));
    const auto c = recorder.Snapshot();
    for (std::uint32_t id : c.events) {
        const auto& groups = SimSampleProject();
        // The group number in an event id's upper 16 bits must name a group of the sample project:
        // id 0x00030005 gives 3, valid when there are at least three groups.
        EXPECT_TRUE(id >> 16 >= 1 && id >> 16 <= groups.size()) << std::hex << id;
    }
    for (std::uint32_t id : c.resources) EXPECT_NE(SimFindResource(id), nullptr) << std::hex << id;
    // Every reported volume is zero or below.
    for (std::int32_t v : c.volumes) EXPECT_LE(v, 0);
    // Each folded loading value must be zero, meaning every data type agreed with its object id's
    // top bits.
    for (std::uint32_t l : c.loading) EXPECT_EQ(l & 0xF0000000, 0u) << "data type matches the object id's top bits";
    EXPECT_EQ(c.notices.front(), 10u);
    // Zones 1 to 4 arrive first and in order; the wait above guarantees at least four entries.
    EXPECT_EQ(std::vector<std::uint32_t>(c.zones.begin(), c.zones.begin() + 4), (std::vector<std::uint32_t>{1, 2, 3, 4}));
}

TEST(Simulator, RemovingAListenerStopsItsNotifications) {
    RunningSimulator engine;
    Recorder recorder;
    QuorvelSide quorvel;
    ASSERT_EQ(quorvel.Connect(engine.Port()), 0);
    ASSERT_EQ(quorvel.Listen<IEventSource>(&recorder), 0);
    // Events are seen arriving before removal, so silence afterwards is due to removal, not to a
    // slow start.
    ASSERT_TRUE(recorder.WaitUntil([](const Recorder::Counts& c) { return c.events.size() >= 5; }));
    ASSERT_EQ(quorvel.Manager()->RemoveListener(NORV_LISTENER_EVENTS), 0);
    // A grace period lets notifications already in flight land before the baseline count is taken.
    std::this_thread::sleep_for(100ms);
    const std::size_t after = recorder.Snapshot().events.size();
    std::this_thread::sleep_for(300ms);
    // The count must not grow over the next 300 ms.
    EXPECT_EQ(recorder.Snapshot().events.size(), after);
}

TEST(Simulator, AClientThatVanishesDoesNotHurtTheNextOne) {
    RunningSimulator engine;
    {
        Recorder recorder;
        QuorvelSide first;
        ASSERT_EQ(first.Connect(engine.Port()), 0);
        ASSERT_EQ(first.Listen<IEventSource>(&recorder), 0);
        ASSERT_EQ(first.Listen<ISceneSource>(&recorder), 0);
        ASSERT_TRUE(recorder.WaitUntil([](const Recorder::Counts& c) { return c.events.size() >= 3; }));
        // The first client stops serving while its listeners are still registered with the engine,
        // so later callbacks to it fail.
        first.Instance()->Stop();  // gone without removing its listeners
    }
    // A raw client that sends rubbish and leaves.
    {
        // A raw client opens a manager by class id, reads the reply, sends a call whose body stops
        // after its first argument, then 100 bytes of 0xEE, and closes when it leaves scope.
        RawConnection rude = RawConnection::ConnectTo(engine.Port());
        Bytes clsid;
        PutGuid(clsid, INorvMonitorManager::CLSID);
        rude.Send(DataFrame(LINK_OPEN, clsid));
        rude.ReadFrame();
        Bytes truncated;
        Put32(truncated, 1);  // AddListener without its cookie
        rude.Send(DataFrame(LINK_CALL, CallBody(4, INorvMonitorManager::IID, 1, truncated)));
        rude.Send(Bytes(100, 0xEE));
    }
    // The engine must still serve a fresh client fully after both departures.
    Recorder recorder;
    QuorvelSide second;
    ASSERT_EQ(second.Connect(engine.Port()), 0);
    ASSERT_EQ(second.Listen<IEventSource>(&recorder), 0);
    EXPECT_TRUE(recorder.WaitUntil([](const Recorder::Counts& c) { return c.events.size() >= 3; }));
}

TEST(Simulator, BadRequestsGetTheProtocolsAnswers) {
    RunningSimulator engine;
    RawConnection c = RawConnection::ConnectTo(engine.Port());
    Bytes unknown;
    // An open for a class id the engine does not serve must be answered with a status frame
    // carrying this exact code.
    PutGuid(unknown, MakeGuid("{00000000-0000-0000-0000-0000000000AB}"));
    ASSERT_TRUE(c.Send(DataFrame(LINK_OPEN, unknown)));
    Bytes status;
    Put32(status, 0x8205501D);
    EXPECT_EQ(c.ReadFrame(), DataFrame(LINK_STATUS, status));

    QuorvelSide quorvel;
    ASSERT_EQ(quorvel.Connect(engine.Port()), 0);
    // A listener kind outside the known set is refused with E_INVALIDARG.
    EXPECT_EQ(quorvel.Manager()->AddListener(99, 1), E_INVALIDARG);
    RpcPtr<INorvMonitorManager> noAddress;
    ASSERT_EQ(OpenOn(quorvel.Instance(), engine.Port(), &noAddress), RPC_S_OK);
    // This second manager proxy never had SetQuorvelAddress called, so adding a listener is
    // refused with E_UNEXPECTED rather than accepted.
    EXPECT_EQ(noAddress->AddListener(NORV_LISTENER_EVENTS, 1), E_UNEXPECTED) << "method 1 was never called";
}

// Runs a whole simulator with the given seed and returns its first n event ids; connection
// failures give an empty list.
std::vector<std::uint32_t> FirstEvents(std::uint32_t seed, std::size_t n) {
    SimOptions options = RunningSimulator::Defaults();
    options.ulSeed = seed;
    RunningSimulator engine(options);
    Recorder recorder;
    QuorvelSide quorvel;
    if (quorvel.Connect(engine.Port()) != 0) return {};
    if (quorvel.Listen<IEventSource>(&recorder) != 0) return {};
    // The wait's result is ignored, so fewer than n ids can come back; callers check the size.
    recorder.WaitUntil([n](const Recorder::Counts& c) { return c.events.size() >= n; });
    auto events = recorder.Snapshot().events;
    // Trims to exactly n, since more events may have arrived after the predicate held.
    events.resize(std::min(events.size(), n));
    return events;
}

TEST(Simulator, TheSameSeedGivesTheSameFirstNotifications) {
    // Two runs with seed 42 must agree and a run with seed 43 must differ within the first 20
    // events.
    const auto a = FirstEvents(42, 20), b = FirstEvents(42, 20), c = FirstEvents(43, 20);
    ASSERT_EQ(a.size(), 20u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(Simulator, LoadModeSendsAsFastAsTheLinkTakes) {
    SimOptions options = RunningSimulator::Defaults();
    options.bLoad = true;
    RunningSimulator engine(options);
    Recorder recorder;
    QuorvelSide quorvel;
    ASSERT_EQ(quorvel.Connect(engine.Port()), 0);
    ASSERT_EQ(quorvel.Listen<IEventSource>(&recorder), 0);
    // In load mode 5000 events must arrive within the default ten-second wait.
    EXPECT_TRUE(recorder.WaitUntil([](const Recorder::Counts& c) { return c.events.size() >= 5000; }));
    // The summary is read after stopping, and must mention events.
    engine.Stop();
    EXPECT_NE(engine.Summary().find("events"), std::string::npos);
}

TEST(Simulator, TheShippedSampleProjectIsWhatTheSimulatorWrites) {
    // The shipped file must match the generator byte for byte, and a fresh write must reproduce
    // it.
    std::ifstream shipped(QUORVEL_SOURCE_DIR "/sim/sample.lcb", std::ios::binary);
    std::stringstream text;
    text << shipped.rdbuf();
    EXPECT_EQ(text.str(), SimEditorProjectXml());
    const std::string path = ::testing::TempDir() + "/written.lcb";
    std::string error;
    ASSERT_TRUE(SimWriteEditorProject(path, &error)) << error;
    std::ifstream written(path, std::ios::binary);
    std::stringstream again;
    again << written.rdbuf();
    EXPECT_EQ(again.str(), text.str());
    // Writing into a directory that does not exist must fail and fill in the error text.
    EXPECT_FALSE(SimWriteEditorProject("/nonexistent-dir/x.lcb", &error));
    EXPECT_FALSE(error.empty());
}

TEST(Simulator, AnUnloadedResourceIsUnloadedForEachLoadingListenerAndFailsAtEveryStart) {
    // The data-typed id sets the top bits over the resource id: 0x20000000 | 0x00020001 is
    // 0x20020001.
    constexpr std::uint32_t kGravel = 0x00020001, kGravelData = 0x20000000 | kGravel;
    SimOptions options = RunningSimulator::Defaults();
    options.silences.unloadedResource = kGravel;
    RunningSimulator engine(options);
    Recorder recorder;
    QuorvelSide quorvel;
    ASSERT_EQ(quorvel.Connect(engine.Port()), 0);
    ASSERT_EQ(quorvel.Listen<IResourceSource>(&recorder), 0);
    ASSERT_EQ(quorvel.Listen<IAtomicLoadingSource>(&recorder), 0);
    const auto failures = [&](const Recorder::Counts& c) {
        // Counts loading records for this id with event type 9; the wait needs at least three.
        return std::count(c.loads.begin(), c.loads.end(), std::pair{kGravelData, 9u});
    };
    ASSERT_TRUE(recorder.WaitUntil([&](const Recorder::Counts& c) { return failures(c) >= 3; }));
    const auto c = recorder.Snapshot();
    ASSERT_FALSE(c.loads.empty());
    // The very first loading record must be this resource with type 5.
    EXPECT_EQ(c.loads.front(), std::pair(kGravelData, 5u)) << "unloaded before anything else";
    EXPECT_EQ(std::count(c.loads.begin(), c.loads.end(), std::pair{kGravelData, 4u}), 0);
    // The unloaded resource must never be reported as played, while more than ten other resource
    // notifications come in.
    EXPECT_EQ(std::count(c.resources.begin(), c.resources.end(), kGravel), 0);
    EXPECT_GT(c.resources.size(), 10u) << "the others play";
}

TEST(SimOptions, StagedSilencesTakeAnIdInDecimalOrHex) {
    struct Case {
        std::vector<std::string> args;
        // An empty optional means the arguments must be refused; a set one is the id expected
        // after parsing.
        std::optional<std::uint32_t> event, resource;  // none: refused
    } const cases[] = {
        {{"--beyond-hearing", "0x00010002"}, 0x00010002, std::nullopt},
        {{"--beyond-hearing", "65538", "--unloaded-resource", "0X00020001"}, 0x00010002, 0x00020001},
        {{"--unloaded-resource", "131073"}, std::nullopt, 0x00020001},
        {{"--beyond-hearing", "0x"}, std::nullopt, std::nullopt},
        {{"--beyond-hearing", "0x1g"}, std::nullopt, std::nullopt},
        {{"--unloaded-resource", "-1"}, std::nullopt, std::nullopt},
        {{"--unloaded-resource", "0x100000000"}, std::nullopt, std::nullopt},
        {{"--unloaded-resource"}, std::nullopt, std::nullopt},
    };
    // Each case is parsed after a program name, as a real command line would be.
    for (const Case& c : cases) {
        std::vector<std::string> args = {"norvsim"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        // argv points into the strings of args, which outlive the parse call.
        for (std::string& a : args) argv.push_back(a.data());
        SimOptions options;
        bool help = false;
        std::string error;
        // Traces with the first value, or with the option itself when it has no value.
        SCOPED_TRACE(args.size() > 2 ? args[2] : args[1]);
        const bool ok = SimParseOptions(static_cast<int>(argv.size()), argv.data(), &options, &help, &error);
        // A case should parse exactly when it expects an id; 65538 and 0x00010002 are the same id,
        // as are 131073 and 0X00020001.
        EXPECT_EQ(ok, c.event || c.resource) << error;
        if (!ok) {
            // A refusal's error must name the offending option.
            EXPECT_NE(error.find(c.args[0]), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(options.silences.beyondHearingEvent, c.event);
        EXPECT_EQ(options.silences.unloadedResource, c.resource);
    }
    // The usage text must show both options with their placeholders.
    for (const char* option : {"--beyond-hearing EVENT", "--unloaded-resource RES"})
        EXPECT_NE(std::string(SimUsage()).find(option), std::string::npos) << option;
}

TEST(SimOptions, VoiceLimitTakesACountFromOneTo100000) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::uint32_t limit;
    } const cases[] = {
        {{}, true, 0},
        {{"--voice-limit", "1"}, true, 1},
        {{"--voice-limit", "2", "--voices", "10"}, true, 2},
        {{"--voice-limit", "100000"}, true, 100000},
        {{"--voice-limit", "0"}, false, 0},
        {{"--voice-limit", "100001"}, false, 0},
        {{"--voice-limit", "-2"}, false, 0},
        {{"--voice-limit", "2x"}, false, 0},
        {{"--voice-limit", ""}, false, 0},
        {{"--voice-limit"}, false, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"norvsim"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        SimOptions options;
        bool help = false;
        std::string error;
        const bool ok = SimParseOptions(static_cast<int>(argv.size()), argv.data(), &options, &help, &error);
        SCOPED_TRACE(args.size() > 2 ? args[2] : "(none)");
        EXPECT_EQ(ok, c.ok) << error;
        // On success the parsed limit must match; on failure the error must name the option.
        if (ok) EXPECT_EQ(options.scale.ulVoiceLimit, c.limit);
        else EXPECT_NE(error.find("--voice-limit"), std::string::npos) << error;
    }
    // The usage text must show the option with its placeholder.
    EXPECT_NE(std::string(SimUsage()).find("--voice-limit N"), std::string::npos);
}

}  // namespace

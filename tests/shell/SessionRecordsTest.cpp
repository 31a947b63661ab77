// What a session brings besides the notifications, live from norvsim on loopback
// and from a capture: the polls of the engine's lists while a recording (or the
// timeline) holds them, in the file as the commanders had them and switched off
// again afterwards unless the user wants them; the user's mixer changes; the
// connection's markers through a loss and a reconnection; a capture opened that
// fills the timeline and notes its sync points.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "capture/CaptureWriter.h"
#include "live/AtomicLoadingCommander.h"
#include "live/ObjectCommander.h"
#include "live/VoiceListCommander.h"
#include "mixer/MixerModuleDoc.h"
#include "mixer/ResourceMixerViewerDoc.h"
#include "shell/MixerChanges.h"
#include "shell/PolledRows.h"
#include "timeline/TimelineRecords.h"
#include "sim/SimProject.h"

#include "CaptureSessionFixture.h"

namespace {

// Every record the session hands on, as the timeline gets them.
struct SHeard final : ISessionListener {
    // Takes the lock because the session's threads add records while the test reads them through
    // Of, Tables and Timed.
    void Add(const SCaptureRecord& record) override {
        std::lock_guard lock(m_lock);
        records.push_back(record);
    }
    // Only the number of table records for each table id is kept. The time and rows are ignored,
    // so Tables(t) says how many polls of table t reached the listener.
    void AddTable(std::uint8_t table, std::int64_t, const std::vector<SCaptureRow>&) override {
        std::lock_guard lock(m_lock);
        ++tables[table];
    }
    int Tables(std::uint8_t table) {
        std::lock_guard lock(m_lock);
        return tables[table];
    }
    // Each match is copied by value and its time set to 0. This lets it compare equal to expected
    // records built with time 0, while the stored records keep their times for Timed and Marked.
    std::vector<SCaptureRecord> Of(ECaptureKind kind) {
        std::lock_guard lock(m_lock);
        std::vector<SCaptureRecord> found;
        for (SCaptureRecord r : records)
            if (r.eKind == kind) {
                r.llTimeMs = 0;
                found.push_back(r);
            }
        return found;
    }
    std::mutex m_lock;
    std::vector<SCaptureRecord> records;
    std::map<std::uint8_t, int> tables;
};

// A fixture that adds a listener to the base capture session, which takes every record the session
// hands on, and picks out the three commanders the tests watch. SetUp attaches the listener only
// after the base SetUp. TearDown detaches it before the base TearDown, so no record reaches heard
// while the document is torn down.
struct SessionRecords : CaptureSession {
    void SetUp() override {
        CaptureSession::SetUp();
        document->SessionTap().SetListener(&heard);
        voices = document->GetCommanderOf<CVoiceListCommander>(COMMANDER_VOICES);
        objects = document->GetCommanderOf<CObjectCommander>(COMMANDER_OBJECTS);
        loaded = document->GetCommanderOf<CAtomicLoadingCommander>(COMMANDER_ATOMIC_LOADING);
    }
    void TearDown() override {
        document->SessionTap().SetListener(nullptr);
        CaptureSession::TearDown();
    }
    // A file read to its end: its records (times kept) and its tables there.
    struct SReadBack {
        std::vector<SCaptureRecord> records;
        CCaptureTables tables;
        // A bool adds as 0 or 1. A negative table counts every record of the kind; otherwise only
        // those whose first value is that table id, as in Count(CAPTURE_TABLE,
        // CAPTURE_TABLE_VOICES).
        int Count(ECaptureKind kind, std::int64_t table = -1) const {
            int n = 0;
            for (const SCaptureRecord& r : records) n += r.eKind == kind && (table < 0 || r.values[0] == table);
            return n;
        }
    };
    // Reads record after record to the end and only then takes Tables(), so the tables are those
    // standing at the file's end. EXPECT rather than ASSERT lets the function return a value; a
    // failed open gives an empty result.
    static SReadBack ReadAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        CCaptureReader reader;
        std::string error;
        EXPECT_TRUE(reader.Open(in, &error)) << error;
        SReadBack back;
        SCaptureRecord r;
        while (reader.Next(&r)) back.records.push_back(r);
        back.tables = reader.Tables();
        return back;
    }
    // Puts copied rows through the same normalizing as the table's shape, so they compare equal to
    // the rows read back from a file. The shape pointer is dereferenced, so the table must have
    // one.
    static std::vector<SCaptureRow> AsKept(ECaptureTable table, std::vector<SCaptureRow> rows) {
        NormalizeCaptureRows(*CaptureTableShape(table), rows);
        return rows;
    }
    // A voice counts as audible only when its status is exactly 1.
    static std::int64_t Audible(const std::vector<CNorvVoiceRecord>& voices) {
        return std::count_if(voices.begin(), voices.end(), [](const CNorvVoiceRecord& v) { return v.m_ulStatus == 1; });
    }
    // Whether the timeline shows the record's marker at its time.
    bool Marked(const SCaptureRecord& record) {
        const std::string text = "  " + TimelineMarkerText(record);
        for (const std::string& line : document->Timeline().ValuesAt(record.llTimeMs, record.llTimeMs + 1))
            if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0) return true;
        return false;
    }
    // Same selection as SHeard::Of, but with times kept, which Marked needs.
    std::vector<SCaptureRecord> Timed(ECaptureKind kind) {
        std::lock_guard lock(heard.m_lock);
        std::vector<SCaptureRecord> found;
        for (const SCaptureRecord& r : heard.records)
            if (r.eKind == kind) found.push_back(r);
        return found;
    }
    // Asks for the level a second after now, so the latest value is returned. It stays -1 if
    // LevelAt fills nothing.
    std::int64_t Level(int level) {
        std::int64_t value = -1;
        document->Timeline().LevelAt(level, WallClockMs() + 1000, &value);
        return value;
    }

    SHeard heard;
    CVoiceListCommander* voices = nullptr;
    CObjectCommander* objects = nullptr;
    CAtomicLoadingCommander* loaded = nullptr;
};

TEST_F(SessionRecords, ARecordingPollsTheListsAndKeepsThemAsTheCommandersHadThem) {
    RunningSimulator engine;  // the default game: walkers, a microphone, voices coming and going, the loaded set
    ASSERT_TRUE(Connect(engine));
    // Off before the recording, so that finding it off afterwards shows the session put it back as
    // it found it.
    ASSERT_FALSE(voices->IsEnabled());
    const fs::path path = dir / "polled.qvc";
    std::string error;
    ASSERT_TRUE(document->StartRecording(path.string(), &error)) << error;
    EXPECT_TRUE(document->SessionPollsHeld());
    // Switched on by the session and polled every second from a thread of its own.
    ASSERT_TRUE(WaitFor(
        [&] {
            // At least three polls of each list, and at least one audible voice, so the copies
            // below hold real content.
            return voices->PollCount() >= 3 && objects->PollCount() >= 3 && loaded->PollCount() >= 3 &&
                   Audible(voices->CopyVoiceList()) > 0;
        },
        30s));

    // The engine-call thread held, so that no poll ends between the copies and the file's end.
    std::promise<void> held, go;
    // The posted task reports that it runs, then blocks on the gate until go is set. While it
    // blocks, no poll can run on the engine-call thread. The copies and the stop therefore see the
    // same last poll; without this, a poll landing between them would make the file's tables
    // differ from the copies.
    std::shared_future<void> gate = go.get_future().share();
    document->EngineCallThread()->Post([&] {
        held.set_value();
        gate.wait();
    });
    held.get_future().wait();
    const std::vector<CNorvVoiceRecord> voiceList = voices->CopyVoiceList();
    const std::vector<CNorvObjectRecord> objectList = objects->CopyObjectList();
    const std::vector<CNorvMicro> micros = objects->CopyMicroList();
    const std::vector<CNorvLoadedObjectRecord> loadedList = LoadedRecordsOf(*loaded->Loaded());
    // Stopped while the thread is still blocked, so the last tables written are the ones copied
    // above.
    ASSERT_TRUE(document->StopRecording());
    EXPECT_FALSE(document->SessionPollsHeld());
    // Release the thread, then drain it so whatever the stop left for it has run before IsEnabled
    // is checked.
    go.set_value();
    document->EngineCallThread()->Drain();
    EXPECT_FALSE(voices->IsEnabled()) << "the session switched it on; it switches it off";
    EXPECT_FALSE(objects->IsEnabled());
    EXPECT_FALSE(loaded->IsEnabled());

    const SReadBack back = ReadAll(path);
    // Three or more records for each of the four tables, matching the three polls waited for
    // above.
    for (ECaptureTable table : {CAPTURE_TABLE_VOICES, CAPTURE_TABLE_OBJECTS, CAPTURE_TABLE_MICROPHONES, CAPTURE_TABLE_LOADED})
        EXPECT_GE(back.Count(CAPTURE_TABLE, table), 3) << "table " << int(table);
    // The tables at the file's end must equal the commanders' lists at the stop, in the form the
    // file keeps.
    EXPECT_EQ(back.tables.Rows(CAPTURE_TABLE_VOICES), AsKept(CAPTURE_TABLE_VOICES, RowsOf(voiceList)));
    EXPECT_EQ(back.tables.Rows(CAPTURE_TABLE_OBJECTS), AsKept(CAPTURE_TABLE_OBJECTS, RowsOf(objectList)));
    EXPECT_EQ(back.tables.Rows(CAPTURE_TABLE_MICROPHONES), AsKept(CAPTURE_TABLE_MICROPHONES, RowsOf(micros)));
    EXPECT_EQ(back.tables.Rows(CAPTURE_TABLE_LOADED), AsKept(CAPTURE_TABLE_LOADED, RowsOf(loadedList)));
    EXPECT_FALSE(objectList.empty());
    EXPECT_FALSE(loadedList.empty());

    // The timeline had the same polls.
    EXPECT_EQ(Level(TIMELINE_VOICES_AUDIBLE), Audible(voiceList));
    EXPECT_EQ(Level(TIMELINE_OBJECTS), static_cast<std::int64_t>(objectList.size()));
    EXPECT_EQ(Level(TIMELINE_MICROPHONES), static_cast<std::int64_t>(micros.size()));
}

TEST_F(SessionRecords, TheSessionsPollsLeaveOnWhatTheUserWants) {
    RunningSimulator engine;
    ASSERT_TRUE(Connect(engine));
    // The objects module is switched on by the user and the voices by an open viewer. Only the
    // loaded set is on solely for the session, so only it is expected off at the end.
    ASSERT_EQ(document->SwitchModule(VIEWER_OBJECTS, true), 0);  // the user's
    document->Tabs().OpenViewer(FindModule(VIEWER_VOICE_LIST)->pszViewClass);  // a viewer that polls the voices
    // The timeline's viewer holds the polls, without a recording.
    document->HoldSessionPolls(true);
    // Held twice; the checks below show the hold is counted and ends only at the second release.
    document->HoldSessionPolls(true);
    ASSERT_TRUE(WaitFor([&] { return voices->PollCount() >= 2 && loaded->PollCount() >= 2 && objects->PollCount() >= 2; }));
    // The tables reach the listener without any recording running.
    EXPECT_TRUE(WaitFor([&] { return heard.Tables(CAPTURE_TABLE_LOADED) >= 2; }));
    // A poll a viewer asks for meanwhile is kept too.
    const int kept = heard.Tables(CAPTURE_TABLE_VOICES);
    // The check right after expects the table of a direct poll to reach the listener before Poll
    // returns.
    ASSERT_EQ(voices->Poll(), 0);
    EXPECT_GT(heard.Tables(CAPTURE_TABLE_VOICES), kept);
    document->HoldSessionPolls(false);
    EXPECT_TRUE(document->SessionPollsHeld()) << "counted";
    document->HoldSessionPolls(false);
    EXPECT_FALSE(document->SessionPollsHeld());
    // Drain so the switching off done at the last release has run before the checks.
    document->EngineCallThread()->Drain();
    EXPECT_FALSE(loaded->IsEnabled());
    EXPECT_TRUE(objects->IsEnabled());
    EXPECT_TRUE(voices->IsEnabled());
    // Polls a viewer asks for now are not the session's.
    const auto before = heard.Tables(CAPTURE_TABLE_VOICES);
    ASSERT_EQ(voices->Poll(), 0);
    EXPECT_EQ(heard.Tables(CAPTURE_TABLE_VOICES), before);
}

// What a run of pushes records: only what changed of a resource since the state
// recorded last, the preset when another preset's pushes come; nothing for a
// removal (after which the resource's next push counts as its first) or a question.
TEST(MixerChangeLog, RecordsWhatChangedOfEachResource) {
    // Builds one push state; the preset defaults to 1.
    const auto state = [](std::uint32_t id, FixedDb volume, bool mute, bool solo, std::uint32_t preset = 1) {
        SMixerPushState s;
        s.ulResourceId = id, s.rVolume = volume, s.bMute = mute, s.bSolo = solo, s.ulPresetId = preset;
        return s;
    };
    SMixerPushState removal = state(7, 0, false, false);
    removal.bRemove = true;
    // A question carries values that differ from the recorded state, yet it must record nothing.
    SMixerPushState question = state(7, 5, true, true);
    question.bQueryOnly = true;
    // Every expected record has time 42, the time passed to Changes below.
    const auto change = [](ECaptureMixerAction action, std::int64_t id, std::int64_t value, std::string text = {}) {
        return SCaptureRecord{CAPTURE_MIXER_CHANGE, 42, {action, id, value}, text};
    };
    const struct {
        std::vector<SMixerPushState> states;
        std::vector<SCaptureRecord> expected;
    } runs[] = {
        {{state(7, -65536, false, false), state(8, 0, true, false)},
         {change(CAPTURE_MIXER_PRESET, 0, 0, "P1"), change(CAPTURE_MIXER_VOLUME, 7, -65536), change(CAPTURE_MIXER_MUTE, 7, 0),
          change(CAPTURE_MIXER_SOLO, 7, 0), change(CAPTURE_MIXER_VOLUME, 8, 0), change(CAPTURE_MIXER_MUTE, 8, 1),
          change(CAPTURE_MIXER_SOLO, 8, 0)}},
        {{state(7, -65536, false, true), state(8, 0, true, false), question}, {change(CAPTURE_MIXER_SOLO, 7, 1)}},
        {{removal}, {}},
        {{state(7, -65536, false, true)},
         {change(CAPTURE_MIXER_VOLUME, 7, -65536), change(CAPTURE_MIXER_MUTE, 7, 0), change(CAPTURE_MIXER_SOLO, 7, 1)}},
        {{state(8, 0, false, false, 2)}, {change(CAPTURE_MIXER_PRESET, 0, 0, "P2"), change(CAPTURE_MIXER_MUTE, 8, 0)}},
    };
    // The log keeps its state from run to run, so the runs only hold in this order. In run 2, only
    // the solo of 7 changed (0 to 1); 8 is unchanged and the question adds nothing. Run 4 records
    // all of 7 again after its removal. Run 5 names preset P2 and records only the mute of 8 (1 to
    // 0), since its volume stays 0.
    CMixerChangeLog log;
    // A preset id becomes its name, e.g. 2 gives "P2".
    const auto name = [](std::uint32_t id) { return "P" + std::to_string(id); };
    for (std::size_t i = 0; i < std::size(runs); ++i) EXPECT_EQ(log.Changes(runs[i].states, name, 42), runs[i].expected) << "run " << i;
    log.Clear();
    // After Clear, the same state gives a preset record plus volume, mute and solo: four records.
    EXPECT_EQ(log.Changes({state(8, 0, false, false, 2)}, name, 42).size(), 4u) << "a new project records all again";
}

TEST_F(SessionRecords, TheUsersMixerChangesAreRecordedAndReachTheTimeline) {
    RunningSimulator engine;
    ASSERT_TRUE(Connect(engine));
    const fs::path path = dir / "mixed.qvc";
    std::string error;
    ASSERT_TRUE(document->StartRecording(path.string(), &error)) << error;
    auto* mixer = document->ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
    // The mixer commander must be on for the pushes to go out.
    ASSERT_EQ(document->GetCommander(COMMANDER_MIXER)->Enable(true), 0);
    SMixerResource resource;
    resource.ulResourceId = SimSampleProject()[0].resources[0].ulId;
    const std::int64_t id = resource.ulResourceId;
    CResourceMixerPreset* first = mixer->CurrentPreset();
    CMixerModuleDoc* module = first->AddResource(first->LineAt(0), resource);
    // Each push is flushed at once, so every step below is logged before the next one changes the
    // module.
    const auto push = [&](CMixerModuleDoc* m) {
        m->RequestPush();
        document->FlushMixerPushes();
    };
    // Volumes are 65536 per dB: 3.5 × 65536 = 229376.
    module->SetVolume(-229376);  // -3.5 dB
    push(module);
    push(module);  // the same again: nothing changed
    module->SetVolume(-6 * 65536);
    push(module);
    module->SetMute(true);
    push(module);
    CResourceMixerPreset* second = mixer->NewPreset();
    second->SetName("Quiet");
    second->AddLine();
    resource.rResourceVolume = -10 * 65536;
    second->AddResource(second->LineAt(0), resource);
    mixer->SetCurrentPreset(second);
    // The second preset's resource is at -10 dB and not muted. Against the last state (-6 dB,
    // muted), volume and mute change and solo does not, hence no solo record after "Quiet".
    mixer->PushCurrentPreset(true);
    document->FlushMixerPushes();
    ASSERT_TRUE(document->StopRecording());

    const auto change = [](ECaptureMixerAction action, std::int64_t resourceId, std::int64_t value,
                           std::string preset = {}) {
        SCaptureRecord r{CAPTURE_MIXER_CHANGE, 0, {action, resourceId, value}, preset};
        return r;
    };
    const std::vector<SCaptureRecord> expected = {
        change(CAPTURE_MIXER_PRESET, 0, 0, first->Name()),
        change(CAPTURE_MIXER_VOLUME, id, -229376),
        change(CAPTURE_MIXER_MUTE, id, 0),
        change(CAPTURE_MIXER_SOLO, id, 0),
        change(CAPTURE_MIXER_VOLUME, id, -6 * 65536),
        change(CAPTURE_MIXER_MUTE, id, 1),
        change(CAPTURE_MIXER_PRESET, 0, 0, "Quiet"),
        change(CAPTURE_MIXER_VOLUME, id, -10 * 65536),
        change(CAPTURE_MIXER_MUTE, id, 0),
    };
    EXPECT_EQ(Read(path, CAPTURE_MIXER_CHANGE), expected);
    EXPECT_EQ(heard.Of(CAPTURE_MIXER_CHANGE), expected);
    // The engine's snapshot shows the last preset's volume, so the pushes reached it.
    EXPECT_EQ(engine.MixerSnapshot()[resource.ulResourceId].lVolume, -10 * 65536) << "and the engine has them";
    // Each mixer record, with its real time, shows its marker on the timeline.
    for (const SCaptureRecord& record : Timed(CAPTURE_MIXER_CHANGE)) EXPECT_TRUE(Marked(record)) << TimelineMarkerText(record);
}

TEST_F(SessionRecords, TheConnectionIsMarkedConnectedLostAndConnectedAgain) {
    auto engine = std::make_unique<RunningSimulator>();
    const std::int32_t port = engine->Port();
    const fs::path path = dir / "markers.qvc";
    std::string error;
    // Started before connecting, so the first connection falls inside the recording.
    ASSERT_TRUE(document->StartRecording(path.string(), &error)) << error;  // before any engine
    ASSERT_TRUE(Connect(*engine));
    engine->Kill();  // the game quits
    // Two connection records: the connection and its loss.
    ASSERT_TRUE(WaitFor([&] { return heard.Of(CAPTURE_CONNECTION).size() == 2; }, 20s)) << "the loss is marked";
    // As the window does when it hears of the loss, and then when the game is back.
    document->Disconnect();
    document->StopLink();
    // The new game listens on the old port, so the reconnection marker carries the same port as
    // the others.
    SimOptions options = RunningSimulator::Defaults();
    options.lPort = port;
    engine = std::make_unique<RunningSimulator>(options);
    ASSERT_TRUE(RpcSucceeded(engine->StartResult()));
    ASSERT_TRUE(Connect(*engine));
    // A disconnect by the user adds no lost marker, hence only three markers are expected.
    document->Disconnect();  // the user's: no loss
    document->StopLink();
    ASSERT_TRUE(document->StopRecording());

    // Time 0, as Of gives, with loopback host, the port and the engine's version.
    const auto marker = [&](ECaptureConnection kind) {
        SCaptureRecord r{CAPTURE_CONNECTION, 0, {kind, port}, "127.0.0.1"};
        r.csEngineVersion = "22.2.1";
        return r;
    };
    const std::vector<SCaptureRecord> expected = {marker(CAPTURE_CONNECTED), marker(CAPTURE_LOST),
                                                  marker(CAPTURE_RECONNECTED)};
    EXPECT_EQ(Read(path, CAPTURE_CONNECTION), expected);
    EXPECT_EQ(heard.Of(CAPTURE_CONNECTION), expected);
    for (const SCaptureRecord& record : Timed(CAPTURE_CONNECTION)) EXPECT_TRUE(Marked(record)) << TimelineMarkerText(record);

    // A new project is a new session: its first connection is no reconnection.
    document->OnNewDocument();
    document->Settings().SetLocalPort(0);
    heard.records.clear();
    ASSERT_TRUE(Connect(*engine));
    EXPECT_EQ(heard.Of(CAPTURE_CONNECTION), std::vector<SCaptureRecord>{marker(CAPTURE_CONNECTED)});
}

TEST_F(SessionRecords, ACaptureOpenedFillsTheTimelineAndNotesItsSyncPoints) {
    const fs::path path = dir / "made.qvc";
    // The capture starts ten minutes in the past.
    const std::int64_t startMs = WallClockMs() - 600000;
    std::uint64_t events = 0, resources = 0;
    {
        SCaptureHeader header;
        header.llStartMs = startMs;
        std::string error;
        std::unique_ptr<CCaptureWriter> writer = CCaptureWriter::Create(path.string(), header, &error);
        ASSERT_TRUE(writer) << error;
        writer->Add(CaptureOfConnection(CAPTURE_CONNECTED, "127.0.0.1", 7000, "22.2.1", startMs));
        // 3000 events, 20 ms apart, span startMs to startMs + 59980. A resource is written on
        // every fourth event (750 in all), and an objects table on every fiftieth (60 in all).
        for (std::int64_t i = 0; i < 3000; ++i) {
            const std::int64_t t = startMs + i * 20;
            writer->Add({CAPTURE_EVENT, t, {0x10000 + i % 50, 1 + i % 3, 0, 7, 1}, {}});
            ++events;
            if (i % 4 == 0) {
                writer->Add({CAPTURE_RESOURCE, t, {0x50000 + i % 9, 1, 0}, {}});
                ++resources;
            }
            if (i % 50 == 0) {
                // The table holds 1 + i/500 objects: 1 up to i = 499, and 6 at the last table (i =
                // 2950).
                std::vector<CNorvObjectRecord> walkers(1 + i / 500);
                for (std::size_t w = 0; w < walkers.size(); ++w) walkers[w].m_ulObjectId = static_cast<std::uint32_t>(w + 1);
                writer->AddTable(CAPTURE_TABLE_OBJECTS, t, RowsOf(walkers));
            }
            if (i == 1500) writer->Add(CaptureOfMixerChange(CAPTURE_MIXER_VOLUME, 0x50001, -65536, {}, t));
        }
    }
    // What the timeline had before goes with the capture's opening.
    document->Timeline().Add({CAPTURE_EVENT, startMs - 86400000, {1, 1, 0, 0, 0}, {}});

    std::string error;
    ASSERT_TRUE(document->OpenCapture(path.string(), &error)) << error;
    ASSERT_TRUE(WaitFor([&] { return document->Capture()->Finished(); }));
    EXPECT_EQ(document->Capture()->Summary().find("not understood"), std::string::npos) << document->Capture()->Summary();
    // Only the 3000 events reach the events source, not the resources, tables or markers.
    EXPECT_EQ(Source(SOURCE_EVENTS).HistorySize(), events) << "the loggers get only their kinds";

    CSessionTimeline& timeline = document->Timeline();
    const STimelineExtent extent = timeline.Extent();
    EXPECT_EQ(extent.llFirstMs, startMs);
    EXPECT_EQ(extent.llLastMs, startMs + 2999 * 20);
    std::uint64_t counted = 0;
    // The window from startMs - 1 s to startMs + 61 s covers all 60 s of events. Every event-type
    // slot plus the other events must add up to the number written.
    for (std::size_t slot = 0; slot < timeline.EventTypes().size(); ++slot)
        counted += timeline.Count(static_cast<int>(slot), startMs - 1000, startMs + 61000);
    counted += timeline.Count(TIMELINE_COUNT_OTHER_EVENTS, startMs - 1000, startMs + 61000);
    EXPECT_EQ(counted, events);
    EXPECT_EQ(timeline.Count(TIMELINE_COUNT_RESOURCES, startMs - 1000, startMs + 61000), resources);
    std::int64_t walkers = 0;
    // At 60000 ms the last table (i = 2950, t = 59000) holds 6 objects. At 1000 ms the table at i
    // = 50 holds 1 + 50/500 = 1.
    EXPECT_TRUE(timeline.LevelAt(TIMELINE_OBJECTS, startMs + 60000, &walkers));
    EXPECT_EQ(walkers, 6) << "the last poll's objects";
    EXPECT_TRUE(timeline.LevelAt(TIMELINE_OBJECTS, startMs + 1000, &walkers));
    EXPECT_EQ(walkers, 1);

    // Every sync point the writer put in, where it starts in the file.
    const std::vector<CCaptureLoader::SSyncPoint> syncs = document->Capture()->SyncPoints();
    // 3000 events + 750 resources + 60 tables + the connection and the mixer change = 3812
    // records.
    const std::uint64_t written = events + resources + 60 + 2;
    // A sync point every QV_CAPTURE_SYNC_EVERY records, the first at record 0, gives a rounded-up
    // division: with N records per sync, 3812 records need ceil(3812 / N) sync points.
    ASSERT_EQ(syncs.size(), (written + QV_CAPTURE_SYNC_EVERY - 1) / QV_CAPTURE_SYNC_EVERY);
    std::ifstream in(path, std::ios::binary);
    for (std::size_t i = 0; i < syncs.size(); ++i) {
        EXPECT_EQ(syncs[i].ullRecords, i * QV_CAPTURE_SYNC_EVERY);
        char bytes[5] = {};
        in.seekg(static_cast<std::streamoff>(syncs[i].ullOffset));
        in.read(bytes, sizeof bytes);
        // Each offset must point at the five bytes of a zero followed by "SYNC".
        EXPECT_EQ(std::string(bytes, 5), std::string("\0SYNC", 5)) << "sync point " << i;
        if (i > 0) {
            // Sync times rise strictly from one sync point to the next.
            EXPECT_GT(syncs[i].llTimeMs, syncs[i - 1].llTimeMs);
        }
    }
    // The first sync point falls at the first record, the connection written at startMs.
    EXPECT_EQ(syncs[0].llTimeMs, startMs);
}

}  // namespace

// The project document with captures: a live session recorded through the
// sources' taps reads back as the records the loggers kept; a capture opened
// without an engine fills the loggers' histories; files that are no capture are
// refused with their reason; a disk that fills up ends the recording, not the
// session; the sound inspector answers at the capture's cursor.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "base/Version.h"
#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"
#include "connection/ConnectProcedure.h"
#include "loggers/InfoRecords.h"
#include "propagation/PropSceneSource.h"
#include "shell/CaptureRecords.h"
#include "shell/QuorvelDoc.h"
#include "shell/SoundInspection.h"
#include "support/CursorCapture.h"
#include "support/RecordingPrompt.h"
#include "support/RunningSimulator.h"
#include "support/SessionScript.h"

#include "CaptureSessionFixture.h"

namespace {

// Recording starts before either source is enabled, so the file and both histories begin with the
// same records.
TEST_F(CaptureSession, ARecordedSessionReadsBackAsTheLoggersKeptIt) {
    SimOptions options = RunningSimulator::Defaults();
    options.rEventRate = 2000;
    RunningSimulator engine(options);
    ASSERT_TRUE(Connect(engine));
    const fs::path path = dir / "live.qvc";
    std::string error;
    ASSERT_TRUE(document->StartRecording(path.string(), &error)) << error;
    // While a recording runs, a second StartRecording is refused and its error text must contain
    // "already".
    EXPECT_FALSE(document->StartRecording((dir / "second.qvc").string(), &error)) << "one recording at a time";
    EXPECT_NE(error.find("already"), std::string::npos) << error;
    ASSERT_EQ(Source(SOURCE_EVENTS).Enable(true), 0);
    ASSERT_EQ(Source(SOURCE_RESOURCES).Enable(true), 0);
    // Fails the test if 300 events have not reached the history within 15 s.
    ASSERT_TRUE(WaitFor([&] { return Source(SOURCE_EVENTS).HistorySize() >= 300; }));
    // Off first, so that nothing arrives between the histories and the file's end.
    Source(SOURCE_EVENTS).Enable(false);
    Source(SOURCE_RESOURCES).Enable(false);
    // StopRecording hands back the recorder, so its counters can still be read after the document
    // has stopped recording; zero dropped records and a nonzero byte count show that the file
    // holds everything written.
    std::unique_ptr<CCaptureRecorder> recorder = document->StopRecording();
    ASSERT_TRUE(recorder);
    EXPECT_FALSE(document->Recording());
    EXPECT_FALSE(recorder->Failed());
    EXPECT_EQ(recorder->Dropped(), 0u);
    EXPECT_GT(recorder->Bytes(), 0u);

    // Both sides have their times zeroed, so each kind's records must match the history in order
    // and content.
    EXPECT_EQ(Read(path, CAPTURE_EVENT), History(SOURCE_EVENTS));
    EXPECT_EQ(Read(path, CAPTURE_RESOURCE), History(SOURCE_RESOURCES));
    std::ifstream in(path, std::ios::binary);
    CCaptureReader reader;
    ASSERT_TRUE(reader.Open(in, &error));
    // The header carries what the connection reported, the engine version, the loopback address
    // and the simulator's port, plus QUORVEL_VERSION as the writer's version.
    EXPECT_EQ(reader.Header().csEngineVersion, "22.2.1");
    EXPECT_EQ(reader.Header().csEngineAddress, "127.0.0.1");
    EXPECT_EQ(reader.Header().ulEnginePort, static_cast<std::uint32_t>(engine.Port()));
    EXPECT_EQ(reader.Header().csWriterVersion, QUORVEL_VERSION);
}

TEST_F(CaptureSession, TheSceneComesBackFromACapture) {
    RunningSimulator engine;
    ASSERT_TRUE(Connect(engine));
    // The generic source is cast to the scene type so that snapshots can be taken from it.
    auto& scene = static_cast<CPROPSceneSource&>(Source(SOURCE_SCENE));
    const fs::path path = dir / "scene.qvc";
    std::string error;
    ASSERT_TRUE(document->StartRecording(path.string(), &error)) << error;
    ASSERT_EQ(scene.Enable(true), 0);
    // Waits until the scene holds both zones and objects; each check takes its own snapshot.
    ASSERT_TRUE(WaitFor([&] { return !scene.TakeSnapshot().Zones().empty() && !scene.TakeSnapshot().Objects().empty(); }));
    std::this_thread::sleep_for(200ms);  // a few moves of the objects
    const auto zoneIds = [](const CPROPSceneSnapshot& snapshot) {
        std::vector<std::int32_t> ids;
        for (const auto& zone : snapshot.Zones()) ids.push_back(zone->lZoneId);
        return ids;
    };
    // The link goes first: the scene seen last is the one the capture ends with. On
    // this thread the link is torn down in the background, and a notice under way
    // may still reach the scene meanwhile: the scene is read once the link is gone.
    document->Disconnect();
    document->StopLink();
    document->WaitForLinkTeardown();
    const CPROPSceneSnapshot live = scene.TakeSnapshot();
    // The recording stops only after the live snapshot, so the file ends with the scene that
    // snapshot shows.
    ASSERT_TRUE(document->StopRecording());

    // The capture opens with no link; loading runs in the background, so the scene is compared
    // only once the loader is Finished.
    ASSERT_TRUE(document->OpenCapture(path.string(), &error)) << error;
    ASSERT_TRUE(WaitFor([&] { return document->Capture()->Finished(); }));
    // A summary that contains "not understood" fails the test, with the summary shown.
    EXPECT_EQ(document->Capture()->Summary().find("not understood"), std::string::npos) << document->Capture()->Summary();
    const CPROPSceneSnapshot replayed = scene.TakeSnapshot();
    // Zone ids must match in order, portals by count, objects one by one, and the microphone by
    // position.
    EXPECT_EQ(zoneIds(replayed), zoneIds(live));
    EXPECT_EQ(replayed.Portals().size(), live.Portals().size());
    ASSERT_EQ(replayed.Objects().size(), live.Objects().size());
    for (std::size_t i = 0; i < live.Objects().size(); ++i) EXPECT_EQ(replayed.Objects()[i], live.Objects()[i]);
    EXPECT_EQ(replayed.Microphone().position, live.Microphone().position);
}

TEST_F(CaptureSession, ACaptureFillsTheHistoriesWithoutAnEngine) {
    const fs::path path = dir / "made.qvc";
    std::vector<SCaptureRecord> events, loading;
    const std::int64_t startMs = WallClockMs() - 60000;
    {
        std::string error;
        SCaptureHeader header;
        header.llStartMs = startMs;
        // The writer is destroyed at the end of the enclosing block, before the capture is opened.
        std::unique_ptr<CCaptureWriter> writer = CCaptureWriter::Create(path.string(), header, &error);
        ASSERT_TRUE(writer) << error;
        // 5000 events 3 ms apart; every tenth i also gets a loading record (i = 0, 10, …, 4990, so
        // 500) and every hundredth a mixer record (50), which makes the 5550 records checked
        // below.
        for (std::int64_t i = 0; i < 5000; ++i) {
            const std::int64_t t = header.llStartMs + i * 3;
            SCaptureRecord e{CAPTURE_EVENT, t, {0x10000 + i, 1 + i % 4, i % 7 - 3, 100 + i, 2}, {}};
            writer->Add(e);
            if (i % 10 == 0) {
                SCaptureRecord l{CAPTURE_LOADING, t, {700 + i, 1, 2}, {}};
                writer->Add(l);
                loading.push_back(l);
            }
            if (i % 100 == 0) writer->Add({CAPTURE_MIXER, t, {3, 0x7700}, {}});  // no logger shows these
            events.push_back(e);
        }
    }
    // What was there goes: the capture is shown alone.
    static_cast<CEventLoggerSource&>(Source(SOURCE_EVENTS)).OnEvent(1, 1, 0, 0, 0);

    std::string error;
    ASSERT_TRUE(document->OpenCapture(path.string(), &error)) << error;
    ASSERT_TRUE(document->Capture());
    // The source is already replaying when OpenCapture returns, before loading has finished.
    EXPECT_TRUE(Source(SOURCE_EVENTS).IsReplaying());
    ASSERT_TRUE(WaitFor([&] { return document->Capture()->Finished(); }));
    EXPECT_EQ(document->Capture()->Records(), 5000u + 500u + 50u);
    // Once Finished, the loader's position is the file's size: the whole file was read.
    EXPECT_EQ(document->Capture()->Position(), document->Capture()->FileSize());
    EXPECT_EQ(document->Capture()->Summary(), "5550 record(s)");

    for (SCaptureRecord& e : events) e.llTimeMs = 0;
    for (SCaptureRecord& l : loading) l.llTimeMs = 0;
    // The mixer records reach neither history; resources get nothing, since no resource record was
    // written.
    EXPECT_EQ(History(SOURCE_EVENTS), events);
    EXPECT_EQ(History(SOURCE_ATOMIC_LOADING), loading);
    EXPECT_EQ(Source(SOURCE_RESOURCES).HistorySize(), 0u);

    // The captured time of day is the one shown.
    struct Window final : IMessageTarget {
        void PostMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
        void SendMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
    } window;
    auto queue = Source(SOURCE_EVENTS).AddQueueWithHistory(&window, WM_INFO_QUEUE);
    // The first popped record is the oldest, event 0 at startMs; its creation time must be the one
    // RecordOfCapture gives a capture record at startMs.
    CInfoContainer* first = queue->Pop();
    ASSERT_TRUE(first);
    TInfoPtr<CInfoContainer> expected = RecordOfCapture({CAPTURE_EVENT, startMs, {}, {}});
    EXPECT_EQ(first->CreationTime(), expected->CreationTime());
    first->Release();
    Source(SOURCE_EVENTS).RemoveQueue(&window);

    // Closing ends the replay but keeps what was read: the 5000 events stay in the history.
    document->CloseCapture();
    EXPECT_FALSE(document->Capture());
    EXPECT_FALSE(Source(SOURCE_EVENTS).IsReplaying());
    EXPECT_EQ(Source(SOURCE_EVENTS).HistorySize(), 5000u) << "what was read stays";
}

TEST_F(CaptureSession, ACaptureOpenedOverAnotherLeavesNoneOfItsRecordsWaitingForTheLists) {
    const fs::path a = dir / "a.qvc", b = dir / "b.qvc";
    // The final check expects the queue to hold exactly 40 records keyed 20, all of them from b.
    ASSERT_EQ(CSessionScript().Spread(CAPTURE_EVENT, 10, 300, 60000).Write(a.string()), "");
    ASSERT_EQ(CSessionScript().Spread(CAPTURE_EVENT, 20, 40, 60000).Write(b.string()), "");
    // A list that has not drained its queue yet when the next capture opens.
    struct Window final : IMessageTarget {
        void PostMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
        void SendMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
    } window;
    // The queue is registered before either capture opens and is not popped until both have
    // loaded, like a list that falls behind in draining.
    std::shared_ptr<CInfoQueue> queue = Source(SOURCE_EVENTS).AddQueueWithHistory(&window, WM_INFO_QUEUE);
    std::string error;
    ASSERT_TRUE(document->OpenCapture(a.string(), &error)) << error;
    ASSERT_TRUE(WaitFor([&] { return document->Capture()->Finished(); }));
    ASSERT_TRUE(document->OpenCapture(b.string(), &error)) << error;
    ASSERT_TRUE(WaitFor([&] { return document->Capture()->Finished(); }));
    std::vector<std::uint32_t> waiting;
    while (CInfoContainer* record = queue->Pop()) {
        waiting.push_back(record->Key());
        record->Release();
    }
    Source(SOURCE_EVENTS).RemoveQueue(&window);
    // None of a's records may still be waiting; b's 40 must all be there.
    EXPECT_EQ(waiting, std::vector<std::uint32_t>(40, 20));
}

TEST_F(CaptureSession, FilesThatAreNoCaptureAreRefusedWithTheirReason) {
    std::string valid = EncodeCaptureHeader({});
    std::string newer = valid;
    // A valid header with byte 8 changed to 9, which the open must report as written by a newer
    // Quorvel.
    newer[8] = 9;
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty.qvc", "", "the file is empty"},
        {"text.qvc", "hello, world", "not a Quorvel capture"},
        {"newer.qvc", newer, "newer Quorvel"},
        {"cut.qvc", valid.substr(0, 12), "cut short"},
    };
    for (const auto& c : cases) {
        const fs::path path = dir / c.name;
        // The temporary stream writes the bytes and closes at the end of the statement, before the
        // open.
        std::ofstream(path, std::ios::binary) << c.bytes;
        std::string error;
        EXPECT_FALSE(document->OpenCapture(path.string(), &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
        // Every refusal names the file's path and leaves no capture open.
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
        EXPECT_FALSE(document->Capture());
    }
    std::string error;
    EXPECT_FALSE(document->OpenCapture((dir / "missing.qvc").string(), &error));
    // A missing file is refused with the system's "No such file" text.
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

TEST_F(CaptureSession, ACaptureOpensOnlyWithoutAConnectionOrARecording) {
    RunningSimulator engine;
    ASSERT_TRUE(Connect(engine));
    const fs::path path = dir / "empty-session.qvc";
    {
        std::string error;
        // The writer is destroyed at the end of the statement, leaving a capture with no records.
        ASSERT_TRUE(CCaptureWriter::Create(path.string(), {}, &error));
    }
    std::string error;
    // Refused while connected, with an error that names Disconnect; the connection is left
    // established.
    EXPECT_FALSE(document->OpenCapture(path.string(), &error));
    EXPECT_NE(error.find("Disconnect"), std::string::npos) << error;
    EXPECT_EQ(document->ConnectionState(), CONNECTION_ESTABLISHED);
    document->Disconnect();
    document->StopLink();
    ASSERT_TRUE(document->StartRecording((dir / "recording.qvc").string(), &error));
    // With the link down but a recording running, the open is still refused, this time naming Stop
    // recording.
    EXPECT_FALSE(document->OpenCapture(path.string(), &error));
    EXPECT_NE(error.find("Stop recording"), std::string::npos) << error;
}

TEST_F(CaptureSession, ClosingAProjectWhileACaptureLoadsEndsTheLoadingAtOnce) {
    const fs::path path = dir / "big.qvc";
    {
        std::string error;
        std::unique_ptr<CCaptureWriter> writer = CCaptureWriter::Create(path.string(), {}, &error);
        ASSERT_TRUE(writer);
        // A million resource records make the file large enough that loading can still be under
        // way when the project is closed right after the open.
        for (std::int64_t i = 0; i < 1'000'000; ++i) writer->Add({CAPTURE_RESOURCE, i, {i, 1, 0}, {}});
    }
    std::string error;
    ASSERT_TRUE(document->OpenCapture(path.string(), &error)) << error;
    const auto start = std::chrono::steady_clock::now();
    // OnNewDocument must drop the capture and return within 5 s, which needs the loader to stop
    // rather than read to the end.
    document->OnNewDocument();
    EXPECT_FALSE(document->Capture());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s) << "the loader stops; it does not read on";
}

TEST_F(CaptureSession, AFullDiskEndsTheRecordingNotTheSession) {
    // On Linux, /dev/full accepts opens but fails every write with "No space left on device".
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    SimOptions options = RunningSimulator::Defaults();
    options.rEventRate = 2000;
    RunningSimulator engine(options);
    ASSERT_TRUE(Connect(engine));
    std::string error;
    // Starting succeeds; the failure comes only with the writes.
    ASSERT_TRUE(document->StartRecording("/dev/full", &error)) << error;
    ASSERT_EQ(Source(SOURCE_EVENTS).Enable(true), 0);
    ASSERT_TRUE(WaitFor([&] { return document->Recording()->Failed(); }));
    EXPECT_NE(document->Recording()->Error().find("No space left"), std::string::npos) << document->Recording()->Error();
    // After the recording fails, more than 50 further events must still arrive, the source must
    // stay enabled and the connection established.
    const std::size_t kept = Source(SOURCE_EVENTS).HistorySize();
    EXPECT_TRUE(WaitFor([&] { return Source(SOURCE_EVENTS).HistorySize() > kept + 50; })) << "records go on arriving";
    EXPECT_TRUE(Source(SOURCE_EVENTS).IsEnabled());
    EXPECT_EQ(document->ConnectionState(), CONNECTION_ESTABLISHED);
    // StopRecording still hands back a recorder after the failure.
    EXPECT_TRUE(document->StopRecording());
}

TEST_F(CaptureSession, TheInspectorAnswersAtTheCursorOfACaptureThatRunsPastIt) {
    // Twenty events 0x10001 a second for a minute, fired by object s in second s.
    const fs::path path = dir / "cursor.qvc";
    ASSERT_EQ(WriteCursorCapture(path.string(), 60), "");
    std::string error;
    ASSERT_TRUE(document->OpenCapture(path.string(), &error)) << error;
    ASSERT_TRUE(WaitFor([&] { return document->Capture()->Finished(); }));
    const SInspectSubject subject{std::nullopt, 0x10001, ""};

    // Cursor at 20 500 ms: the newest event at or before it is expected at 20 000 ms, the last 10
    // s cover seconds 10 to 20, 11 × 20 = 220 events from 11 objects, and the first of them listed
    // is 0x14, the object of second 20.
    document->TimeLink().SetCursorTime(kCursorCaptureStart + 20'500);
    const SInspectionFacts atCursor = GatherDocumentFacts(*document, subject, InspectionMoment(*document));
    ASSERT_TRUE(atCursor.events);
    EXPECT_EQ(atCursor.events->lastMs, kCursorCaptureStart + 20'000);
    EXPECT_EQ(atCursor.events->ulCountLast10s, 11u * 20) << "seconds 10 to 20";
    ASSERT_EQ(atCursor.events->objects.size(), 11u);
    EXPECT_EQ(atCursor.events->objects.front(), "0x00000014");

    // At the capture's end, the newest event is expected in second 59, and its object 0x3B is the
    // first listed.
    document->TimeLink().SetCursorTime(document->Timeline().Extent().llLastMs);  // the capture's last record
    const SInspectionFacts atEnd = GatherDocumentFacts(*document, subject, InspectionMoment(*document));
    ASSERT_TRUE(atEnd.events);
    EXPECT_EQ(atEnd.events->lastMs, kCursorCaptureStart + 59'000);
    EXPECT_EQ(atEnd.events->objects.front(), "0x0000003B");
    document->CloseCapture();
}

}  // namespace

// A record is dated to the millisecond it is handed on while its second lasts, and
// to its second's last millisecond when handed on later (a queue drained late), so
// that the timeline spreads a second's records and the loggers' second still holds.
TEST(CaptureRecords, ARecordIsDatedToTheMillisecondWithinTheSecondItWasMadeIn) {
    // Dividing by 1000 and multiplying back drops the milliseconds, so second starts exactly on a
    // second.
    const std::int64_t second = WallClockMs() / 1000 * 1000 - 60'000;  // a whole second, a minute ago
    const std::time_t seconds = static_cast<std::time_t>(second / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The record's creation time holds only a local time of day, so the second is given as seconds
    // since local midnight.
    const std::uint32_t ofDay = static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    struct Case {
        std::int64_t handedOnMs;
        std::int64_t datedMs;
    } const cases[] = {
        {second, second},
        {second + 1, second + 1},
        {second + 437, second + 437},
        {second + 999, second + 999},
        {second + 1000, second + 999},
        {second + 7250, second + 999},
    };
    // Within the second, a record is dated to the millisecond it is handed on; at +1000 or later
    // it is dated second + 999, the second's last millisecond.
    for (const Case& c : cases) {
        TInfoPtr<CInfoContainer> record(new CEventInfoContainer(7, 1, 0, 3, 0));
        ASSERT_TRUE(record->SetCreationTime(FormatTimeOfDay(ofDay)));
        const SCaptureRecord captured = CaptureOf(*record, c.handedOnMs);
        EXPECT_EQ(captured.llTimeMs, c.datedMs) << "handed on at +" << c.handedOnMs - second << " ms";
        // Turning the capture record back into a record must give the same creation time, so the
        // loggers' second survives the round trip.
        EXPECT_EQ(RecordOfCapture(captured)->CreationTime(), record->CreationTime()) << "the loggers' second";
    }
}

// The project held to its sound budget: what its session brings through the tap,
// live, and a capture as it is read, the breaches said once at their start and once
// at their end as markers on the timeline and lines in the Output viewer.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "shell/CaptureRecords.h"
#include "shell/QuorvelDoc.h"
#include "support/RecordingPrompt.h"
#include "capture/CaptureWriter.h"
#include "viewers/CellText.h"

namespace {

namespace fs = std::filesystem;

// Holds CQuorvelDoc's budget checks to a budget.json written in a per-process temporary directory.
// Records fed through the session tap, or read from a capture file, are checked against it.
// ShowBudgetBreaches reports each breach as an Output line and a timeline marker once when it
// starts and once when it ends. The fixture gives each test a fresh key store and document, which
// calls CheckProjectBudget before OnNewDocument. AdvanceBudgetClock lets breaches that only time
// can end be closed.
std::vector<SCaptureRow> VoiceRows(int audible) {
    std::vector<SCaptureRow> rows;
    for (int i = 0; i < audible; ++i) {
        SCaptureRow row;
        // Keys run from 1 to audible, so each row is a separate voice.
        row.llKey = i + 1;
        row.fields[QV_VOICE_WORD_STATUS] = QV_VOICE_AUDIBLE;
        rows.push_back(row);
    }
    return rows;
}

// A CAPTURE_EVENT record at time ms with id as its first field.
SCaptureRecord Event(std::int64_t id, std::int64_t ms) { return {CAPTURE_EVENT, ms, {id, 1, 0, 7, 1}, {}}; }

struct BudgetWatch : ::testing::Test {
    void SetUp() override {
        // The process ID keeps parallel runs apart; anything left from an earlier run is removed
        // first.
        dir = fs::path(::testing::TempDir()) / ("budget-watch-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        store = std::make_unique<CKeyStore>((dir / "store.xml").string());
        document = std::make_unique<CQuorvelDoc>(*store, &prompt);
        document->CheckProjectBudget();  // as the application does
        ASSERT_TRUE(document->OnNewDocument());
    }
    void TearDown() override {
        document.reset();
        fs::remove_all(dir);
    }
    // The budget written beside the project and applied as the settings dialog's OK does.
    void UseBudget(const std::string& text) {
        const fs::path path = dir / "budget.json";
        std::ofstream(path) << text;
        // Setting the file alone changes nothing until ApplyProjectSettings reads it.
        document->Settings().SetBudgetFile(path.string());
        document->ApplyProjectSettings();
    }
    // The timeline's hover lines over the second holding ms.
    std::string TimelineAt(std::int64_t ms) {
        std::string text;
        // Each hover line is joined with a newline, so one find can search them all.
        for (const std::string& line : document->Timeline().ValuesAt(ms)) text += line + "\n";
        return text;
    }
    static std::string Clock(std::int64_t ms) { return LocalClockText(ms, true); }

    fs::path dir;
    CRecordingPrompt prompt;
    std::unique_ptr<CKeyStore> store;
    std::unique_ptr<CQuorvelDoc> document;
};

TEST_F(BudgetWatch, BreachesFedThroughTheTapBecomeMarkersAndOutputLinesAtTheirStartAndEnd) {
    // At most 2 audible voices, and event 0x10 is never allowed.
    UseBudget(R"({"version": 1, "maxVoicesAudible": 2, "forbiddenEvents": ["0x00000010"]})");
    ASSERT_NE(document->Budget(), nullptr) << document->OutputText();
    EXPECT_TRUE(document->SessionPollsHeld()) << "a budget of voices needs the voice list's polls";
    const std::size_t markersBefore = document->Timeline().Markers();

    // Ten seconds ago, so that the clock's second ends what only time ends.
    const std::int64_t t0 = WallClockMs() - 10'000;
    CSessionTap& tap = document->SessionTap();
    // Two voices equal the limit, so no breach starts.
    tap.AddTable(CAPTURE_TABLE_VOICES, t0, VoiceRows(2));  // at the limit: within
    // From another thread, as the connection worker's notifications come.
    std::thread([&] { tap.Add(Event(0x20, t0 + 100)); }).join();
    document->ShowBudgetBreaches();
    EXPECT_EQ(document->OutputText().find("Budget: maxVoicesAudible"), std::string::npos);

    // 3 voices at +1000 start the breach, 5 at +2000 are its worst, and 1 at +3000 ends it. The
    // forbidden event at +2500 starts a second breach.
    tap.AddTable(CAPTURE_TABLE_VOICES, t0 + 1000, VoiceRows(3));
    tap.AddTable(CAPTURE_TABLE_VOICES, t0 + 2000, VoiceRows(5));
    std::thread([&] { tap.Add(Event(0x10, t0 + 2500)); }).join();
    tap.AddTable(CAPTURE_TABLE_VOICES, t0 + 3000, VoiceRows(1));
    document->ShowBudgetBreaches();
    const std::string& output = document->OutputText();
    EXPECT_NE(output.find("Budget: maxVoicesAudible broken at " + Clock(t0 + 1000) + ": 3 voices audible, limit 2\r\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("Budget: maxVoicesAudible within budget again at " + Clock(t0 + 3000) + ": worst 5\r\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("Budget: forbiddenEvents.\"0x00000010\" broken at " + Clock(t0 + 2500) + ": 1 in a second, limit 0"),
              std::string::npos)
        << output;
    // The forbidden event's breach can end only at +3500, once its second is over, and that has
    // not been reached yet.
    EXPECT_EQ(output.find("within budget again at " + Clock(t0 + 3500)), std::string::npos)
        << "a forbidden event's breach waits for time to pass";
    EXPECT_NE(TimelineAt(t0 + 1000).find("maxVoicesAudible broken: 3 voices audible, limit 2"), std::string::npos)
        << TimelineAt(t0 + 1000);
    EXPECT_NE(TimelineAt(t0 + 3000).find("maxVoicesAudible within budget again: worst 5, limit 2"), std::string::npos)
        << TimelineAt(t0 + 3000);
    // Three markers: the voice breach's start and end, and the forbidden event's start.
    EXPECT_EQ(document->Timeline().Markers(), markersBefore + 3);

    // The live clock's second passes: the forbidden event's second is long over.
    document->AdvanceBudgetClock();
    document->ShowBudgetBreaches();
    EXPECT_NE(document->OutputText().find("Budget: forbiddenEvents.\"0x00000010\" within budget again at " +
                                          Clock(t0 + 3500) + ": worst 1"),
              std::string::npos)
        << document->OutputText();
    EXPECT_EQ(document->Timeline().Markers(), markersBefore + 4);
    // Showing again adds nothing, because each start and end is reported only once.
    document->ShowBudgetBreaches();
    EXPECT_EQ(document->Timeline().Markers(), markersBefore + 4) << "each told once";

    // No budget: nothing is checked and the polls are let go.
    document->Settings().SetBudgetFile("");
    document->ApplyProjectSettings();
    EXPECT_EQ(document->Budget(), nullptr);
    EXPECT_FALSE(document->SessionPollsHeld());
    document->ClearOutput();
    tap.AddTable(CAPTURE_TABLE_VOICES, t0 + 5000, VoiceRows(9));
    document->ShowBudgetBreaches();
    EXPECT_EQ(document->OutputText().find("Budget:"), std::string::npos) << document->OutputText();
}

TEST_F(BudgetWatch, ACapturesBreachesAreFoundAsItIsReadAndEndAtItsEnd) {
    // At most 1 audible voice and 3 events a second.
    UseBudget(R"({"version": 1, "maxVoicesAudible": 1, "maxEventsPerSecond": 3})");
    ASSERT_NE(document->Budget(), nullptr) << document->OutputText();
    // A fixed start time: breaches are timed from the capture's records, not from the wall clock.
    const std::int64_t start = 1'765'000'000'000;
    const std::string path = (dir / "session.qvc").string();
    std::string error;
    {
        // The writer's scope ends before the capture is opened.
        std::unique_ptr<CCaptureWriter> writer = CCaptureWriter::Create(path, {start, "22.2.1", "127.0.0.1", 12987, "0.9"}, &error);
        ASSERT_TRUE(writer) << error;
        writer->AddTable(CAPTURE_TABLE_VOICES, start, VoiceRows(1));
        // 4 voices at +2000 break the limit of 1, and 0 at +3000 end the breach with worst 4.
        writer->AddTable(CAPTURE_TABLE_VOICES, start + 2000, VoiceRows(4));
        writer->AddTable(CAPTURE_TABLE_VOICES, start + 3000, VoiceRows(0));
        // Five events in the sixth second: a breach of the rate until the window empties.
        for (int i = 0; i < 5; ++i) writer->Add(Event(0x100 + i, start + 5000 + i * 10));
        // 2 voices at +9000 are still a breach when the capture ends, so it both starts and ends
        // at +9000.
        writer->AddTable(CAPTURE_TABLE_VOICES, start + 9000, VoiceRows(2));
        writer->Flush();
        ASSERT_FALSE(writer->Failed()) << writer->Error();
    }
    ASSERT_TRUE(document->OpenCapture(path, &error)) << error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The capture is read in the background, so the test polls for Finished for up to 20 seconds.
    while (!document->Capture()->Finished() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(document->Capture()->Finished());
    // The capture's own times, not the clock's.
    document->AdvanceBudgetClock();
    document->ShowBudgetBreaches();
    const std::string& output = document->OutputText();
    for (const std::string& line : {
             "Budget: maxVoicesAudible broken at " + Clock(start + 2000) + ": 4 voices audible, limit 1",
             "Budget: maxVoicesAudible within budget again at " + Clock(start + 3000) + ": worst 4",
             "Budget: maxEventsPerSecond broken at " + Clock(start + 5030) + ": 4 events in a second, limit 3",
             "Budget: maxEventsPerSecond within budget again at " + Clock(start + 6010) + ": worst 5",
             // Still broken at the capture's last record: it ends there.
             "Budget: maxVoicesAudible broken at " + Clock(start + 9000) + ": 2 voices audible, limit 1",
             "Budget: maxVoicesAudible within budget again at " + Clock(start + 9000) + ": worst 2",
         })
        EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    EXPECT_NE(TimelineAt(start + 2000).find("maxVoicesAudible broken"), std::string::npos) << TimelineAt(start + 2000);
}

TEST_F(BudgetWatch, ABudgetsNamesAreTheEditorProjectsEventsAndLoadedObjects) {
    // The budget's names are resolved against this editor project.
    document->Settings().SetLCBProjectFile(QUORVEL_SOURCE_DIR "/sim/sample.lcb");
    document->Settings().SetReadFromCueforge(1);
    UseBudget(R"({"version": 1, "events": {"Step gravel": {"maxPerSecond": 20}}, "forbiddenEvents": ["Music stinger"],
                  "loads": {"Sound bank 3": {"maxPerMinute": 2}, "Theme combat": {"maxPerMinute": 4}}})");
    const SBudget* budget = document->Budget();
    ASSERT_NE(budget, nullptr) << document->OutputText();
    // Event names, forbidden-event names and load names each resolve to an ID taken from the
    // project.
    EXPECT_EQ(budget->eventRates.at(0).id, 0x00020001u);
    EXPECT_EQ(budget->forbiddenEvents.at(0).id, 0x00040003u);
    EXPECT_EQ(budget->loadRates.at(0).id, 0x30000003u) << "a bank by its sound data's name";
    ASSERT_TRUE(budget->loadRates.at(1).id);
    EXPECT_EQ(BudgetLoadedId(*budget->loadRates.at(1).id), BudgetLoadedId(0x00040002u)) << "a resource by its name";
    // The budget has only event and load rules, so no polls are held.
    EXPECT_FALSE(document->SessionPollsHeld()) << "no rule of voices or bytes: no polls";

    // A name the project lacks refuses the budget, its place said.
    UseBudget("{\"version\": 1,\n\"loads\": {\"Sound bank 9\": {\"maxPerMinute\": 2}}}");
    EXPECT_EQ(document->Budget(), nullptr);
    EXPECT_NE(document->OutputText().find("budget.json:2:11: no bank or resource \"Sound bank 9\" in the editor project"),
              std::string::npos)
        << document->OutputText();
}

// The document never calls CheckProjectBudget, so the budget is read but no polls are held. Four
// voices over a limit of 0 then produce no line.
TEST_F(BudgetWatch, ADocumentThatDoesNotCheckItsProjectsBudgetReadsItAndChecksNothing) {
    // quorvel-cli's documents: a project's budget is read, but the tool holds its
    // session to its own --budget.
    CQuorvelDoc cli(*store, &prompt);
    ASSERT_TRUE(cli.OnNewDocument());
    const fs::path path = dir / "budget.json";
    std::ofstream(path) << R"({"version": 1, "maxVoicesAudible": 0})";
    cli.Settings().SetBudgetFile(path.string());
    cli.ApplyProjectSettings();
    ASSERT_NE(cli.Budget(), nullptr) << cli.OutputText();
    EXPECT_FALSE(cli.SessionPollsHeld());
    cli.SessionTap().AddTable(CAPTURE_TABLE_VOICES, WallClockMs(), VoiceRows(4));
    cli.ShowBudgetBreaches();
    EXPECT_EQ(cli.OutputText().find("Budget: maxVoicesAudible"), std::string::npos) << cli.OutputText();
}

}  // namespace

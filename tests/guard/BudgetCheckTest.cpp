// A session held to a budget: each rule breaks and ends at the right milliseconds,
// the sliding windows' edges, records out of order, the end of a session and time
// passing with no record.

#include "guard/BudgetCheck.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "SessionCaptures.h"

namespace {

// The start time in milliseconds. Each record is stamped T plus its step's ms, and Text subtracts
// T again.
constexpr std::int64_t T = 1'765'000'000'000;  // the session's start

// A budget from its members, its names resolved against a small project.
SBudget BudgetOf(const std::string& members) {
    // The members follow "version": 1, so each members string begins with a comma; an empty string
    // gives a budget with no rules.
    SBudget budget;
    SBudgetError error;
    EXPECT_TRUE(ParseBudget("{\"version\": 1" + members + "}", "budget.json", budget, error)) << error.Text();
    // Every event limit and forbidden event in these tests uses one of these names or an id.
    const std::map<std::string, std::uint32_t> events = {{"Step gravel", 0x20001}, {"Music stinger", 0x40003}};
    const std::map<std::string, std::uint32_t> loaded = {{"Theme combat", 0x20040002}, {"Sound bank 1", 0x30000001}};
    // Event names are looked up among the events; every other kind of name is looked up among the
    // loaded objects. An unknown name gives nullopt.
    const BudgetNameLookup lookup = [&](EBudgetName kind, const std::string& name) -> std::optional<uint32_t> {
        const auto& names = kind == EBudgetName::Event ? events : loaded;
        const auto at = names.find(name);
        return at == names.end() ? std::nullopt : std::optional<uint32_t>(at->second);
    };
    EXPECT_TRUE(ResolveBudgetNames(budget, lookup, error)) << error.Text();
    return budget;
}

// What happens in a session, at ms after its start.
struct SStep {
    enum { Event, Loading, Voices, Loaded, Advance } what;
    std::int64_t ms;
    std::int64_t a = 0;  // the event's or object's id; audible voices; bytes loaded
    std::int64_t b = 0;  // a loading record's event type; virtual voices; bytes unloaded
};
// The default id, 0x20001, is "Step gravel" in BudgetOf's lookup.
SStep Event(std::int64_t ms, std::int64_t id = 0x20001) { return {SStep::Event, ms, id}; }
// Load marks the record with QV_BUDGET_LOAD_EVENT. Only that type counts toward a per-minute load
// limit: Loading with types 3, 7 and 0 is passed over in the loads case.
SStep Load(std::int64_t ms, std::int64_t id) { return {SStep::Loading, ms, id, QV_BUDGET_LOAD_EVENT}; }
SStep Loading(std::int64_t ms, std::int64_t id, std::int64_t type) { return {SStep::Loading, ms, id, type}; }
SStep Voices(std::int64_t ms, int audible, int virtualVoices = 0) { return {SStep::Voices, ms, audible, virtualVoices}; }
SStep Loaded(std::int64_t ms, std::int64_t bytes, std::int64_t unloadedBytes = 0) {
    return {SStep::Loaded, ms, bytes, unloadedBytes};
}
SStep Advance(std::int64_t ms) { return {SStep::Advance, ms}; }

// Each report as "start RULE at VALUE/LIMIT" or "end RULE at-end VALUE/LIMIT", ms
// after the session's start.
std::string Text(const SBreach& b) {
    std::ostringstream text;
    // A set llEndMs makes an end report, with the breach's start and end.
    if (b.llEndMs) text << "end " << b.csRule << " " << b.llStartMs - T << "-" << *b.llEndMs - T;
    else text << "start " << b.csRule << " " << b.llStartMs - T;
    // The value is the worst seen over the breach, as the voices case shows: it ends reporting 7
    // although its last value over the limit was 5.
    text << " " << b.ullValue << "/" << b.ullLimit;
    return text.str();
}

// The reports of a session fed live, finished at finishMs when given.
std::vector<std::string> Check(const std::string& members, const std::vector<SStep>& steps,
                               std::optional<std::int64_t> finishMs = std::nullopt) {
    std::vector<std::string> reports;
    CBudgetCheck check(BudgetOf(members), [&](const SBreach& b) { reports.push_back(Text(b)); });
    for (const SStep& s : steps) {
        SCaptureRecord record;
        record.llTimeMs = T + s.ms;
        switch (s.what) {
            case SStep::Event:
                record.eKind = CAPTURE_EVENT;
                record.values = {s.a, 1, 0, 0, 0};
                check.Add(record);
                break;
            case SStep::Loading:
                record.eKind = CAPTURE_LOADING;
                // The third value is the id's top nibble: 0x20040002 & 0xF0000000 = 0x20000000.
                record.values = {s.a, s.b, static_cast<std::int64_t>(s.a & 0xF0000000), 0, 0};
                check.Add(record);
                break;
            case SStep::Voices: {
                // The first a rows are audible and the other b virtual. Each row's key is its
                // index.
                std::vector<SCaptureRow> rows(static_cast<std::size_t>(s.a + s.b));
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    rows[i].llKey = static_cast<std::int64_t>(i);
                    rows[i].fields[QV_VOICE_WORD_STATUS] = i < static_cast<std::size_t>(s.a) ? QV_VOICE_AUDIBLE : QV_VOICE_VIRTUAL;
                }
                check.AddTable(CAPTURE_TABLE_VOICES, T + s.ms, rows);
                break;
            }
            case SStep::Loaded: {
                // Two rows, the second flagged as unloaded. Only the first row's bytes count:
                // Loaded(0, 1000, 5000) stays within a limit of 1000.
                std::vector<SCaptureRow> rows(2);
                rows[0].fields[QV_LOADED_WORD_SIZE] = static_cast<std::uint32_t>(s.a);
                rows[1].llKey = 1;
                rows[1].fields[QV_LOADED_WORD_SIZE] = static_cast<std::uint32_t>(s.b);
                rows[1].fields[QV_LOADED_WORD_UNLOADED] = 1;
                check.AddTable(CAPTURE_TABLE_LOADED, T + s.ms, rows);
                break;
            }
            // Lets time pass with no record, so windows can drop old records and end breaches.
            case SStep::Advance: check.AdvanceTo(T + s.ms); break;
        }
    }
    // Finish ends any breach still open at finishMs.
    if (finishMs) check.Finish(T + *finishMs);
    return reports;
}

using Reports = std::vector<std::string>;

}  // namespace

TEST(BudgetCheck, EachRuleBreaksAndEndsAtItsMilliseconds) {
    struct Case {
        const char* what;
        std::string budget;
        std::vector<SStep> steps;
        Reports reports;
    };
    const std::vector<Case> cases = {
        {"voices: from the first poll over the limit to the first back within it, the worst seen",
         R"(,"maxVoicesAudible": 4)",
         {Voices(0, 4, 9), Voices(1000, 5), Voices(2000, 7), Voices(3000, 4), Voices(4000, 5)},
         {"start maxVoicesAudible 1000 5/4", "end maxVoicesAudible 1000-3000 7/4", "start maxVoicesAudible 4000 5/4"}},
        {"virtual voices apart from the audible ones", R"(,"maxVoicesVirtual": 2, "maxVoicesAudible": 10)",
         {Voices(0, 9, 3), Voices(500, 9, 2)},
         {"start maxVoicesVirtual 0 3/2", "end maxVoicesVirtual 0-500 3/2"}},
        {"bytes loaded: the objects not unloaded", R"(,"maxLoadedBytes": 1000)",
         {Loaded(0, 1000, 5000), Loaded(1000, 1001), Loaded(2000, 999, 1)},
         {"start maxLoadedBytes 1000 1001/1000", "end maxLoadedBytes 1000-2000 1001/1000"}},
        {"a limit of 0 allows none", R"(,"maxVoicesAudible": 0)", {Voices(0, 0), Voices(10, 1), Voices(20, 0)},
         {"start maxVoicesAudible 10 1/0", "end maxVoicesAudible 10-20 1/0"}},
        {"all events in a second", R"(,"maxEventsPerSecond": 2)",
         {Event(0, 1), Event(10, 2), Event(20, 3), Event(30, 4)},
         {"start maxEventsPerSecond 20 3/2"}},
        {"one event's rate, others not counted", R"(,"events": {"Step gravel": {"maxPerSecond": 1}})",
         {Event(0), Event(1, 0x20002), Event(2, 0x20002), Event(500), Advance(1499)},
         {"start events.\"Step gravel\".maxPerSecond 500 2/1", "end events.\"Step gravel\".maxPerSecond 500-1000 2/1"}},
        {"an event written as its id", R"(,"events": {"0x00020002": {"maxPerSecond": 0}})",
         {Event(0, 0x20001), Event(7, 0x20002)},
         {"start events.\"0x00020002\".maxPerSecond 7 1/0"}},
        {"a forbidden event: while it fires, ending a second after its last firing",
         R"(,"forbiddenEvents": ["Music stinger"])",
         {Event(100, 0x40003), Event(300, 0x40003), Event(1200, 0x40003), Event(1250, 0x20001), Advance(2199),
          Advance(2200)},
         {"start forbiddenEvents.\"Music stinger\" 100 1/0", "end forbiddenEvents.\"Music stinger\" 100-2200 2/0"}},
        {"an event limited and forbidden breaks both",
         R"(,"events": {"Music stinger": {"maxPerSecond": 1}}, "forbiddenEvents": ["0x40003"])",
         {Event(0, 0x40003), Event(1, 0x40003)},
         {"start forbiddenEvents.\"0x40003\" 0 1/0", "start events.\"Music stinger\".maxPerSecond 1 2/1"}},
        {"loads in a minute: Load alone counts, per object",
         R"(,"loads": {"Theme combat": {"maxPerMinute": 2}})",
         {Load(0, 0x20040002), Loading(5000, 0x20040002, 3), Loading(6000, 0x20040002, 7),
          Loading(7000, 0x20040002, 0), Load(8000, 0x20040001), Load(10000, 0x20040002), Load(20000, 0x20040002),
          Load(30000, 0x20040002), Advance(69999), Advance(70000)},
         {"start loads.\"Theme combat\".maxPerMinute 20000 3/2", "end loads.\"Theme combat\".maxPerMinute 20000-70000 4/2"}},
        {"a resource's id without its kind is the resource's loading id, a bank's has its own",
         R"(,"loads": {"0x00040002": {"maxPerMinute": 0}, "Sound bank 1": {"maxPerMinute": 0}})",
         {Load(0, 0x40002), Load(10, 0x20040002), Load(20, 0x30000001), Advance(60019)},
         {"start loads.\"0x00040002\".maxPerMinute 10 1/0", "start loads.\"Sound bank 1\".maxPerMinute 20 1/0",
          "end loads.\"0x00040002\".maxPerMinute 10-60010 1/0"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Check(c.budget, c.steps), c.reports) << c.what;
}

// The window covers the 1000 ms up to now, the oldest end left out: a record at 0 leaves at 1000.
TEST(BudgetCheck, TheSlidingSecondsEdgesAreExact) {
    const std::string budget = R"(,"events": {"Step gravel": {"maxPerSecond": 3}})";
    struct Case {
        const char* what;
        std::vector<SStep> steps;
        Reports reports;
    };
    const std::vector<Case> cases = {
        {"exactly N in a second passes", {Event(0), Event(400), Event(999), Event(1999), Advance(5000)}, {}},
        {"N + 1 within a second breaks, and ends when the first leaves",
         {Event(0), Event(400), Event(500), Event(999), Advance(999), Advance(1000)},
         {"start events.\"Step gravel\".maxPerSecond 999 4/3", "end events.\"Step gravel\".maxPerSecond 999-1000 4/3"}},
        {"the (N + 1)th a full second after the first passes", {Event(0), Event(400), Event(500), Event(1000)}, {}},
        {"several in one millisecond", {Event(5), Event(5), Event(5), Event(5), Event(5), Advance(1004), Advance(1005)},
         {"start events.\"Step gravel\".maxPerSecond 5 4/3", "end events.\"Step gravel\".maxPerSecond 5-1005 5/3"}},
        {"the worst count over the breach",
         {Event(0), Event(1), Event(2), Event(3), Event(4), Advance(3000)},
         {"start events.\"Step gravel\".maxPerSecond 3 4/3", "end events.\"Step gravel\".maxPerSecond 3-1001 5/3"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Check(budget, c.steps), c.reports) << c.what;
}

TEST(BudgetCheck, RecordsOutOfOrderNeverMoveTimeBack) {
    const std::string budget = R"(,"events": {"Step gravel": {"maxPerSecond": 1}})";
    struct Case {
        const char* what;
        std::vector<SStep> steps;
        Reports reports;
    };
    const std::vector<Case> cases = {
        {"a few milliseconds late: counted at its own time, leaving a second after it",
         {Event(1000), Event(995), Advance(1994), Advance(1995)},
         {"start events.\"Step gravel\".maxPerSecond 1000 2/1", "end events.\"Step gravel\".maxPerSecond 1000-1995 2/1"}},
        {"later than the window: counted at its oldest millisecond",
         {Event(5000), Event(3000), Advance(5000), Advance(5001)},
         {"start events.\"Step gravel\".maxPerSecond 5000 2/1", "end events.\"Step gravel\".maxPerSecond 5000-5001 2/1"}},
        {"a late record of another kind leaves the windows where they are",
         {Event(0), Voices(2000, 1), Event(1999), Event(1999), Advance(2000), Advance(2998), Advance(2999)},
         {"start events.\"Step gravel\".maxPerSecond 2000 2/1", "end events.\"Step gravel\".maxPerSecond 2000-2999 2/1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Check(budget, c.steps), c.reports) << c.what;
}

TEST(BudgetCheck, TheSessionsEndEndsWhatIsStillBroken) {
    const std::string budget = R"(,"maxVoicesAudible": 1, "maxEventsPerSecond": 1, "forbiddenEvents": ["Step gravel"])";
    // Finish at 400 ends all three, here in the reverse of their starting order. The event with id
    // 7 counts only toward the overall rate.
    EXPECT_EQ(Check(budget, {Voices(0, 2), Event(100), Event(150, 7)}, 400),
              (Reports{"start maxVoicesAudible 0 2/1", "start forbiddenEvents.\"Step gravel\" 100 1/0",
                       "start maxEventsPerSecond 150 2/1", "end maxEventsPerSecond 150-400 2/1",
                       "end forbiddenEvents.\"Step gravel\" 100-400 1/0", "end maxVoicesAudible 0-400 2/1"}));
    // What the windows end before the session's end ends at its own time.
    EXPECT_EQ(Check(budget, {Event(100)}, 5000),
              (Reports{"start forbiddenEvents.\"Step gravel\" 100 1/0", "end forbiddenEvents.\"Step gravel\" 100-1100 1/0"}));
    // Time passing alone ends a rate's breach live; a level's waits for a poll.
    EXPECT_EQ(Check(budget, {Voices(0, 2), Event(100), Advance(100000)}),
              (Reports{"start maxVoicesAudible 0 2/1", "start forbiddenEvents.\"Step gravel\" 100 1/0",
                       "end forbiddenEvents.\"Step gravel\" 100-1100 1/0"}));
}

// Voice limits need voice polls and byte limits need loaded polls. Forbidden events and event
// rates need event records, and load limits need loading records.
TEST(BudgetCheck, ABudgetSaysWhichRecordsAndPollsItNeeds) {
    struct Case {
        std::string budget;
        bool voices, loaded, events, loading;
    };
    for (const Case& c : {Case{"", false, false, false, false}, Case{R"(,"maxVoicesVirtual": 1)", true, false, false, false},
                          Case{R"(,"maxLoadedBytes": 1)", false, true, false, false},
                          Case{R"(,"forbiddenEvents": ["0x1"])", false, false, true, false},
                          Case{R"(,"maxEventsPerSecond": 1)", false, false, true, false},
                          Case{R"(,"loads": {"0x1": {"maxPerMinute": 1}})", false, false, false, true}}) {
        // A null callback is accepted here, since no record is ever added.
        const CBudgetCheck check(BudgetOf(c.budget), nullptr);
        EXPECT_EQ(check.NeedsVoices(), c.voices) << c.budget;
        EXPECT_EQ(check.NeedsLoaded(), c.loaded) << c.budget;
        EXPECT_EQ(check.NeedsEvents(), c.events) << c.budget;
        EXPECT_EQ(check.NeedsLoading(), c.loading) << c.budget;
    }
}

// The same rules over a capture file: the polls' tables as of each record.
TEST_F(GuardCaptureFolder, ACaptureIsCheckedInOnePass) {
    CSessionScript script;
    // Voices are polled at 0, 1000, 2000 and 3000, and the loaded table at 500 and 1500. The
    // second object is unloaded at 500, so 600 bytes count then and 1200 at 1500.
    script.Voices(0, 2, 0).Voices(1000, 6, 1).Voices(2000, 6, 1).Voices(3000, 1, 0);
    script.Loaded(500, {{0x30000001, 600}, {0x30000002, 600, true}}).Loaded(1500, {{0x30000001, 600}, {0x30000002, 600}});
    script.Spread(CAPTURE_EVENT, 0x20001, 30, 1000);
    script.Record(CAPTURE_EVENT, 4000, {0x40003, 1});
    const std::string path = (dir / "session.qvc").string();
    script.Write(path);
    std::vector<std::string> reports;
    CBudgetCheck check(BudgetOf(R"(,"maxVoicesAudible": 4, "maxLoadedBytes": 1000,
                                   "events": {"Step gravel": {"maxPerSecond": 29}}, "forbiddenEvents": ["Music stinger"])"),
                       [&](const SBreach& b) { reports.push_back(Text(b)); });
    std::ifstream in(path, std::ios::binary);
    SCaptureCheckRead read;
    std::string error;
    ASSERT_TRUE(CheckCapture(in, check, &read, &error)) << error;
    // 4 voices polls, 2 loaded polls, 30 events and 1 stinger make 37.
    EXPECT_EQ(read.ullRecords, 37u);
    EXPECT_EQ(read.csLoss, "");
    // Four breaches started, each also ended.
    EXPECT_EQ(check.Breaches(), 4u);
    // The capture's last record, at 4000, ends what is still open. The stinger's breach therefore
    // ends at the moment it began.
    EXPECT_EQ(reports, (Reports{"start events.\"Step gravel\".maxPerSecond 966 30/29",
                                "end events.\"Step gravel\".maxPerSecond 966-1000 30/29", "start maxVoicesAudible 1000 6/4",
                                "start maxLoadedBytes 1500 1200/1000", "end maxVoicesAudible 1000-3000 6/4",
                                "start forbiddenEvents.\"Music stinger\" 4000 1/0",
                                "end forbiddenEvents.\"Music stinger\" 4000-4000 1/0",
                                "end maxLoadedBytes 1500-4000 1200/1000"}));

    // A stream that is not a capture fails, with error text.
    std::istringstream none("not a capture");
    EXPECT_FALSE(CheckCapture(none, check, &read, &error));
    EXPECT_FALSE(error.empty());
}

// A wall-clock range as seconds of the day (rounded outward, over midnight, a day
// or more, across a change of the clocks), what the bar says of it, the row
// nearest a moment, and a logger's rows kept to a range: new records, the filter's
// first occurrences, a paused list and clearing the range.

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>

#include "loggers/EventLogger.h"
#include "loggers/LoggerRows.h"
#include "loggers/LoggerTimeRange.h"
#include "support/TestProject.h"

namespace {

constexpr std::int64_t kHour = 3600;
// 2026-12-13 00:00:00 UTC, in seconds and milliseconds.
constexpr std::int64_t kMidnight = 1796947200;
// Milliseconds since the epoch for h:m:s.ms on the day that starts at kMidnight; hours of 24 or
// more fall on later days, so At(24, 0, 2) is 00:00:02 the next day.
constexpr std::int64_t At(std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t ms = 0) {
    return ((kMidnight + h * kHour + m * 60 + s) * 1000) + ms;
}
// Seconds since midnight, the unit of CSecondsOfDaySet spans: Sec(12, 3, 4) is 43384.
constexpr std::uint32_t Sec(std::uint32_t h, std::uint32_t m, std::uint32_t s) { return h * 3600 + m * 60 + s; }

// Offset rules return the local offset in seconds for a UTC time; FallingBack compares that time
// with kMidnight + kHour, so it expects seconds.
std::int32_t Utc(std::int64_t) { return 0; }
std::int32_t PlusOne(std::int64_t) { return 3600; }
// Two hours ahead until 01:00 UTC, then one (clocks going back from 03:00 to 02:00).
std::int32_t FallingBack(std::int64_t utc) { return utc < kMidnight + kHour ? 7200 : 3600; }

using Span = CSecondsOfDaySet::SSpan;

// One conversion: a range in epoch milliseconds, the offset rule, and the expected whole-day flag
// and spans in seconds of day.
struct RangeCase {
    const char* name;
    std::int64_t fromMs, toMs;
    std::int32_t (*offset)(std::int64_t);
    bool wholeDay;
    std::vector<Span> spans;
};

TEST(LoggerTimeRange, ARangeBecomesTheSecondsOfDayItTouches) {
    // The start rounds down to its second and the end keeps its whole second, so 12:03:04.250 to
    // 12:03:09.000 touches 12:03:04 through 12:03:09. A range crossing local midnight splits into
    // an evening span and a morning span. A range touching all 86400 seconds, such as 05:00:00 to
    // 04:59:59.999 the next day, is a whole day with no spans, while one ending a second sooner is
    // not.
    const RangeCase cases[] = {
        {"rounded outward", At(12, 3, 4, 250), At(12, 3, 9, 0), Utc, false, {{Sec(12, 3, 4), Sec(12, 3, 9)}}},
        {"within one second", At(12, 0, 0, 100), At(12, 0, 0, 900), Utc, false, {{Sec(12, 0, 0), Sec(12, 0, 0)}}},
        {"in local time", At(12, 0, 0), At(12, 30, 0, 999), PlusOne, false, {{Sec(13, 0, 0), Sec(13, 30, 0)}}},
        {"over midnight", At(23, 59, 58, 500), At(24, 0, 2), Utc, false,
         {{Sec(23, 59, 58), Sec(23, 59, 59)}, {0, Sec(0, 0, 2)}}},
        {"over local midnight", At(22, 30, 0), At(23, 30, 0), PlusOne, false,
         {{Sec(23, 30, 0), Sec(23, 59, 59)}, {0, Sec(0, 30, 0)}}},
        {"a day less a second", At(5, 0, 0), At(28, 59, 58, 999), Utc, false,
         {{Sec(5, 0, 0), Sec(23, 59, 59)}, {0, Sec(4, 59, 58)}}},
        {"a day", At(5, 0, 0), At(29, 0, 0) - 1, Utc, true, {}},
        {"three days", At(1, 0, 0), At(73, 0, 0), Utc, true, {}},
        {"the clocks going back", At(0, 50, 0), At(1, 10, 0), FallingBack, false,
         {{Sec(2, 50, 0), Sec(2, 59, 59)}, {Sec(2, 0, 0), Sec(2, 10, 0)}}},
    };
    // With the clocks going back, 00:50 UTC is 02:50 at +2 and 01:10 UTC is 02:10 at +1, so the
    // spans follow local time as it runs, 02:50 to 02:59:59 and then 02:00 to 02:10, not sorted.
    for (const RangeCase& c : cases) {
        const CSecondsOfDaySet set = CSecondsOfDaySet::FromRange({c.fromMs, c.toMs}, c.offset);
        EXPECT_EQ(set.WholeDay(), c.wholeDay) << c.name;
        EXPECT_EQ(set.Spans(), c.spans) << c.name;
    }
}

TEST(LoggerTimeRange, MembershipFollowsTheSpans) {
    const CSecondsOfDaySet overMidnight = CSecondsOfDaySet::FromRange({At(23, 59, 58, 500), At(24, 0, 2)}, Utc);
    const std::pair<std::uint32_t, bool> seconds[] = {
        {Sec(23, 59, 57), false}, {Sec(23, 59, 58), true}, {Sec(23, 59, 59), true}, {0, true},
        {Sec(0, 0, 2), true},     {Sec(0, 0, 3), false},   {Sec(12, 0, 0), false},
    };
    // Spans include both ends: 23:59:58 and 00:00:02 are inside, and the seconds just beyond each
    // end are not.
    for (auto [second, inside] : seconds) EXPECT_EQ(overMidnight.Contains(second), inside) << second;
    // A 30-hour range covers every second, so both ends of the day are inside.
    const CSecondsOfDaySet day = CSecondsOfDaySet::FromRange({At(0, 0, 0), At(30, 0, 0)}, Utc);
    EXPECT_TRUE(day.Contains(0));
    EXPECT_TRUE(day.Contains(Sec(23, 59, 59)));
}

TEST(LoggerTimeRange, TheBarNamesTheRangeInLocalTimeAndItsWholeSeconds) {
    // PlusOne moves 11:03:04.250 UTC to 12:03:04.250; the bar gives milliseconds and then the
    // whole-second spans that matching actually uses.
    EXPECT_EQ(TimeRangeText({At(11, 3, 4, 250), At(11, 3, 9)}, PlusOne),
              "Showing 12:03:04.250 \u2013 12:03:09.000 only (records keep the time of day in whole seconds: "
              "12:03:04 \u2013 12:03:09)");
    EXPECT_EQ(TimeRangeText({At(23, 59, 58, 500), At(24, 0, 2)}, Utc),
              "Showing 23:59:58.500 \u2013 00:00:02.000 only (records keep the time of day in whole seconds: "
              "23:59:58 \u2013 23:59:59, 00:00:00 \u2013 00:00:02)");
    // 08:00 to 16:00 the next day is more than a day, so the text says every row is shown instead
    // of listing spans.
    EXPECT_EQ(TimeRangeText({At(8, 0, 0), At(40, 0, 0)}, Utc),
              "Showing 08:00:00.000 \u2013 16:00:00.000, a day or more: records keep only their time of day, so every "
              "row is shown");
    // 23:30:00.005 UTC is 00:30:00.005 local at +1, which is 1800 × 1000 + 5 = 1800005 ms of the
    // day.
    EXPECT_EQ(LocalMsOfDay(At(23, 30, 0, 5), PlusOne), (Sec(0, 30, 0)) * 1000 + 5);
}

TEST(LoggerTimeRange, TheNearestRowIsNearestByTimeOfDayAndTheNewestOfEquals) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> rows;  // newest first
        std::int64_t msOfDay;
        std::optional<std::size_t> nearest;
    };
    // Distance wraps around midnight: at 00:00:00.200 the row at 23:59:59 is 1.2 s away against
    // 2.8 s for 00:00:03, so row 2 is chosen. Among rows of equal seconds the lowest index, the
    // newest, is chosen.
    const Case cases[] = {
        {"no rows", {}, 1000, std::nullopt},
        {"inside a second", {Sec(12, 0, 9), Sec(12, 0, 5), Sec(12, 0, 1)}, Sec(12, 0, 5) * 1000 + 900, 1},
        {"between", {Sec(12, 0, 9), Sec(12, 0, 5), Sec(12, 0, 1)}, Sec(12, 0, 7) * 1000 + 500, 0},
        {"the newest of a second", {Sec(12, 0, 6), Sec(12, 0, 5), Sec(12, 0, 5), Sec(12, 0, 5)}, Sec(12, 0, 5) * 1000,
         1},
        {"after midnight, a row before it", {Sec(0, 0, 3), Sec(12, 0, 0), Sec(23, 59, 59)}, 200, 2},
        {"before midnight, a row after it", {Sec(12, 0, 0), Sec(0, 0, 2)}, Sec(23, 59, 59) * 1000, 1},
        {"before all", {Sec(12, 0, 9), Sec(12, 0, 5)}, Sec(11, 0, 0) * 1000, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestRow(c.rows.size(), [&](std::size_t row) { return c.rows[row]; }, c.msOfDay), c.nearest)
            << c.name;
}

// A logger's rows over records made at chosen times of day.
struct Window final : IMessageTarget {
    // Records only the queue id, for Run to hand to OnQueueMessage.
    void PostMessage(std::uint32_t, std::uintptr_t wParam, std::intptr_t) override { posted.push_back(wParam); }
    void SendMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
    std::deque<std::uintptr_t> posted;
};

struct RangedRows : ::testing::Test {
    RangedRows() { document.Initialise(&project); }
    void Run() {
        while (!window.posted.empty()) {
            const std::uintptr_t id = window.posted.front();
            window.posted.pop_front();
            rows.OnQueueMessage(id);
        }
    }
    // An event made at a time of day.
    void EventAt(std::uint32_t id, const char* time) {
        // Sets the record's time of day from text and feeds it through Replay, which is expected
        // to return 0, so records sit at chosen seconds instead of the clock's.
        auto* record = new CEventInfoContainer(id, 1, 5, 2, 1);
        ASSERT_TRUE(record->SetCreationTime(time));
        ASSERT_EQ(source.Replay(record), 0);
    }
    std::vector<std::uint32_t> Ids() const {
        std::vector<std::uint32_t> ids;
        for (std::size_t row = 0; row < rows.RowCount(); ++row)
            ids.push_back(static_cast<const CEventInfoContainer&>(*rows.Row(row)).EventId());
        return ids;
    }
    static CSecondsOfDaySet Range(const char* from, const char* to) {
        auto seconds = [](const char* text) {
            unsigned h = 0, m = 0, s = 0;
            // Fields sscanf does not match stay 0; the result is a UTC moment on the kMidnight
            // day, and used with Utc the text times equal seconds of day.
            std::sscanf(text, "%u:%u:%u", &h, &m, &s);
            return At(h, m, s);
        };
        return CSecondsOfDaySet::FromRange({seconds(from), seconds(to)}, Utc);
    }

    CTestProject project;
    CEventLoggerViewerDoc document;
    CEventLoggerSource source{nullptr};
    Window window;
    CLoggerRows rows{document, source, window, [](const CInfoContainer&, std::int32_t) { return std::string(); }};
};

TEST_F(RangedRows, OnlyRecordsInsideTheRangeAreKeptNewOnesTooAndClearingBringsBackTheHistory) {
    rows.Start();
    EventAt(1, "12:00:00");
    EventAt(2, "12:00:05");
    EventAt(3, "12:00:10");
    Run();
    // Setting a range rereads the history through the view's queue, so Run must happen before the
    // rows show 3 and 2; id 1, at 12:00:00, falls before 12:00:04.
    rows.SetTimeRange(Range("12:00:04", "12:00:10"));
    Run();
    EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{3, 2})) << "read again from the history";
    EventAt(4, "12:00:11");
    EventAt(5, "12:00:06");
    Run();
    EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{5, 3, 2})) << "a new record outside is left out";
    EXPECT_EQ(source.HistorySize(), 5u) << "the history keeps it";

    rows.EmptyList();
    rows.SetTimeRange(Range("11:00:00", "12:00:00"));
    Run();
    EXPECT_EQ(Ids(), std::vector<std::uint32_t>{1}) << "a new range reads the whole history, not the rows";
    rows.SetTimeRange(std::nullopt);
    Run();
    EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{5, 4, 3, 2, 1}));
}

TEST_F(RangedRows, ARecordOutsideTheRangeIsNoKeysFirstOccurrence) {
    CFilter* filter = document.AddNewFilter();
    filter->SetDisplayOnlyFirstOccurrence(true);
    document.SetCurrentFilter(filter);
    rows.Start();
    rows.SetTimeRange(Range("12:00:05", "12:00:10"));
    // The 12:00:00 record lies outside the range, so it does not use up key 7's first occurrence;
    // the 12:00:06 record is kept and the 12:00:07 one is dropped.
    EventAt(7, "12:00:00");
    EventAt(7, "12:00:06");
    EventAt(7, "12:00:07");
    Run();
    ASSERT_EQ(rows.RowCount(), 1u);
    EXPECT_EQ(rows.Row(0)->SecondsOfDay(), Sec(12, 0, 6));
}

TEST_F(RangedRows, APausedListStaysPausedItsRowsNarrowedAtOnce) {
    rows.Start();
    EventAt(1, "12:00:00");
    EventAt(2, "12:00:05");
    Run();
    rows.DisableRefresh();
    // While the list is paused, a range narrows the rows already shown at once, with no new queue,
    // and a cleared range does not restore them; Refresh resumes the list and rereads the history.
    rows.SetTimeRange(Range("12:00:05", "12:00:05"));
    EXPECT_TRUE(window.posted.empty()) << "no queue again";
    EXPECT_FALSE(document.RefreshList());
    EXPECT_EQ(Ids(), std::vector<std::uint32_t>{2});
    rows.SetTimeRange(std::nullopt);
    EXPECT_EQ(Ids(), std::vector<std::uint32_t>{2}) << "the rows stay until the list resumes";
    rows.Refresh();
    Run();
    EXPECT_EQ(Ids(), (std::vector<std::uint32_t>{2, 1}));
}

TEST_F(RangedRows, TheNearestRowOfTheRows) {
    rows.Start();
    EventAt(1, "12:00:00");
    EventAt(2, "12:00:05");
    EventAt(3, "12:00:05");
    EventAt(4, "12:00:10");
    Run();
    // Rows run newest first, ids 4, 3, 2, 1. 12:00:05.400 is as near to id 2 as to id 3, and the
    // newer, id 3 at row 1, is chosen; 12:00:01 is nearest id 1, at row 3.
    EXPECT_EQ(rows.NearestRow(Sec(12, 0, 5) * 1000 + 400), std::optional<std::size_t>(1)) << "the newer of id 2 and 3";
    EXPECT_EQ(rows.NearestRow(Sec(12, 0, 1) * 1000), std::optional<std::size_t>(3));
}

}  // namespace

// A logger view's rows without widgets: the drain, refresh from history, emptying
// the list or the history, live updates switched off, filters, and messages that
// name a queue the view no longer has.

#include <gtest/gtest.h>

#include <deque>

#include "loggers/EventLogger.h"
#include "loggers/LoggerRows.h"
#include "support/TestProject.h"

namespace {

// The view's window: keeps posted messages until the test runs them.
struct Window final : IMessageTarget {
    // Only stores the message and its queue id; nothing is handled until the fixture's Run, as a
    // window's message loop would do later.
    void PostMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) override {
        posted.push_back({message, wParam});
    }
    void SendMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
    std::deque<std::pair<std::uint32_t, std::uintptr_t>> posted;
};

// Sums inserted rows and counts full resets, so a test can check that all 120 rows arrived through
// insertions at the top.
struct Observer final : ILoggerRowsObserver {
    void RowsInsertedAtTop(std::size_t count) override { inserted += count; }
    void RowsReset() override { ++resets; }
    std::size_t inserted = 0;
    int resets = 0;
};

struct LoggerRows : ::testing::Test {
    // Members are declared project, document, source, window, observer, rows, so everything rows
    // refers to is built before it; the document gets its project here, before any test calls
    // Start.
    LoggerRows() {
        document.Initialise(&project);
        rows.SetObserver(&observer);
    }
    // Handles the posted messages as the user's thread would; records handled per message.
    std::vector<std::size_t> Run() {
        std::vector<std::size_t> batches;
        while (!window.posted.empty()) {
            auto [message, wParam] = window.posted.front();
            window.posted.pop_front();
            EXPECT_EQ(message, WM_INFO_QUEUE);
            // OnQueueMessage takes the queue id from wParam and returns how many records it
            // handled.
            batches.push_back(rows.OnQueueMessage(wParam));
        }
        return batches;
    }
    std::uint32_t TopId() const { return static_cast<const CEventInfoContainer&>(*rows.Row(0)).EventId(); }
    void Events(std::uint32_t first, std::uint32_t count) {
        for (std::uint32_t id = first; id < first + count; ++id) source.OnEvent(id, 1, 5, 2, 1);
    }

    CTestProject project;
    CEventLoggerViewerDoc document;
    CEventLoggerSource source{nullptr};
    Window window;
    Observer observer;
    CLoggerRows rows{document, source, window, [](const CInfoContainer& r, std::int32_t column) {
                         return EventCellText(static_cast<const CEventInfoContainer&>(r), column);
                     }};
};

TEST_F(LoggerRows, ABurstIsShownNewestOnTopAtMost51AtATime) {
    rows.Start();
    Events(1, 120);
    EXPECT_EQ(Run(), (std::vector<std::size_t>{51, 51, 18}));
    ASSERT_EQ(rows.RowCount(), 120u);
    EXPECT_EQ(TopId(), 120u);
    // Row 119 is the oldest record, event 1, and its id column reads "0X1".
    EXPECT_EQ(rows.Cell(119, EVENT_COLUMN_ID), "0X1");
    EXPECT_EQ(observer.inserted, 120u);
}

TEST_F(LoggerRows, EmptyingTheListOrTheHistoryAndRefreshing) {
    rows.Start();
    Events(1, 5);
    Run();
    rows.EmptyList();
    EXPECT_EQ(rows.RowCount(), 0u);
    EXPECT_EQ(source.HistorySize(), 5u) << "the history stays";
    // Refresh rebuilds the rows from the history: five rows after EmptyList, and none after
    // EmptyHistory, because the rows EmptyHistory left behind are cleared as well.
    rows.Refresh();
    Run();
    EXPECT_EQ(rows.RowCount(), 5u) << "the whole history again";
    rows.EmptyHistory();
    EXPECT_EQ(rows.RowCount(), 5u) << "the rows stay";
    rows.Refresh();
    Run();
    EXPECT_EQ(rows.RowCount(), 0u);
}

TEST_F(LoggerRows, WithLiveUpdatesOffOnlyTheHistoryGrows) {
    rows.Start();
    Events(1, 3);
    Run();
    // Turning live updates off is stored in the document and marks the project modified; from then
    // on no wake-ups are posted, so only the history grows, from 3 to 7.
    rows.DisableRefresh();
    EXPECT_FALSE(document.RefreshList());
    EXPECT_GT(project.nModified, 0);
    Events(10, 4);
    EXPECT_TRUE(window.posted.empty());
    EXPECT_EQ(rows.RowCount(), 3u);
    EXPECT_EQ(source.HistorySize(), 7u);

    // A project saved so opens its view with no rows and no live updates.
    CLoggerRows reopened(document, source, window, [](const CInfoContainer&, std::int32_t) { return std::string(); });
    reopened.Start();
    Events(20, 1);
    EXPECT_TRUE(window.posted.empty());
    EXPECT_EQ(reopened.RowCount(), 0u);
}

TEST_F(LoggerRows, AMessageForAReplacedQueueIsIgnored) {
    rows.Start();
    Events(1, 2);
    ASSERT_EQ(window.posted.size(), 1u);
    // The id of the first queue, taken before Refresh replaces it.
    const std::uintptr_t stale = window.posted.front().second;
    window.posted.clear();
    rows.Refresh();  // a new queue for the window; the old one is gone
    EXPECT_EQ(rows.OnQueueMessage(stale), 0u);
    // The new queue replays the two history records in one batch; even after Stop the old id is
    // still ignored.
    EXPECT_EQ(Run(), std::vector<std::size_t>{2});
    rows.Stop();
    EXPECT_EQ(rows.OnQueueMessage(stale), 0u);
}

TEST_F(LoggerRows, TheFilterDecidesWhatIsKeptAndARefreshStartsItsFirstOccurrencesAfresh) {
    CFilter* filter = document.AddNewFilter();
    filter->SetDisplayOnlyFirstOccurrence(true);
    document.SetCurrentFilter(filter);
    rows.Start();
    // Three records share one key, so first-occurrence filtering keeps one row; Refresh clears the
    // seen keys, and the replay shows that key once again.
    for (int i = 0; i < 3; ++i) source.OnEvent(7, 1, 5, 2, 1);
    Run();
    EXPECT_EQ(rows.RowCount(), 1u);
    rows.Refresh();
    Run();
    EXPECT_EQ(rows.RowCount(), 1u) << "seen keys cleared, the key shown once again";

    // With no columns saved, events 100 and 101 are not kept, and restoring a column then
    // redisplaying does not bring them back.
    document.Columns().SaveLayout({});
    Events(100, 2);
    Run();
    EXPECT_EQ(rows.RowCount(), 1u) << "no columns: nothing kept";
    document.Columns().SaveLayout({{EVENT_COLUMN_ID, 80}});
    rows.Redisplay();
    EXPECT_EQ(rows.RowCount(), 1u);
}

TEST_F(LoggerRows, RowsSurviveARedisplayWhileNoColumnIsShown) {
    rows.Start();
    Events(1, 5);
    Run();
    // Redisplay with no visible column keeps the rows instead of dropping them.
    document.Columns().SaveLayout({});  // the last column hidden
    rows.Redisplay();
    EXPECT_EQ(rows.RowCount(), 5u);
    document.Columns().SaveLayout({{EVENT_COLUMN_ID, 80}});
    rows.Redisplay();
    ASSERT_EQ(rows.RowCount(), 5u) << "showing a column again shows the rows";
    EXPECT_EQ(TopId(), 5u);
}

TEST_F(LoggerRows, ANameFilterSeesTheNamesFromTheEditor) {
    struct Resolver final : INameResolver {
        bool EventName(std::uint32_t, std::string* name) override {
            *name = "Rain start";
            return true;
        }
        bool ResourceName(std::uint32_t, std::string*) override { return true; }
        bool GroupName(std::uint32_t, std::string* name) override {
            *name = "Ambience";
            return true;
        }
        bool AtomicObjectName(std::uint32_t, std::string*) override { return true; }
    } resolver;
    // The project reads names from the editor through this resolver, so the include filter on
    // "Rain" matches the resolved "Rain start" and all three rows stay.
    project.bReadsFromEditor = true;
    project.pResolver = &resolver;
    CFilter* filter = document.AddNewFilter();
    auto* byName = static_cast<CEventFilterDescriptor*>(filter->AddNewDescriptor());
    byName->SetType(FILTER_INCLUDE);
    byName->m_eventName.Set("Rain");
    document.SetCurrentFilter(filter);
    rows.Start();
    Events(1, 3);
    Run();
    ASSERT_EQ(rows.RowCount(), 3u) << "included by the name the editor gives them";
    EXPECT_EQ(static_cast<const CEventInfoContainer&>(*rows.Row(0)).Name(), "Rain start");
}

}  // namespace

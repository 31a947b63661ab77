// History records, view queues and logger sources: one wake-up per burst, the
// 51-record drain, histories emptied under views, records released exactly once,
// name resolution, and switching a source on against norvsim.

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <regex>
#include <thread>

#include "connection/ConnectProcedure.h"
#include "loggers/LoggerSource.h"
#include "loggers/QueueDrain.h"
#include "shell/QuorvelDoc.h"
#include "support/RunningSimulator.h"

namespace {

using namespace std::chrono_literals;

// A view: counts its wake-ups and keeps its rows newest first.
class ViewModel : public IMessageTarget {
public:
    // Counts every post so a test can check one wake-up per burst, and keeps the raw queue pointer
    // for Run to drain later, so the queue must still be alive when Run runs; view.queue holds one
    // share of it.
    void PostMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) override {
        ++wakeUps;
        EXPECT_TRUE(queue && queue->Id() == wParam) << "a wake-up names the view's queue";
        pending.push_back({message, queue.get()});
    }
    void SendMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
    ~ViewModel() {
        // Each row took its own AddRef in Run's drain callback, so this Release balances it; the
        // LiveCount checks return to their starting value only because every view does this.
        for (CInfoContainer* row : rows) row->Release();
    }
    // Runs the posted messages the way the user's thread would; the sizes of each drain.
    std::vector<std::size_t> Run() {
        std::vector<std::size_t> batches;
        // Loops on pending itself, not a copy, because a drain that leaves records behind can post
        // another wake-up while it runs; with 120 records this loop handles three posts, draining
        // 51, 51 and 18.
        while (!pending.empty()) {
            auto [message, queue] = pending.front();
            pending.erase(pending.begin());
            // DrainQueue returns how many records it handed to the callback. Records arrive oldest
            // first, so inserting each at the front leaves the newest at index 0: the first and
            // second events end as rows {second, first}.
            batches.push_back(DrainQueue(*queue, [this](CInfoContainer* record) {
                record->AddRef();
                rows.insert(rows.begin(), record);
            }));
        }
        return batches;
    }
    int wakeUps = 0;
    std::shared_ptr<CInfoQueue> queue;  // the view's share of its queue
    std::vector<std::pair<std::uint32_t, CInfoQueue*>> pending;
    std::vector<CInfoContainer*> rows;
};



// Both events arrive before Run, and the test expects only one post, so the second event must not
// post again while a wake-up is pending; one drain then takes both.
TEST(History, TwoRecordsBeforeTheViewRunsWakeItOnce) {
    CEventLoggerSource source(nullptr);
    ViewModel view;
    view.queue = source.AddQueue(&view, WM_INFO_QUEUE);
    EXPECT_EQ(source.OnEvent(0x10001, 1, 5, 2, 1), 0);
    EXPECT_EQ(source.OnEvent(0x10002, 1, 5, 2, 1), 0);
    EXPECT_EQ(view.wakeUps, 1);
    EXPECT_EQ(view.pending[0].first, WM_INFO_QUEUE);
    EXPECT_EQ(view.Run(), std::vector<std::size_t>{2});
    ASSERT_EQ(view.rows.size(), 2u);
    EXPECT_EQ(static_cast<CEventInfoContainer*>(view.rows[0])->EventId(), 0x10002u) << "newest on top";
    source.RemoveQueue(&view);
}

TEST(History, ABurstOf120IsShownAfterThreeWakeUps) {
    CResourceLoggerSource source(nullptr);
    ViewModel view;
    view.queue = source.AddQueue(&view, WM_INFO_QUEUE);
    // 120 records at once: the cap of 51 per drain splits them 51 + 51 + 18, and the last record,
    // id 119, ends on top.
    for (std::uint32_t i = 0; i < 120; ++i) source.OnResource(i, 1, -65536);
    EXPECT_EQ(view.Run(), (std::vector<std::size_t>{51, 51, 18}));
    EXPECT_EQ(view.wakeUps, 3);
    EXPECT_EQ(static_cast<CResourceInfoContainer*>(view.rows.front())->ResourceId(), 119u);
    source.RemoveQueue(&view);
}

TEST(History, EmptyingTheHistoryKeepsTheRowsAndEveryRecordGoesExactlyOnce) {
    const std::size_t before = CInfoContainer::LiveCount();
    {
        CAtomicLoadingLoggerSource source(nullptr);
        ViewModel view;
        view.queue = source.AddQueue(&view, WM_INFO_QUEUE);
        for (std::uint32_t i = 0; i < 10; ++i) source.OnAtomicLoading(0x20000000 | i, 4, 0x20000000);
        view.Run();
        // Drops only the history's references: the ten records stay live through the view's rows,
        // hence before + 10.
        source.EmptyHistory();
        EXPECT_EQ(view.rows.size(), 10u) << "the view keeps its rows";
        EXPECT_EQ(CInfoContainer::LiveCount(), before + 10);
        // Refresh still returns 1 for a window that has a queue, but with an empty history nothing
        // is posted, so Run drains no batches.
        EXPECT_EQ(source.RefreshFromHistory(&view), 1);
        EXPECT_EQ(view.Run(), std::vector<std::size_t>{}) << "nothing left to refresh from";
        EXPECT_EQ(source.RefreshFromHistory(nullptr), 0) << "no queue for that window";
        // Records held by a queue only: the source goes, the queue goes, they go.
        source.OnAtomicLoading(1, 4, 0);
        source.RemoveQueue(&view);
    }
    EXPECT_EQ(CInfoContainer::LiveCount(), before);
}

TEST(History, ALimitedHistoryKeepsTheNewestAndReleasesTheRest) {
    const std::size_t before = CInfoContainer::LiveCount();
    {
        CEventLoggerSource source(nullptr);
        ViewModel view;
        view.queue = source.AddQueue(&view, WM_INFO_QUEUE);
        // With a limit of 0 the history keeps nothing, yet each record still reaches the view's
        // queue, so the 100 live records are held by rows alone.
        source.SetHistoryLimit(0);
        for (std::uint32_t i = 1; i <= 100; ++i) source.OnEvent(i, 1, 0, 0, 0);
        EXPECT_EQ(source.HistorySize(), 0u) << "no history";
        view.Run();
        EXPECT_EQ(view.rows.size(), 100u) << "the view still gets every record";
        EXPECT_EQ(CInfoContainer::LiveCount(), before + 100) << "held by the view's rows only";

        // A limit of 3 keeps the newest three of events 101 to 110, namely 108, 109 and 110; a
        // view added afterwards gets just those, newest on top.
        source.SetHistoryLimit(3);
        for (std::uint32_t i = 101; i <= 110; ++i) source.OnEvent(i, 1, 0, 0, 0);
        EXPECT_EQ(source.HistorySize(), 3u);
        ViewModel late;
        late.queue = source.AddQueue(&late, WM_INFO_QUEUE);
        source.RefreshFromHistory(&late);
        late.Run();
        ASSERT_EQ(late.rows.size(), 3u);
        EXPECT_EQ(late.rows.front()->Key(), 110u);
        EXPECT_EQ(late.rows.back()->Key(), 108u);
        source.SetHistoryLimit(1);
        EXPECT_EQ(source.HistorySize(), 1u) << "a lower limit drops the oldest at once";
        source.RemoveQueue(&view);
        source.RemoveQueue(&late);
    }
    EXPECT_EQ(CInfoContainer::LiveCount(), before);
}

// A reader slower than the notifications: the queue never holds more than its
// capacity, nothing is lost, and removing the queue lets a waiting writer go.
TEST(History, ABoundedQueueMakesTheWriterWaitForTheReader) {
    struct Reader final : IMessageTarget {
        void PostMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
        void SendMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
    } reader;
    CEventLoggerSource source(nullptr);
    // No history, so once the reader pops and releases a record nothing else holds it.
    source.SetHistoryLimit(0);
    std::shared_ptr<CInfoQueue> queue = source.AddQueue(&reader, WM_INFO_QUEUE);
    queue->SetCapacity(8);
    constexpr std::uint32_t kEvents = 500;
    // The writer needs its own thread because OnEvent is expected to block while the queue is
    // full, and only this thread pops.
    auto writer = std::async(std::launch::async, [&] {
        for (std::uint32_t i = 1; i <= kEvents; ++i) source.OnEvent(i, 1, 0, 0, 0);
    });
    std::vector<std::uint32_t> read;
    std::size_t most = 0;
    while (read.size() < kEvents) {
        // Count is sampled before each Pop; the largest value seen must stay within the capacity
        // of 8.
        most = std::max(most, queue->Count());
        if (CInfoContainer* record = queue->Pop()) {
            read.push_back(record->Key());
            record->Release();
        } else {
            std::this_thread::yield();
        }
    }
    writer.get();
    EXPECT_LE(most, 8u) << "never more than its capacity";
    for (std::uint32_t i = 0; i < kEvents; ++i) ASSERT_EQ(read[i], i + 1) << "every record, in order";

    // A writer waiting on a queue that nobody reads is let go when the queue goes.
    for (int i = 0; i < 7; ++i) source.OnEvent(1000, 1, 0, 0, 0);
    auto stuck = std::async(std::launch::async, [&] { source.OnEvent(1001, 1, 0, 0, 0); });  // fills it
    EXPECT_EQ(stuck.wait_for(50ms), std::future_status::timeout) << "it waits for room";
    source.RemoveQueue(&reader);
    EXPECT_EQ(stuck.wait_for(1s), std::future_status::ready);
}

TEST(History, RefreshFromHistoryReplaysOldestFirst) {
    CEventLoggerSource source(nullptr);
    // No queue exists yet, so these records reach only the history; the refresh replays them
    // oldest first, and front insertion leaves key 1 at the back.
    for (std::uint32_t i = 1; i <= 3; ++i) source.OnEvent(i, 1, 0, 0, 0);
    ViewModel view;
    view.queue = source.AddQueue(&view, WM_INFO_QUEUE);
    EXPECT_EQ(source.RefreshFromHistory(&view), 1);
    view.Run();
    ASSERT_EQ(view.rows.size(), 3u);
    EXPECT_EQ(view.rows.back()->Key(), 1u);
    source.RemoveQueue(&view);
}

TEST(History, RecordsCarryTheirTimeAndResolveNamesOnce) {
    struct Resolver : INameResolver {
        bool fail = false;
        int calls = 0;
        // Writes the name even when reporting failure, so the test shows that a failed lookup
        // leaves NamesResolved false; calls counts lookups to prove that a resolved record skips
        // the resolver.
        bool EventName(std::uint32_t, std::string* name) override {
            ++calls;
            *name = "Rain start";
            return !fail;
        }
        bool ResourceName(std::uint32_t, std::string*) override { return true; }
        bool GroupName(std::uint32_t group, std::string* name) override {
            *name = group == 1 ? "Ambience" : "";
            return !fail;
        }
        bool AtomicObjectName(std::uint32_t, std::string*) override { return true; }
    } resolver;
    auto* record = new CEventInfoContainer(0x00010002, 1, 3, 4, 5);
    EXPECT_TRUE(std::regex_match(record->CreationTime(), std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]")));
    EXPECT_EQ(record->EventGroupId(), 1u);
    EXPECT_EQ(record->EventInfo(), "");
    resolver.fail = true;
    record->ResolveNames(&resolver);
    EXPECT_FALSE(record->NamesResolved()) << "an editor error leaves the flag clear";
    resolver.fail = false;
    record->ResolveNames(&resolver);
    EXPECT_TRUE(record->NamesResolved());
    EXPECT_EQ(record->Name(), "Rain start");
    EXPECT_EQ(record->GroupName(), "Ambience");
    const int calls = resolver.calls;
    record->ResolveNames(&resolver);
    EXPECT_EQ(resolver.calls, calls) << "resolved once";
    record->Release();
    // 3 h 4 min 5 s is 11045 seconds, printed with two digits per field.
    EXPECT_EQ(FormatTimeOfDay(3 * 3600 + 4 * 60 + 5), "03:04:05");
}

TEST(History, SourcesSwitchOnOnlyWithAConnection) {
    CEventLoggerSource alone(nullptr);
    // With a null document there is no connection, so Enable is expected to return a not-connected
    // code and leave the source off.
    const RpcResult r = alone.Enable(true);
    EXPECT_TRUE(IsNotConnectedCode(r));
    EXPECT_FALSE(alone.IsEnabled());
    EXPECT_EQ(alone.GetName(), "Event Logger Viewer");

    SimOptions options = RunningSimulator::Defaults();
    options.rEventRate = 200;
    RunningSimulator simulator(options);
    {
        const std::string store = (std::filesystem::path(::testing::TempDir()) / "history-store.xml").string();
        CKeyStore keys(store);
        CQuorvelDoc document(keys);
        document.Settings().SetLocalPort(0);
        std::atomic<bool> cancel{false};
        // The connect procedure runs on another thread and get waits for its outcome; cancel stays
        // false, so it runs to completion.
        const ConnectOutcome outcome = std::async(std::launch::async, [&] {
            return RunConnectProcedure(document, {"sim", "127.0.0.1", "", simulator.PortText()}, cancel);
        }).get();
        ASSERT_EQ(outcome.lResult, 0);
        document.AttachCallingThread();
        CEventLoggerSource events(&document);
        ASSERT_EQ(events.Enable(true), 0);
        EXPECT_TRUE(events.IsEnabled());
        // Waits up to 500 × 10 ms, five seconds, for the simulator's events to put at least 20
        // records in the history.
        for (int i = 0; i < 500 && events.HistorySize() < 20; ++i) std::this_thread::sleep_for(10ms);
        EXPECT_GE(events.HistorySize(), 20u);
        EXPECT_EQ(events.Enable(false), 0);
        EXPECT_FALSE(events.IsEnabled());
        document.StopLink();
        std::filesystem::remove(store);
    }
}

}  // namespace

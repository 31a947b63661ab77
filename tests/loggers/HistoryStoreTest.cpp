// A source's records as slots in blocks: read back across blocks, dropped a block at
// a time, every block handed back when emptied; shapes kept once; names looked up
// once per key; a view's rows keeping their records after the history lets them go.

#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "loggers/EventLogger.h"
#include "loggers/HistoryStore.h"
#include "loggers/LoggerRows.h"
#include "loggers/RowSequences.h"
#include "loggers/ShapeTable.h"
#include "support/TestProject.h"

namespace {

// Builds a distinct slot for each index so that any position can be checked. The key is i * 7, the
// value is i - 5 (negative below 5), the shape is i % 3 and the second is i % 86400.
SHistorySlot SlotOf(std::uint64_t i) {
    return {static_cast<std::uint32_t>(i * 7), static_cast<std::int32_t>(i) - 5, static_cast<std::uint32_t>(i % 3),
            static_cast<std::uint32_t>(i % 86400)};
}

// kSlots is the number of slots in one block. 2 * kSlots + 5 records fill two blocks and put five
// in a third, so three blocks' bytes are mapped.
TEST(HistoryStore, ReadsBackAcrossBlocksDropsWholeBlocksAndEmptiesToNothing) {
    constexpr std::uint64_t kSlots = CSlotBlock::kSlots;
    CHistoryStore store;
    EXPECT_EQ(store.Bytes(), 0u) << "nothing mapped before the first record";
    const std::uint64_t count = 2 * kSlots + 5;
    for (std::uint64_t i = 0; i < count; ++i) ASSERT_TRUE(store.Append(SlotOf(i)));
    EXPECT_EQ(store.Bytes(), 3 * CHistoryStore::kBlockBytes);
    // The positions checked are the first slot, the last slot of block one, the first slots of
    // blocks two and three, and the very last slot.
    for (const std::uint64_t i : {std::uint64_t{0}, kSlots - 1, kSlots, 2 * kSlots, count - 1}) {
        const SHistorySlot& slot = store.At(i);
        EXPECT_EQ(slot.ulKey, SlotOf(i).ulKey) << i;
        EXPECT_EQ(slot.lValue, SlotOf(i).lValue) << i;
        EXPECT_EQ(slot.ulShape, SlotOf(i).ulShape) << i;
        EXPECT_EQ(slot.ulSecondsOfDay, SlotOf(i).ulSecondsOfDay) << i;
    }

    // Dropping indices 0 to kSlots empties block one completely, so it goes. Block two loses only
    // its first slot and is kept, still holding kSlots+1 onward.
    store.DropBefore(kSlots + 1);
    EXPECT_EQ(store.First(), kSlots + 1);
    EXPECT_EQ(store.Bytes(), 2 * CHistoryStore::kBlockBytes) << "the first block wholly gone";
    EXPECT_EQ(store.At(kSlots + 1).ulKey, SlotOf(kSlots + 1).ulKey);
    // Every record is gone, but the block being written stays mapped.
    store.DropBefore(count);
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(store.Bytes(), CHistoryStore::kBlockBytes) << "the block being written stays for the next records";

    // Clear unmaps everything but keeps End, so the next append gets index count and First becomes
    // count.
    store.Clear();
    EXPECT_EQ(store.Bytes(), 0u);
    EXPECT_EQ(store.End(), count) << "the numbering goes on";
    ASSERT_TRUE(store.Append(SlotOf(1)));
    EXPECT_EQ(store.First(), count);
    EXPECT_EQ(store.At(count).ulKey, SlotOf(1).ulKey);
    // Blocks kept for reuse are shared across stores and capped at kSpareBlocks.
    EXPECT_LE(CHistoryStore::SpareBlocks(), CHistoryStore::kSpareBlocks);
}

// Pushes 0 to 2kPer+2 and pops kPer+1 values, leaving kPer+1 to 2kPer+2. The expected counts need
// kPer to be even. Erasing the even values then leaves the odd ones, kPer+1 through 2kPer+1, which
// makes kPer/2+1 values.
TEST(RowSequences, KeepOrderAcrossBlocksDropFromTheFrontAndEraseInPlace) {
    constexpr std::size_t kPer = CRowSequences::kPerBlock;
    CRowSequences rows;
    for (std::uint32_t i = 0; i < 2 * kPer + 3; ++i) ASSERT_TRUE(rows.push_back(i));
    for (std::size_t i = 0; i < kPer + 1; ++i) rows.pop_front();
    ASSERT_EQ(rows.size(), kPer + 2);
    EXPECT_EQ(rows.front(), kPer + 1);
    EXPECT_EQ(rows[kPer + 1], 2 * kPer + 2);
    rows.EraseIf([](std::uint32_t row) { return row % 2 == 0; });
    ASSERT_EQ(rows.size(), kPer / 2 + 1);
    EXPECT_EQ(rows.front(), kPer + 1);
    EXPECT_EQ(rows[rows.size() - 1], 2 * kPer + 1);
    // ForEach passes each value by reference, so the change is made in place and the front becomes
    // kPer.
    rows.ForEach([](std::uint32_t& row) { row -= 1; });
    EXPECT_EQ(rows.front(), kPer);
    // Erasing everything leaves the sequence empty, and it can still be pushed to afterwards.
    rows.EraseIf([](std::uint32_t) { return true; });
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(rows.push_back(9));
    EXPECT_EQ(rows[0], 9u);
}

TEST(HistoryStore, ASourceGivesItsBlocksBackWhenItsHistoryIsEmptied) {
    CEventLoggerSource source(nullptr);
    // Keys cycle through 300 values while 3 * kSlots records fill at least three blocks.
    for (std::uint32_t i = 0; i < 3 * CSlotBlock::kSlots; ++i) source.OnEvent(i % 300, 1, 5, 2, 1);
    EXPECT_GE(source.HistoryBytes(), 3 * CHistoryStore::kBlockBytes);
    source.EmptyHistory();
    EXPECT_LT(source.HistoryBytes(), CHistoryStore::kBlockBytes) << "only the shapes' small table";
    EXPECT_LE(CHistoryStore::SpareBlocks(), CHistoryStore::kSpareBlocks) << "the rest went back to the system";
}

// Each of the 500 priorities gives a different shape, because the shape holds the priority itself.
// Round 0 numbers them 0 to 499 in the order first seen. Rounds 1 and 2 must get the same numbers
// back, and Count stays at 500.
TEST(ShapeTable, KeepsEachShapeOnceAndGivesItBack) {
    CShapeTable shapes;
    std::vector<SHistoryShape> seen;
    for (int round = 0; round < 3; ++round)
        for (std::int32_t priority = -50; priority < 450; ++priority) {
            const SHistoryShape shape{static_cast<std::uint32_t>(priority & 7), priority, priority % 5};
            const std::uint32_t number = shapes.Intern(shape);
            if (round == 0) {
                EXPECT_EQ(number, seen.size()) << "numbered in the order first seen";
                seen.push_back(shape);
            }
            EXPECT_EQ(shapes.Shape(number), shape);
            EXPECT_EQ(shapes.Intern(shape), number) << "the same shape twice in a row";
        }
    EXPECT_EQ(shapes.Count(), seen.size());
}

// The view's window: keeps posted messages until the test runs them.
struct Window final : IMessageTarget {
    // Only wParam is kept, because the rows take just that through OnQueueMessage. Sent messages
    // are ignored.
    void PostMessage(std::uint32_t, std::uintptr_t wParam, std::intptr_t) override { posted.push_back(wParam); }
    void SendMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
    std::deque<std::uintptr_t> posted;
};

// Counts event-name lookups. While fail is set, the event and group lookups still fill in a name
// but report failure.
struct Resolver final : INameResolver {
    bool EventName(std::uint32_t id, std::string* name) override {
        ++eventCalls;
        *name = "Event " + std::to_string(id);
        return !fail;
    }
    bool ResourceName(std::uint32_t, std::string*) override { return true; }
    bool GroupName(std::uint32_t group, std::string* name) override {
        *name = "Group " + std::to_string(group);
        return !fail;
    }
    bool AtomicObjectName(std::uint32_t, std::string*) override { return true; }
    int eventCalls = 0;
    bool fail = false;
};

// rows is declared last because it holds references to document, source and window. Members are
// built in declaration order, so those three already exist when rows is built.
struct KeptRows : ::testing::Test {
    KeptRows() { document.Initialise(&project); }
    // Drains the queue, and also runs any message posted while it is draining, because the loop
    // checks for emptiness again each time.
    void Run() {
        while (!window.posted.empty()) {
            const std::uintptr_t id = window.posted.front();
            window.posted.pop_front();
            rows.OnQueueMessage(id);
        }
    }
    CTestProject project;
    CEventLoggerViewerDoc document;
    CEventLoggerSource source{nullptr};
    Window window;
    // The rows hand over generic records, so the cell function casts back to the event record
    // before formatting it.
    CLoggerRows rows{document, source, window, [](const CInfoContainer& r, std::int32_t column) {
                         return EventCellText(static_cast<const CEventInfoContainer&>(r), column);
                     }};
};

// The first lookup fails. Of the next 200 records, alternating between 0x20001 and 0x20002, the
// failed key is asked once more and the new key once, which makes 3 calls in all.
TEST_F(KeptRows, TheEditorIsAskedOncePerKeyAndAgainOnlyAfterAnError) {
    Resolver resolver;
    project.bReadsFromEditor = true;
    project.pResolver = &resolver;
    rows.Start();
    resolver.fail = true;
    source.OnEvent(0x00020001, 1, 5, 2, 1);
    Run();
    EXPECT_EQ(resolver.eventCalls, 1);
    resolver.fail = false;
    for (int i = 0; i < 200; ++i) source.OnEvent(0x00020001u + static_cast<std::uint32_t>(i % 2), 1, 5, 2, 1);
    Run();
    EXPECT_EQ(resolver.eventCalls, 3) << "the failed key asked again once, the other key once";
    ASSERT_EQ(rows.RowCount(), 201u);
    // Rows 0 and 1 are the newest records and row 200 is the oldest, the one whose first lookup
    // failed. All three show the resolved names.
    for (const std::size_t row : {std::size_t{0}, std::size_t{1}, std::size_t{200}}) {
        const TInfoPtr<CInfoContainer> record = rows.Row(row);
        const auto& event = static_cast<const CEventInfoContainer&>(*record);
        EXPECT_EQ(event.Name(), "Event " + std::to_string(event.EventId())) << "every record of a key, before or after";
        EXPECT_EQ(event.GroupName(), "Group 2");
    }
}

// The observer a view's table is: how many of its oldest rows went.
struct RemovedRows final : ILoggerRowsObserver {
    void RowsInsertedAtTop(std::size_t) override {}
    void RowsReset() override { ++resets; }
    void RowsRemovedAtBottom(std::size_t count) override { removed += count; }
    std::size_t removed = 0;
    int resets = 0;
};

// Two full blocks hold 2 * kSlots records with nothing dropped. Ten more need a third block, so
// the oldest block's kSlots records go. The oldest row left reads 0X10000, which makes kSlots
// 0x10000, and the newest reads 0X20009.
TEST_F(KeptRows, PastItsMemoryBudgetAHistoryDropsItsOldestBlockAndTheRowsFollow) {
    constexpr std::uint32_t kSlots = CSlotBlock::kSlots;
    RemovedRows observer;
    rows.SetObserver(&observer);
    source.SetMemoryBudget(1);  // raised to the least: two blocks
    rows.Start();
    for (std::uint32_t i = 0; i < 2 * kSlots; ++i) source.OnEvent(i, 1, 5, 2, 1);
    Run();
    ASSERT_EQ(rows.RowCount(), 2u * kSlots);
    EXPECT_EQ(source.DroppedCount(), 0u);

    for (std::uint32_t i = 2 * kSlots; i < 2 * kSlots + 10; ++i) source.OnEvent(i, 1, 5, 2, 1);
    // A slack of 65536 bytes above two blocks is allowed.
    EXPECT_LE(source.HistoryBytes(), 2 * CHistoryStore::kBlockBytes + 65536) << "the budget holds, views or not";
    EXPECT_EQ(source.DroppedCount(), kSlots) << "the oldest block's records, counted";
    EXPECT_EQ(source.HistorySize(), kSlots + 10u);
    Run();
    EXPECT_EQ(observer.removed, kSlots) << "the view's oldest rows went with their records";
    ASSERT_EQ(rows.RowCount(), kSlots + 10u);
    EXPECT_EQ(rows.Cell(rows.RowCount() - 1, EVENT_COLUMN_ID), "0X10000") << "the oldest row left is the oldest kept";
    EXPECT_EQ(rows.Cell(0, EVENT_COLUMN_ID), "0X20009");

    // A paused list keeps its rows until its records go, then drops them when asked.
    rows.DisableRefresh();
    // With refresh off, kSlots more records push out the next block. DropGoneRows removes the
    // kSlots rows whose records went and leaves 10.
    for (std::uint32_t i = 0; i < kSlots; ++i) source.OnEvent(i, 1, 5, 2, 1);
    EXPECT_EQ(rows.DropGoneRows(), kSlots);
    EXPECT_EQ(rows.RowCount(), 10u);

    source.EmptyHistory();
    // Emptying the history resets the dropped count to zero.
    EXPECT_EQ(source.DroppedCount(), 0u) << "an emptied history starts counting again";
    // Detached because the local observer is destroyed before the fixture's rows.
    rows.SetObserver(nullptr);
}

// Rows keep their records after EmptyHistory: five rows remain, and the oldest, row 4, still shows
// id 1. The blocks are given back only once both the list and the history are emptied.
TEST_F(KeptRows, RowsKeepTheirRecordsWhenTheHistoryGoesAndGiveThemBackWhenEmptied) {
    rows.Start();
    for (std::uint32_t id = 1; id <= 5; ++id) source.OnEvent(id, 1, 7, 2, 1);
    Run();
    source.EmptyHistory();
    EXPECT_EQ(source.HistorySize(), 0u);
    ASSERT_EQ(rows.RowCount(), 5u);
    EXPECT_EQ(rows.Cell(4, EVENT_COLUMN_ID), "0X1") << "the oldest row still shows its record";
    EXPECT_EQ(rows.Cell(0, EVENT_COLUMN_PRIORITY), "0X7");
    EXPECT_GE(source.HistoryBytes(), CHistoryStore::kBlockBytes) << "kept for the rows";

    source.OnEvent(6, 1, 7, 2, 1);
    Run();
    EXPECT_EQ(rows.Cell(0, EVENT_COLUMN_ID), "0X6");
    rows.EmptyList();
    source.EmptyHistory();
    EXPECT_LT(source.HistoryBytes(), CHistoryStore::kBlockBytes) << "no row and no history: the blocks went back";
}

// A window that can wait, as the application's does: its later messages are kept
// apart until the test lets the tick pass.
struct PacedWindow final : IMessageTarget {
    // Delayed messages go into later, apart from posted ones. Any delay must be positive.
    void PostMessage(std::uint32_t, std::uintptr_t wParam, std::intptr_t) override { posted.push_back(wParam); }
    void SendMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
    bool PostMessageAfter(std::uint32_t ms, std::uint32_t, std::uintptr_t wParam, std::intptr_t) override {
        EXPECT_GT(ms, 0u);
        later.push_back(wParam);
        return true;
    }
    std::deque<std::uintptr_t> posted, later;
};

// The first record after a quiet time posts a message at once, and taking it schedules a look one
// tick later. 79 records within that tick post nothing. The tick takes 51 of them, and the
// remaining 28 are posted at once, since 51 + 28 = 79.
TEST(PacedRows, AStreamWakesTheViewOnceATickAndALoneRecordAtOnce) {
    CTestProject project;
    CEventLoggerViewerDoc document;
    document.Initialise(&project);
    CEventLoggerSource source(nullptr);
    PacedWindow window;
    // The cell text is irrelevant here, so the function returns an empty string.
    CLoggerRows rows(document, source, window, [](const CInfoContainer&, std::int32_t) { return std::string(); });
    // Drains one queue and collects what each OnQueueMessage call returns: the number of records
    // taken per message.
    const auto run = [&](std::deque<std::uintptr_t>& messages) {
        std::vector<std::size_t> batches;
        while (!messages.empty()) {
            const std::uintptr_t id = messages.front();
            messages.pop_front();
            batches.push_back(rows.OnQueueMessage(id));
        }
        return batches;
    };
    rows.Start();
    source.OnEvent(1, 1, 5, 2, 1);
    ASSERT_EQ(window.posted.size(), 1u) << "a record after a quiet time wakes the view at once";
    EXPECT_EQ(run(window.posted), std::vector<std::size_t>{1});
    ASSERT_EQ(window.later.size(), 1u) << "caught up after taking records: it looks again a tick later";

    for (std::uint32_t id = 2; id <= 80; ++id) source.OnEvent(id, 1, 5, 2, 1);
    EXPECT_TRUE(window.posted.empty()) << "records within the tick wake nobody";
    EXPECT_EQ(run(window.later), (std::vector<std::size_t>{51}));
    EXPECT_EQ(run(window.posted), (std::vector<std::size_t>{28})) << "more than a bite: the rest at once";
    EXPECT_EQ(rows.RowCount(), 80u);

    // A tick that finds nothing new takes 0 and schedules no further look, so the next record
    // posts a message at once.
    EXPECT_EQ(run(window.later), (std::vector<std::size_t>{0})) << "a tick with nothing new";
    EXPECT_TRUE(window.later.empty()) << "and the view waits without looking again";
    source.OnEvent(81, 1, 5, 2, 1);
    EXPECT_EQ(run(window.posted), std::vector<std::size_t>{1}) << "so the next record wakes it at once";
    EXPECT_EQ(rows.RowCount(), 81u);
}

}  // namespace

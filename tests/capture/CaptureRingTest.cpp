// The ring of the last minutes: what it saves opens as a capture whose records from
// the first kept one on, and the tables after each, are those of a capture written
// of the same session; it drops its oldest records by time and by its bound, and a
// save that cannot be written leaves nothing.

#include <algorithm>
#include <atomic>
#include <thread>

#include "CaptureTestFiles.h"
#include "capture/CaptureRing.h"

namespace {

// A record read back, with the tables as of it.
struct SRead {
    SCaptureRecord record;
    CCaptureTables tables;
};

struct SCapture {
    SCaptureHeader header;
    std::vector<SRead> records;
};

::testing::AssertionResult ReadWhole(const std::string& bytes, SCapture* capture) {
    std::istringstream in(bytes);
    CCaptureReader reader;
    std::string error;
    if (!reader.Open(in, &error)) return ::testing::AssertionFailure() << "does not open: " << error;
    capture->header = reader.Header();
    SCaptureRecord record;
    while (reader.Next(&record)) capture->records.push_back({record, reader.Tables()});
    if (reader.LostBytes() || reader.Cut()) return ::testing::AssertionFailure() << reader.LossText();
    return ::testing::AssertionSuccess();
}

std::string Saved(CCaptureRing& ring) {
    std::ostringstream out;
    std::string error;
    EXPECT_TRUE(ring.Save(out, CaptureTestHeader(), &error)) << error;
    return out.str();
}

// The ring's file against the writer's: it begins with the tables as polls at its
// start, then holds the writer's last `kept` records, each with the same tables.
void ExpectTheWritersTail(const SCapture& ring, const SCapture& written, std::uint64_t kept) {
    ASSERT_LE(kept, written.records.size());
    ASSERT_GE(ring.records.size(), kept);
    const std::size_t polls = ring.records.size() - kept;
    const std::size_t first = written.records.size() - kept;
    for (std::size_t i = 0; i < polls; ++i) {
        EXPECT_EQ(ring.records[i].record.eKind, CAPTURE_TABLE) << "record " << i;
        EXPECT_EQ(ring.records[i].record.llTimeMs, ring.header.llStartMs) << "record " << i;
    }
    const CCaptureTables before = first ? written.records[first - 1].tables : CCaptureTables();
    EXPECT_EQ(polls ? ring.records[polls - 1].tables : CCaptureTables(), before) << "the tables the file starts with";
    for (std::size_t i = 0; i < kept; ++i) {
        const SRead& got = ring.records[polls + i];
        const SRead& want = written.records[first + i];
        ASSERT_EQ(got.record, want.record) << "kept record " << i << " of " << kept;
        ASSERT_EQ(got.tables, want.tables) << "the tables after kept record " << i << " of " << kept;
    }
}

// The game's session with its loaded set polled only at first: the set stays what
// that poll brought, however long ago it was.
std::vector<SCaptureStep> LoadedPolledOnce(std::vector<SCaptureStep> steps) {
    bool seen = false;
    std::erase_if(steps, [&](const SCaptureStep& step) {
        if (step.record.eKind != CAPTURE_TABLE || step.record.values[0] != CAPTURE_TABLE_LOADED) return false;
        return std::exchange(seen, true);
    });
    return steps;
}

using CaptureRing = CaptureFolder;

TEST_F(CaptureRing, ASavedRingReadsBackAsTheWrittenCaptureFromItsFirstKeptRecord) {
    const std::int64_t start = CaptureTestHeader().llStartMs;
    struct Case {
        const char* what;
        std::int64_t keepMs;
        std::vector<SCaptureStep> steps;
        bool dropsOld;
    };
    const Case cases[] = {
        {"everything kept", 10 * 60'000, CaptureGameSession(start, 240, 3), false},
        {"a minute of three, the loaded set polled three minutes ago", 60'000,
         LoadedPolledOnce(CaptureGameSession(start, 180, 4)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SCapture written, saved;
        ASSERT_TRUE(ReadWhole(Write(c.steps), &written));
        CCaptureRing ring(c.keepMs);
        for (const SCaptureStep& step : c.steps) Put(ring, step);
        ASSERT_TRUE(ReadWhole(Saved(ring), &saved));
        ExpectTheWritersTail(saved, written, ring.Records());

        const std::int64_t newest = c.steps.back().record.llTimeMs;
        EXPECT_EQ(ring.Span(), (SCaptureSpan{saved.header.llStartMs, newest}));
        if (!c.dropsOld) {
            EXPECT_EQ(ring.Records(), written.records.size());
            EXPECT_EQ(saved.header.llStartMs, c.steps.front().record.llTimeMs);
            continue;
        }
        // At least the ring's length, at most a segment (a tenth of it) more.
        EXPECT_LE(saved.header.llStartMs, newest - c.keepMs);
        EXPECT_GT(saved.header.llStartMs, newest - c.keepMs - c.keepMs / 10);
        EXPECT_FALSE(saved.records[saved.records.size() - ring.Records()].tables.Rows(CAPTURE_TABLE_LOADED).empty());
    }
}

TEST_F(CaptureRing, ItsBytesStayWithinTheBoundAndWhatItKeepsStillReadsBack) {
    const std::int64_t start = CaptureTestHeader().llStartMs;
    std::vector<SCaptureStep> steps = CaptureGameSession(start, 600, 5);
    // Scene notices of 6 KiB now and then, and early on one longer than the bound itself.
    for (std::size_t i = 0; i < steps.size(); i += 97) {
        SCaptureStep scene;
        scene.record.eKind = CAPTURE_SCENE;
        scene.record.llTimeMs = steps[i].record.llTimeMs;
        scene.record.values[0] = 1;
        scene.record.payload.assign(i == 97 ? 100'000 : 6'000, static_cast<char>('a' + i % 26));
        steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(i), scene);
    }
    CCaptureRing ring(60 * 60'000, QV_CAPTURE_RING_MIN_BYTES);
    for (const SCaptureStep& step : steps) {
        Put(ring, step);
        ASSERT_LE(ring.Bytes(), QV_CAPTURE_RING_MIN_BYTES);
    }
    EXPECT_GT(ring.Dropped(), 0u);  // the segment that held the long notice
    SCapture written, saved;
    ASSERT_TRUE(ReadWhole(Write(steps), &written));
    ASSERT_TRUE(ReadWhole(Saved(ring), &saved));
    EXPECT_GT(ring.Records(), 100u);
    EXPECT_LT(ring.Records(), written.records.size() / 4);
    ExpectTheWritersTail(saved, written, ring.Records());

    // A notice past the longest record is not kept, and leaves the rest as it was.
    const std::uint64_t kept = ring.Records();
    SCaptureRecord huge = steps.back().record;
    huge.eKind = CAPTURE_SCENE;
    huge.payload.assign(QV_CAPTURE_MAX_PAYLOAD + 1, 'x');
    const std::uint64_t dropped = ring.Dropped();
    ring.Add(huge);
    EXPECT_EQ(ring.Dropped(), dropped + 1);
    EXPECT_EQ(ring.Records(), kept);
}

TEST_F(CaptureRing, AnEmptyRingSavesACaptureWithoutRecords) {
    CCaptureRing ring(60'000);
    EXPECT_EQ(ring.Span(), SCaptureSpan{});
    std::string error;
    ASSERT_TRUE(ring.Save(path, CaptureTestHeader(), &error)) << error;
    SCapture saved;
    ASSERT_TRUE(ReadWhole(Bytes(), &saved));
    EXPECT_EQ(saved.header, CaptureTestHeader());
    EXPECT_TRUE(saved.records.empty());
}

TEST_F(CaptureRing, ASaveThatCannotBeWrittenSaysWhyAndLeavesNothing) {
    CCaptureRing ring(60'000);
    for (const SCaptureStep& step : CaptureGameSession(CaptureTestHeader().llStartMs, 20)) Put(ring, step);
    std::filesystem::create_directories(dir / "taken.qvc");
    const std::string targets[] = {(dir / "missing" / "r.qvc").string(), (dir / "taken.qvc").string()};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        std::string error;
        EXPECT_FALSE(ring.Save(target, CaptureTestHeader(), &error));
        EXPECT_NE(error.find(std::filesystem::path(target).parent_path().string()), std::string::npos) << error;
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) left.push_back(entry.path().string());
        EXPECT_EQ(left, std::vector<std::string>{(dir / "taken.qvc").string()});
    }
    // The ring is as it was: a save where it can be written holds its records.
    std::string error;
    ASSERT_TRUE(ring.Save(path, CaptureTestHeader(), &error)) << error;
    SCapture saved;
    ASSERT_TRUE(ReadWhole(Bytes(), &saved));
    EXPECT_GE(saved.records.size(), ring.Records());
}

TEST_F(CaptureRing, SavesWhileTwoThreadsAddGiveWholeCaptures) {
    CCaptureRing ring(60'000, 1u << 20);
    const std::int64_t start = CaptureTestHeader().llStartMs;
    std::atomic<bool> done{false};
    const auto feed = [&](std::uint32_t seed) {
        const std::vector<SCaptureStep> steps = CaptureGameSession(start, 300, seed);
        for (int round = 0; round < 2; ++round)
            for (const SCaptureStep& step : steps) Put(ring, step);
    };
    std::thread a(feed, 7), b(feed, 8);
    std::thread watcher([&] {
        while (!done) {
            (void)ring.Bytes(), (void)ring.Records(), (void)ring.Span();
            std::this_thread::yield();
        }
    });
    while (ring.Records() < 500) std::this_thread::yield();
    for (int i = 0; i < 12; ++i) {
        SCapture saved;
        ASSERT_TRUE(ReadWhole(Saved(ring), &saved)) << "save " << i;
        EXPECT_FALSE(saved.records.empty());
    }
    a.join();
    b.join();
    done = true;
    watcher.join();
    SCapture saved;
    ASSERT_TRUE(ReadWhole(Saved(ring), &saved));
    EXPECT_GE(saved.records.size(), ring.Records());
    EXPECT_LE(ring.Bytes(), 1u << 20);
}

}  // namespace

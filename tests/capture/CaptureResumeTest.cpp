// A reader that starts again at a sync point, or stops at a time: the polled
// tables as of any moment of a session, read from the nearest sync point before
// it, are those read from the file's start; a later limit reads on from where
// the reader stopped.

#include <algorithm>

#include "CaptureTestFiles.h"

namespace {

struct SyncPoint {
    std::uint64_t offset;
    std::int64_t timeMs;
};

// Where the file's sync points start, and their times.
std::vector<SyncPoint> SyncPoints(const std::string& bytes) {
    std::vector<SyncPoint> points;
    // A sync point starts with a zero byte and "SYNC", followed by its time in eight bytes.
    const std::string mark("\0SYNC", 5);
    for (std::size_t at = bytes.find(mark); at != std::string::npos; at = bytes.find(mark, at + 1)) {
        std::uint64_t time = 0;
        // The time is read with its first byte as the least significant: the bytes 10 27 00 00 00
        // 00 00 00 (hex) give 10000.
        for (int i = 7; i >= 0; --i) time = time << 8 | static_cast<unsigned char>(bytes[at + 5 + static_cast<std::size_t>(i)]);
        points.push_back({at, static_cast<std::int64_t>(time)});
    }
    return points;
}

// The tables as the polls up to and including the time gave them.
CTableModel PolledUpTo(const std::vector<SCaptureStep>& steps, std::int64_t ms) {
    CTableModel model;
    // Steps at exactly `ms` count too, as they do for the reader's StopAfter.
    for (const SCaptureStep& step : steps)
        if (step.record.llTimeMs <= ms) model.Poll(step);
    return model;
}

using CaptureResume = CaptureFolder;

TEST_F(CaptureResume, TheTablesAtAMomentReadFromAnySyncPointBeforeItAreThoseFromTheStart) {
    const std::int64_t start = CaptureTestHeader().llStartMs;
    const std::vector<SCaptureStep> steps = CaptureGameSession(start, 330);
    const std::string bytes = Write(steps);
    const std::vector<SyncPoint> syncs = SyncPoints(bytes);
    // A 330-second session must hold at least four sync points for the moments below.
    ASSERT_GE(syncs.size(), 4u);

    // The moments: inside the first second, exactly at a sync point's time, a millisecond after
    // it, between sync points, and the session's last millisecond.
    const std::int64_t moments[] = {start + 500, syncs[1].timeMs, syncs[1].timeMs + 1, syncs[2].timeMs + 7'250,
                                    start + 329'999};
    for (const std::int64_t ms : moments) {
        const CTableModel polled = PolledUpTo(steps, ms);
        // From the start, and from every sync point at or before the moment.
        std::vector<std::uint64_t> offsets = {0};
        for (const SyncPoint& sync : syncs)
            if (sync.timeMs <= ms) offsets.push_back(sync.offset);
        for (const std::uint64_t offset : offsets) {
            std::istringstream in(bytes);
            CCaptureReader reader;
            std::string error;
            ASSERT_TRUE(reader.Open(in, &error)) << error;
            // Offset 0 stands for reading from the file's start, with no ResumeAt.
            if (offset) {
                ASSERT_TRUE(reader.ResumeAt(offset));
            }
            reader.StopAfter(ms);
            SCaptureRecord record;
            std::int64_t last = 0;
            while (reader.Next(&record)) last = record.llTimeMs;
            // No record read may lie past the limit, and the tables must match the polls up to the
            // moment, whatever the starting point.
            EXPECT_LE(last, ms);
            EXPECT_TRUE(polled.Holds(reader.Tables())) << "at " << ms - start << " ms from offset " << offset;
            EXPECT_EQ(reader.DamagedStretches(), 0u);
        }
    }
}

TEST_F(CaptureResume, ALaterLimitReadsOnFromWhereTheReaderStopped) {
    const std::int64_t start = CaptureTestHeader().llStartMs;
    const std::vector<SCaptureStep> steps = CaptureGameSession(start, 60);
    const std::string bytes = Write(steps);
    std::istringstream in(bytes);
    CCaptureReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(in, &error)) << error;
    std::size_t read = 0;
    SCaptureRecord record;
    // The same limit twice must read nothing the second time; INT64_MAX reads to the end.
    for (const std::int64_t ms : {start + 10'000, start + 10'000, start + 31'500, INT64_MAX}) {
        reader.StopAfter(ms);
        while (reader.Next(&record)) {
            ASSERT_LT(read, steps.size());
            EXPECT_TRUE(SameRecord(record, steps[read])) << "record " << read;
            ++read;
        }
        const auto upTo = static_cast<std::size_t>(std::count_if(
            steps.begin(), steps.end(), [ms](const SCaptureStep& step) { return step.record.llTimeMs <= ms; }));
        EXPECT_EQ(read, upTo) << "every record up to the limit, none after it, each once";
        EXPECT_TRUE(PolledUpTo(steps, ms).Holds(reader.Tables()));
        EXPECT_FALSE(reader.Cut());
    }
}

TEST_F(CaptureResume, AnOffsetThatHoldsNoSyncPointReadsAsDamageUpToTheNext) {
    const std::int64_t start = CaptureTestHeader().llStartMs;
    const std::vector<SCaptureStep> steps = CaptureGameSession(start, 200);
    const std::string bytes = Write(steps);
    const std::vector<SyncPoint> syncs = SyncPoints(bytes);
    ASSERT_GE(syncs.size(), 3u);
    std::istringstream in(bytes);
    CCaptureReader reader;
    std::string error;
    ASSERT_TRUE(reader.Open(in, &error)) << error;
    // The offset lies 100 bytes before a sync point, in the middle of records.
    ASSERT_TRUE(reader.ResumeAt(syncs[1].offset - 100));
    SCaptureRecord record;
    ASSERT_TRUE(reader.Next(&record));
    // Everything before that sync point is skipped as one damaged stretch.
    EXPECT_GE(record.llTimeMs, syncs[1].timeMs) << "nothing before the sync point";
    EXPECT_EQ(reader.DamagedStretches(), 1u);
    while (reader.Next(&record)) {
    }
    // The tables read to the end must equal those of every poll, since each table step holds its
    // rows whole.
    EXPECT_TRUE(PolledUpTo(steps, INT64_MAX).Holds(reader.Tables())) << "the tables whole from the sync point on";
}

}  // namespace

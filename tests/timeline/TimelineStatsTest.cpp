// Statistics in regular buckets: each bucket handed out once the records pass its
// end, the empty ones between too, the last at Finish; the counts by kind and
// type; the levels of the last poll in a bucket and none without one; a record
// arriving late; a live feed's clock moving the buckets on.

#include <gtest/gtest.h>

#include "timeline/TimelineStats.h"

namespace {

// A millisecond time above 32 bits that is a whole multiple of every bucket width used below, so
// the first bucket of each test starts exactly here.
constexpr std::int64_t kStart = 1'765'000'000'000;

SCaptureRecord Of(ECaptureKind kind, std::int64_t ms, std::int64_t v0 = 0, std::int64_t v1 = 0) {
    SCaptureRecord r;
    r.eKind = kind;
    r.llTimeMs = ms;
    // values has five slots. Only the first two are set here and the rest are zeroed, so nothing
    // left over from construction reaches the counts.
    r.values = {v0, v1, 0, 0, 0};
    return r;
}

// The sink captures this, so the Collected object has to outlive the stats that call it. Each test
// declares it first, so it is destroyed last.
struct Collected {
    std::vector<STimelineStatsBucket> buckets;
    CTimelineStats::Sink Sink() {
        return [this](const STimelineStatsBucket& b) { buckets.push_back(b); };
    }
};

TEST(TimelineStats, BucketsComeOutInOrderWithoutHolesCountingEachKind) {
    Collected out;
    // Buckets are 1000 ms wide. All eight records below fall in [kStart, kStart + 1000), and
    // nothing leaves until a later record closes that bucket.
    CTimelineStats stats(1000, out.Sink());
    stats.Add(Of(CAPTURE_EVENT, kStart + 10, 0x10001, 3));
    stats.Add(Of(CAPTURE_EVENT, kStart + 20, 0x10001, 3));
    stats.Add(Of(CAPTURE_EVENT, kStart + 999, 0x10002, 12));
    stats.Add(Of(CAPTURE_RESOURCE, kStart + 500));
    // Of the three loading records, one counts as a load and one as an unload. The one whose
    // second value is 0 counts as neither, which gives 1 and 1 below.
    stats.Add(Of(CAPTURE_LOADING, kStart + 600, 1, 4));
    stats.Add(Of(CAPTURE_LOADING, kStart + 601, 1, 5));
    stats.Add(Of(CAPTURE_LOADING, kStart + 602, 1, 0)) ;  // an API load: not the engine's
    stats.Add(Of(CAPTURE_MIXER_CHANGE, kStart + 700, CAPTURE_MIXER_MUTE, 0x20001));
    EXPECT_TRUE(out.buckets.empty()) << "the bucket is open until a record passes its end";
    // This record is at kStart + 3500. It closes bucket 0 and also hands out the empty buckets at
    // +1000 and +2000. Bucket +3000 stays open.
    stats.Add(Of(CAPTURE_EVENT, kStart + 3500, 0x10001, 3));
    ASSERT_EQ(out.buckets.size(), 3u) << "the empty seconds between are handed out too";
    const STimelineStatsBucket& first = out.buckets[0];
    EXPECT_EQ(first.llStartMs, kStart);
    EXPECT_EQ(first.llWidthMs, 1000);
    EXPECT_EQ(first.ullEvents, 3u);
    // The event types come from the second value: two records of type 3 and one of type 12.
    EXPECT_EQ(first.eventsByType, (std::map<std::int64_t, std::uint64_t>{{3, 2}, {12, 1}}));
    EXPECT_EQ(first.ullResources, 1u);
    EXPECT_EQ(first.ullLoads, 1u);
    EXPECT_EQ(first.ullUnloads, 1u);
    EXPECT_EQ(first.ullMixerChanges, 1u);
    EXPECT_EQ(first.levels.mask, 0u) << "no poll, no levels";
    for (int i : {1, 2}) {
        STimelineStatsBucket empty;
        empty.llStartMs = kStart + i * 1000;
        empty.llWidthMs = 1000;
        // An empty bucket equals a default-built one with only its start and width filled in, so
        // it carries no counts and no level mask.
        EXPECT_EQ(out.buckets[static_cast<std::size_t>(i)], empty);
    }
    stats.Finish();
    ASSERT_EQ(out.buckets.size(), 4u);
    EXPECT_EQ(out.buckets[3].llStartMs, kStart + 3000);
    EXPECT_EQ(out.buckets[3].ullEvents, 1u);
    // Calling Finish a second time must not hand out the already-closed bucket again.
    stats.Finish();
    EXPECT_EQ(out.buckets.size(), 4u) << "nothing open, nothing handed out";
}

TEST(TimelineStats, LevelsAreTheLastPollsInTheBucketTableByTable) {
    Collected out;
    // Buckets are 250 ms wide. The polls at +10, +20 and +200 share the first bucket, and the poll
    // at +300 falls in the second.
    CTimelineStats stats(250, out.Sink());
    SCaptureRow audible;
    audible.fields[QV_VOICE_WORD_STATUS] = QV_VOICE_AUDIBLE;
    stats.AddTable(CAPTURE_TABLE_VOICES, kStart + 10, {audible, audible});
    stats.AddTable(CAPTURE_TABLE_OBJECTS, kStart + 20, std::vector<SCaptureRow>(4));
    stats.AddTable(CAPTURE_TABLE_VOICES, kStart + 200, {audible});
    stats.AddTable(CAPTURE_TABLE_MICROPHONES, kStart + 300, std::vector<SCaptureRow>(1));
    stats.Finish();
    ASSERT_EQ(out.buckets.size(), 2u);
    const STimelineLevels& first = out.buckets[0].levels;
    // The voices table is polled twice in the first bucket, with two rows and then one. Only the
    // last poll counts, so audible is 1.
    EXPECT_EQ(first.Get(TIMELINE_VOICES_AUDIBLE), 1) << "the later poll";
    EXPECT_EQ(first.Get(TIMELINE_OBJECTS), 4);
    EXPECT_FALSE(first.Has(TIMELINE_MICROPHONES));
    EXPECT_FALSE(first.Has(TIMELINE_LOADED_BYTES));
    const STimelineLevels& second = out.buckets[1].levels;
    EXPECT_EQ(second.mask, 1u << TIMELINE_MICROPHONES) << "levels are not carried into the next bucket";
}

TEST(TimelineStats, ALateRecordCountsInTheOpenBucketAndTheClockMovesBucketsOn) {
    Collected out;
    // Buckets are 100 ms wide. The first record at +150 opens [kStart + 100, kStart + 200). The
    // record at +40 belongs to an earlier bucket but is counted in the open one instead.
    CTimelineStats stats(100, out.Sink());
    stats.Add(Of(CAPTURE_EVENT, kStart + 150, 1, 1));
    stats.Add(Of(CAPTURE_EVENT, kStart + 40, 1, 1));  // from another thread, after a newer one
    // At +199 the open bucket's end of +200 has not passed yet, so nothing is handed out.
    stats.AdvanceTo(kStart + 199);
    EXPECT_TRUE(out.buckets.empty());
    stats.AdvanceTo(kStart + 420);
    // At +420 the buckets starting at +100, +200 and +300 have all ended. The one at +400 stays
    // open until Finish.
    ASSERT_EQ(out.buckets.size(), 3u) << "the buckets ending by then, empty ones too";
    EXPECT_EQ(out.buckets[0].llStartMs, kStart + 100);
    EXPECT_EQ(out.buckets[0].ullEvents, 2u);
    EXPECT_EQ(out.buckets[2].llStartMs, kStart + 300);
    stats.Finish();
    EXPECT_EQ(out.buckets.size(), 4u) << "the open one, empty";
    EXPECT_EQ(out.buckets[3].llStartMs, kStart + 400);

    // Widths outside the allowed range are clamped to the limits, both 0 and 2^40 ms. No sink is
    // needed because nothing is added.
    EXPECT_EQ(CTimelineStats(0, nullptr).BucketMs(), QV_STATS_MIN_BUCKET_MS);
    EXPECT_EQ(CTimelineStats(1LL << 40, nullptr).BucketMs(), QV_STATS_MAX_BUCKET_MS);
}

}  // namespace

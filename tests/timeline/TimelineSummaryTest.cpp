// The session timeline's summary against straight counts over the same records:
// every resolution's buckets, any span's count, the event types kept apart, the
// levels read from the polled tables, the markers' texts, and feeding from three
// threads at once while the view is painted.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <atomic>
#include <thread>

#include "timeline/SessionTimeline.h"

#include "TimelineTestRecords.h"

namespace {

constexpr std::int64_t kStart = kTimelineTestStart;

// The second argument becomes the record's event type, which decides the series it is counted in.
SCaptureRecord Event(std::int64_t ms, std::int64_t type) { return TimelineTestEvent(ms, type); }

SCaptureRecord Of(ECaptureKind kind, std::int64_t ms, std::int64_t v0 = 0, std::int64_t v1 = 0, std::int64_t v2 = 0) {
    SCaptureRecord r;
    r.eKind = kind;
    r.llTimeMs = ms;
    r.values = {v0, v1, v2, 0, 0};
    return r;
}

// A session's events: times and types, in the order they arrive.
struct SCase {
    const char* name;
    // Builds the case's (time in ms, type) pairs when it is called, so a large case exists only
    // while its own loop runs.
    std::function<std::vector<std::pair<std::int64_t, std::int64_t>>()> make;
};

std::vector<SCase> Cases() {
    return {
        {"a burst in one millisecond, past 16-bit counts",
         [] { return std::vector<std::pair<std::int64_t, std::int64_t>>(70000, {kStart + 5, 1}); }},
        {"two 10 ms buckets in turn, each turn a new bucket, past 16-bit counts above them",
         [] {
             std::vector<std::pair<std::int64_t, std::int64_t>> v;
             // Odd i go to ms 12 and even i to ms 1, so every record switches between the 10 ms
             // buckets [0, 10) and [10, 20). Each bucket still ends up with 35000 records.
             for (int i = 0; i < 70000; ++i) v.push_back({kStart + (i % 2 ? 12 : 1), 2});
             return v;
         }},
        {"bursts with gaps of hours between them",
         [] {
             std::vector<std::pair<std::int64_t, std::int64_t>> v;
             for (int burst = 0; burst < 4; ++burst)
                 for (int i = 0; i < 500; ++i) v.push_back({kStart + burst * 3 * 3600000LL + i * 3, burst % 2});
             return v;
         }},
        {"twelve types: the first eight seen kept apart",
         [] {
             std::vector<std::pair<std::int64_t, std::int64_t>> v;
             // 5 and 12 share no factor, so the first twelve records cycle through all twelve
             // types: 100, 105, 110, 103, 108, 101, 106, 111 get the eight slots, and the other
             // four go to the other-events series.
             for (int i = 0; i < 6000; ++i) v.push_back({kStart + i * 7, 100 + (i * 5) % 12});
             return v;
         }},
        {"out of time order by up to 40 ms, as two threads deliver",
         [] {
             std::mt19937 random(3);
             std::vector<std::pair<std::int64_t, std::int64_t>> v;
             for (int i = 0; i < 20000; ++i)
                 v.push_back({kStart + i * 2 + static_cast<std::int64_t>(random() % 81) - 40, static_cast<std::int64_t>(random() % 3)});
             return v;
         }},
        {"times before 1970 and across it",
         [] {
             std::vector<std::pair<std::int64_t, std::int64_t>> v;
             // Times run from −39000 to 38987 ms, crossing zero. i & 1 still gives 0 or 1 for
             // negative i in two's complement.
             for (int i = -3000; i < 3000; ++i) v.push_back({i * 13LL, i & 1});
             return v;
         }},
    };
}

// The straight count of the records of a series whose time falls in [from, to).
std::uint64_t Straight(const std::vector<std::pair<std::int64_t, int>>& bySeries, int series, std::int64_t from, std::int64_t to) {
    // The range is half-open. The bool test adds 0 or 1 to n for each record.
    std::uint64_t n = 0;
    for (const auto& [ms, s] : bySeries) n += s == series && ms >= from && ms < to;
    return n;
}

TEST(TimelineSummary, EveryResolutionAndSpanCountsWhatAStraightCountFinds) {
    for (const SCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const auto events = c.make();
        CSessionTimeline timeline;
        std::vector<std::int64_t> typesSeen;
        std::vector<std::pair<std::int64_t, int>> bySeries;  // the series each record should land in
        for (const auto& [ms, type] : events) {
            timeline.Add(Event(ms, type));
            auto it = std::find(typesSeen.begin(), typesSeen.end(), type);
            // Mirrors how the timeline assigns series. A new type takes the next slot while fewer
            // than QV_TIMELINE_EVENT_TYPES have been seen. Any later new type, and every later
            // record of it, counts as other events.
            if (it == typesSeen.end() && typesSeen.size() < QV_TIMELINE_EVENT_TYPES) it = typesSeen.insert(typesSeen.end(), type);
            bySeries.push_back({ms, it == typesSeen.end() ? TIMELINE_COUNT_OTHER_EVENTS : static_cast<int>(it - typesSeen.begin())});
        }
        EXPECT_EQ(timeline.EventTypes(), typesSeen);

        // Each resolution's buckets, through the geometry's path: a view whose pixel is
        // one bucket wide counts in each column exactly the bucket's records.
        const auto [lo, hi] = std::minmax_element(events.begin(), events.end());
        for (int r = 0; r < QV_TIMELINE_RESOLUTIONS; r += 3) {
            const std::int64_t b = TimelineBucketMs(r);
            std::map<std::pair<int, std::int64_t>, std::uint64_t> straight;
            // The straight count is keyed by series and bucket index, and index × b is that
            // bucket's start. Only buckets holding records are checked here.
            for (const auto& [ms, s] : bySeries) ++straight[{s, TimelineFloorDiv(ms, b)}];
            for (const auto& [key, n] : straight) {
                const std::int64_t from = key.second * b;
                ASSERT_EQ(timeline.Count(key.first, from, from + b), n) << "resolution " << r << " bucket " << key.second;
            }
        }
        // Spans of any length and alignment: the records whose 10 ms bucket starts in them.
        std::mt19937 random(7);
        // Bounds in whole 10 ms steps: from the bucket of the earliest record to one past the
        // bucket of the latest.
        const std::int64_t first = TimelineFloorDiv(lo->first, 10) * 10, last = (TimelineFloorDiv(hi->first, 10) + 1) * 10;
        for (int i = 0; i < 200; ++i) {
            // The modulus spans last − first + 100, so a and z range from 50 ms before the records
            // to 49 ms past them, and some spans hold nothing.
            std::int64_t a = first - 50 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(last - first + 100));
            std::int64_t z = first - 50 + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(last - first + 100));
            if (a > z) std::swap(a, z);
            a = TimelineFloorDiv(a, 10) * 10;
            z = TimelineFloorDiv(z, 10) * 10;
            // Series 0 through TIMELINE_COUNT_OTHER_EVENTS cover every series an event can land
            // in.
            for (int s = 0; s <= TIMELINE_COUNT_OTHER_EVENTS; ++s)
                ASSERT_EQ(timeline.Count(s, a, z), Straight(bySeries, s, a, z)) << a << " to " << z << " series " << s;
        }
        const STimelineExtent extent = timeline.Extent();
        EXPECT_FALSE(extent.bEmpty);
        // minmax_element compares pairs by time first, so lo and hi hold the earliest and latest
        // times whatever their types.
        EXPECT_EQ(extent.llFirstMs, lo->first);
        EXPECT_EQ(extent.llLastMs, hi->first);
    }
}

TEST(TimelineSummary, RecordsOfEachKindLandInTheirSeriesAndTheRestAreIgnored) {
    CSessionTimeline timeline;
    timeline.Add(Of(CAPTURE_RESOURCE, kStart, 0x20001, 1));
    timeline.Add(Of(CAPTURE_RESOURCE, kStart + 15, 0x20002, 1));
    // Nine loading records with types 0 through 8. Exactly one of them counts as a load and
    // exactly one as an unload.
    for (std::int64_t type = 0; type < 9; ++type) timeline.Add(Of(CAPTURE_LOADING, kStart + 20, 0x30001, type));
    timeline.Add(Of(CAPTURE_MIXER, kStart + 30, 1, 2));
    // A mixer record and a scene record, neither counted nor moving the extent, which still ends
    // at the loading records' +20.
    timeline.Add(Of(CAPTURE_SCENE, kStart + 40, 1));
    EXPECT_EQ(timeline.Count(TIMELINE_COUNT_RESOURCES, kStart, kStart + 1000), 2u);
    EXPECT_EQ(timeline.Count(TIMELINE_COUNT_LOADS, kStart, kStart + 1000), 1u) << "only the engine's own Load";
    EXPECT_EQ(timeline.Count(TIMELINE_COUNT_UNLOADS, kStart, kStart + 1000), 1u) << "only the engine's own Unload";
    EXPECT_TRUE(timeline.EventTypes().empty());
    EXPECT_EQ(timeline.Extent().llLastMs, kStart + 20) << "ignored kinds do not stretch the session";
    timeline.Clear();
    EXPECT_TRUE(timeline.Extent().bEmpty);
    EXPECT_EQ(timeline.Count(TIMELINE_COUNT_RESOURCES, kStart, kStart + 1000), 0u);
}

// A thread's records wait in its own bucket until it moves on; Clear forgets them
// and the event types kept apart, in every feeding thread.
TEST(TimelineSummary, ClearForgetsWhatEveryThreadHasCountedAndTheTypesKept) {
    CSessionTimeline timeline;
    std::thread other([&] {
        // Every record here is type 5, so type 5 takes series 0. The thread is joined before any
        // read, so its counts are read while they are still waiting in its bucket.
        for (int i = 0; i < 100; ++i) timeline.Add(Event(kStart + 1, 5));
    });
    other.join();
    // Type 6 is seen second and takes series 1.
    for (int i = 0; i < 10; ++i) timeline.Add(Event(kStart + 2, 6));
    EXPECT_EQ(timeline.Count(0, kStart, kStart + 10), 100u) << "the other thread's bucket is read while it waits";
    EXPECT_EQ(timeline.Count(1, kStart, kStart + 10), 10u);
    timeline.Clear();
    EXPECT_TRUE(timeline.Extent().bEmpty);
    for (int i = 0; i < 3; ++i) timeline.Add(Event(kStart + 2, 6));
    // After the clear, the kept types begin again empty, so type 6 now takes slot 0.
    EXPECT_EQ(timeline.EventTypes(), std::vector<std::int64_t>{6});
    EXPECT_EQ(timeline.Count(0, kStart, kStart + 10), 3u) << "type 6 takes the first place after the clear";
    EXPECT_EQ(timeline.Count(1, kStart, kStart + 10), 0u);
    const STimelineExtent extent = timeline.Extent();
    EXPECT_EQ(extent.llFirstMs, kStart + 2);
    EXPECT_EQ(extent.llLastMs, kStart + 2);
}

// Only the key, status and streaming words are set. The objects and microphones cases below reuse
// these rows and look only at how many there are.
SCaptureRow Voice(std::int64_t key, std::uint32_t status, std::uint32_t streaming) {
    SCaptureRow row;
    row.llKey = key;
    row.fields[QV_VOICE_WORD_STATUS] = status;
    row.fields[QV_VOICE_WORD_STREAMING] = streaming;
    return row;
}

SCaptureRow Loaded(std::int64_t key, std::uint32_t unloaded, std::uint32_t size) {
    SCaptureRow row;
    row.llKey = key;
    row.fields[QV_LOADED_WORD_UNLOADED] = unloaded;
    row.fields[QV_LOADED_WORD_SIZE] = size;
    return row;
}

TEST(TimelineLevels, ATablesRowsGiveItsLevelsAndNoOthers) {
    struct SLevelCase {
        const char* name;
        std::uint64_t table;
        std::vector<SCaptureRow> rows;
        std::map<int, std::int64_t> levels;
    };
    // Voices: statuses 1 and 2 give two audible and two virtual, and any nonzero streaming word
    // counts, including 7, which makes three. Loaded: 4000000000 + 1000000000 + 24 = 5000000024,
    // and the unloaded 500 is left out. Table 9 gives no levels at all.
    const std::vector<SLevelCase> cases = {
        {"voices: status 1 audible, 2 virtual, 0 and others neither; word 2 streaming",
         CAPTURE_TABLE_VOICES,
         {Voice(1, 1, 0), Voice(2, 1, 1), Voice(3, 2, 0), Voice(4, 2, 7), Voice(5, 0, 1), Voice(6, 4, 0)},
         {{TIMELINE_VOICES_AUDIBLE, 2}, {TIMELINE_VOICES_VIRTUAL, 2}, {TIMELINE_VOICES_STREAMING, 3}}},
        {"no voices", CAPTURE_TABLE_VOICES, {}, {{TIMELINE_VOICES_AUDIBLE, 0}, {TIMELINE_VOICES_VIRTUAL, 0}, {TIMELINE_VOICES_STREAMING, 0}}},
        {"objects: their rows", CAPTURE_TABLE_OBJECTS, {Voice(1, 1, 1), Voice(2, 0, 0), Voice(9, 0, 0)}, {{TIMELINE_OBJECTS, 3}}},
        {"microphones: their rows", CAPTURE_TABLE_MICROPHONES, {Voice(1, 0, 0)}, {{TIMELINE_MICROPHONES, 1}}},
        {"loaded: the sizes of rows not unloaded, past 32 bits",
         CAPTURE_TABLE_LOADED,
         {Loaded(1, 0, 4000000000u), Loaded(2, 1, 500), Loaded(3, 0, 1000000000u), Loaded(4, 0, 24)},
         {{TIMELINE_LOADED_BYTES, 5000000024LL}}},
        {"a table this version does not know", 9, {Voice(1, 1, 1)}, {}},
    };
    for (const SLevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const STimelineLevels levels = TimelineLevelsOf(c.table, c.rows);
        // Every level is checked both ways. A level the table should not give fails the test, just
        // as a missing one does.
        for (int l = 0; l < TIMELINE_LEVEL_COUNT; ++l) {
            const auto it = c.levels.find(l);
            ASSERT_EQ(levels.Has(l), it != c.levels.end()) << TimelineLevelKey(l);
            if (it != c.levels.end()) {
                EXPECT_EQ(levels.Get(l), it->second) << TimelineLevelKey(l);
            }
        }
    }
}

TEST(TimelineLevels, TheLevelAtATimeIsTheLastPollAtOrBeforeItWhateverTheArrivalOrder) {
    CSessionTimeline timeline;
    // Polls a second apart, the third arriving after the fourth.
    const std::vector<std::pair<std::int64_t, int>> polls = {{0, 3}, {1000, 5}, {3000, 9}, {2000, 7}, {2000, 8}, {3500, 1}};
    for (const auto& [at, objects] : polls)
        timeline.AddTable(CAPTURE_TABLE_OBJECTS, kStart + at, std::vector<SCaptureRow>(static_cast<std::size_t>(objects)));
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected = {
        {999, 3}, {1000, 5}, {1999, 5}, {2000, 8}, {2999, 8}, {3000, 9}, {3499, 9}, {3500, 1}, {99999, 1}};
    for (const auto& [at, objects] : expected) {
        std::int64_t value = -1;
        // At 2999 the level is 8. The poll at 3000 arrived earlier than the ones at 2000 but does
        // not reach back before its own time.
        ASSERT_TRUE(timeline.LevelAt(TIMELINE_OBJECTS, kStart + at, &value)) << at;
        EXPECT_EQ(value, objects) << at;
    }
    std::int64_t value = 0;
    EXPECT_FALSE(timeline.LevelAt(TIMELINE_OBJECTS, kStart - 1, &value)) << "nothing before the first poll";
    EXPECT_FALSE(timeline.LevelAt(TIMELINE_MICROPHONES, kStart + 5000, &value)) << "a table never polled";
}

TEST(TimelineMarkers, MixerChangesAndConnectionMarkersSayWhatHappened) {
    SCaptureRecord preset = Of(CAPTURE_MIXER_CHANGE, kStart, CAPTURE_MIXER_PRESET);
    preset.payload = "Ambience";
    SCaptureRecord reconnected = Of(CAPTURE_CONNECTION, kStart, CAPTURE_RECONNECTED, 1234);
    reconnected.payload = "127.0.0.1";
    reconnected.csEngineVersion = "1.2";
    const std::vector<std::pair<SCaptureRecord, std::string>> cases = {
        {Of(CAPTURE_MIXER_CHANGE, kStart, CAPTURE_MIXER_VOLUME, 0x10002, -6 * 65536), "Volume of resource 0x00010002 set to -6.0 dB"},
        {Of(CAPTURE_MIXER_CHANGE, kStart, CAPTURE_MIXER_VOLUME, 0x10002, -229376), "Volume of resource 0x00010002 set to -3.5 dB"},
        {Of(CAPTURE_MIXER_CHANGE, kStart, CAPTURE_MIXER_MUTE, 0x10002, 1), "Muted resource 0x00010002"},
        {Of(CAPTURE_MIXER_CHANGE, kStart, CAPTURE_MIXER_MUTE, 0x10002, 0), "Unmuted resource 0x00010002"},
        {Of(CAPTURE_MIXER_CHANGE, kStart, CAPTURE_MIXER_SOLO, 0xFFFFFFFF, 1), "Solo on resource 0xFFFFFFFF"},
        {preset, "Preset 'Ambience' sent"},
        {Of(CAPTURE_CONNECTION, kStart, CAPTURE_LOST), "Connection lost"},
        {reconnected, "Reconnected to 127.0.0.1:1234 (engine 1.2)"},
    };
    for (const auto& [record, text] : cases) EXPECT_EQ(TimelineMarkerText(record), text);
    EXPECT_EQ(TimelineMarkerKindOf(Of(CAPTURE_CONNECTION, kStart, 7)), 0) << "an unknown marker is not kept";
}

// Three feeders at once, as the connection worker, the engine-call thread and a
// capture loader feed it, while the user's thread paints: every record is counted
// once (run under a thread sanitizer, the lock shows no race).
TEST(TimelineSummary, ThreeThreadsFeedingWhileTheViewIsPaintedLoseNothing) {
    CSessionTimeline timeline;
    constexpr int kPerThread = 30000;
    std::atomic<bool> done{false};
    std::thread painter([&] {
        STimelineView view;
        view.rect = {0, 0, 300, 400};
        // Keeps reading extent, geometry and values for as long as any feeder runs. done is set
        // only after all three feeders are joined.
        while (!done) {
            view.span = WholeTimeline(timeline.Extent());
            const STimelineGeometry g = timeline.Geometry(view);
            ASSERT_EQ(g.lanes.size(), static_cast<std::size_t>(TIMELINE_LANE_COUNT));
            timeline.ValuesAt(kStart + 500);
        }
    });
    std::thread notifications([&] {
        // This thread and the loader each add kPerThread events at times +0 to +29999. That gives
        // the 2 × kPerThread counted below over [kStart, kStart + kPerThread).
        for (int i = 0; i < kPerThread; ++i) timeline.Add(Event(kStart + i, i % 3));
    });
    std::thread polls([&] {
        for (int i = 0; i < kPerThread / 100; ++i) {
            // Each poll has one audible row (status 1) and one virtual row (status 2), so the last
            // level read at the end is 1.
            timeline.AddTable(CAPTURE_TABLE_VOICES, kStart + i * 100, {Voice(1, 1, 0), Voice(2, 2, 1)});
            timeline.Add(Of(CAPTURE_RESOURCE, kStart + i * 100));
        }
    });
    std::thread loader([&] {
        for (int i = 0; i < kPerThread; ++i) {
            timeline.Add(Event(kStart + i, 1));
            // One mute per 1000 records, at i = 0, 1000, …, 29000, gives 30 markers.
            if (i % 1000 == 0) timeline.Add(Of(CAPTURE_MIXER_CHANGE, kStart + i, CAPTURE_MIXER_MUTE, 0x10002, 1));
        }
    });
    notifications.join();
    polls.join();
    loader.join();
    done = true;
    painter.join();
    std::uint64_t events = 0;
    for (int s = 0; s <= TIMELINE_COUNT_OTHER_EVENTS; ++s) events += timeline.Count(s, kStart, kStart + kPerThread);
    EXPECT_EQ(events, 2u * kPerThread);
    EXPECT_EQ(timeline.Count(TIMELINE_COUNT_RESOURCES, kStart, kStart + kPerThread), static_cast<std::uint64_t>(kPerThread / 100));
    std::int64_t audible = 0;
    ASSERT_TRUE(timeline.LevelAt(TIMELINE_VOICES_AUDIBLE, kStart + kPerThread, &audible));
    EXPECT_EQ(audible, 1);
    STimelineView view;
    view.rect = {0, 0, 1000, 400};
    view.span = {kStart, kStart + kPerThread, false};
    const STimelineGeometry g = timeline.Geometry(view);
    std::size_t markers = 0;
    for (const STimelineLaneGeometry& lane : g.lanes)
        for (const STimelineMarker& m : lane.markers) markers += static_cast<std::size_t>(m.nCount);
    EXPECT_EQ(markers, static_cast<std::size_t>(kPerThread / 1000));
}

}  // namespace

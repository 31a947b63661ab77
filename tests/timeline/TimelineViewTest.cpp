// What the timeline's widget paints and how its view moves, without the widget:
// the geometry's size bounded by the width whatever the records, its columns'
// counts against the records, stacks and held levels, markers per column, the
// zoom's clamps, the live view following and leaving, x <-> ms, the axis's labels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>

#include "timeline/SessionTimeline.h"
#include "viewers/CellText.h"

#include "TimelineTestRecords.h"

namespace {

constexpr std::int64_t kStart = kTimelineTestStart;

SCaptureRecord Event(std::int64_t ms, std::int64_t type) { return TimelineTestEvent(ms, type); }

SCaptureRow Voice(std::uint32_t status, std::uint32_t streaming) {
    SCaptureRow row;
    row.fields[QV_VOICE_WORD_STATUS] = status;
    row.fields[QV_VOICE_WORD_STREAMING] = streaming;
    return row;
}

const STimelineLaneGeometry& Lane(const STimelineGeometry& g, ETimelineLane lane) {
    for (const STimelineLaneGeometry& l : g.lanes)
        if (l.eLane == lane) return l;
    static const STimelineLaneGeometry none;
    ADD_FAILURE() << "no lane " << lane;
    return none;
}

// The labels of the axis in UTC, whatever the machine's zone.
struct UtcClock : ::testing::Test {
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        m_saved = tz ? tz : "";
        m_had = tz != nullptr;
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
    void TearDown() override {
        if (m_had) ::setenv("TZ", m_saved.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    std::string m_saved;
    bool m_had = false;
};

// Twenty million records over an hour, as norvsim's game makes them (a few event
// types, resources started, loads), with polls every second: whatever the zoom,
// each series gives at most a bar or a point per pixel column.
TEST(TimelineGeometry, ASessionOfTwentyMillionRecordsGivesAtMostAColumnPerPixelPerSeries) {
    CSessionTimeline timeline;
    constexpr std::int64_t kRecords = 20'000'000, kHourMs = 3'600'000;
    for (std::int64_t i = 0; i < kRecords; ++i) {
        const std::int64_t ms = kStart + i * kHourMs / kRecords;
        if (i % 10 == 9) {
            SCaptureRecord r = Event(ms, 0);
            r.eKind = CAPTURE_RESOURCE;
            timeline.Add(r);
        } else {
            timeline.Add(Event(ms, i % 5));
        }
        if (i % (kRecords / 3600) == 0) {
            timeline.AddTable(CAPTURE_TABLE_VOICES, ms, {Voice(1, 0), Voice(2, 1), Voice(1, 1)});
            timeline.AddTable(CAPTURE_TABLE_OBJECTS, ms, std::vector<SCaptureRow>(5));
        }
    }
    STimelineView view;
    view.rect = {40, 10, 1240, 500};
    const STimelineExtent extent = timeline.Extent();
    for (const std::int64_t span : std::vector<std::int64_t>{kHourMs * 2, kHourMs, 60'000, 1'000, 100, 10}) {
        SCOPED_TRACE(span);
        view.span = {kStart + kHourMs / 2, kStart + kHourMs / 2 + span, false};
        if (span > kHourMs) view.span = WholeTimeline(extent);
        const STimelineGeometry g = timeline.Geometry(view);
        ASSERT_EQ(g.lanes.size(), static_cast<std::size_t>(TIMELINE_LANE_COUNT));
        for (const STimelineLaneGeometry& lane : g.lanes) {
            std::map<int, int> perSeries;
            for (const STimelineBar& bar : lane.bars) {
                ++perSeries[bar.nSeries];
                ASSERT_TRUE(lane.rect.Contains(bar.nX, bar.nTop)) << lane.csTitle;
                ASSERT_LE(bar.nTop, bar.nBottom);
            }
            for (const auto& [series, n] : perSeries) EXPECT_LE(n, view.rect.Width()) << lane.csTitle << " series " << series;
            for (const STimelineLine& line : lane.lines) EXPECT_LE(line.points.size(), static_cast<std::size_t>(view.rect.Width()));
        }
        // The events lane's five types stack in every column.
        EXPECT_EQ(Lane(g, TIMELINE_LANE_EVENTS).series.size(), 5u);
        EXPECT_FALSE(Lane(g, TIMELINE_LANE_EVENTS).bars.empty());
        EXPECT_FALSE(Lane(g, TIMELINE_LANE_VOICES).bars.empty());
    }
    // The whole hour: the columns account for every record.
    view.span = {kStart, kStart + kHourMs, false};
    view.rect = {0, 0, 1125, 300};  // 3200 ms a pixel: whole buckets of 2560 ms and 640 ms
    const STimelineGeometry g = timeline.Geometry(view);
    std::uint64_t events = 0, resources = 0;
    for (const STimelineBar& bar : Lane(g, TIMELINE_LANE_EVENTS).bars) events += bar.ullCount;
    for (const STimelineBar& bar : Lane(g, TIMELINE_LANE_RESOURCES).bars) resources += bar.ullCount;
    EXPECT_EQ(events, 18'000'000u);
    EXPECT_EQ(resources, 2'000'000u);
    // The summary stays a small share of what the records take in a history (81 bytes each).
    EXPECT_LT(timeline.MemoryBytes(), static_cast<std::size_t>(kRecords * 81 / 50));
}

// A view with a known pattern, in periods of 1280 ms (two buckets of 640 ms, the
// resolution a column of 1280 ms reads): columns' rates, the stack's order and
// height, the voices held from one poll to the next, the markers of a column together.
TEST(TimelineGeometry, ColumnsStackTheirSeriesHoldLevelsAndGatherMarkers) {
    constexpr std::int64_t kPeriod = 1280;
    static_assert(kStart % kPeriod == 0);
    CSessionTimeline timeline;
    // Period p has p + 1 events of type 4 and 2 of type 9.
    for (int p = 0; p < 10; ++p) {
        for (int i = 0; i <= p; ++i) timeline.Add(Event(kStart + p * kPeriod + i * 10, 4));
        timeline.Add(Event(kStart + p * kPeriod + 500, 9));
        timeline.Add(Event(kStart + p * kPeriod + 510, 9));
    }
    timeline.AddTable(CAPTURE_TABLE_VOICES, kStart + 2 * kPeriod, {Voice(1, 0), Voice(2, 0), Voice(2, 1)});
    timeline.AddTable(CAPTURE_TABLE_VOICES, kStart + 6 * kPeriod, {Voice(1, 1)});
    SCaptureRecord mute;
    mute.eKind = CAPTURE_MIXER_CHANGE;
    mute.values = {CAPTURE_MIXER_MUTE, 0x10002, 1, 0, 0};
    for (std::int64_t at : {0, 100, 200}) {
        mute.llTimeMs = kStart + 3 * kPeriod + at;
        timeline.Add(mute);
    }
    SCaptureRecord lost;
    lost.eKind = CAPTURE_CONNECTION;
    lost.llTimeMs = kStart + 7 * kPeriod;
    lost.values[0] = CAPTURE_LOST;
    timeline.Add(lost);

    STimelineView view;
    view.span = {kStart, kStart + 10 * kPeriod, false};
    view.rect = {100, 0, 110, 1001};  // ten columns, a period each; lanes 64 pixels high
    const STimelineGeometry g = timeline.Geometry(view);
    EXPECT_EQ(g.llBucketMs, 640);
    const STimelineLaneGeometry& events = Lane(g, TIMELINE_LANE_EVENTS);
    ASSERT_EQ(events.series.size(), 2u);
    EXPECT_EQ(events.series[0].csName, "EVT_SON_STOP_N_GO") << "named as the event logger names type 4";
    EXPECT_DOUBLE_EQ(events.dScale, 12 * 1000.0 / kPeriod) << "the busiest period: 10 + 2";
    std::map<int, std::vector<STimelineBar>> byColumn;
    for (const STimelineBar& bar : events.bars) byColumn[bar.nX].push_back(bar);
    ASSERT_EQ(byColumn.size(), 10u);
    for (int p = 0; p < 10; ++p) {
        const std::vector<STimelineBar>& bars = byColumn[100 + p];
        ASSERT_EQ(bars.size(), 2u);
        EXPECT_EQ(bars[0].nSeries, 0);
        EXPECT_DOUBLE_EQ(bars[0].dValue, (p + 1) * 1000.0 / kPeriod);
        EXPECT_EQ(bars[0].ullCount, static_cast<std::uint64_t>(p + 1));
        EXPECT_EQ(bars[0].nBottom, events.rect.nBottom);
        EXPECT_EQ(bars[1].nBottom, bars[0].nTop) << "stacked without a gap";
        EXPECT_EQ(bars[1].ullCount, 2u);
    }
    EXPECT_EQ(byColumn[109][1].nTop, events.rect.nBottom - (events.rect.Height() - 1)) << "the busiest reaches the top";

    // Voices: nothing before the first poll, then held until the next.
    const STimelineLaneGeometry& voices = Lane(g, TIMELINE_LANE_VOICES);
    std::map<int, std::map<int, double>> voiceBars;
    for (const STimelineBar& bar : voices.bars) voiceBars[bar.nX][bar.nSeries] = bar.dValue;
    EXPECT_EQ(voiceBars.count(101), 0u);
    for (int x : {102, 103, 104, 105}) {
        EXPECT_EQ(voiceBars[x][0], 1.0) << x;
        EXPECT_EQ(voiceBars[x][1], 2.0) << x;
        EXPECT_EQ(voiceBars[x][2], 1.0) << x << " streaming";
    }
    for (int x : {106, 109}) {
        EXPECT_EQ(voiceBars[x][0], 1.0) << x;
        EXPECT_EQ(voiceBars[x].count(1), 0u) << x << " no virtual voice";
    }
    EXPECT_EQ(voices.dScale, 3.0);

    const STimelineLaneGeometry& markers = Lane(g, TIMELINE_LANE_MARKERS);
    ASSERT_EQ(markers.markers.size(), 2u);
    EXPECT_EQ(markers.markers[0].nX, 103);
    EXPECT_EQ(markers.markers[0].nCount, 3);
    EXPECT_NE(markers.markers[0].csText.find("Muted resource 0x00010002"), std::string::npos);
    EXPECT_EQ(markers.markers[1].nX, 107);
    EXPECT_EQ(markers.markers[1].eKind, TIMELINE_MARKER_LOST);

    // Hidden lanes are left out; the order is the view's.
    view.lanes = {{TIMELINE_LANE_MARKERS, true, 20}, {TIMELINE_LANE_EVENTS, false}, {TIMELINE_LANE_VOICES, true, 30}};
    const STimelineGeometry reordered = timeline.Geometry(view);
    ASSERT_GE(reordered.lanes.size(), 2u);
    EXPECT_EQ(reordered.lanes[0].eLane, TIMELINE_LANE_MARKERS);
    EXPECT_EQ(reordered.lanes[0].rect, (STimelineRect{100, 0, 110, 20}));
    EXPECT_EQ(reordered.lanes[1].eLane, TIMELINE_LANE_VOICES);
    EXPECT_EQ(reordered.lanes[1].rect.nTop, 20);
    for (const STimelineLaneGeometry& lane : reordered.lanes) EXPECT_NE(lane.eLane, TIMELINE_LANE_EVENTS);

    // The hover: a second's values.
    const std::vector<std::string> values = timeline.ValuesAt(kStart + 3 * kPeriod, kStart + 3 * kPeriod + 1000);
    const auto has = [&](const std::string& text) {
        for (const std::string& line : values)
            if (line.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("Events: 6/s (EVT_SON_STOP_N_GO: 4/s, EVT_SON_EXTRA: 2/s)"));
    EXPECT_TRUE(has("Voices: 1 audible, 2 virtual, 1 streaming"));
    EXPECT_TRUE(has("Muted resource 0x00010002"));
    EXPECT_TRUE(has("Objects: not polled"));
}

// Zoomed closer than the base bucket, each column shows the bucket under it.
TEST(TimelineGeometry, ZoomedBelowTheBaseBucketColumnsShowTheBucketUnderThem) {
    CSessionTimeline timeline;
    for (int i = 0; i < 3; ++i) timeline.Add(Event(kStart + 12, 1));
    STimelineView view;
    view.span = {kStart, kStart + 20, false};
    view.rect = {0, 0, 200, 500};
    const STimelineGeometry g = timeline.Geometry(view);
    const STimelineLaneGeometry& events = Lane(g, TIMELINE_LANE_EVENTS);
    ASSERT_EQ(events.bars.size(), 100u) << "the second 10 ms";
    EXPECT_EQ(events.bars.front().nX, 100);
    EXPECT_DOUBLE_EQ(events.bars.front().dValue, 300.0);
}

TEST(TimelineSpan, ZoomIsClampedBetweenTenMillisecondsAndTheWholeSessionAndKeepsItsAnchor) {
    const STimelineExtent extent{kStart, kStart + 3'600'000, false};
    const STimelineSpan start{kStart + 1'000'000, kStart + 1'600'000, false};
    const std::int64_t anchor = kStart + 1'150'000;  // a quarter in
    STimelineSpan in = ZoomTimeline(start, extent, anchor, 0.5);
    EXPECT_EQ(in.Width(), 300'000);
    EXPECT_EQ(in.llFromMs, anchor - 75'000) << "the anchor stays a quarter in";
    EXPECT_FALSE(in.bLive);
    for (int i = 0; i < 100; ++i) in = ZoomTimeline(in, extent, anchor, 0.5);
    EXPECT_EQ(in.Width(), QV_TIMELINE_MIN_SPAN_MS);
    EXPECT_LE(std::llabs(in.llFromMs + 2 - anchor), 1) << "a quarter of 10 ms";
    STimelineSpan out = ZoomTimeline(start, extent, anchor, 1e9);
    EXPECT_EQ(out.Width(), TimelineMaxSpan(extent));
    EXPECT_EQ(out, WholeTimeline(extent)) << "the widest is the whole session with its margins";
    EXPECT_LE(out.llFromMs, extent.llFirstMs);
    EXPECT_GE(out.llToMs, extent.llLastMs);
    EXPECT_EQ(ZoomTimeline(start, extent, anchor, 0), start) << "no factor, no change";
    EXPECT_EQ(ZoomTimeline(start, extent, anchor, std::nan("")), start);
    // A pan stops at the margins.
    const STimelineSpan far = PanTimeline(start, extent, 1'000'000, 600);
    EXPECT_EQ(far.llFromMs, extent.llFirstMs - 180'000) << "5 % of the hour before it";
    const STimelineExtent empty;
    EXPECT_EQ(TimelineMaxSpan(empty), QV_TIMELINE_EMPTY_SPAN_MS);
}

TEST(TimelineSpan, ALiveViewFollowsTheNewestSecondUntilAPanOrZoomToThePast) {
    STimelineExtent extent{kStart, kStart + 10'400, false};
    STimelineSpan live = SetTimelineLive({0, 5000, false}, extent, true);
    EXPECT_TRUE(live.bLive);
    EXPECT_EQ(live.llToMs, kStart + 11'000) << "the end of the newest second";
    EXPECT_EQ(live.Width(), 5000);
    extent.llLastMs = kStart + 12'001;
    live = FollowTimeline(live, extent);
    EXPECT_EQ(live.llToMs, kStart + 13'000);
    // A zoom keeps a live view at the newest second.
    const STimelineSpan zoomed = ZoomTimeline(live, extent, kStart + 9000, 0.5);
    EXPECT_TRUE(zoomed.bLive);
    EXPECT_EQ(zoomed.llToMs, kStart + 13'000);
    EXPECT_EQ(zoomed.Width(), 2500);
    // A drag towards the future changes nothing; towards the past leaves live.
    EXPECT_EQ(PanTimeline(live, extent, -50, 500), live);
    const STimelineSpan past = PanTimeline(live, extent, 50, 500);
    EXPECT_FALSE(past.bLive);
    EXPECT_EQ(past.llToMs, kStart + 12'500);
    extent.llLastMs = kStart + 20'000;
    EXPECT_EQ(FollowTimeline(past, extent), past) << "no longer followed";
}

TEST(TimelineSpan, XAndMillisecondsRoundTrip) {
    for (const auto& [span, width] : std::vector<std::pair<STimelineSpan, int>>{
             {{kStart, kStart + 3'600'000, false}, 1237},
             {{kStart + 3, kStart + 1003, false}, 1000},
             {{kStart, kStart + 7919, false}, 613},
             {{-5000, 2000, false}, 700},
         }) {
        const double msPerPx = TimelineMsPerPixel(span, width);
        for (int x = 0; x <= width; ++x) ASSERT_EQ(TimelineXOfMs(span, width, TimelineMsOfX(span, width, x)), x) << x;
        for (std::int64_t t = span.llFromMs; t < span.llToMs; t += 1 + span.Width() / 997) {
            const std::int64_t back = TimelineMsOfX(span, width, TimelineXOfMs(span, width, t));
            ASSERT_LE(back, t);
            ASSERT_LT(static_cast<double>(t - back), msPerPx + 1) << t;
        }
    }
}

TEST_F(UtcClock, TicksFallOnRoundTimesWithTheZoomsPrecision) {
    struct STickCase {
        std::int64_t span;
        std::size_t labelLength;  // HH:MM:SS or HH:MM:SS.mmm
        const char* firstLabel;
    };
    // 2025-12-06 05:46:40 UTC is kStart.
    for (const STickCase& c : {STickCase{3'600'000, 8, "05:50:00"}, STickCase{60'000, 8, "05:46:50"},
                               STickCase{1000, 12, "05:46:40.100"}, STickCase{10, 12, "05:46:40.001"}}) {
        SCOPED_TRACE(c.span);
        const STimelineSpan span{kStart + 1, kStart + 1 + c.span, false};
        const std::vector<STimelineTick> ticks = TimelineTicks(span, 20, 800);
        ASSERT_FALSE(ticks.empty());
        int lastMajor = -1000, majors = 0;
        std::string first;
        for (const STimelineTick& tick : ticks) {
            ASSERT_GE(tick.nX, 20);
            ASSERT_LT(tick.nX, 820);
            if (!tick.bMajor) {
                EXPECT_TRUE(tick.csLabel.empty());
                continue;
            }
            if (first.empty()) first = tick.csLabel;
            EXPECT_EQ(tick.csLabel.size(), c.labelLength) << tick.csLabel;
            EXPECT_GE(tick.nX - lastMajor, 79) << "labels do not crowd";
            lastMajor = tick.nX;
            ++majors;
        }
        EXPECT_EQ(first, c.firstLabel);
        EXPECT_GE(majors, 3) << "enough labels to read the time";
    }
    // Ten years across 800 pixels: a label every few days, no more ticks than pixels.
    const std::vector<STimelineTick> years = TimelineTicks({kStart, kStart + 3650LL * 86'400'000, false}, 0, 800);
    EXPECT_LE(years.size(), 10u);
    EXPECT_GE(years.size(), 5u);
    EXPECT_EQ(LocalClockText(kStart + 61'007, true), "05:47:41.007");
    EXPECT_EQ(LocalClockText(-1, true), "23:59:59.999") << "before 1970 too";
}

}  // namespace

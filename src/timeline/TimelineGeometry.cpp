/*
 * Turns the timeline summary into what the widget paints and into hover text.
 * BuildTimelineGeometry maps the view's span onto pixel columns (SColumns) and, for each visible
 * lane in normalized order, fills a lane geometry it reuses between frames. Count series become
 * per-column rates through CountColumns and are drawn as stacked bars by StackBars. Level series
 * become per-column last, low and high values through LevelColumns and are drawn as lines by
 * PutLine or as bars. Markers are grouped by column. TimelineValuesText reads the same
 * STimelineData for a time range and renders it as text lines.
 */
#include "timeline/TimelineGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "timeline/TimelineSummary.h"
#include "viewers/CellText.h"

namespace {

// An event type by the name the event logger shows it under; one the engine does
// not name, by its number.
std::string EventTypeLabel(std::int64_t type) {
    // Types 1 through 11 take EventTypeName's label; any other value, such as 0 or 12, becomes
    // "Type 12" and so on.
    if (type > 0 && type < 12) return EventTypeName(static_cast<std::uint32_t>(type));
    return "Type " + std::to_string(type);
}

// The palette index of each series, the same in every view.
enum EColour : int {
    // The indices start after the event-type slots, so event type i keeps palette index i
    // (EventsLane passes i) and the fixed series follow without overlapping it.
    COLOUR_OTHER_EVENTS = QV_TIMELINE_EVENT_TYPES,
    COLOUR_RESOURCES,
    COLOUR_LOADS,
    COLOUR_UNLOADS,
    COLOUR_LOADED_BYTES,
    COLOUR_AUDIBLE,
    COLOUR_VIRTUAL,
    COLOUR_STREAMING,
    COLOUR_OBJECTS,
    COLOUR_MICROPHONES,
};

// A hover text names at most this many markers of one column.
constexpr int kMarkersTold = 5;

// The view's pixel columns and the time each covers: column x holds the times t
// with from + x * msPerPx <= t < from + (x + 1) * msPerPx, as TimelineXOfMs finds.
struct SColumns {
    std::int64_t llFromMs;
    double dMsPerPx;
    int nWidth;
    // The start is a double, so fractional ms per pixel do not accumulate rounding: with a start
    // of 0 and 2.5 ms/px, column 3 starts at 7.5.
    double Start(int x) const { return static_cast<double>(llFromMs) + x * dMsPerPx; }
};

// The first bucket of width b whose start lies at or after column x's start.
std::int64_t FirstBucketAt(const SColumns& c, int x, std::int64_t b) {
    // Returns a bucket index, not a time. With b = 100 and a column starting at 250, ceil(2.5) =
    // 3, which is the bucket starting at 300; a bucket starting exactly on the column's start
    // belongs to that column.
    return static_cast<std::int64_t>(std::ceil(c.Start(x) / static_cast<double>(b)));
}

// Column x's buckets are [edges[x], edges[x + 1]): those whose start falls in it.
std::vector<std::int64_t> BucketEdges(const SColumns& c, std::int64_t b) {
    // There are width + 1 edges, so column x ends where column x + 1 begins: each bucket index
    // falls in at most one column and is never counted twice.
    std::vector<std::int64_t> edges(static_cast<std::size_t>(c.nWidth) + 1);
    for (int x = 0; x <= c.nWidth; ++x) edges[static_cast<std::size_t>(x)] = FirstBucketAt(c, x, b);
    return edges;
}

struct SCountColumns {
    std::vector<double> rate;             // per second
    std::vector<std::uint64_t> count;     // the records the rate stands for
};

// A counted series per column. While a pixel covers a base bucket or more, each
// column sums the buckets of the coarsest resolution that fit in a pixel (fewer
// than 4 per column): its rate is their records over their time. Zoomed closer,
// each column shows the base bucket under its middle.
SCountColumns CountColumns(const CTimelineCounts& counts, const SColumns& c) {
    SCountColumns out{std::vector<double>(static_cast<std::size_t>(c.nWidth)),
                      std::vector<std::uint64_t>(static_cast<std::size_t>(c.nWidth))};
    // At a base bucket or more per pixel, the columns sum whole buckets of a coarser resolution;
    // closer in, the branch below samples one base bucket per column.
    if (c.dMsPerPx >= static_cast<double>(QV_TIMELINE_BASE_MS)) {
        const int r = TimelineResolutionFor(c.dMsPerPx);
        const std::int64_t b = TimelineBucketMs(r);
        const std::vector<std::int64_t> edges = BucketEdges(c, b);
        std::size_t x = 0;
        // x only moves forward, so buckets must arrive in ascending index. Because the range ends
        // at edges.back(), edges[x + 1] stays in bounds.
        counts.ForEach(r, edges.front(), edges.back(), [&](std::int64_t index, std::uint64_t n) {
            while (index >= edges[x + 1]) ++x;
            out.count[x] += n;
        });
        for (std::size_t i = 0; i < out.rate.size(); ++i) {
            // The rate is records over the columns' k buckets of b ms each, so 30 records in 3
            // buckets of 100 ms give 30 * 1000 / 300 = 100/s. A column in which no bucket starts
            // (k = 0) keeps the rate 0.
            const std::int64_t k = edges[i + 1] - edges[i];
            if (k > 0) out.rate[i] = static_cast<double>(out.count[i]) * 1000.0 / static_cast<double>(k * b);
        }
        return out;
    }
    // The last index read is cached, so neighbouring columns that sit in the same base bucket call
    // At only once.
    std::int64_t lastIndex = 0;
    std::uint64_t lastCount = 0;
    bool known = false;
    for (int x = 0; x < c.nWidth; ++x) {
        const double middle = c.Start(x) + c.dMsPerPx / 2;
        // At 2 ms/px from 0, column 7's middle is 15, which lies in base bucket 1 (10 to 20 ms);
        // its rate is the count * 1000 / QV_TIMELINE_BASE_MS.
        const std::int64_t index = TimelineFloorDiv(static_cast<std::int64_t>(std::floor(middle)), QV_TIMELINE_BASE_MS);
        if (!known || index != lastIndex) {
            lastCount = counts.At(0, index);
            lastIndex = index;
            known = true;
        }
        out.count[static_cast<std::size_t>(x)] = lastCount;
        out.rate[static_cast<std::size_t>(x)] = static_cast<double>(lastCount) * 1000.0 / QV_TIMELINE_BASE_MS;
    }
    return out;
}

struct SLevelColumns {
    // `has` marks the columns that have a value; `last`, `low` and `high` are meaningful only
    // there.
    std::vector<char> has;
    std::vector<std::int64_t> last, low, high;
    explicit SLevelColumns(int width)
        : has(static_cast<std::size_t>(width)), last(has.size()), low(has.size()), high(has.size()) {}
};

// The index of the first sample at or after t.
std::size_t FirstSampleAt(const std::vector<STimelineSample>& samples, double t) {
    // Uses a binary search, so it relies on the samples being in time order; it returns
    // samples.size() when every sample lies before t.
    return static_cast<std::size_t>(
        std::lower_bound(samples.begin(), samples.end(), t,
                         [](const STimelineSample& s, double v) { return static_cast<double>(s.llMs) < v; }) -
        samples.begin());
}

// A level series per column: its last value by the column's end (held from the
// sample before it), and the spread of the samples in it.
SLevelColumns LevelColumns(const CTimelineLevelSeries& series, const SColumns& c) {
    SLevelColumns out(c.nWidth);
    const std::vector<STimelineSample>& samples = series.Samples();
    if (samples.empty()) return out;
    // The sample just before the view, if there is one, carries its value into the first columns,
    // so a level set earlier shows from the left edge.
    std::size_t before = FirstSampleAt(samples, c.Start(0));
    bool carried = before > 0;
    std::int64_t carry = carried ? samples[before - 1].llValue : 0;
    const auto set = [&](std::size_t x, std::int64_t last, std::int64_t low, std::int64_t high) {
        out.has[x] = 1;
        out.last[x] = last;
        out.low[x] = low;
        out.high[x] = high;
    };
    if (c.dMsPerPx < static_cast<double>(TimelineBucketMs(QV_TIMELINE_FIRST_LEVEL_RESOLUTION))) {
        // Few samples a column: each column finds the last one before its end.
        for (int x = 0; x < c.nWidth; ++x) {
            // Samples [before, end) fall in column x. Its spread is taken from the first and last
            // of these only, and `before` then moves on to the next column.
            const std::size_t end = FirstSampleAt(samples, c.Start(x + 1));
            if (end > before) {
                carry = samples[end - 1].llValue;
                carried = true;
                const std::int64_t first = samples[before].llValue;
                set(static_cast<std::size_t>(x), carry, std::min(first, carry), std::max(first, carry));
                before = end;
            } else if (carried) {
                set(static_cast<std::size_t>(x), carry, carry, carry);
            }
        }
        return out;
    }
    // Zoomed out, the series' pre-built buckets (min, max and last per bucket) replace the raw
    // samples, at a resolution no finer than the first level resolution.
    const int r = TimelineResolutionFor(c.dMsPerPx, QV_TIMELINE_FIRST_LEVEL_RESOLUTION);
    const std::int64_t b = TimelineBucketMs(r);
    const std::vector<std::int64_t> edges = BucketEdges(c, b);
    const std::vector<STimelineLevelBucket>& buckets = series.Buckets(r);
    // The search finds the first bucket at or after the first column; `it` then only advances
    // across the columns.
    auto it = std::lower_bound(buckets.begin(), buckets.end(), edges.front(),
                               [](const STimelineLevelBucket& k, std::int64_t i) { return k.llIndex < i; });
    for (std::size_t x = 0; x + 1 < edges.size(); ++x) {
        bool any = false;
        std::int64_t low = 0, high = 0;
        for (; it != buckets.end() && it->llIndex < edges[x + 1]; ++it) {
            low = any ? std::min(low, it->llMin) : it->llMin;
            high = any ? std::max(high, it->llMax) : it->llMax;
            // The last bucket of the column supplies its value and the carry for the empty columns
            // that follow.
            carry = it->llLast;
            any = carried = true;
        }
        if (any) set(x, carry, low, high);
        else if (carried) set(x, carry, carry, carry);
    }
    return out;
}

std::string Thousands(long long value) {
    // Digits get a comma wherever the count of digits remaining is a multiple of 3, so -1234567
    // becomes "-1,234,567".
    const std::string digits = std::to_string(value < 0 ? -value : value);
    std::string text;
    if (value < 0) text.push_back('-');
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
        text.push_back(digits[i]);
    }
    return text;
}

std::string RateText(double perSecond) {
    // Only fractional rates below 10 keep one decimal: 2.5 gives "2.5/s", 2.0 gives "2/s", 12.4
    // gives "12/s" and 1234.6 gives "1,235/s".
    if (perSecond < 10 && perSecond != std::floor(perSecond)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f/s", perSecond);
        return text;
    }
    return Thousands(std::llround(perSecond)) + "/s";
}

std::string BytesText(double bytes) {
    static const char* const kUnits[] = {"B", "KB", "MB", "GB", "TB"};
    int unit = 0;
    // Divides by 1024 until the value is below 1024 or the unit reaches TB (index 4): 1536 gives
    // "1.5 KB" and 900 gives "900 B".
    while (bytes >= 1024 && unit < 4) {
        bytes /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit ? "%.1f %s" : "%.0f %s", bytes, kUnits[unit]);
    return text;
}

// The y of value on a scale whose top is the lane's top.
int YOf(double value, double scale, const STimelineRect& r) {
    const double h = r.Height() - 1;
    // The ratio is clamped to [0, 1], so y stays inside the lane. With a bottom of 140 and a
    // height of 41, half the scale gives 140 - 0.5 * 40 = 120.
    const double y = static_cast<double>(r.nBottom) - std::clamp(value / scale, 0.0, 1.0) * h;
    return static_cast<int>(std::lround(y));
}

// Bars stacked in each column, bottom up in the order of the columns given.
void StackBars(STimelineLaneGeometry& lane, int left, const std::vector<const std::vector<double>*>& values,
               const std::vector<const std::vector<std::uint64_t>*>& counts, int firstSeries) {
    // A first pass finds the tallest stack in any column to set the scale. The scale is at least
    // 1, so an empty lane still divides by something.
    const std::size_t width = values.empty() ? 0 : values[0]->size();
    double top = 0;
    for (std::size_t x = 0; x < width; ++x) {
        double sum = 0;
        for (const auto* v : values) sum += (*v)[x];
        top = std::max(top, sum);
    }
    lane.dScale = std::max(top, 1.0);
    lane.bars.reserve(width * values.size());
    for (std::size_t x = 0; x < width; ++x) {
        double below = 0;
        for (std::size_t s = 0; s < values.size(); ++s) {
            const double v = (*values[s])[x];
            // Series at zero or below add no bar, but nSeries still uses the series' position s,
            // so each series keeps its colour index in every column.
            if (v <= 0) continue;
            STimelineBar bar;
            bar.nX = left + static_cast<int>(x);
            bar.nSeries = firstSeries + static_cast<int>(s);
            bar.nBottom = YOf(below, lane.dScale, lane.rect);
            bar.nTop = YOf(below + v, lane.dScale, lane.rect);
            bar.dValue = v;
            // Level bars are passed without counts and carry 0.
            bar.ullCount = counts.empty() ? 0 : (*counts[s])[x];
            below += v;
            lane.bars.push_back(bar);
        }
    }
}

std::vector<double> AsReal(const SLevelColumns& c) {
    std::vector<double> v(c.last.size());
    // Columns without a value become 0, which StackBars then skips.
    for (std::size_t x = 0; x < v.size(); ++x) v[x] = c.has[x] ? static_cast<double>(c.last[x]) : 0.0;
    return v;
}

double HighestOf(const SLevelColumns& c) {
    double top = 0;
    for (std::size_t x = 0; x < c.has.size(); ++x)
        if (c.has[x]) top = std::max(top, static_cast<double>(c.high[x]));
    return top;
}

// A level series' line through the columns where it has a value.
void PutLine(STimelineLine& line, const SLevelColumns& c, int series, double scale, const STimelineRect& r, int left) {
    line.nSeries = series;
    for (std::size_t x = 0; x < c.has.size(); ++x) {
        if (!c.has[x]) continue;
        line.points.push_back({left + static_cast<int>(x), YOf(static_cast<double>(c.last[x]), scale, r),
                               YOf(static_cast<double>(c.low[x]), scale, r), YOf(static_cast<double>(c.high[x]), scale, r)});
    }
}

void EventsLane(STimelineLaneGeometry& lane, const STimelineData& data, const SColumns& c, int left) {
    std::vector<SCountColumns> columns;
    for (std::size_t i = 0; i < data.eventTypes.size(); ++i) {
        lane.series.push_back({EventTypeLabel(data.eventTypes[i]), TIMELINE_SHAPE_STACK, static_cast<int>(i)});
        columns.push_back(CountColumns(data.counts[i], c));
    }
    // "Other types" appears only once every type slot is taken, because only then are events of
    // unlisted types counted in TIMELINE_COUNT_OTHER_EVENTS.
    if (data.eventTypes.size() == QV_TIMELINE_EVENT_TYPES) {
        lane.series.push_back({"Other types", TIMELINE_SHAPE_STACK, COLOUR_OTHER_EVENTS});
        columns.push_back(CountColumns(data.counts[TIMELINE_COUNT_OTHER_EVENTS], c));
    }
    std::vector<const std::vector<double>*> values;
    std::vector<const std::vector<std::uint64_t>*> counts;
    for (const SCountColumns& col : columns) {
        values.push_back(&col.rate);
        counts.push_back(&col.count);
    }
    // Event types stack bottom up in the order they were first seen, and series i uses palette
    // index i.
    StackBars(lane, left, values, counts, 0);
    lane.csScale = RateText(lane.dScale);
}

void ResourcesLane(STimelineLaneGeometry& lane, const STimelineData& data, const SColumns& c, int left) {
    lane.series.push_back({"Resources started", TIMELINE_SHAPE_STACK, COLOUR_RESOURCES});
    const SCountColumns col = CountColumns(data.counts[TIMELINE_COUNT_RESOURCES], c);
    StackBars(lane, left, {&col.rate}, {&col.count}, 0);
    lane.csScale = RateText(lane.dScale);
}

void LoadingLane(STimelineLaneGeometry& lane, const STimelineData& data, const SColumns& c, int left) {
    lane.series.push_back({"Loads", TIMELINE_SHAPE_STACK, COLOUR_LOADS});
    lane.series.push_back({"Unloads", TIMELINE_SHAPE_STACK, COLOUR_UNLOADS});
    lane.series.push_back({"Loaded bytes", TIMELINE_SHAPE_LINE, COLOUR_LOADED_BYTES, true});
    const SCountColumns loads = CountColumns(data.counts[TIMELINE_COUNT_LOADS], c);
    const SCountColumns unloads = CountColumns(data.counts[TIMELINE_COUNT_UNLOADS], c);
    StackBars(lane, left, {&loads.rate, &unloads.rate}, {&loads.count, &unloads.count}, 0);
    lane.csScale = RateText(lane.dScale);
    const SLevelColumns bytes = LevelColumns(data.levels[TIMELINE_LOADED_BYTES], c);
    // Loaded bytes use a second scale of their own, so the line's height does not depend on the
    // load and unload rates; the line is series 2 of this lane.
    lane.dSecondScale = std::max(HighestOf(bytes), 1.0);
    lane.csSecondScale = BytesText(lane.dSecondScale);
    PutLine(lane.lines[0], bytes, 2, lane.dSecondScale, lane.rect, left);
}

void VoicesLane(STimelineLaneGeometry& lane, const STimelineData& data, const SColumns& c, int left) {
    lane.series.push_back({"Audible", TIMELINE_SHAPE_STACK, COLOUR_AUDIBLE});
    lane.series.push_back({"Virtual", TIMELINE_SHAPE_STACK, COLOUR_VIRTUAL});
    lane.series.push_back({"Streaming", TIMELINE_SHAPE_MARK, COLOUR_STREAMING});
    const std::vector<double> audible = AsReal(LevelColumns(data.levels[TIMELINE_VOICES_AUDIBLE], c));
    const std::vector<double> virtualVoices = AsReal(LevelColumns(data.levels[TIMELINE_VOICES_VIRTUAL], c));
    const std::vector<double> streaming = AsReal(LevelColumns(data.levels[TIMELINE_VOICES_STREAMING], c));
    // Only audible and virtual voices set the scale. The streaming marks below rise from the
    // lane's bottom on that same scale, and YOf clamps any mark taller than the scale to the
    // lane's top.
    StackBars(lane, left, {&audible, &virtualVoices}, {}, 0);
    lane.csScale = Thousands(std::llround(lane.dScale));
    for (std::size_t x = 0; x < streaming.size(); ++x) {
        if (streaming[x] <= 0) continue;
        STimelineBar mark;
        mark.nX = left + static_cast<int>(x);
        mark.nSeries = 2;
        mark.nBottom = lane.rect.nBottom;
        mark.nTop = YOf(streaming[x], lane.dScale, lane.rect);
        mark.dValue = streaming[x];
        lane.bars.push_back(mark);
    }
}

void ObjectsLane(STimelineLaneGeometry& lane, const STimelineData& data, const SColumns& c, int left) {
    lane.series.push_back({"Objects", TIMELINE_SHAPE_LINE, COLOUR_OBJECTS});
    lane.series.push_back({"Microphones", TIMELINE_SHAPE_LINE, COLOUR_MICROPHONES});
    const SLevelColumns objects = LevelColumns(data.levels[TIMELINE_OBJECTS], c);
    const SLevelColumns micros = LevelColumns(data.levels[TIMELINE_MICROPHONES], c);
    // Objects and microphones share one scale: the highest value of either, and at least 1.
    lane.dScale = std::max({HighestOf(objects), HighestOf(micros), 1.0});
    lane.csScale = Thousands(std::llround(lane.dScale));
    PutLine(lane.lines[0], objects, 0, lane.dScale, lane.rect, left);
    PutLine(lane.lines[1], micros, 1, lane.dScale, lane.rect, left);
}

// The markers of each column, found by two searches a column.
void MarkersLane(STimelineLaneGeometry& lane, const STimelineData& data, const SColumns& c, int left) {
    lane.series.push_back({"Mixer changes", TIMELINE_SHAPE_MARK, 0});
    lane.series.push_back({"Connection", TIMELINE_SHAPE_MARK, 1});
    lane.series.push_back({"Budget breaches", TIMELINE_SHAPE_MARK, 2});  // the palette's amber, as they are drawn
    const std::vector<STimelineMarkerEntry>& markers = data.markers;
    const auto firstAt = [&](double t) {
        return std::lower_bound(markers.begin(), markers.end(), t,
                                [](const STimelineMarkerEntry& m, double v) { return static_cast<double>(m.llMs) < v; });
    };
    // `begin` only moves forward, so each column costs one search for its end, and the loop stops
    // once no markers remain.
    auto begin = firstAt(c.Start(0));
    for (int x = 0; x < c.nWidth && begin != markers.end(); ++x) {
        const auto end = firstAt(c.Start(x + 1));
        if (end == begin) continue;
        STimelineMarker marker;
        marker.nX = left + x;
        // A column's mark takes the kind of its first marker and counts all of them; with 8
        // markers, 5 are named, followed by "... and 3 more".
        marker.eKind = begin->eKind;
        marker.nCount = static_cast<int>(end - begin);
        int told = 0;
        for (auto m = begin; m != end && told < kMarkersTold; ++m, ++told) {
            if (!marker.csText.empty()) marker.csText += '\n';
            marker.csText += LocalClockText(m->llMs, true) + "  " + m->csText;
        }
        if (marker.nCount > told) marker.csText += "\n... and " + std::to_string(marker.nCount - told) + " more";
        lane.markers.push_back(std::move(marker));
        begin = end;
    }
}

}  // namespace

void BuildTimelineGeometry(const STimelineData& data, const STimelineView& view, STimelineGeometry& g) {
    // A negative width counts as zero: lanes still get their rect and title but no contents,
    // because the drawing below runs only when width > 0.
    const int width = std::max(view.rect.Width(), 0);
    const SColumns columns{view.span.llFromMs, TimelineMsPerPixel(view.span, width), width};
    // The bucket width reported is the one CountColumns uses at this zoom: the resolution's
    // buckets at a base bucket or more per pixel, otherwise the base bucket.
    g.llBucketMs = columns.dMsPerPx >= QV_TIMELINE_BASE_MS ? TimelineBucketMs(TimelineResolutionFor(columns.dMsPerPx))
                                                           : QV_TIMELINE_BASE_MS;
    const int left = view.rect.nLeft;
    int top = view.rect.nTop;
    std::size_t shown = 0;
    for (const STimelineLaneSetting& setting : NormalizeTimelineLanes(view.lanes)) {
        if (!setting.bVisible) continue;
        // Lane geometries are reused by their position among the visible lanes; those beyond the
        // visible count are dropped after the loop.
        if (g.lanes.size() <= shown) g.lanes.emplace_back();
        STimelineLaneGeometry& lane = g.lanes[shown++];
        // The lane's vectors keep their room; its lines' points too.
        lane.series.clear();
        lane.bars.clear();
        lane.markers.clear();
        // LoadingLane writes lines[0] and ObjectsLane writes lines[0] and lines[1], so these sizes
        // must match the lane kind.
        lane.lines.resize(setting.eLane == TIMELINE_LANE_LOADING ? 1 : setting.eLane == TIMELINE_LANE_OBJECTS ? 2 : 0);
        for (STimelineLine& line : lane.lines) line.points.clear();
        lane.eLane = setting.eLane;
        lane.rect = {left, top, view.rect.nRight, top + setting.nHeight};
        lane.csTitle = TimelineLaneTitle(setting.eLane);
        lane.dScale = 1;
        lane.csScale.clear();
        lane.dSecondScale = 0;
        lane.csSecondScale.clear();
        top += setting.nHeight;
        if (width > 0) {
            switch (setting.eLane) {
                case TIMELINE_LANE_EVENTS: EventsLane(lane, data, columns, left); break;
                case TIMELINE_LANE_RESOURCES: ResourcesLane(lane, data, columns, left); break;
                case TIMELINE_LANE_LOADING: LoadingLane(lane, data, columns, left); break;
                case TIMELINE_LANE_VOICES: VoicesLane(lane, data, columns, left); break;
                case TIMELINE_LANE_OBJECTS: ObjectsLane(lane, data, columns, left); break;
                case TIMELINE_LANE_MARKERS: MarkersLane(lane, data, columns, left); break;
                case TIMELINE_LANE_COUNT: break;
            }
        }
    }
    g.lanes.resize(shown);
    g.ticks = TimelineTicks(view.span, left, width);
}

std::vector<std::string> TimelineValuesText(const STimelineData& data, std::int64_t fromMs, std::int64_t toMs) {
    std::vector<std::string> lines;
    // An empty or reversed range is widened to 1 ms, so `seconds` is never zero.
    if (toMs <= fromMs) toMs = fromMs + 1;
    const double seconds = static_cast<double>(toMs - fromMs) / 1000.0;
    const auto rate = [&](int series) {
        return RateText(static_cast<double>(data.counts[static_cast<std::size_t>(series)].Count(fromMs, toMs)) / seconds);
    };
    const auto level = [&](int l, std::int64_t* value) {
        return data.levels[static_cast<std::size_t>(l)].At(toMs - 1, value);
    };
    // Milliseconds are shown unless the range is a whole second or more starting on a second
    // boundary; ValuesAt(ms) always asks for one such second.
    const bool ms = toMs - fromMs < 1000 || fromMs % 1000 != 0;
    lines.push_back(LocalClockText(fromMs, ms) + " to " + LocalClockText(toMs, ms));
    std::string events;
    std::uint64_t total = 0;
    // Event series past the known types are labelled "other types", and the total adds every event
    // series, including those with no records.
    for (int s = 0; s <= TIMELINE_COUNT_OTHER_EVENTS; ++s) {
        const std::uint64_t n = data.counts[static_cast<std::size_t>(s)].Count(fromMs, toMs);
        total += n;
        if (!n) continue;
        events += events.empty() ? " (" : ", ";
        events += (s < static_cast<int>(data.eventTypes.size()) ? EventTypeLabel(data.eventTypes[static_cast<std::size_t>(s)])
                                                                : std::string("other types")) +
                  ": " + rate(s);
    }
    lines.push_back("Events: " + RateText(static_cast<double>(total) / seconds) + (events.empty() ? "" : events + ")"));
    lines.push_back("Resources started: " + rate(TIMELINE_COUNT_RESOURCES));
    std::string loading = "Loads: " + rate(TIMELINE_COUNT_LOADS) + ", unloads: " + rate(TIMELINE_COUNT_UNLOADS);
    std::int64_t bytes = 0;
    if (level(TIMELINE_LOADED_BYTES, &bytes)) loading += "; loaded: " + BytesText(static_cast<double>(bytes));
    lines.push_back(loading);
    std::int64_t audible = 0, virtualVoices = 0, streaming = 0;
    // Virtual and streaming voices are read only when audible voices have a sample; if they lack
    // samples themselves, they show 0.
    if (level(TIMELINE_VOICES_AUDIBLE, &audible)) {
        level(TIMELINE_VOICES_VIRTUAL, &virtualVoices);
        level(TIMELINE_VOICES_STREAMING, &streaming);
        lines.push_back("Voices: " + std::to_string(audible) + " audible, " + std::to_string(virtualVoices) +
                        " virtual, " + std::to_string(streaming) + " streaming");
    } else {
        lines.push_back("Voices: not polled");
    }
    std::int64_t objects = 0, micros = 0;
    const bool hasObjects = level(TIMELINE_OBJECTS, &objects), hasMicros = level(TIMELINE_MICROPHONES, &micros);
    lines.push_back("Objects: " + (hasObjects ? std::to_string(objects) : std::string("not polled")) +
                    "; microphones: " + (hasMicros ? std::to_string(micros) : std::string("not polled")));
    // Two binary searches over the time-ordered markers select those in [fromMs, toMs).
    const auto begin = std::lower_bound(data.markers.begin(), data.markers.end(), fromMs,
                                        [](const STimelineMarkerEntry& m, std::int64_t t) { return m.llMs < t; });
    const auto end = std::lower_bound(begin, data.markers.end(), toMs,
                                      [](const STimelineMarkerEntry& m, std::int64_t t) { return m.llMs < t; });
    int told = 0;
    for (auto m = begin; m != end && told < kMarkersTold; ++m, ++told)
        lines.push_back(LocalClockText(m->llMs, true) + "  " + m->csText);
    if (end - begin > told) lines.push_back("... and " + std::to_string(end - begin - told) + " more");
    return lines;
}

/*
 * Converts between milliseconds and pixel columns for a span, and works out the spans that a zoom,
 * a pan, live following or a whole-session view lead to. Each change that leaves live mode passes
 * through Inside, which keeps the span within the session plus a margin on each side. Live spans
 * instead end at the live edge, the end of the second holding the last record. The extent is only
 * read, and each function returns a new span.
 */
#include "timeline/TimelineSpan.h"

#include <algorithm>
#include <cmath>

namespace {

// Products of times and pixels pass 64 bits only far outside any view; a wider
// integer keeps x <-> ms exact without a case for them.
__extension__ typedef __int128 TWide;

// The margin is the share QV_TIMELINE_MARGIN of the session's length, rounded up to a whole
// millisecond.
std::int64_t MarginOf(const STimelineExtent& extent) {
    if (extent.bEmpty) return 0;
    return static_cast<std::int64_t>(std::ceil(static_cast<double>(extent.llLastMs - extent.llFirstMs) * QV_TIMELINE_MARGIN));
}

// The span moved (its width kept) to lie inside the session and its margins; a span
// wider than those is centred on them. Nothing known: as it is.
STimelineSpan Inside(STimelineSpan span, const STimelineExtent& extent) {
    if (extent.bEmpty) return span;
    // With lo 0 and hi 10,000, a 4,000 ms span from 8,000 is moved to start at 6,000. A 12,000 ms
    // span instead starts at -1,000, overhanging each end by 1,000.
    const std::int64_t lo = extent.llFirstMs - MarginOf(extent);
    const std::int64_t hi = TimelineLiveEdge(extent) + MarginOf(extent);
    const std::int64_t width = span.Width();
    if (width >= hi - lo) {
        span.llFromMs = lo - (width - (hi - lo)) / 2;
    } else {
        span.llFromMs = std::clamp(span.llFromMs, lo, hi - width);
    }
    span.llToMs = span.llFromMs + width;
    return span;
}

}  // namespace

double TimelineMsPerPixel(const STimelineSpan& span, int widthPx) {
    return static_cast<double>(std::max<std::int64_t>(span.Width(), 1)) / std::max(widthPx, 1);
}

// In whole numbers, so that the two directions agree exactly.
int TimelineXOfMs(const STimelineSpan& span, int widthPx, std::int64_t ms) {
    // x is floor(offset × width / span width), rounding toward minus infinity for times before the
    // span. With a 1,000 ms span 100 px wide, 15 ms gives x 1 and -15 ms gives -2. The result is
    // clamped to ±1e9 so it fits an int.
    const TWide width = std::max(widthPx, 1), ms128 = static_cast<TWide>(ms) - span.llFromMs;
    const TWide s = std::max<std::int64_t>(span.Width(), 1);
    const TWide num = ms128 * width;
    const TWide x = num >= 0 ? num / s : -((-num + s - 1) / s);
    return static_cast<int>(std::clamp<TWide>(x, -1'000'000'000, 1'000'000'000));
}

std::int64_t TimelineMsOfX(const STimelineSpan& span, int widthPx, int x) {
    const TWide width = std::max(widthPx, 1), s = std::max<std::int64_t>(span.Width(), 1);
    const TWide num = static_cast<TWide>(x) * s;
    // This rounds up, giving the first millisecond whose column is x. With the same span and
    // width, x 1 gives 10 ms and XOfMs(10) gives back 1; x -2 gives -20 ms, which maps back to -2.
    const TWide at = num >= 0 ? (num + width - 1) / width : -((-num) / width);
    return span.llFromMs + static_cast<std::int64_t>(at);
}

std::int64_t TimelineLiveEdge(const STimelineExtent& extent) {
    if (extent.bEmpty) return 0;
    // A floor to the whole second that also holds for negative times: 12,345 gives 12,000 and -250
    // gives -1,000. The edge is the next second, 13,000 or 0.
    const std::int64_t second = extent.llLastMs - ((extent.llLastMs % 1000) + 1000) % 1000;
    return second + 1000;
}

std::int64_t TimelineMaxSpan(const STimelineExtent& extent) {
    if (extent.bEmpty) return QV_TIMELINE_EMPTY_SPAN_MS;
    // The session up to its live edge plus both margins, never less than the span used for an
    // empty session.
    const std::int64_t session = TimelineLiveEdge(extent) - extent.llFirstMs + 2 * MarginOf(extent);
    return std::max(session, QV_TIMELINE_EMPTY_SPAN_MS);
}

STimelineSpan ZoomTimeline(const STimelineSpan& span, const STimelineExtent& extent, std::int64_t anchorMs,
                           double factor) {
    // A zero, negative, NaN or infinite factor leaves the span unchanged.
    if (!(factor > 0) || !std::isfinite(factor)) return span;
    const std::int64_t oldWidth = std::max<std::int64_t>(span.Width(), 1);
    const double wanted = std::round(static_cast<double>(oldWidth) * factor);
    const std::int64_t width = static_cast<std::int64_t>(
        std::clamp(wanted, static_cast<double>(QV_TIMELINE_MIN_SPAN_MS), static_cast<double>(TimelineMaxSpan(extent))));
    STimelineSpan out = span;
    // A live span keeps its right end on the live edge and ignores the anchor.
    if (span.bLive && !extent.bEmpty) {
        out.llToMs = TimelineLiveEdge(extent);
        out.llFromMs = out.llToMs - width;
        return out;
    }
    // The anchor keeps its share of the width on its left.
    const double share = std::clamp(static_cast<double>(anchorMs - span.llFromMs) / static_cast<double>(oldWidth), 0.0, 1.0);
    out.llFromMs = anchorMs - static_cast<std::int64_t>(std::llround(share * static_cast<double>(width)));
    out.llToMs = out.llFromMs + width;
    out.bLive = false;
    return Inside(out, extent);
}

STimelineSpan PanTimeline(const STimelineSpan& span, const STimelineExtent& extent, int dx, int widthPx) {
    // Positive dx gives a positive shift that is subtracted from both ends, so dragging right
    // moves the view earlier in time.
    const std::int64_t shift = static_cast<std::int64_t>(std::llround(dx * TimelineMsPerPixel(span, widthPx)));
    if (shift == 0) return span;
    if (span.bLive && shift < 0) return span;  // nothing newer than the newest second
    STimelineSpan out = span;
    out.llFromMs -= shift;
    out.llToMs -= shift;
    // Any pan that moves the span leaves live mode.
    out.bLive = false;
    return Inside(out, extent);
}

STimelineSpan FollowTimeline(const STimelineSpan& span, const STimelineExtent& extent) {
    if (!span.bLive || extent.bEmpty) return span;
    STimelineSpan out = span;
    out.llToMs = TimelineLiveEdge(extent);
    // The width is kept but capped by TimelineMaxSpan, and the span ends at the live edge.
    out.llFromMs = out.llToMs - std::min(span.Width(), TimelineMaxSpan(extent));
    return out;
}

STimelineSpan SetTimelineLive(const STimelineSpan& span, const STimelineExtent& extent, bool live) {
    STimelineSpan out = span;
    out.bLive = live;
    // Turning live off leaves the span where it is.
    return live ? FollowTimeline(out, extent) : out;
}

STimelineSpan WholeTimeline(const STimelineExtent& extent) {
    STimelineSpan out;
    out.bLive = false;
    if (extent.bEmpty) return out;
    out.llFromMs = extent.llFirstMs - MarginOf(extent);
    // The width is TimelineMaxSpan. When that is the empty-session minimum and exceeds the session
    // plus its margins, Inside centres the span on them.
    out.llToMs = out.llFromMs + TimelineMaxSpan(extent);
    return Inside(out, extent);
}

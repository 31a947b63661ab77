#pragma once
// The view arithmetic of the session timeline, without any widget: which span of
// time the view shows, whether it follows the newest second ("live"), the zoom
// about a point, the pan by pixels, and x <-> milliseconds. Times are wall-clock
// milliseconds since 1970; x counts pixels from the view's left edge.

#include <cstdint>

// The narrowest view: about 10 ms across the screen.
inline constexpr std::int64_t QV_TIMELINE_MIN_SPAN_MS = 10;
// The widest view when the session is shorter: a minute.
inline constexpr std::int64_t QV_TIMELINE_EMPTY_SPAN_MS = 60000;
// Beyond the session, the view may show this share of the session on either side.
inline constexpr double QV_TIMELINE_MARGIN = 0.05;

struct STimelineSpan {
    std::int64_t llFromMs = 0;
    std::int64_t llToMs = QV_TIMELINE_EMPTY_SPAN_MS;  // exclusive
    bool bLive = true;
    std::int64_t Width() const { return llToMs - llFromMs; }
    bool operator==(const STimelineSpan&) const = default;
};

// The session's extent as the view knows it (first and last record); empty when
// nothing arrived yet.
struct STimelineExtent {
    std::int64_t llFirstMs = 0;
    std::int64_t llLastMs = 0;
    bool bEmpty = true;
};

// Where ms falls in a view widthPx wide (may lie outside it), and back: the time at
// the left edge of pixel x (rounded up to a whole ms). XOfMs(MsOfX(x)) == x while a
// pixel covers a millisecond or more; MsOfX(XOfMs(t)) is within a pixel's time of t.
double TimelineMsPerPixel(const STimelineSpan& span, int widthPx);
int TimelineXOfMs(const STimelineSpan& span, int widthPx, std::int64_t ms);
std::int64_t TimelineMsOfX(const STimelineSpan& span, int widthPx, int x);

// The right edge a live view keeps: the end of the newest second.
std::int64_t TimelineLiveEdge(const STimelineExtent& extent);
// The widest span the view may show: the session with its margins, at least a minute.
std::int64_t TimelineMaxSpan(const STimelineExtent& extent);

// The span made narrower (factor < 1) or wider (factor > 1) about anchorMs, which
// stays at the same x; its width clamped between QV_TIMELINE_MIN_SPAN_MS and
// TimelineMaxSpan, then kept inside the session's margins. A live view zooms about
// its right edge and stays live; another stays where the zoom puts it.
STimelineSpan ZoomTimeline(const STimelineSpan& span, const STimelineExtent& extent, std::int64_t anchorMs,
                           double factor);
// The span moved by dx pixels (dx > 0 drags the content right: earlier times come
// into view), kept inside the session's margins. A move into the past leaves live.
STimelineSpan PanTimeline(const STimelineSpan& span, const STimelineExtent& extent, int dx, int widthPx);
// A live span moved so that its right edge is the live edge, its width kept; any
// other span as it is. Called whenever the session grows.
STimelineSpan FollowTimeline(const STimelineSpan& span, const STimelineExtent& extent);
// The span turned live (at the live edge) or not.
STimelineSpan SetTimelineLive(const STimelineSpan& span, const STimelineExtent& extent, bool live);
// The whole session with its margins (not live).
STimelineSpan WholeTimeline(const STimelineExtent& extent);

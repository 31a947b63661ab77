#pragma once
// What the session timeline's widget paints, without any widget: per lane its
// rectangle, title and value scale; per pixel column the stacked bars of its
// counts and levels; its lines; its markers; and the time axis's ticks. Built by
// CSessionTimeline::Geometry at a cost bounded by the view's width times the
// series, whatever the number of records.

#include <cstdint>
#include <string>
#include <vector>

#include "timeline/TimelineLanes.h"
#include "timeline/TimelineRecords.h"
#include "timeline/TimelineSpan.h"

struct STimelineRect {
    int nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;
    int Width() const { return nRight - nLeft; }
    int Height() const { return nBottom - nTop; }
    bool Contains(int x, int y) const { return x >= nLeft && x < nRight && y >= nTop && y < nBottom; }
    bool operator==(const STimelineRect&) const = default;
};

// What the widget asks for: the span, the pixel rectangle the lanes share (the axis
// is drawn by the widget below or above it), the lanes in order.
struct STimelineView {
    STimelineSpan span;
    STimelineRect rect;
    std::vector<STimelineLaneSetting> lanes = DefaultTimelineLanes();
};

enum ETimelineSeriesShape : int {
    TIMELINE_SHAPE_STACK,  // bars stacked in a column, bottom up in series order
    TIMELINE_SHAPE_LINE,   // a line through the columns
    TIMELINE_SHAPE_MARK,   // a mark over the stack (the streaming voices), same scale
};

// One series of a lane: what the legend and the hover name.
struct STimelineSeries {
    std::string csName;    // "EVT_SON_PLAY", "Type 40", "Other types", "Audible", "Loaded bytes"
    ETimelineSeriesShape eShape = TIMELINE_SHAPE_STACK;
    int nColour = 0;       // an index into the widget's palette, stable for a series
    bool bSecondScale = false;  // drawn against the lane's second scale (the loaded bytes)
};

// A piece of a stacked bar (or a mark) in column x: from nTop down to nBottom (excl.).
struct STimelineBar {
    int nX = 0;
    int nSeries = 0;  // index into the lane's series
    int nTop = 0, nBottom = 0;
    double dValue = 0;        // per second for counts, the level for levels
    std::uint64_t ullCount = 0;  // counts: the records the column stands for
};

struct STimelinePoint {
    int nX = 0, nY = 0;
    int nYMin = 0, nYMax = 0;  // the spread of the values in the column (levels)
};

struct STimelineLine {
    int nSeries = 0;
    std::vector<STimelinePoint> points;  // left to right; from the first sample on
};

struct STimelineMarker {
    int nX = 0;
    ETimelineMarkerKind eKind = TIMELINE_MARKER_MIXER;  // of the first marker at x
    int nCount = 1;                                     // markers that fall in the column
    std::string csText;                                 // the hover text: their texts, one a line
};

struct STimelineLaneGeometry {
    ETimelineLane eLane = TIMELINE_LANE_EVENTS;
    STimelineRect rect;
    std::string csTitle;
    std::vector<STimelineSeries> series;
    // The value at the lane's top: the greatest in view (at least 1); its text ("1,250/s").
    double dScale = 1;
    std::string csScale;
    // The loading lane's second scale, for the loaded bytes ("12.5 MB"); 0 when none.
    double dSecondScale = 0;
    std::string csSecondScale;
    std::vector<STimelineBar> bars;
    std::vector<STimelineLine> lines;
    std::vector<STimelineMarker> markers;
};

struct STimelineTick {
    int nX = 0;
    std::string csLabel;  // local wall-clock time: "14:05:30", or "14:05:30.250" below a second
    bool bMajor = false;  // labelled; minor ticks have no label
};

struct STimelineGeometry {
    std::vector<STimelineLaneGeometry> lanes;  // the visible ones, top to bottom
    std::vector<STimelineTick> ticks;
    std::int64_t llBucketMs = 0;  // the summary's bucket the geometry read
};

// The axis's ticks for a span widthPx wide starting at x = left; labelled ones at
// least ~80 pixels apart on round local times.
std::vector<STimelineTick> TimelineTicks(const STimelineSpan& span, int left, int widthPx);

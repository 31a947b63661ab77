#pragma once
// Paints the session timeline from its geometry: the lanes with their titles and
// scales, the stacked bars, lines and markers, the time axis with its ticks, the
// range the loggers are kept to, and the hover line with its values. Nothing here
// reads the model: whatever it paints was computed before, under the model's lock.

#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

#include "timeline/TimelineGeometry.h"

// Where the parts go in the widget.
struct STimelineLayout {
    QRect lanes;   // the graphs; the geometry's lanes lie in it
    QRect titles;  // left of the lanes, their titles and scales
    QRect axis;    // below the lanes, as wide as they are
};

// What the widget adds over the geometry, in widget pixels.
struct STimelineOverlay {
    std::optional<std::pair<int, int>> range;      // the time link's range, clipped to the lanes
    std::optional<std::pair<int, int>> selecting;  // a range being dragged on the axis
    std::optional<int> hoverX;                     // the hover line
    QStringList hoverText;                         // the time, then every lane's values
    int nDraggedLane = -1;                         // index in the geometry of a lane being moved
    int nDropY = -1;                               // where it would go
};

// A series' colour, stable for its palette index; a marker kind's.
QColor TimelineSeriesColour(int index);
QColor TimelineMarkerColour(ETimelineMarkerKind kind);

void PaintTimeline(QPainter& painter, const STimelineGeometry& geometry, const STimelineLayout& layout,
                   const STimelineOverlay& overlay);

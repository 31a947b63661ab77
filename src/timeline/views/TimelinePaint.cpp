/*
 * Paints the session timeline from geometry computed elsewhere. PaintTimeline fills the background
 * and frames each lane with alternating shades. It then clips to the lanes' rectangle and draws
 * the grid of major ticks, then each lane's scales, bars, lines and markers. Titles and legends
 * follow under a clip to the titles' column, then the axis, and last the overlays: the dragged
 * lane, the drop line, the kept range, the selection band and the hover. Each helper puts back the
 * painter's font it changed, and save/restore pairs bound every clip and transform.
 */
#include "timeline/views/TimelinePaint.h"

#include <QFontMetrics>
#include <QLine>
#include <QPolygon>
#include <algorithm>
#include <array>
#include <vector>

namespace {

const QColor kLaneBackground(255, 255, 255);
const QColor kLaneShade(246, 247, 250);
const QColor kGrid(228, 230, 236);
const QColor kSeparator(200, 203, 212);
const QColor kText(40, 42, 48);
const QColor kQuiet(110, 114, 124);
const QColor kRange(60, 120, 220, 48);
const QColor kRangeEdge(60, 120, 220);
const QColor kSelecting(240, 160, 40, 60);
const QColor kHover(30, 30, 30, 150);
// Pixels kept free at a lane's top for its scale text; PaintTimeline squeezes the graphs into the
// rest of the lane's height.
constexpr int kHeadroom = 14;  // a lane's scale text above its graphs

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Takes the font by value, so the caller's font is untouched and a resized copy comes back.
QFont Sized(QFont font, int pixels, bool bold = false) {
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void PaintLaneFrame(QPainter& painter, const STimelineLaneGeometry& lane, const STimelineLayout& layout, int index) {
    // The lane's right and bottom are exclusive, hence the minus one: nLeft 0 and nRight 100 give
    // a QRect 100 pixels wide.
    const QRect rect(QPoint(lane.rect.nLeft, lane.rect.nTop), QPoint(lane.rect.nRight - 1, lane.rect.nBottom - 1));
    // Lanes alternate by their index in display order: even ones white, odd ones shaded.
    painter.fillRect(rect, index % 2 ? kLaneShade : kLaneBackground);
    painter.setPen(kSeparator);
    // The separator starts at the titles' left edge, so it runs under both the title and the
    // graphs.
    painter.drawLine(layout.titles.left(), rect.bottom(), rect.right(), rect.bottom());
}

// The title, then a legend of the lane's series as far as the lane's height allows.
void PaintTitle(QPainter& painter, const STimelineLaneGeometry& lane, const STimelineLayout& layout) {
    const QFont base = painter.font();
    const int left = layout.titles.left() + 6;
    const int right = layout.titles.right() - 4;
    painter.setFont(Sized(base, 12, true));
    painter.setPen(kText);
    // A lane less than 14 pixels tall gets neither title nor legend, and the font is put back
    // before returning.
    const int titleBase = lane.rect.nTop + 14;
    if (titleBase > lane.rect.nBottom) {
        painter.setFont(base);
        return;
    }
    painter.drawText(QRect(left, lane.rect.nTop + 2, right - left, 14), Qt::AlignLeft | Qt::AlignVCenter,
                     Text(lane.csTitle));
    painter.setFont(Sized(base, 10));
    const QFontMetrics metrics(painter.font());
    int y = titleBase + 2;
    for (const STimelineSeries& series : lane.series) {
        // Legend rows are 12 pixels apart, and a row needs 11 pixels above the lane's bottom. With
        // top 100 and bottom 150, rows start at 116 and 128; the next at 140 would reach 151, so
        // two entries are shown.
        if (y + 11 > lane.rect.nBottom) break;
        painter.fillRect(QRect(left, y + 2, 8, 8), TimelineSeriesColour(series.nColour));
        painter.setPen(kQuiet);
        painter.drawText(QRect(left + 12, y, right - left - 12, 12), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(Text(series.csName), Qt::ElideRight, right - left - 12));
        y += 12;
    }
    painter.setFont(base);
}

void PaintScales(QPainter& painter, const STimelineLaneGeometry& lane) {
    const QFont base = painter.font();
    painter.setFont(Sized(base, 10));
    // One 12-pixel row at the lane's top, inset 4 pixels on each side: the first scale goes at its
    // left, the second at its right.
    const QRect area(lane.rect.nLeft + 4, lane.rect.nTop + 1, lane.rect.Width() - 8, 12);
    painter.setPen(kQuiet);
    if (!lane.csScale.empty()) painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, Text(lane.csScale));
    if (!lane.csSecondScale.empty()) {
        // The second scale takes the darkened colour of the last series marked bSecondScale, or
        // stays in kQuiet when none is.
        for (const STimelineSeries& series : lane.series)
            if (series.bSecondScale) painter.setPen(TimelineSeriesColour(series.nColour).darker(130));
        painter.drawText(area, Qt::AlignRight | Qt::AlignTop, Text(lane.csSecondScale));
    }
    painter.setFont(base);
}

// Bars in one call per series: a lane of a thousand columns and ten series is ten
// calls, not ten thousand.
void PaintBars(QPainter& painter, const STimelineLaneGeometry& lane) {
    if (lane.bars.empty() || lane.series.empty()) return;
    // Bars are grouped by series index, so drawRects runs once per series whatever the number of
    // columns.
    std::vector<std::vector<QRect>> bySeries(lane.series.size());
    for (const STimelineBar& bar : lane.bars) {
        // A bar whose series index is outside the lane's series, or whose height is zero or less,
        // is dropped.
        if (bar.nSeries < 0 || static_cast<std::size_t>(bar.nSeries) >= bySeries.size() || bar.nBottom <= bar.nTop)
            continue;
        // Each bar is a one-pixel-wide column at nX.
        bySeries[static_cast<std::size_t>(bar.nSeries)].emplace_back(bar.nX, bar.nTop, 1, bar.nBottom - bar.nTop);
    }
    painter.setPen(Qt::NoPen);
    for (std::size_t s = 0; s < bySeries.size(); ++s) {
        if (bySeries[s].empty()) continue;
        const STimelineSeries& series = lane.series[s];
        const QColor colour = TimelineSeriesColour(series.nColour);
        // Mark-shaped series are hatched in a darker shade; the others are filled solid.
        if (series.eShape == TIMELINE_SHAPE_MARK)
            painter.setBrush(QBrush(colour.darker(160), Qt::BDiagPattern));
        else
            painter.setBrush(colour);
        painter.drawRects(bySeries[s].data(), static_cast<int>(bySeries[s].size()));
    }
    painter.setBrush(Qt::NoBrush);
}

void PaintLines(QPainter& painter, const STimelineLaneGeometry& lane) {
    for (const STimelineLine& line : lane.lines) {
        if (line.points.empty() || line.nSeries < 0 || static_cast<std::size_t>(line.nSeries) >= lane.series.size())
            continue;
        const QColor colour = TimelineSeriesColour(lane.series[static_cast<std::size_t>(line.nSeries)].nColour);
        // The spread of a column's values first, faint, then the line through them.
        std::vector<QLine> spread;
        QPolygon polyline;
        polyline.reserve(static_cast<int>(line.points.size()));
        for (const STimelinePoint& point : line.points) {
            // A spread segment is made only where a column's minimum and maximum differ, but every
            // point joins the polyline.
            if (point.nYMin != point.nYMax) spread.emplace_back(point.nX, point.nYMin, point.nX, point.nYMax);
            polyline << QPoint(point.nX, point.nY);
        }
        QColor faint = colour;
        faint.setAlpha(90);
        painter.setPen(QPen(faint, 1));
        if (!spread.empty()) painter.drawLines(spread.data(), static_cast<int>(spread.size()));
        painter.setPen(QPen(colour, 1.5));
        // A line of one point is drawn as a dot.
        if (polyline.size() == 1)
            painter.drawPoint(polyline.first());
        else
            painter.drawPolyline(polyline);
    }
}

void PaintMarkers(QPainter& painter, const STimelineLaneGeometry& lane, const STimelineLayout& layout) {
    const QFont base = painter.font();
    painter.setFont(Sized(base, 9, true));
    for (const STimelineMarker& marker : lane.markers) {
        const QColor colour = TimelineMarkerColour(marker.eKind);
        // The connection's comings and goings concern every lane: a faint line across them.
        if (marker.eKind != TIMELINE_MARKER_MIXER) {
            QColor faint = colour;
            faint.setAlpha(70);
            painter.setPen(QPen(faint, 1, Qt::DashLine));
            painter.drawLine(marker.nX, layout.lanes.top(), marker.nX, layout.lanes.bottom());
        }
        painter.setPen(QPen(colour, 1));
        const int top = lane.rect.nTop + 4;
        painter.drawLine(marker.nX, top, marker.nX, lane.rect.nBottom - 2);
        // The head is a downward triangle, 8 pixels wide and 6 tall, at the marker's top.
        const QPolygon head({QPoint(marker.nX - 4, top), QPoint(marker.nX + 4, top), QPoint(marker.nX, top + 6)});
        painter.setBrush(colour);
        painter.drawPolygon(head);
        painter.setBrush(Qt::NoBrush);
        // The count is written only when the marker stands for more than one.
        if (marker.nCount > 1)
            painter.drawText(QRect(marker.nX + 5, top - 2, 40, 12), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::number(marker.nCount));
    }
    painter.setFont(base);
}

void PaintGrid(QPainter& painter, const STimelineGeometry& geometry, const STimelineLayout& layout) {
    std::vector<QLine> lines;
    for (const STimelineTick& tick : geometry.ticks)
        if (tick.bMajor) lines.emplace_back(tick.nX, layout.lanes.top(), tick.nX, layout.lanes.bottom());
    painter.setPen(kGrid);
    if (!lines.empty()) painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

void PaintAxis(QPainter& painter, const STimelineGeometry& geometry, const STimelineLayout& layout) {
    const QRect& axis = layout.axis;
    painter.fillRect(axis, QColor(236, 238, 243));
    painter.setPen(kSeparator);
    painter.drawLine(axis.left(), axis.top(), axis.right(), axis.top());
    painter.setPen(kText);
    const QFont base = painter.font();
    painter.setFont(Sized(base, 10));
    const QFontMetrics metrics(painter.font());
    // Starts far enough to the left that the first label always fits.
    int lastRight = axis.left() - 1000;
    for (const STimelineTick& tick : geometry.ticks) {
        if (tick.nX < axis.left() || tick.nX > axis.right()) continue;
        painter.drawLine(tick.nX, axis.top(), tick.nX, axis.top() + (tick.bMajor ? 6 : 3));
        if (!tick.bMajor || tick.csLabel.empty()) continue;
        const QString label = Text(tick.csLabel);
        const int width = metrics.horizontalAdvance(label);
        // Keeps the label inside the axis: for a tick 5 pixels from the axis' left edge and a
        // 40-pixel label, the left edge clamps from left-15 to the axis' left.
        const int left = std::clamp(tick.nX - width / 2, axis.left(), axis.right() - width);
        // A label that would start within 4 pixels of the previous label's end is skipped, though
        // its tick mark is still drawn.
        if (left <= lastRight + 4) continue;  // never two labels over each other
        painter.drawText(QRect(left, axis.top() + 7, width, metrics.height()), Qt::AlignCenter, label);
        lastRight = left + width;
    }
    painter.setFont(base);
}

void PaintBand(QPainter& painter, const STimelineLayout& layout, std::pair<int, int> band, const QColor& fill,
               const QColor& edge) {
    // The band's ends may come in either order; they are sorted and cut to the lanes' horizontal
    // extent.
    const int left = std::max(std::min(band.first, band.second), layout.lanes.left());
    const int right = std::min(std::max(band.first, band.second), layout.lanes.right());
    // A band wholly outside the lanes ends up with right < left and draws nothing.
    if (right < left) return;
    // The band reaches from the lanes' top down through the axis, so the chosen range shows on the
    // axis too.
    const QRect area(QPoint(left, layout.lanes.top()), QPoint(right, layout.axis.bottom()));
    painter.fillRect(area, fill);
    painter.setPen(QPen(edge, 1));
    painter.drawLine(area.topLeft(), area.bottomLeft());
    painter.drawLine(area.topRight(), area.bottomRight());
}

void PaintHover(QPainter& painter, const STimelineLayout& layout, int x, const QStringList& text) {
    painter.setPen(QPen(kHover, 1));
    painter.drawLine(x, layout.lanes.top(), x, layout.axis.bottom());
    if (text.isEmpty()) return;
    const QFont base = painter.font();
    painter.setFont(Sized(base, 11));
    const QFontMetrics metrics(painter.font());
    int width = 0;
    for (const QString& line : text) width = std::max(width, metrics.horizontalAdvance(line));
    const int lineHeight = metrics.height();
    // The box is as wide as the widest line plus 12 and one line-height per line plus 8, starting
    // 6 pixels below the lanes' top.
    QRect box(0, layout.lanes.top() + 6, width + 12, lineHeight * static_cast<int>(text.size()) + 8);
    // Right of the line where it fits, else left of it.
    box.moveLeft(x + 10 + box.width() <= layout.lanes.right() ? x + 10 : std::max(layout.lanes.left(), x - 10 - box.width()));
    painter.setPen(QColor(150, 150, 160));
    painter.setBrush(QColor(255, 255, 240, 235));
    painter.drawRect(box);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(kText);
    int y = box.top() + 4;
    for (int i = 0; i < text.size(); ++i) {
        // The first line is bold as the heading.
        painter.setFont(Sized(base, 11, i == 0));
        painter.drawText(QRect(box.left() + 6, y, width, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, text[i]);
        y += lineHeight;
    }
    painter.setFont(base);
}

}  // namespace

QColor TimelineSeriesColour(int index) {
    static const std::array<QColor, 12> palette = {{
        QColor(66, 133, 244), QColor(234, 67, 53), QColor(251, 188, 5), QColor(52, 168, 83),
        QColor(171, 71, 188), QColor(0, 172, 193), QColor(255, 112, 67), QColor(158, 157, 36),
        QColor(92, 107, 192), QColor(240, 98, 146), QColor(0, 121, 107), QColor(121, 85, 72),
    }};
    const int n = static_cast<int>(palette.size());
    // Wraps any index, negative ones too, into the palette: -1 gives ((-1 % 12) + 12) % 12 = 11.
    return palette[static_cast<std::size_t>(((index % n) + n) % n)];
}

QColor TimelineMarkerColour(ETimelineMarkerKind kind) {
    switch (kind) {
        case TIMELINE_MARKER_MIXER: return QColor(230, 130, 20);
        case TIMELINE_MARKER_CONNECTED: return QColor(40, 160, 70);
        case TIMELINE_MARKER_LOST: return QColor(210, 40, 40);
        case TIMELINE_MARKER_RECONNECTED: return QColor(50, 110, 210);
        case TIMELINE_MARKER_BREACH: return QColor(225, 175, 0);  // a warning's amber
    }
    // Reached only for a value outside the enumerators.
    return kQuiet;
}

void PaintTimeline(QPainter& painter, const STimelineGeometry& geometry, const STimelineLayout& layout,
                   const STimelineOverlay& overlay) {
    // One fill under the titles' column and the lanes; the lane frames are painted over it.
    painter.fillRect(layout.titles.united(layout.lanes), kLaneShade);
    for (std::size_t i = 0; i < geometry.lanes.size(); ++i)
        PaintLaneFrame(painter, geometry.lanes[i], layout, static_cast<int>(i));
    painter.save();
    painter.setClipRect(layout.lanes);
    PaintGrid(painter, geometry, layout);
    for (const STimelineLaneGeometry& lane : geometry.lanes) {
        painter.save();
        // Each lane's scales and graphs are clipped to its own rectangle within the lanes.
        painter.setClipRect(QRect(QPoint(lane.rect.nLeft, lane.rect.nTop), QPoint(lane.rect.nRight - 1, lane.rect.nBottom - 1))
                                .intersected(layout.lanes));
        PaintScales(painter, lane);
        // The graphs stand on the lane's bottom and stop below its scale's text: the
        // greatest value is not drawn over the lane above or under its own scale.
        const int height = lane.rect.Height();
        // Scaling about the lane's bottom keeps that edge fixed and squeezes upward. At height 100
        // the factor is 86/100, so the tallest value ends 14 pixels under the top. Lanes of 28
        // pixels or less are not squeezed.
        if (height > 2 * kHeadroom) {
            painter.translate(0, lane.rect.nBottom);
            painter.scale(1.0, static_cast<double>(height - kHeadroom) / height);
            painter.translate(0, -lane.rect.nBottom);
        }
        PaintBars(painter, lane);
        PaintLines(painter, lane);
        painter.restore();
        // Markers are drawn after the lane's restore, free of its clip and squeeze, so their
        // dashed lines can cross the other lanes while still clipped to the lanes' rectangle.
        PaintMarkers(painter, lane, layout);
    }
    painter.restore();
    painter.save();
    painter.setClipRect(layout.titles);
    for (const STimelineLaneGeometry& lane : geometry.lanes) PaintTitle(painter, lane, layout);
    painter.restore();
    PaintAxis(painter, geometry, layout);
    // The dragged lane is tinted from the titles' left edge across its graphs, and the drop line
    // is drawn only when nDropY is not negative.
    if (overlay.nDraggedLane >= 0 && static_cast<std::size_t>(overlay.nDraggedLane) < geometry.lanes.size()) {
        const STimelineRect& r = geometry.lanes[static_cast<std::size_t>(overlay.nDraggedLane)].rect;
        painter.fillRect(QRect(layout.titles.left(), r.nTop, r.nRight - layout.titles.left(), r.Height()),
                         QColor(60, 120, 220, 30));
        if (overlay.nDropY >= 0) {
            painter.setPen(QPen(kRangeEdge, 2));
            painter.drawLine(layout.titles.left(), overlay.nDropY, layout.lanes.right(), overlay.nDropY);
        }
    }
    // The kept range is drawn first, then the band being chosen, and the hover last, on top of
    // both.
    if (overlay.range) PaintBand(painter, layout, *overlay.range, kRange, kRangeEdge);
    if (overlay.selecting) PaintBand(painter, layout, *overlay.selecting, kSelecting, QColor(220, 130, 20));
    if (overlay.hoverX) PaintHover(painter, layout, *overlay.hoverX, overlay.hoverText);
}

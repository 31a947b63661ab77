/*
 * A Qt widget that draws the session timeline and turns the mouse, wheel, keys and toolbar into
 * spans. It keeps its own copy of the span and the session extent; a timer calls Refresh, which
 * reads the model's extent, newest counts and marker count and, on a change, lets a live span
 * follow the session. User span changes go through UserSpan, which stores them in the document and
 * calls Invalidate; Invalidate marks the cached geometry dirty, and Geometry rebuilds it from the
 * model on the next paint or hover. The range, cursor time and scroll target are shared through
 * the link, whose range changes arrive in OnTimeRangeChanged.
 */
#include "timeline/views/SessionTimelineView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "timeline/views/TimelinePaint.h"
#include "viewers/CellText.h"

namespace {

// Pixels kept for the lane titles on the left and the axis below, and margins on the right and
// top; LanesRect and the rectangles around it derive from these.
constexpr int kTitlesWidth = 118;
constexpr int kAxisHeight = 26;
constexpr int kRightMargin = 12;
constexpr int kTopMargin = 4;
// One notch of the wheel (or one key press) zooms by this much.
constexpr double kWheelZoom = 0.8;
// A key zoom halves the width, or doubles it for Zoom Out, before ZoomTimeline's clamps.
constexpr double kKeyZoom = 0.5;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// "2 h 05 min", "1 min 30 s", "12.5 s", "250 ms".
QString WidthText(std::int64_t ms) {
    // Minutes are zero-padded to two digits: 7500000 ms gives 2 h 05 min.
    if (ms >= 3600000) return QString("%1 h %2 min").arg(ms / 3600000).arg((ms / 60000) % 60, 2, 10, QChar('0'));
    if (ms >= 60000) return QString("%1 min %2 s").arg(ms / 60000).arg((ms / 1000) % 60);
    // Three significant digits: 12500 ms gives 12.5 s and 1000 ms gives 1 s.
    if (ms >= 1000) return QString::number(static_cast<double>(ms) / 1000.0, 'g', 3) + " s";
    return QString("%1 ms").arg(ms);
}

// Compared field by field since STimelineExtent declares no operator==.
bool SameExtent(const STimelineExtent& a, const STimelineExtent& b) {
    return a.bEmpty == b.bEmpty && a.llFirstMs == b.llFirstMs && a.llLastMs == b.llLastMs;
}

}  // namespace

CSessionTimelineView::CSessionTimelineView(CSessionTimeline& timeline, CSessionTimelineDoc& document, CTimeLink& link,
                                           QWidget* parent)
    : QWidget(parent), m_timeline(timeline), m_document(document), m_link(link) {
    setObjectName("sessionTimeline");
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(320, 200);
    // The bar is built before UpdateBar and any LanesRect call, since both read it; the
    // destructor's Unwatch undoes the Watch below.
    BuildBar();
    m_extent = m_timeline.Extent();
    m_ullNewestCount = NewestCount(m_extent);
    m_span = m_document.Span(m_extent);
    m_link.Watch(this);
    m_timer.setParent(this);
    // Refresh polls the model on every tick and repaints only when something it compares has
    // changed.
    connect(&m_timer, &QTimer::timeout, this, [this] { Refresh(); });
    m_timer.start(kRefreshMs);
    UpdateBar();
}

CSessionTimelineView::~CSessionTimelineView() { m_link.Unwatch(this); }

void CSessionTimelineView::BuildBar() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new QToolBar(this);
    m_bar->setObjectName("timelineBar");
    m_bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(m_bar);
    layout->addStretch(1);
    // The keys work while the timeline has the focus; the actions are the widget's,
    // so the keyboard shortcuts' page lists them.
    const auto add = [this](ETimelineCommand id, const char* text, QList<QKeySequence> keys, const char* tip) {
        QAction* action = m_bar->addAction(text);
        // The command id as object name is how Action finds the action again.
        action->setObjectName(QString::number(id));
        action->setShortcuts(keys);
        // The shortcut works only while the timeline or a child has the focus, so Home, End and
        // Escape elsewhere are left alone.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setToolTip(tip);
        addAction(action);
        // The Live action passes its checked state to SetLive; UpdateBar keeps the check in step
        // with m_span.bLive when the span changes by other means.
        if (id == ID_TIMELINE_LIVE) {
            action->setCheckable(true);
            connect(action, &QAction::triggered, this, [this](bool on) { SetLive(on); });
        } else {
            connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        }
        return action;
    };
    add(ID_TIMELINE_LIVE, "Live", {QKeySequence(Qt::Key_End)}, "Keep the newest second at the right edge (End)");
    add(ID_TIMELINE_WHOLE_SESSION, "Whole Session", {QKeySequence(Qt::Key_Home)}, "Show the whole session (Home)");
    m_bar->addSeparator();
    add(ID_TIMELINE_ZOOM_IN, "Zoom In", {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal)}, "Zoom in (+)");
    add(ID_TIMELINE_ZOOM_OUT, "Zoom Out", {QKeySequence(Qt::Key_Minus)}, "Zoom out (-)");
    m_bar->addSeparator();
    add(ID_TIMELINE_CLEAR_RANGE, "Clear Range", {QKeySequence(Qt::Key_Escape)},
        "Show the loggers' whole history again (or click the time axis)");
    m_spanText = new QLabel(m_bar);
    m_spanText->setObjectName("timelineSpan");
    m_spanText->setContentsMargins(12, 0, 6, 0);
    m_bar->addWidget(m_spanText);
}

QAction* CSessionTimelineView::Action(ETimelineCommand id) const {
    return findChild<QAction*>(QString::number(id));
}

void CSessionTimelineView::RunCommand(ETimelineCommand id) {
    switch (id) {
        // The Live action itself calls SetLive directly; this case toggles for callers that run
        // the command by id.
        case ID_TIMELINE_LIVE: SetLive(!m_span.bLive); break;
        case ID_TIMELINE_WHOLE_SESSION: UserSpan(WholeTimeline(m_extent)); break;
        case ID_TIMELINE_ZOOM_IN: ZoomBy(kKeyZoom); break;
        case ID_TIMELINE_ZOOM_OUT: ZoomBy(1.0 / kKeyZoom); break;
        case ID_TIMELINE_CLEAR_RANGE: m_link.ClearRange(); break;
    }
}

void CSessionTimelineView::SetSpan(const STimelineSpan& span) { UserSpan(span); }

void CSessionTimelineView::UserSpan(const STimelineSpan& span) {
    // An equal span neither touches the document nor repaints, so zooms already pinned at a clamp
    // cost nothing.
    if (span == m_span) return;
    m_span = span;
    m_document.SetSpan(m_span);
    Invalidate();
}

void CSessionTimelineView::SetLive(bool live) { UserSpan(SetTimelineLive(m_span, m_extent, live)); }

void CSessionTimelineView::ZoomBy(double factor) {
    // Zooms about the span's middle; for a live span ZoomTimeline zooms about the right edge
    // instead.
    UserSpan(ZoomTimeline(m_span, m_extent, m_span.llFromMs + m_span.Width() / 2, factor));
}

void CSessionTimelineView::Invalidate() {
    m_bGeometryDirty = true;
    // The hover text is rebuilt, since the time under the cursor changed with the span.
    if (m_hoverX) Hover(*m_hoverX);
    UpdateBar();
    update();
}

void CSessionTimelineView::UpdateBar() {
    if (QAction* live = Action(ID_TIMELINE_LIVE)) live->setChecked(m_span.bLive);
    // Clear Range is enabled only while the link holds a range.
    if (QAction* clear = Action(ID_TIMELINE_CLEAR_RANGE)) clear->setEnabled(m_link.Range().has_value());
    QString text;
    if (!m_extent.bEmpty) {
        // Spans under 10 s wide show their ends with milliseconds.
        const bool ms = m_span.Width() < 10000;
        text = Text(LocalClockText(m_span.llFromMs, ms)) + " \u2013 " + Text(LocalClockText(m_span.llToMs, ms)) +
               "  (" + WidthText(m_span.Width()) + ")";
    }
    if (const auto& range = m_link.Range())
        text += "     Range " + Text(LocalClockText(range->llFromMs, true)) + " \u2013 " +
                Text(LocalClockText(range->llToMs, true));
    m_spanText->setText(text);
}

// A logger's records are dated to their whole second, so the session's end stays put
// while a second's records arrive: what the newest seconds count tells those apart.
std::uint64_t CSessionTimelineView::NewestCount(const STimelineExtent& extent) const {
    if (extent.bEmpty) return 0;
    const std::int64_t edge = TimelineLiveEdge(extent);
    std::uint64_t count = 0;
    // Every counted series over the two seconds before the live edge: records still arriving into
    // the newest second change this sum while the extent stays the same.
    for (int series = 0; series < TIMELINE_COUNT_SERIES; ++series) count += m_timeline.Count(series, edge - 2000, edge);
    return count;
}

bool CSessionTimelineView::Refresh() {
    const STimelineExtent extent = m_timeline.Extent();
    const std::uint64_t newest = NewestCount(extent);
    const std::size_t markers = m_timeline.Markers();
    // Nothing new: no geometry rebuild, no repaint, and false to the caller.
    if (SameExtent(extent, m_extent) && newest == m_ullNewestCount && markers == m_nMarkers) return false;
    m_extent = extent;
    m_ullNewestCount = newest;
    m_nMarkers = markers;
    // A live span moves to the new edge; the followed span is not written to the document.
    m_span = FollowTimeline(m_span, m_extent);
    Invalidate();
    return true;
}

// A range change touches only the overlay and the bar, so the cached geometry is kept.
void CSessionTimelineView::OnTimeRangeChanged() {
    UpdateBar();
    update();
}

// ---- layout ------------------------------------------------------------------------

QRect CSessionTimelineView::LanesRect() const {
    const int top = (m_bar ? m_bar->geometry().bottom() + 1 : 0) + kTopMargin;
    // QRect from corners is inclusive, so right() and bottom() are the last pixels, hence the -1s.
    return QRect(QPoint(kTitlesWidth, top), QPoint(width() - kRightMargin - 1, height() - kAxisHeight - 1));
}

QRect CSessionTimelineView::AxisRect() const {
    const QRect lanes = LanesRect();
    return QRect(QPoint(lanes.left(), lanes.bottom() + 1), QPoint(lanes.right(), height() - 1));
}

QRect CSessionTimelineView::TitlesRect() const {
    const QRect lanes = LanesRect();
    return QRect(QPoint(0, lanes.top()), QPoint(lanes.left() - 1, lanes.bottom()));
}

int CSessionTimelineView::XOfMs(std::int64_t ms) const {
    const QRect lanes = LanesRect();
    // Widget x and time convert through the lanes' left edge and width, so the titles column is
    // outside the time scale.
    return lanes.left() + TimelineXOfMs(m_span, lanes.width(), ms);
}

std::int64_t CSessionTimelineView::MsOfX(int x) const {
    const QRect lanes = LanesRect();
    return TimelineMsOfX(m_span, lanes.width(), x - lanes.left());
}

// The lanes share the height between them in the proportions of their heights.
STimelineView CSessionTimelineView::MakeView() const {
    const QRect lanes = LanesRect();
    STimelineView view;
    view.span = m_span;
    // view.rect is half-open, hence the +1 on Qt's inclusive right and bottom.
    view.rect = {lanes.left(), lanes.top(), lanes.right() + 1, lanes.bottom() + 1};
    view.lanes = m_document.Lanes();
    int total = 0;
    for (const STimelineLaneSetting& lane : view.lanes)
        if (lane.bVisible) total += std::max(lane.nHeight, 1);
    if (total <= 0) return view;
    const double scale = static_cast<double>(lanes.height()) / total;
    int given = 0, last = -1;
    for (std::size_t i = 0; i < view.lanes.size(); ++i) {
        STimelineLaneSetting& lane = view.lanes[i];
        if (!lane.bVisible) continue;
        // Each share is floored and raised to the minimum height: lanes of heights 1 and 2 in 100
        // px get 33 and 66, and the last then gains the 1 px left over; with many small lanes the
        // sum can exceed the height.
        lane.nHeight = std::max(QV_TIMELINE_LANE_MIN_HEIGHT, static_cast<int>(std::floor(std::max(lane.nHeight, 1) * scale)));
        given += lane.nHeight;
        last = static_cast<int>(i);
    }
    // What rounding left over goes to the last lane.
    if (last >= 0 && given < lanes.height()) view.lanes[static_cast<std::size_t>(last)].nHeight += lanes.height() - given;
    return view;
}

const STimelineGeometry& CSessionTimelineView::Geometry() const {
    // The bar's height settles only once the widget is laid out: any change of the
    // lanes' rectangle counts.
    if (m_bGeometryDirty || LanesRect() != m_geometryRect) {
        // The model's lock is held for this call alone; the vectors keep their room.
        m_timeline.Geometry(MakeView(), m_geometry);
        m_geometryRect = LanesRect();
        m_bGeometryDirty = false;
    }
    return m_geometry;
}

int CSessionTimelineView::LaneAtY(int y) const {
    const STimelineGeometry& geometry = Geometry();
    for (std::size_t i = 0; i < geometry.lanes.size(); ++i) {
        const STimelineRect& r = geometry.lanes[i].rect;
        // Lane rectangles are half-open in y; -1 when y is in no lane.
        if (y >= r.nTop && y < r.nBottom) return static_cast<int>(i);
    }
    return -1;
}

void CSessionTimelineView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The next paint rebuilds the geometry for the new size.
    m_bGeometryDirty = true;
}

// ---- painting ------------------------------------------------------------------------

void CSessionTimelineView::paintEvent(QPaintEvent*) {
    const QRect lanes = LanesRect();
    const STimelineGeometry& geometry = Geometry();
    QPainter painter(this);
    const STimelineLayout layout{lanes, TitlesRect(), AxisRect()};
    STimelineOverlay overlay;
    // The range and the selection are turned into widget x with the current span.
    if (const auto& range = m_link.Range()) overlay.range = std::make_pair(XOfMs(range->llFromMs), XOfMs(range->llToMs));
    if (m_eDrag == DRAG_RANGE && m_bMoved) overlay.selecting = std::make_pair(m_pressAt.x(), m_nLastX);
    if (m_eDrag == DRAG_LANE && m_bMoved) {
        overlay.nDraggedLane = m_nDraggedLane;
        if (m_nDropLane >= 0 && static_cast<std::size_t>(m_nDropLane) < geometry.lanes.size()) {
            const STimelineRect& r = geometry.lanes[static_cast<std::size_t>(m_nDropLane)].rect;
            // The drop line goes at the target's bottom when dragging down and its top when
            // dragging up, where MoveVisibleLane will put the lane.
            overlay.nDropY = m_nDropLane > m_nDraggedLane ? r.nBottom - 1 : r.nTop;
        }
    }
    overlay.hoverX = m_hoverX;
    overlay.hoverText = m_hoverText;
    PaintTimeline(painter, geometry, layout, overlay);
    if (m_extent.bEmpty) {
        painter.setPen(QColor(110, 114, 124));
        painter.drawText(lanes, Qt::AlignCenter | Qt::TextWordWrap,
                         "Nothing has arrived yet.\nConnect to an engine or open a capture: the session's graphs grow here.");
    } else if (geometry.lanes.empty()) {
        painter.setPen(QColor(110, 114, 124));
        painter.drawText(lanes, Qt::AlignCenter, "Every lane is hidden: right-click to show them.");
    }
    ++m_nPaints;
}

// ---- hover ------------------------------------------------------------------------

void CSessionTimelineView::Hover(int x) {
    const QRect lanes = LanesRect();
    // Only x is checked, so hovering over the axis still shows the values.
    if (x < lanes.left() || x > lanes.right()) {
        ClearHover();
        return;
    }
    m_hoverX = x;
    // The pixel's time, at least one of the buckets the bars were read from.
    const std::int64_t from = MsOfX(x);
    const STimelineGeometry& geometry = Geometry();
    const std::int64_t bucket = std::max<std::int64_t>(geometry.llBucketMs, 1);
    // The start is moved back to a boundary of the geometry's bucket so the values cover the whole
    // bar under the cursor: with 40 ms buckets and from = 1000025, start is 1000000 and to at
    // least 1000040.
    const std::int64_t start = std::min(from, from - ((from % bucket) + bucket) % bucket);
    const std::int64_t to = std::max(MsOfX(x + 1), start + bucket);
    // The hover time shows milliseconds while a pixel covers under a second.
    const bool ms = TimelineMsPerPixel(m_span, lanes.width()) < 1000;
    m_hoverText = {Text(LocalClockText(from, ms))};
    for (const std::string& line : m_timeline.ValuesAt(start, to)) m_hoverText << Text(line);
    // A marker within a few pixels says what it was.
    for (const STimelineLaneGeometry& lane : geometry.lanes)
        for (const STimelineMarker& marker : lane.markers)
            if (std::abs(marker.nX - x) <= 3 && !marker.csText.empty()) m_hoverText << Text(marker.csText);
    // The cursor time goes to the link only while the callback reports the cursor is followed.
    if (m_cursorFollowed && m_cursorFollowed()) m_link.SetCursorTime(from);
}

void CSessionTimelineView::ClearHover() {
    if (!m_hoverX) return;
    m_hoverX.reset();
    m_hoverText.clear();
    update();
}

void CSessionTimelineView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    ClearHover();
}

// ---- the mouse ------------------------------------------------------------------------

int CSessionTimelineView::DragThreshold() const { return std::max(3, QApplication::startDragDistance() / 2); }

void CSessionTimelineView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    m_pressAt = at;
    m_nLastX = at.x();
    m_bMoved = false;
    m_eDrag = DRAG_NONE;
    // The press region picks the drag: the axis selects a range, the lanes pan, a lane's title
    // starts a lane move.
    if (AxisRect().contains(at)) {
        m_eDrag = DRAG_RANGE;
    } else if (LanesRect().contains(at)) {
        m_eDrag = DRAG_PAN;
    } else if (TitlesRect().contains(at) && LaneAtY(at.y()) >= 0) {
        m_eDrag = DRAG_LANE;
        m_nDraggedLane = LaneAtY(at.y());
        m_nDropLane = m_nDraggedLane;
    }
}

void CSessionTimelineView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Without a left-button drag a move only updates the hover.
    if (!(event->buttons() & Qt::LeftButton) || m_eDrag == DRAG_NONE) {
        Hover(at.x());
        update();
        return;
    }
    // Once either direction passes the threshold the drag stays moved, so returning to the start
    // still is not a click.
    if (std::abs(at.x() - m_pressAt.x()) >= DragThreshold() || std::abs(at.y() - m_pressAt.y()) >= DragThreshold())
        m_bMoved = true;
    switch (m_eDrag) {
        case DRAG_PAN: {
            // Pans by the pixels since the previous move, since the span already moved by the
            // earlier ones.
            const int dx = at.x() - m_nLastX;
            m_nLastX = at.x();
            const STimelineSpan panned = PanTimeline(m_span, m_extent, dx, LanesRect().width());
            if (!(panned == m_span)) {
                m_span = panned;  // kept in the document when the drag ends
                Invalidate();
            }
            break;
        }
        case DRAG_RANGE:
            // The selection end is clamped to the lanes so the range never reaches past the drawn
            // times.
            m_nLastX = std::clamp(at.x(), LanesRect().left(), LanesRect().right());
            update();
            break;
        case DRAG_LANE: {
            const int lane = LaneAtY(at.y());
            if (lane >= 0) m_nDropLane = lane;
            update();
            break;
        }
        case DRAG_NONE: break;
    }
}

void CSessionTimelineView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const EDrag drag = m_eDrag;
    // The drag kind is reset first, so the next paint shows no drag overlay.
    m_eDrag = DRAG_NONE;
    switch (drag) {
        case DRAG_PAN:
            if (m_bMoved) m_document.SetSpan(m_span);
            break;
        case DRAG_RANGE:
            // A drag along the axis chooses the range; a click on it clears the range.
            if (m_bMoved && m_nLastX != m_pressAt.x())
                m_link.SetRange(MsOfX(std::min(m_pressAt.x(), m_nLastX)), MsOfX(std::max(m_pressAt.x(), m_nLastX) + 1) - 1);
            else
                m_link.ClearRange();
            break;
        case DRAG_LANE:
            // A click on a title, or a drop on its own lane, moves nothing.
            if (m_bMoved && m_nDropLane >= 0 && m_nDropLane != m_nDraggedLane) MoveVisibleLane(m_nDraggedLane, m_nDropLane);
            break;
        case DRAG_NONE: break;
    }
    m_nDraggedLane = m_nDropLane = -1;
    update();
}

void CSessionTimelineView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !(LanesRect().contains(at) || AxisRect().contains(at)))
        return QWidget::mouseDoubleClickEvent(event);
    // A double-click in the lanes or on the axis asks the link to scroll to that time.
    m_link.ScrollTo(MsOfX(at.x()));
}

void CSessionTimelineView::wheelEvent(QWheelEvent* event) {
    const QPoint at = event->position().toPoint();
    const QRect lanes = LanesRect();
    QPoint delta = event->angleDelta();
    // Shift turns the wheel into a horizontal one.
    if (event->modifiers() & Qt::ShiftModifier && delta.x() == 0) delta = QPoint(delta.y(), 0);
    if (delta.x() != 0 && std::abs(delta.x()) > std::abs(delta.y())) {
        // Turned back (or left), earlier times come into view; a move into the past leaves live.
        UserSpan(PanTimeline(m_span, m_extent, delta.x() * lanes.width() / (120 * 10), lanes.width()));
    } else if (delta.y() != 0) {
        // Zooms about the time under the cursor, which stays under it: that is no
        // longer the newest second, so the view leaves live.
        const int x = std::clamp(at.x(), lanes.left(), lanes.right());
        STimelineSpan span = m_span;
        span.bLive = false;
        // A notch forward multiplies the width by 0.8, one back by 1.25; partial touchpad notches
        // scale by the fractional power.
        UserSpan(ZoomTimeline(span, m_extent, MsOfX(x), std::pow(kWheelZoom, delta.y() / 120.0)));
    }
    // Accepted in every case, so the wheel does not reach a parent widget.
    event->accept();
}

// ---- the lanes' menu ------------------------------------------------------------------

void CSessionTimelineView::FillLaneMenu(QMenu& menu, const QPoint& pos) {
    for (const STimelineLaneSetting& setting : m_document.Lanes()) {
        QAction* action = menu.addAction(TimelineLaneTitle(setting.eLane));
        action->setObjectName(QString("lane-") + TimelineLaneKey(setting.eLane));
        action->setCheckable(true);
        action->setChecked(setting.bVisible);
        const ETimelineLane lane = setting.eLane;
        // The lane's enum value is captured, so the toggle applies to that lane wherever it sits.
        connect(action, &QAction::toggled, this, [this, lane](bool on) {
            m_document.SetLaneVisible(lane, on);
            Invalidate();
        });
    }
    menu.addSeparator();
    // The lane under the cursor in visible order, or -1 past the lanes' right edge; Move Up needs
    // a lane above it and Move Down one below.
    const int under = pos.x() <= LanesRect().right() ? LaneAtY(pos.y()) : -1;
    const int shown = static_cast<int>(Geometry().lanes.size());
    QAction* up = menu.addAction("Move Up");
    up->setObjectName("laneUp");
    up->setEnabled(under > 0);
    // under is captured when the menu is built; MoveVisibleLane checks it again against the
    // geometry.
    connect(up, &QAction::triggered, this, [this, under] { MoveVisibleLane(under, under - 1); });
    QAction* down = menu.addAction("Move Down");
    down->setObjectName("laneDown");
    down->setEnabled(under >= 0 && under + 1 < shown);
    connect(down, &QAction::triggered, this, [this, under] { MoveVisibleLane(under, under + 1); });
}

void CSessionTimelineView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    FillLaneMenu(menu, event->pos());
    // exec blocks until the menu closes; the menu and its actions go with the stack frame
    // afterwards.
    menu.exec(event->globalPos());
}

// The lanes are moved among all lanes, hidden ones included: a lane taken to where
// a visible one is goes just before it when moved up and just after it when moved
// down, whatever hidden lanes lie between.
void CSessionTimelineView::MoveVisibleLane(int from, int to) {
    const STimelineGeometry& geometry = Geometry();
    // from and to index the visible lanes as the geometry lists them; indexes out of range or
    // equal do nothing.
    if (from < 0 || to < 0 || static_cast<std::size_t>(from) >= geometry.lanes.size() ||
        static_cast<std::size_t>(to) >= geometry.lanes.size() || from == to)
        return;
    const ETimelineLane moved = geometry.lanes[static_cast<std::size_t>(from)].eLane;
    const ETimelineLane target = geometry.lanes[static_cast<std::size_t>(to)].eLane;
    const std::vector<STimelineLaneSetting>& lanes = m_document.Lanes();
    // The target's index among all lanes, hidden ones included, is what the document's MoveLane
    // receives.
    const auto at = std::find_if(lanes.begin(), lanes.end(), [target](const STimelineLaneSetting& l) { return l.eLane == target; });
    if (at == lanes.end()) return;
    m_document.MoveLane(moved, static_cast<int>(at - lanes.begin()));
    Invalidate();
}

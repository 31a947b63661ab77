#pragma once
// The session timeline's tab: one time axis under lanes of small graphs (events by
// type, resources started, loads and unloads with the loaded bytes, voices,
// objects and microphones, the mixer's and the connection's markers), painted from
// the model's geometry. The wheel zooms about the cursor, a drag on the graphs
// pans, a drag on the axis chooses the range the loggers keep to (a click there
// clears it), a double-click scrolls the loggers to its moment; hovering shows every
// lane's values at the cursor. "Live" keeps the newest second at the right edge.
// The lanes' order and which are shown, the zoom and the live mode are the viewer
// document's, so the project keeps them.
//
// While the session grows, a timer looks at most ten times a second whether the
// model changed and repaints only then. Painting takes the model's lock only while
// the geometry is computed, and nothing here calls the engine.

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "timeline/SessionTimeline.h"
#include "timeline/SessionTimelineDoc.h"
#include "viewers/TimeLink.h"

class QLabel;
class QToolBar;

// The bar's commands (also their actions' object names).
enum ETimelineCommand : int {
    ID_TIMELINE_LIVE = 32900,
    ID_TIMELINE_WHOLE_SESSION = 32901,
    ID_TIMELINE_ZOOM_IN = 32902,
    ID_TIMELINE_ZOOM_OUT = 32903,
    ID_TIMELINE_CLEAR_RANGE = 32904,
};

class CSessionTimelineView final : public QWidget, private ITimeLinkWatcher {
    Q_OBJECT
public:
    // How often, at most, a growing session is painted again.
    static constexpr int kRefreshMs = 100;

    CSessionTimelineView(CSessionTimeline& timeline, CSessionTimelineDoc& document, CTimeLink& link,
                         QWidget* parent = nullptr);
    ~CSessionTimelineView() override;

    // Kept for as long as the view lives (what keeps the session's polls going while
    // the timeline is open).
    void KeepWhileOpen(std::shared_ptr<void> hold) { m_hold = std::move(hold); }
    // Whether the time under the cursor goes to the time link (while a capture is
    // open, for the lists that show its state then); never when not given.
    void SetCursorFollowed(std::function<bool()> followed) { m_cursorFollowed = std::move(followed); }

    QAction* Action(ETimelineCommand id) const;
    void RunCommand(ETimelineCommand id);

    // ---- the view -----------------------------------------------------------------
    const STimelineSpan& Span() const { return m_span; }
    // Shows span (kept within the session's margins by the zoom and pan arithmetic
    // only; as given here) and saves it in the viewer document.
    void SetSpan(const STimelineSpan& span);
    void SetLive(bool live);
    // Zooms by factor (< 1 in) about the middle, or about the right edge while live.
    void ZoomBy(double factor);
    // Where the graphs and the axis are, in the widget's pixels.
    QRect LanesRect() const;
    QRect AxisRect() const;
    QRect TitlesRect() const;
    int XOfMs(std::int64_t ms) const;
    std::int64_t MsOfX(int x) const;
    // The visible lane whose band holds y, in display order; -1 for none.
    int LaneAtY(int y) const;

    // The timer's work: follows a live view to the newest second and asks for a
    // repaint, only when the session changed since the last look. True when it did.
    bool Refresh();
    // What is shown: computed again (under the model's lock) when the view or the
    // session changed since. The hover's text, and how many times the widget was
    // painted (so a test can see that nothing was painted for nothing).
    const STimelineGeometry& Geometry() const;
    const QStringList& HoverText() const { return m_hoverText; }
    int PaintCount() const { return m_nPaints; }

    // Fills the lanes' menu for a right click at pos: a check per lane (shown or
    // hidden), then Move Up and Move Down for the lane under pos.
    void FillLaneMenu(QMenu& menu, const QPoint& pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum EDrag { DRAG_NONE, DRAG_PAN, DRAG_RANGE, DRAG_LANE };

    void OnTimeRangeChanged() override;
    void BuildBar();
    // The geometry is computed again at the next paint.
    void Invalidate();
    STimelineView MakeView() const;
    void UpdateBar();
    void Hover(int x);
    void ClearHover();
    // The span after a user's change: shown, and kept in the document.
    void UserSpan(const STimelineSpan& span);
    // Moves the visible lane at index `from` to where the visible lane `to` is.
    void MoveVisibleLane(int from, int to);
    int DragThreshold() const;
    // The records the session's newest seconds hold, all series together.
    std::uint64_t NewestCount(const STimelineExtent& extent) const;

    CSessionTimeline& m_timeline;
    CSessionTimelineDoc& m_document;
    CTimeLink& m_link;
    std::shared_ptr<void> m_hold;
    std::function<bool()> m_cursorFollowed;

    QToolBar* m_bar = nullptr;
    QLabel* m_spanText = nullptr;
    QTimer m_timer;

    STimelineExtent m_extent;  // as the last look found the session
    std::uint64_t m_ullNewestCount = 0;
    std::size_t m_nMarkers = 0;  // a marker added inside the extent is drawn too
    STimelineSpan m_span;
    mutable STimelineGeometry m_geometry;
    mutable bool m_bGeometryDirty = true;
    mutable QRect m_geometryRect;  // the lanes' rectangle it was computed for
    int m_nPaints = 0;

    EDrag m_eDrag = DRAG_NONE;
    QPoint m_pressAt;
    int m_nLastX = 0;
    bool m_bMoved = false;
    int m_nDraggedLane = -1;
    int m_nDropLane = -1;
    std::optional<int> m_hoverX;
    QStringList m_hoverText;
};

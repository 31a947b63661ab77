// The session timeline's widget on the offscreen platform: fed a session directly,
// painted at every zoom; the wheel, drags on the graphs, the axis and the lanes'
// titles, double-clicks, the keys and the lanes' menu; the live mode and the
// repaint timer; the time link it drives. Then in the application: the navigator's
// item opens its tab, and the lanes come back with the project.

#include <QMenu>
#include <QtTest>
#include <memory>
#include <vector>

#include "shell/views/ModuleView.h"
#include "support/AppSession.h"
#include "timeline/views/SessionTimelineView.h"

namespace {

// 2023-11-14, some time in the afternoon; the session runs ten minutes from here.
constexpr std::int64_t kStartMs = 1700000000000;
// The fed window's session covers [kStartMs, kStartMs + kSessionMs), 6000 steps of 100 ms; the
// whole-session tests check that the view spans at least this.
constexpr std::int64_t kSessionMs = 10 * 60 * 1000;
// The muted marker the hover test looks for. The extra 250 ms keeps it off the feed's 100 ms grid,
// so it shares its millisecond with no event.
constexpr std::int64_t kMutedAtMs = kStartMs + 5 * 60 * 1000 + 250;

// The arguments are not in slot order: the third argument fills values[1] and the fourth fills
// values[0]. For an event, values[1] is the type, as in TimelineTestEvent's {id, type, ...}. So
// Record(CAPTURE_EVENT, ms, 2) is an event of type 2 with values[0] at 0.
SCaptureRecord Record(ECaptureKind kind, std::int64_t ms, std::int64_t second = 0, std::int64_t first = 0,
                      std::int64_t third = 0) {
    SCaptureRecord record;
    record.eKind = kind;
    record.llTimeMs = ms;
    record.values[0] = first;
    record.values[1] = second;
    record.values[2] = third;
    return record;
}

// Events of three types every 100 ms, a resource started every 250 ms, loads and
// unloads now and then, the levels every second; a mixer change and a lost and
// found connection.
void FeedSession(CSessionTimeline& timeline, std::int64_t fromMs, std::int64_t toMs) {
    // The tests pass bounds on the 100 ms grid from kStartMs, so every step is a multiple of 100.
    // Each step adds one event: its type cycles 1, 2, 3 and values[0] cycles through 1000..1006.
    for (std::int64_t ms = fromMs; ms < toMs; ms += 100) {
        timeline.Add(Record(CAPTURE_EVENT, ms, 1 + (ms / 100) % 3, 1000 + (ms / 100) % 7));
        // On a 100 ms grid from a start divisible by 500, ms % 250 == 0 holds on every fifth step,
        // at ...000 and ...500.
        if (ms % 250 == 0) timeline.Add(Record(CAPTURE_RESOURCE, ms, 3, 0x10002));
        // These are tests on absolute time, so the first load and unload fall wherever the session
        // crosses a multiple of 1300 or 1700 ms, not at its start.
        if (ms % 1300 == 0) timeline.Add(Record(CAPTURE_LOADING, ms, QV_LOADING_EVENT_LOAD, 0x10002));
        if (ms % 1700 == 0) timeline.Add(Record(CAPTURE_LOADING, ms, QV_LOADING_EVENT_UNLOAD, 0x10002));
        // There is one poll each whole second. wave runs 0..19 and repeats every 20 s, so audible
        // runs 5..24 while virtual runs 20..1, and their sum stays at 25.
        if (ms % 1000 == 0) {
            STimelineLevels levels;
            const std::int64_t wave = (ms / 1000) % 20;
            levels.Set(TIMELINE_VOICES_AUDIBLE, 5 + wave);
            levels.Set(TIMELINE_VOICES_VIRTUAL, 20 - wave);
            levels.Set(TIMELINE_VOICES_STREAMING, wave / 4);
            levels.Set(TIMELINE_OBJECTS, 5);
            levels.Set(TIMELINE_MICROPHONES, 1);
            // The shift by 20 gives 100..119 MiB; for example, wave 19 gives 119 << 20 =
            // 124,780,544 bytes.
            levels.Set(TIMELINE_LOADED_BYTES, (100 + wave) << 20);
            timeline.AddLevels(ms, levels);
        }
    }
    // The mute, lost and reconnected records are added only by the slice that contains their time.
    // Feeding a session in slices therefore adds each of them at most once. The live test's slices
    // end at 70 s, so they add none of them.
    if (kMutedAtMs >= fromMs && kMutedAtMs < toMs)
        timeline.Add(Record(CAPTURE_MIXER_CHANGE, kMutedAtMs, 0x10002, CAPTURE_MIXER_MUTE, 1));
    // The marker goes to values[0], the slot the other test sets to CAPTURE_LOST. The reconnection
    // comes 10 s after the loss, at 7 minutes 10 s.
    for (auto [at, marker] : {std::pair{kStartMs + 7 * 60000, CAPTURE_LOST}, {kStartMs + 7 * 60000 + 10000, CAPTURE_RECONNECTED}})
        if (at >= fromMs && at < toMs) timeline.Add(Record(CAPTURE_CONNECTION, at, 0, marker));
}

// Shown, and painted once on its own.
void ShowAndWait(QWidget* widget) {
    // The tests need a laid-out, painted widget, because Geometry, LanesRect and MsOfX read what
    // the last paint computed.
    widget->show();
    // qFatal stops the whole run here, since every later step would read a widget that never
    // painted.
    if (!QTest::qWaitForWindowExposed(widget)) qFatal("the widget was never shown");
    // This flushes pending events such as the first paint, so a test starts from the painted
    // state.
    QCoreApplication::processEvents();
}

// This watcher records every scroll the link forwards, in order. The double-click test compares
// the whole list, so a second scroll would fail it.
struct CLinkWatch final : ITimeLinkWatcher {
    void OnScrollToTime(std::int64_t ms) override { scrolledTo.push_back(ms); }
    std::vector<std::int64_t> scrolledTo;
};

// The widget over a session of its own, as the catalogue makes it.
struct CTimelineWindow {
    // With fed false the timeline starts empty, for the live test that feeds its own slices. The
    // fixed 1100 x 520 size keeps the tests' pixel offsets (+321, +500, right - 50) inside the
    // lanes.
    explicit CTimelineWindow(bool fed = true) {
        if (fed) FeedSession(timeline, kStartMs, kStartMs + kSessionMs);
        link.Watch(&watch);
        view = std::make_unique<CSessionTimelineView>(timeline, doc, link);
        view->resize(1100, 520);
        ShowAndWait(view.get());
    }
    // The view is destroyed first, while the link still has the watcher and the timeline, doc and
    // link it was built on still exist.
    ~CTimelineWindow() {
        view.reset();
        link.Unwatch(&watch);
    }
    // The event carries both local and global positions. QApplication::sendEvent delivers it
    // synchronously, so the view's span and range have already changed when this returns.
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &event);
    }
    // The press holds the left button, the midpoint move gives the view an intermediate step, the
    // last move reaches the target and the release ends the gesture. The drag's effect (pan, range
    // or lane move) depends on where it starts.
    void Drag(QPoint from, QPoint to) {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    void Click(QPoint at) {
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // A move with no button held is a hover, not a drag.
    void Hover(QPoint at) { Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    // The wheel sends 120 units of angle delta per notch, one standard wheel step. The tests
    // expect positive notches to zoom in and, with Shift, to scroll back in time.
    void Wheel(QPoint at, int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWheelEvent event(QPointF(at), view->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.get(), &event);
    }
    // This is the middle of the axis band, where a drag sets the link's range and a click clears
    // it.
    int AxisY() const { return view->AxisRect().center().y(); }
    // The index counts lanes as shown in the last painted geometry, not in the document's order.
    // After hiding or moving a lane, the tests repaint before using it. For a rect with nTop 0 and
    // nBottom 64, it gives 32.
    int LaneY(int index) const {
        const STimelineRect& r = view->Geometry().lanes[static_cast<std::size_t>(index)].rect;
        return (r.nTop + r.nBottom) / 2;
    }
    // This is the document's order of every lane, hidden ones included, whereas Shown gives only
    // what the last paint laid out.
    std::vector<ETimelineLane> Order() const {
        std::vector<ETimelineLane> lanes;
        for (const STimelineLaneSetting& lane : doc.Lanes()) lanes.push_back(lane.eLane);
        return lanes;
    }
    std::vector<ETimelineLane> Shown() const {
        std::vector<ETimelineLane> lanes;
        for (const STimelineLaneGeometry& lane : view->Geometry().lanes) lanes.push_back(lane.eLane);
        return lanes;
    }

    // The members are constructed in declaration order, so the timeline, doc, link and watcher
    // exist before the view built on them in the constructor.
    CSessionTimeline timeline;
    CSessionTimelineDoc doc;
    CTimeLink link;
    CLinkWatch watch;
    std::unique_ptr<CSessionTimelineView> view;
};

}  // namespace

class SessionTimelineViewTest : public QObject {
    Q_OBJECT
private slots:
    // The view halves its span from the whole session down to the 10 ms floor, checking every lane
    // and the ticks at each width, then doubles back. Forty steps cover more halvings than a
    // ten-minute session needs.
    void paintsASessionAtEveryZoomFromTheWholeSessionTo10Ms() {
        CTimelineWindow w;
        w.view->RunCommand(ID_TIMELINE_WHOLE_SESSION);
        const STimelineSpan whole = w.view->Span();
        QVERIFY(!whole.bLive);
        QVERIFY(whole.llFromMs <= kStartMs && whole.llToMs >= kStartMs + kSessionMs);
        std::vector<std::int64_t> widths;
        for (int step = 0; step < 40 && w.view->Span().Width() > QV_TIMELINE_MIN_SPAN_MS; ++step) {
            w.view->repaint();
            QCOMPARE(w.view->Geometry().lanes.size(), std::size_t{TIMELINE_LANE_COUNT});
            // Ticks must exist at every width; on failure the message gives the width that had
            // none.
            QVERIFY2(!w.view->Geometry().ticks.empty(), qPrintable(QString::number(w.view->Span().Width())));
            widths.push_back(w.view->Span().Width());
            w.view->ZoomBy(0.5);
        }
        QCOMPARE(w.view->Span().Width(), QV_TIMELINE_MIN_SPAN_MS);
        w.view->ZoomBy(0.5);
        // At the floor, a further halving is clamped.
        QCOMPARE(w.view->Span().Width(), QV_TIMELINE_MIN_SPAN_MS);  // no narrower
        w.view->repaint();
        QVERIFY(!w.view->grab().isNull());
        // And out again, through the same widths, until the whole session no wider.
        for (int step = 0; step < 40; ++step) {
            w.view->ZoomBy(2.0);
            w.view->repaint();
        }
        // Forty doublings pass the widest span, so the clamp brings the width back exactly to the
        // whole session's.
        QCOMPARE(w.view->Span().Width(), whole.Width());
        QVERIFY(widths.size() > 10);
        // Every lane fills its band between the bar and the axis, in the order the document says.
        const std::vector<STimelineLaneGeometry>& lanes = w.view->Geometry().lanes;
        QCOMPARE(lanes.front().rect.nTop, w.view->LanesRect().top());
        // Lane rects use an exclusive nBottom, while QRect::bottom() is top + height - 1, hence
        // the + 1.
        QCOMPARE(lanes.back().rect.nBottom, w.view->LanesRect().bottom() + 1);
        for (std::size_t i = 1; i < lanes.size(); ++i) QCOMPARE(lanes[i].rect.nTop, lanes[i - 1].rect.nBottom);
    }

    void theWheelZoomsAboutTheCursorAndLeavesLive() {
        CTimelineWindow w;
        const QRect lanes = w.view->LanesRect();
        struct Case {
            int x;
            int notches;
        };
        // Zooming out at the newest second stays within the session's margin past its end.
        for (const Case c : {Case{lanes.left() + 40, 1}, {lanes.center().x(), 3}, {lanes.right() - 30, -2},
                             {lanes.center().x() + 100, -1}}) {
            w.view->RunCommand(ID_TIMELINE_WHOLE_SESSION);
            // A quarter of the whole session leaves room to zoom either way without meeting a
            // clamp that would move the anchor.
            w.view->ZoomBy(0.25);  // room to zoom both ways without meeting the session's ends
            w.view->SetLive(true);
            QVERIFY(w.view->Span().bLive);
            const STimelineSpan before = w.view->Span();
            // This is the millisecond under the cursor before the wheel. Afterwards the same x
            // must map to it within one pixel's worth of ms, or 1 ms. For example, after a 40,000
            // ms span over 1000 px, the tolerance is 40 ms.
            const std::int64_t under = w.view->MsOfX(c.x);
            w.Wheel({c.x, w.LaneY(1)}, c.notches);
            const STimelineSpan after = w.view->Span();
            QVERIFY2(c.notches > 0 ? after.Width() < before.Width() : after.Width() > before.Width(),
                     qPrintable(QString("%1 -> %2").arg(before.Width()).arg(after.Width())));
            QVERIFY2(std::llabs(w.view->MsOfX(c.x) - under) <= std::max<std::int64_t>(1, after.Width() / lanes.width()),
                     qPrintable(QString("x %1: %2 then %3").arg(c.x).arg(under).arg(w.view->MsOfX(c.x))));
            QVERIFY(!after.bLive);
            QVERIFY(!w.view->Action(ID_TIMELINE_LIVE)->isChecked());
            // The document keeps the width and the live flag for the project.
            QCOMPARE(w.doc.SpanMs(), after.Width());  // kept for the project
            QVERIFY(!w.doc.Live());
        }
    }

    void aDragOnTheAxisSetsTheRangeAndAClickOnItClearsIt() {
        CTimelineWindow w;
        w.view->RunCommand(ID_TIMELINE_WHOLE_SESSION);
        const QRect lanes = w.view->LanesRect();
        QVERIFY(!w.view->Action(ID_TIMELINE_CLEAR_RANGE)->isEnabled());
        // The second drag runs right to left. The range is still the min-to-max pixels, so its
        // direction does not matter.
        for (auto [from, to] : {std::pair{lanes.left() + 100, lanes.left() + 300}, {lanes.right() - 50, lanes.left() + 500}}) {
            w.Drag({from, w.AxisY()}, {to, w.AxisY()});
            QVERIFY(w.link.Range());
            QCOMPARE(w.link.Range()->llFromMs, w.view->MsOfX(std::min(from, to)));
            // The range is inclusive: it ends at the last millisecond of the end pixel, one before
            // the next pixel's first.
            QCOMPARE(w.link.Range()->llToMs, w.view->MsOfX(std::max(from, to) + 1) - 1);
            QVERIFY(w.view->Action(ID_TIMELINE_CLEAR_RANGE)->isEnabled());
            w.view->repaint();
            w.Click({lanes.left() + 10, w.AxisY()});
            QVERIFY(!w.link.Range());
            QVERIFY(!w.view->Action(ID_TIMELINE_CLEAR_RANGE)->isEnabled());
        }
        // The bar's button clears it too; a drag on the graphs is no range.
        w.Drag({lanes.left() + 100, w.AxisY()}, {lanes.left() + 140, w.AxisY()});
        QVERIFY(w.link.Range());
        w.view->Action(ID_TIMELINE_CLEAR_RANGE)->trigger();
        QVERIFY(!w.link.Range());
        // On the lane bands a drag pans instead, so the link gets no range.
        w.Drag({lanes.left() + 100, w.LaneY(0)}, {lanes.left() + 300, w.LaneY(0)});
        QVERIFY(!w.link.Range());
    }

    void aDoubleClickScrollsTheLoggersToItsMoment() {
        CTimelineWindow w;
        w.view->RunCommand(ID_TIMELINE_WHOLE_SESSION);
        const int x = w.view->LanesRect().left() + 321;
        w.Mouse(QEvent::MouseButtonDblClick, {x, w.LaneY(2)}, Qt::LeftButton, Qt::LeftButton);
        // The scroll goes to the double-clicked pixel's first millisecond, exactly once.
        QCOMPARE(w.watch.scrolledTo, std::vector<std::int64_t>{w.view->MsOfX(x)});
    }

    void aDragOnTheGraphsPansAndLeavesLive() {
        CTimelineWindow w;
        w.view->SetLive(true);
        w.view->ZoomBy(0.25);
        const STimelineSpan live = w.view->Span();
        QVERIFY(live.bLive);
        const QRect lanes = w.view->LanesRect();
        // Dragged to the left: nothing is newer than the newest second.
        w.Drag({lanes.center().x(), w.LaneY(0)}, {lanes.center().x() - 200, w.LaneY(0)});
        QCOMPARE(w.view->Span(), live);
        // Dragged to the right: earlier times come into view by the pixels' time.
        w.Drag({lanes.center().x(), w.LaneY(0)}, {lanes.center().x() + 200, w.LaneY(0)});
        const STimelineSpan panned = w.view->Span();
        QVERIFY(!panned.bLive);
        QCOMPARE(panned.Width(), live.Width());
        const double perPixel = TimelineMsPerPixel(live, lanes.width());
        // The span moves 200 px of time earlier, within two pixels' worth of ms for rounding, and
        // keeps its width.
        QVERIFY(std::abs(static_cast<double>(live.llFromMs - panned.llFromMs) - 200 * perPixel) <= 2 * perPixel);
        QCOMPARE(w.doc.FromMs(), panned.llFromMs);
        QVERIFY(!w.doc.Live());
    }

    void liveFollowsTheNewestSecondAndNothingIsPaintedWithoutAChange() {
        CTimelineWindow w(false);
        FeedSession(w.timeline, kStartMs, kStartMs + 60000);
        // Refresh reports whether anything changed since the last call: here the first slice
        // arrived.
        QVERIFY(w.view->Refresh());
        w.view->SetLive(true);
        QCOMPARE(w.view->Span().llToMs, TimelineLiveEdge(w.timeline.Extent()));
        // With no new records, the second call must report nothing.
        QVERIFY2(!w.view->Refresh(), "nothing new");
        // More of the last second (a logger's records keep only their second): the end stays, the counts grow.
        const std::int64_t last = w.timeline.Extent().llLastMs;
        // Type 2 at the newest millisecond leaves the extent's end unchanged but raises that
        // second's counts, which Refresh must still see.
        w.timeline.Add(Record(CAPTURE_EVENT, last, 2));
        QCOMPARE(w.timeline.Extent().llLastMs, last);
        QVERIFY2(w.view->Refresh(), "more records in the newest second");
        QVERIFY(!w.view->Refresh());
        // QTRY_VERIFY waits until the paints asked for so far have landed. The 50 ms wait then
        // lets any still pending paints land before the count is taken.
        QTRY_VERIFY(w.view->PaintCount() > 0);  // what was asked for so far
        QTest::qWait(50);
        const int painted = w.view->PaintCount();
        // Over four refresh periods with nothing new, the timer must not paint.
        QTest::qWait(4 * CSessionTimelineView::kRefreshMs);
        QCOMPARE(w.view->PaintCount(), painted);

        // Five seconds more arrive: the timer moves the view and paints it.
        FeedSession(w.timeline, kStartMs + 60000, kStartMs + 65000);
        // No Refresh call is made here, so only the repaint timer can follow the new slice.
        // QTRY_VERIFY waits for it.
        QTRY_VERIFY(w.view->PaintCount() > painted);
        QCOMPARE(w.view->Span().llToMs, TimelineLiveEdge(w.timeline.Extent()));
        QVERIFY(w.view->Span().llToMs >= kStartMs + 65000);

        // The wheel turned back (the Shift wheel scrolls in time) leaves live; the view stays put.
        w.Wheel({w.view->LanesRect().center().x(), w.LaneY(0)}, 1, Qt::ShiftModifier);
        const STimelineSpan left = w.view->Span();
        QVERIFY(!left.bLive);
        QVERIFY(left.llToMs < kStartMs + 65000);
        FeedSession(w.timeline, kStartMs + 65000, kStartMs + 70000);
        // Refresh reports the new slice, but a view that is not live keeps its span.
        QVERIFY(w.view->Refresh());
        QCOMPARE(w.view->Span(), left);
        // End goes live again.
        w.view->Action(ID_TIMELINE_LIVE)->trigger();
        QVERIFY(w.view->Span().bLive);
        QCOMPARE(w.view->Span().llToMs, TimelineLiveEdge(w.timeline.Extent()));
        QVERIFY(w.doc.Live());
    }

    void theKeysZoomShowTheWholeSessionAndGoLive() {
        CTimelineWindow w;
        // The key clicks reach the view only once it is the active window with focus.
        w.view->activateWindow();
        w.view->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(w.view.get()));
        QTest::keyClick(w.view.get(), Qt::Key_Home);
        QCOMPARE(w.view->Span(), WholeTimeline(w.timeline.Extent()));
        const std::int64_t whole = w.view->Span().Width();
        QTest::keyClick(w.view.get(), Qt::Key_Plus);
        QVERIFY(w.view->Span().Width() < whole);
        QTest::keyClick(w.view.get(), Qt::Key_Minus);
        // Minus must undo Plus exactly. Since the whole session is the widest span, a clamp there
        // would also give this.
        QCOMPARE(w.view->Span().Width(), whole);
        QTest::keyClick(w.view.get(), Qt::Key_End);
        QVERIFY(w.view->Span().bLive);
        QCOMPARE(w.view->Span().llToMs, TimelineLiveEdge(w.timeline.Extent()));
    }

    void lanesAreHiddenAndMovedByTheMenuAndByTheirTitles() {
        CTimelineWindow w;
        QMenu menu;
        // The menu is built for the lane under the point. Its actions are found by object name,
        // with lane-resources a checkable toggle for that lane's visibility.
        w.view->FillLaneMenu(menu, {w.view->LanesRect().center().x(), w.LaneY(1)});
        QAction* resources = menu.findChild<QAction*>("lane-resources");
        QVERIFY(resources && resources->isChecked());
        // Unchecking resources hides it. The repaint rebuilds the geometry that Shown and LaneY
        // read.
        resources->trigger();
        w.view->repaint();
        QCOMPARE(w.Shown(), (std::vector<ETimelineLane>{TIMELINE_LANE_EVENTS, TIMELINE_LANE_LOADING, TIMELINE_LANE_VOICES,
                                                       TIMELINE_LANE_OBJECTS, TIMELINE_LANE_MARKERS}));

        // Move Up on the third lane shown (voices) takes it above loading; Move Down on the last is off.
        QMenu second;
        // With resources hidden, shown index 2 is voices, and Move Up swaps it with loading.
        w.view->FillLaneMenu(second, {w.view->LanesRect().center().x(), w.LaneY(2)});
        QVERIFY(!second.findChild<QAction*>("lane-resources")->isChecked());
        second.findChild<QAction*>("laneUp")->trigger();
        w.view->repaint();
        QCOMPARE(w.Shown(), (std::vector<ETimelineLane>{TIMELINE_LANE_EVENTS, TIMELINE_LANE_VOICES, TIMELINE_LANE_LOADING,
                                                       TIMELINE_LANE_OBJECTS, TIMELINE_LANE_MARKERS}));
        QMenu last;
        w.view->FillLaneMenu(last, {w.view->LanesRect().center().x(), w.LaneY(4)});
        // Markers is last, so only Move Up is enabled.
        QVERIFY(!last.findChild<QAction*>("laneDown")->isEnabled());
        QVERIFY(last.findChild<QAction*>("laneUp")->isEnabled());

        // A lane's title dragged onto another lane's band takes its place.
        const int titleX = w.view->TitlesRect().center().x();
        // The drag starts on events' title (shown index 0) and ends over objects' band (index 3),
        // so events takes objects' place.
        w.Drag({titleX, w.LaneY(0)}, {titleX, w.LaneY(3)});
        w.view->repaint();
        QCOMPARE(w.Shown(), (std::vector<ETimelineLane>{TIMELINE_LANE_VOICES, TIMELINE_LANE_LOADING, TIMELINE_LANE_OBJECTS,
                                                       TIMELINE_LANE_EVENTS, TIMELINE_LANE_MARKERS}));
        // The hidden lane keeps its place among all lanes, and the document has them all.
        QCOMPARE(w.Order(), (std::vector<ETimelineLane>{TIMELINE_LANE_RESOURCES, TIMELINE_LANE_VOICES, TIMELINE_LANE_LOADING,
                                                       TIMELINE_LANE_OBJECTS, TIMELINE_LANE_EVENTS, TIMELINE_LANE_MARKERS}));
    }

    void theHoverShowsTheValuesAndWhatAMarkerSaysAndFollowsACapture() {
        CTimelineWindow w;
        w.view->RunCommand(ID_TIMELINE_WHOLE_SESSION);
        // An eighth of the session is about 80 s, narrow enough that the mute gets its own pixel,
        // and kMutedAtMs falls inside the lanes.
        w.view->ZoomBy(0.125);
        w.view->repaint();
        const int x = w.view->XOfMs(kMutedAtMs);
        QVERIFY(w.view->LanesRect().contains(x, w.LaneY(0)));
        w.Hover({x, w.LaneY(0)});
        const QString hover = w.view->HoverText().join("\n");
        QVERIFY2(hover.contains("Muted resource 0x00010002"), qPrintable(hover));
        QVERIFY2(w.view->HoverText().size() > 2, qPrintable(hover));  // the time, then the lanes' values
        // Without a cursor-follow callback, hovering sets no cursor time on the link.
        QVERIFY2(!w.link.CursorTime(), "no capture open: the lists stay live");

        bool capture = true;
        // The callback is asked on each hover. While it returns true, the link's cursor time
        // follows the hovered millisecond.
        w.view->SetCursorFollowed([&capture] { return capture; });
        w.Hover({x + 30, w.LaneY(1)});
        QCOMPARE(*w.link.CursorTime(), w.view->MsOfX(x + 30));
        capture = false;
        w.Hover({x + 60, w.LaneY(1)});
        // With the callback returning false, the link keeps the last time set while it was true.
        QCOMPARE(*w.link.CursorTime(), w.view->MsOfX(x + 30));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w.view.get(), &leave);
        // Leaving the widget clears the hover lines.
        QVERIFY(w.view->HoverText().isEmpty());
    }

    // ---- in the application ----------------------------------------------------------

    void theNavigatorOpensTheTimelineUnderViewersAndItHoldsThePolls() {
        Session session;
        QVERIFY(session.Start());
        CModuleView& navigator = session.Frame().Navigator();
        QTreeWidgetItem* item = navigator.FindItem(VIEWER_SESSION_TIMELINE);
        QVERIFY(item);
        QCOMPARE(item->text(0), QString("Session Timeline"));
        QCOMPARE(item->parent()->text(0), QString("Viewers"));
        QCOMPARE(CModuleView::ItemImage(item), int(CModuleView::IMAGE_VIEWER));
        // The document's session polls are held only while the timeline's tab is open; opening it
        // from the navigator takes the hold.
        QVERIFY(!session.Document().SessionPollsHeld());
        navigator.Activate(item);
        CQuorvelView& tabs = session.Frame().View();
        QVERIFY(tabs.IsActive("CSessionTimelineView"));
        auto* view = qobject_cast<CSessionTimelineView*>(tabs.FindViewerWidget("CSessionTimelineView"));
        QVERIFY(view);
        QCOMPARE(tabs.Tabs()->tabText(tabs.Tabs()->currentIndex()), QString("Session Timeline"));
        QVERIFY(session.Document().SessionPollsHeld());
        // The project's session is what it paints.
        FeedSession(session.Document().Timeline(), kStartMs, kStartMs + 30000);
        // The live view follows through its repaint timer, so the check retries until the span's
        // end reaches the fed session's live edge.
        QTRY_VERIFY(!view->Geometry().lanes.empty() && view->Span().llToMs == TimelineLiveEdge(session.Document().Timeline().Extent()));
        // Declining the save prompt lets NewProject discard the project and close the tab, which
        // must release the polls.
        session.prompt.answerYes = false;  // not saved
        QVERIFY(session.Frame().NewProject());
        QVERIFY2(!session.Document().SessionPollsHeld(), "let go with the tab");
    }

    void theLanesAndTheZoomComeBackWithTheProject() {
        Session session;
        QVERIFY(session.Start());
        CQuorvelView& tabs = session.Frame().View();
        auto* view = session.Open<CSessionTimelineView>("CSessionTimelineView");
        QVERIFY(view);
        auto* doc = session.Document().ViewerDoc<CSessionTimelineDoc>(VIEWER_SESSION_TIMELINE);
        QVERIFY(doc);
        view->repaint();
        QMenu menu;
        // The top lane by default is events; the menu there hides objects.
        view->FillLaneMenu(menu, {view->LanesRect().center().x(), view->LanesRect().top() + 1});
        menu.findChild<QAction*>("lane-objects")->trigger();
        QMenu again;
        view->repaint();
        // Just above the bottom edge lies markers, the last lane, which Move Up lifts one place.
        // Then the halving leaves live, so the width can be saved.
        view->FillLaneMenu(again, {view->LanesRect().center().x(), view->LanesRect().bottom() - 1});  // markers
        again.findChild<QAction*>("laneUp")->trigger();
        view->ZoomBy(0.5);
        QVERIFY(!view->Span().bLive);
        const std::vector<STimelineLaneSetting> lanes = doc->Lanes();
        const std::int64_t width = doc->SpanMs();
        QVERIFY(lanes != DefaultTimelineLanes());
        QVERIFY(session.Document().IsModified());

        const QString path = session.dir.filePath("timeline.qvl");
        QVERIFY(session.Frame().SaveProjectAs(path));
        QVERIFY(session.Frame().NewProject());
        // A new project brings back the default lanes, so the reopened values below can only come
        // from the saved file.
        QCOMPARE(session.Document().ViewerDoc<CSessionTimelineDoc>(VIEWER_SESSION_TIMELINE)->Lanes(), DefaultTimelineLanes());
        QVERIFY(session.Frame().OpenProject(path));
        QVERIFY2(tabs.IsActive("CSessionTimelineView"), qPrintable(tabs.SelectedViewClass()));
        doc = session.Document().ViewerDoc<CSessionTimelineDoc>(VIEWER_SESSION_TIMELINE);
        QCOMPARE(doc->Lanes(), lanes);
        QCOMPARE(doc->SpanMs(), width);
        QVERIFY(!doc->Live());
        view = qobject_cast<CSessionTimelineView*>(tabs.FindViewerWidget("CSessionTimelineView"));
        QVERIFY(view);
        view->repaint();
        // Objects stays hidden after reopening, so one lane fewer is laid out.
        QCOMPARE(view->Geometry().lanes.size(), std::size_t{TIMELINE_LANE_COUNT - 1});
        QCOMPARE(view->Span().Width(), width);
    }
};

QTEST_MAIN(SessionTimelineViewTest)
#include "SessionTimelineViewTest.moc"

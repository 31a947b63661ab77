// The loggers' lists and the time link: the bar naming the range and its Show All
// (on the link, so every list follows), export and copy of a range, scrolling to
// the row nearest a moment, and the project's loggers wired to its link.

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "loggers/EventLogger.h"
#include "loggers/views/LoggerViews.h"
#include "support/AppSession.h"
#include "support/TestProject.h"

namespace {

// 2026-12-13 00:00:00 UTC; the test runs in UTC.
constexpr std::int64_t kMidnightMs = 1796947200000;
// At turns a time of day into epoch milliseconds by adding it to kMidnightMs; hours are not capped
// at 23, so At(24, 0, 0, 500) is 86,400,500 ms after midnight, half a second into the next day.
constexpr std::int64_t At(std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t ms = 0) {
    return kMidnightMs + ((h * 60 + m) * 60 + s) * 1000 + ms;
}

// An event logger's list over its own document and source.
struct EventList {
    // The constructor body runs only after every member is built, and project is declared before
    // doc, so the project already exists when the document is initialised with it.
    EventList() { doc.Initialise(&project); }
    // An event made at a time of day ("HH:MM:SS").
    void EventAt(std::uint32_t id, const char* time) {
        // Only the id and the creation time vary between events; the other constructor arguments
        // are the same for every record.
        auto* record = new CEventInfoContainer(id, 1, 5, 2, 1);
        // QVERIFY and QCOMPARE return from this void helper on failure, so a time that does not
        // parse or a Replay that does not return 0 fails the calling test.
        QVERIFY(record->SetCreationTime(time));
        QCOMPARE(source.Replay(record), 0);
    }
    CEventLoggerView& Open(CTimeLink& link) {
        // Each Open replaces any earlier view, and the link is set before show, so a range already
        // on the link filters the first rows the view shows.
        view = std::make_unique<CEventLoggerView>(doc, source);
        view->SetTimeLink(&link);
        view->resize(600, 300);
        view->show();
        return *view;
    }
    // The event ids in the list, top first.
    std::vector<std::uint32_t> Ids() const {
        std::vector<std::uint32_t> ids;
        for (int row = 0; row < view->Model()->rowCount(); ++row)
            ids.push_back(static_cast<const CEventInfoContainer*>(view->Model()->RecordAt(row).get())->EventId());
        return ids;
    }

    CTestProject project;
    CEventLoggerViewerDoc doc;
    CEventLoggerSource source{nullptr};
    std::unique_ptr<CEventLoggerView> view;
};

using Ids = std::vector<std::uint32_t>;

}  // namespace

class LoggerTimeRangeViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // TZ is set to UTC and tzset makes the C library reread it, so the "HH:MM:SS" creation
        // times and the bar's text use the same zone as kMidnightMs.
        qputenv("TZ", "UTC");
        tzset();
    }

    void theBarNamesTheRangeAndShowAllClearsItForEveryList() {
        CTimeLink link;
        EventList first, second;
        for (EventList* list : {&first, &second}) {
            list->EventAt(1, "12:03:00");
            list->EventAt(2, "12:03:05");
            list->EventAt(3, "12:03:09");
            list->EventAt(4, "12:03:10");
            list->Open(link);
            // QTRY_COMPARE keeps the event loop running until the count matches or its timeout
            // passes, so rows may arrive after Open returns.
            QTRY_COMPARE(list->view->Model()->rowCount(), 4);
            QVERIFY(!list->view->TimeRangeBar()->isVisible());
        }
        // The range keeps both ends: from 12:03:04.250 to 12:03:09.000 it holds events 2
        // (12:03:05) and 3 (12:03:09) and drops 12:03:00 and 12:03:10; the list shows the newest
        // first, hence {3, 2}.
        link.SetRange(At(12, 3, 4, 250), At(12, 3, 9));
        for (EventList* list : {&first, &second}) {
            QTRY_COMPARE(list->Ids(), (Ids{3, 2}));
            QVERIFY(list->view->TimeRangeBar()->isVisible());
            QVERIFY2(list->view->TimeRangeBar()->Text().startsWith(
                         QString::fromUtf8("Showing 12:03:04.250 \u2013 12:03:09.000 only")),
                     qPrintable(list->view->TimeRangeBar()->Text()));
        }
        // Events replayed while the range is set are filtered too: 12:03:11 lies past the end and
        // stays hidden, while 12:03:06 falls inside and sorts between 3 and 2.
        first.EventAt(5, "12:03:11");
        first.EventAt(6, "12:03:06");
        QTRY_COMPARE(first.Ids(), (Ids{6, 3, 2}));

        // Show All is clicked on the second list only, but it clears the range on the shared link,
        // so both bars hide and the first list gets back every row, including event 5.
        QTest::mouseClick(second.view->TimeRangeBar()->ShowAllButton(), Qt::LeftButton);
        QVERIFY(!link.Range());
        for (EventList* list : {&first, &second}) QVERIFY(!list->view->TimeRangeBar()->isVisible());
        QTRY_COMPARE(first.Ids(), (Ids{6, 5, 4, 3, 2, 1}));
        QTRY_COMPARE(second.Ids(), (Ids{4, 3, 2, 1}));
    }

    void aListOpenedWhileARangeIsSetShowsOnlyIt() {
        CTimeLink link;
        // The range runs from 23:59:59 to half a second past the next midnight; the expected order
        // {3, 2} puts the 00:00:00 event after the 23:59:59 one, while 23:59:58 and 00:00:01 fall
        // outside.
        link.SetRange(At(23, 59, 59), At(24, 0, 0, 500));
        EventList list;
        list.EventAt(1, "23:59:58");
        list.EventAt(2, "23:59:59");
        list.EventAt(3, "00:00:00");
        list.EventAt(4, "00:00:01");
        list.Open(link);
        QTRY_COMPARE(list.Ids(), (Ids{3, 2}));
        QVERIFY(list.view->TimeRangeBar()->isVisible());
        // The link is detached before the range is cleared, and the rows are compared at once with
        // no wait, so an unchanged {3, 2} shows the view no longer reacts to the link.
        list.view->SetTimeLink(nullptr);
        link.ClearRange();
        QCOMPARE(list.Ids(), (Ids{3, 2}));  // no longer following
    }

    void exportAndCopyWriteTheRangeAsShown() {
        CTimeLink link;
        EventList list;
        for (std::uint32_t i = 0; i < 10; ++i) {
            char time[16];
            // Ids 0x10000 to 0x10009 get times 10:00:00 to 10:00:09, so the low digit of each id
            // equals its second.
            std::snprintf(time, sizeof time, "10:00:%02u", i);
            list.EventAt(0x10000u + i, time);
        }
        list.Open(link);
        QTRY_COMPARE(list.view->Model()->rowCount(), 10);
        // The end is one millisecond past 10:00:05, so seconds 3, 4 and 5 are in and 6 is out,
        // leaving three rows.
        link.SetRange(At(10, 0, 3), At(10, 0, 5, 1));
        QTRY_COMPARE(list.view->Model()->rowCount(), 3);

        std::ostringstream csv;
        // WriteRows returns the number of data rows written; the ids are written in upper-case hex
        // with a 0X prefix, which the contains checks below look for.
        QCOMPARE(list.view->WriteRows(csv, EExportFormat::Csv), std::size_t{3});
        const QString text = QString::fromStdString(csv.str());
        QCOMPARE(text.count('\n'), 4);  // the titles and three rows
        for (const char* id : {"0X10003", "0X10004", "0X10005"}) QVERIFY2(text.contains(id), qPrintable(text));
        for (const char* id : {"0X10002", "0X10006"}) QVERIFY2(!text.contains(id), qPrintable(text));

        list.view->Table()->selectAll();
        const QString copied = list.view->SelectionText();
        // Lines are counted as newlines plus one when the text does not end in a newline, so a
        // title line and three rows pass with or without a final newline.
        QCOMPARE(copied.count('\n') + (copied.endsWith('\n') ? 0 : 1), 4);
        QVERIFY(copied.contains("0X10005") && !copied.contains("0X10006") && !copied.contains("0X10002"));
    }

    void scrollingToAMomentSelectsTheNearestRowAndShowsIt() {
        CTimeLink link;
        EventList list;
        // One event a second from 09:00:00 to 09:08:19, two in 09:04:00.
        for (std::uint32_t i = 0; i < 500; ++i) {
            char time[16];
            // i / 60 and i % 60 give the minute and the second, so i = 240 is 09:04:00, where
            // event 1000 is added with the same time, and i = 499 is 09:08:19.
            std::snprintf(time, sizeof time, "09:%02u:%02u", i / 60, i % 60);
            list.EventAt(i, time);
            if (i == 240) list.EventAt(1000, time);
        }
        CEventLoggerView& view = list.Open(link);
        QTRY_COMPARE(view.Model()->rowCount(), 501);
        // The scroll bar starts at the top, so the later check that the selected row lies in the
        // viewport shows that ScrollTo scrolled to rows near the end.
        QCOMPARE(view.Table()->verticalScrollBar()->value(), 0);

        struct Case {
            std::int64_t ms;
            std::uint32_t id;
        } const cases[] = {
            {At(9, 4, 0, 700), 1000},  // the newer of the second's two
            {At(9, 1, 30, 400), 90},
            {At(8, 0, 0), 0},          // before every row
            {At(9, 8, 19, 999), 499},
            {At(21, 0, 0), 499},       // twelve hours after the last is nearer than before the first
        };
        for (const Case& c : cases) {
            // At 09:04:00.700 events 240 and 1000 share a second and 1000, added later, is
            // expected; 09:01:30.400 gives 90; a moment before every row gives the first, 0.
            link.ScrollTo(c.ms);
            const QModelIndexList selected = view.Table()->selectionModel()->selectedRows();
            QCOMPARE(selected.size(), 1);
            const TInfoPtr<CInfoContainer> shown = view.Model()->RecordAt(selected[0].row());
            const auto* record = static_cast<const CEventInfoContainer*>(shown.get());
            QCOMPARE(record->EventId(), c.id);
            // The row counts as shown when its visual rect overlaps the viewport, so a partly
            // visible row passes.
            QVERIFY(view.Table()->viewport()->rect().intersects(view.Table()->visualRect(selected[0])));
        }
    }

    void theProjectsLoggersFollowItsTimeLink() {
        Session session;
        QVERIFY(session.Start());
        CTimeLink& link = session.Document().TimeLink();
        auto* events = session.Open<CEventLoggerView>("CEventLoggerView");
        auto* resources = session.Open<CResourceLoggerView>("CResourceLoggerView");
        auto* loading = session.Open<CAtomicLoadingLoggerView>("CAtomicLoadingLoggerView");
        QVERIFY(events && resources && loading);
        link.SetRange(At(1, 0, 0), At(2, 0, 0));
        // The list type is spelled out because the three pointers have different view types whose
        // common base is CLoggerListView.
        for (CLoggerListView* view : std::initializer_list<CLoggerListView*>{events, resources, loading}) {
            // isHidden rather than isVisible is checked, because isVisible also needs every parent
            // shown, while isHidden reflects only whether the bar itself was hidden.
            QVERIFY(!view->TimeRangeBar()->isHidden());
            QVERIFY(view->Rows().TimeRange().has_value());
        }
        // Show All on the loading list clears the link's range, and the event list's rows drop
        // their range as well.
        QTest::mouseClick(loading->TimeRangeBar()->ShowAllButton(), Qt::LeftButton);
        QVERIFY(!link.Range());
        QVERIFY(!events->Rows().TimeRange().has_value());
    }
};

QTEST_MAIN(LoggerTimeRangeViewTest)
#include "LoggerTimeRangeViewTest.moc"

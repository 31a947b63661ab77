// File > Compare Captures... in the application: two captures written here are
// read in the background and shown as a table whose changed ids come first, whose
// columns sort numbers as numbers, whose filter and kind chooser hide rows, whose
// rows open their capture at the newest record of their id, and which says why a
// file is no capture.

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>
#include <filesystem>
#include <map>

#include "loggers/views/LoggerViews.h"
#include "shell/views/CaptureCompareDialog.h"
#include "shell/views/MainMenus.h"
#include "support/AppSession.h"
#include "support/SessionScript.h"

namespace {

constexpr std::int64_t kMinute = 60000;
constexpr int kWaitMs = 20000;  // a bound on reading two small files, however loaded the machine

// A minute of a game: events 10 and 11 once a second, 12 five times, resource 100
// every other second, a mixer change.
CSessionScript SessionA() {
    CSessionScript s;
    s.Spread(CAPTURE_EVENT, 10, 60, kMinute).Spread(CAPTURE_EVENT, 11, 60, kMinute).Spread(CAPTURE_EVENT, 12, 5, kMinute);
    s.Spread(CAPTURE_RESOURCE, 100, 30, kMinute);
    s.Record(CAPTURE_MIXER_CHANGE, 0, {});
    return s;
}

// The same minute changed: event 11 three times as often, 12 gone, 13 new.
CSessionScript SessionB() {
    CSessionScript s;
    s.Spread(CAPTURE_EVENT, 10, 60, kMinute).Spread(CAPTURE_EVENT, 11, 180, kMinute).Spread(CAPTURE_EVENT, 13, 4, kMinute);
    s.Spread(CAPTURE_RESOURCE, 100, 30, kMinute);
    s.Record(CAPTURE_MIXER_CHANGE, 0, {});
    return s;
}

// The editor project's names of a few events.
struct SNames final : INameResolver {
    std::map<std::uint32_t, std::string> events{{11, "Footstep grass"}, {13, "Door creak"}};
    bool EventName(std::uint32_t id, std::string* name) override {
        if (auto found = events.find(id); found != events.end()) *name = found->second;
        return true;
    }
    bool ResourceName(std::uint32_t, std::string*) override { return true; }
    bool GroupName(std::uint32_t, std::string*) override { return true; }
    bool AtomicObjectName(std::uint32_t, std::string*) override { return true; }
};

QString Cell(CCaptureCompareDialog& dialog, int row, int column) {
    return dialog.Shown().index(row, column).data().toString();
}

// The shown row of the kind's id; -1 when none shows.
int ShownRow(CCaptureCompareDialog& dialog, const QString& what, const QString& id) {
    for (int row = 0; row < dialog.Shown().rowCount(); ++row)
        if (Cell(dialog, row, CCaptureDiffModel::COL_WHAT).startsWith(what) &&
            Cell(dialog, row, CCaptureDiffModel::COL_ID) == id)
            return row;
    return -1;
}

bool Compare(CCaptureCompareDialog& dialog, const QString& a, const QString& b) {
    QSignalSpy compared(&dialog, &CCaptureCompareDialog::Compared);
    dialog.SetCaptures(a, b);
    dialog.Compare();
    return compared.wait(kWaitMs) && !dialog.Busy();
}

// A header section clicked, as the user sorts.
void ClickHeader(QTableView& table, int column) {
    QHeaderView& header = *table.horizontalHeader();
    QTest::mouseClick(header.viewport(), Qt::LeftButton, {},
                      QPoint(header.sectionViewportPosition(column) + header.sectionSize(column) / 2, header.height() / 2));
}

CLoggerListView* Logger(Session& session, const char* viewClass) {
    return qobject_cast<CLoggerListView*>(session.Frame().View().FindViewerWidget(viewClass));
}

// The key of the logger's selected row and whether it is the newest row of that key.
std::pair<std::uint32_t, bool> SelectedKey(CLoggerListView& logger) {
    const QModelIndexList selected = logger.Table()->selectionModel()->selectedRows();
    if (selected.size() != 1) return {0, false};
    const int row = selected[0].row();
    const std::uint32_t key = logger.Model()->RecordAt(row)->Key();
    for (int above = 0; above < row; ++above)
        if (logger.Model()->RecordAt(above)->Key() == key) return {key, false};
    return {key, true};
}

}  // namespace

class CaptureCompareTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_a, m_b;

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_a = m_dir.filePath("a.qvc");
        m_b = m_dir.filePath("b.qvc");
        QCOMPARE(QString::fromStdString(SessionA().Write(m_a.toStdString())), QString());
        QCOMPARE(QString::fromStdString(SessionB().Write(m_b.toStdString())), QString());
    }

    void theChangedIdsComeFirstAndEveryColumnSortsAndFilters() {
        SNames names;
        CCaptureCompareDialog dialog([&names]() -> INameResolver* { return &names; });
        dialog.show();
        QVERIFY(Compare(dialog, m_a, m_b));
        QCOMPARE(dialog.Message()->text().left(9), QString("12 line(s"));

        // Seen in one capture only first (in id order), then event 11, whose rate tripled.
        QCOMPARE(Cell(dialog, 0, CCaptureDiffModel::COL_WHAT), QString("event (only A)"));
        QCOMPARE(Cell(dialog, 0, CCaptureDiffModel::COL_ID), QString("0XC"));
        QCOMPARE(Cell(dialog, 0, CCaptureDiffModel::COL_B), QString("\u2014"));
        QCOMPARE(Cell(dialog, 1, CCaptureDiffModel::COL_WHAT), QString("event (only B)"));
        QCOMPARE(Cell(dialog, 1, CCaptureDiffModel::COL_NAME), QString("Door creak"));
        QVERIFY(dialog.Shown().index(1, 0).data(Qt::BackgroundRole).isValid());
        QCOMPARE(Cell(dialog, 2, CCaptureDiffModel::COL_ID), QString("0XB"));
        QCOMPARE(Cell(dialog, 2, CCaptureDiffModel::COL_NAME), QString("Footstep grass"));
        QCOMPARE(Cell(dialog, 2, CCaptureDiffModel::COL_A), QString("60"));
        QCOMPARE(Cell(dialog, 2, CCaptureDiffModel::COL_B), QString("180"));
        QCOMPARE(Cell(dialog, 2, CCaptureDiffModel::COL_CHANGE), QString("+120"));
        QVERIFY(!dialog.Shown().index(2, 0).data(Qt::BackgroundRole).isValid());
        const int unchanged = ShownRow(dialog, "event", "0XA");
        QVERIFY(unchanged > 2);
        QCOMPARE(Cell(dialog, unchanged, CCaptureDiffModel::COL_CHANGE), QString("0"));
        QVERIFY(dialog.Footer()->text().startsWith("A: a.qvc, 59.0 s, 156 record(s)"));

        // B sorted by a click, as numbers: 4, 60 and 180 are not in the order of their texts.
        ClickHeader(*dialog.Table(), CCaptureDiffModel::COL_B);
        QCOMPARE(dialog.Shown().sortColumn(), int(CCaptureDiffModel::COL_B));
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            if (dialog.Shown().sortOrder() != order) ClickHeader(*dialog.Table(), CCaptureDiffModel::COL_B);
            QCOMPARE(dialog.Shown().sortOrder(), order);
            QStringList shown;
            for (int row = 0; row < dialog.Shown().rowCount(); ++row) {
                const QString text = Cell(dialog, row, CCaptureDiffModel::COL_B);
                shown << text;
                if (row == 0) continue;
                const double previous = shown[row - 1] == "\u2014" ? 0 : shown[row - 1].toDouble();
                const double value = text == "\u2014" ? 0 : text.toDouble();
                QVERIFY2(order == Qt::AscendingOrder ? previous <= value : previous >= value,
                         qPrintable(shown.join(", ")));
            }
        }
        // The first column gives back the comparison's order.
        ClickHeader(*dialog.Table(), CCaptureDiffModel::COL_RANK);
        if (dialog.Shown().sortOrder() != Qt::AscendingOrder) ClickHeader(*dialog.Table(), CCaptureDiffModel::COL_RANK);
        QCOMPARE(Cell(dialog, 2, CCaptureDiffModel::COL_ID), QString("0XB"));

        // The filter matches an id as shown or in decimal, a name, a kind; the kind chooser keeps one kind.
        const auto shownIds = [&dialog] {
            QStringList ids;
            for (int row = 0; row < dialog.Shown().rowCount(); ++row)
                ids << Cell(dialog, row, CCaptureDiffModel::COL_WHAT).section(' ', 0, 0) + ' ' +
                           Cell(dialog, row, CCaptureDiffModel::COL_ID);
            return ids.join(", ");
        };
        QTest::keyClicks(dialog.FilterBox(), "0xb");
        QCOMPARE(shownIds(), QString("event 0XB"));
        dialog.FilterBox()->setText("13");
        QCOMPARE(shownIds(), QString("event 0XD"));
        dialog.FilterBox()->setText("FOOTSTEP");
        QCOMPARE(shownIds(), QString("event 0XB"));
        dialog.FilterBox()->setText("resource");
        QCOMPARE(shownIds(), QString("resource 0X64"));
        dialog.FilterBox()->clear();
        dialog.KindChooser()->setCurrentIndex(dialog.KindChooser()->findText("event"));
        QCOMPARE(shownIds(), QString("event 0XC, event 0XD, event 0XB, event 0XA"));
        dialog.FilterBox()->setText("creak");
        QCOMPARE(shownIds(), QString("event 0XD"));
        dialog.KindChooser()->setCurrentIndex(dialog.KindChooser()->findText("voices"));
        QCOMPARE(dialog.Shown().rowCount(), 0);
    }

    void aRowOpensItsCaptureAtTheNewestRecordOfItsId() {
        Session session;
        QVERIFY(session.Start());
        // With a capture open, A is that capture.
        QVERIFY(session.Frame().OpenCapture(m_a));
        session.Frame().Action(ID_FILE_COMPARE_CAPTURES)->trigger();
        auto* dialog = session.Frame().findChild<CCaptureCompareDialog*>(QV_COMPARE_DIALOG);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->CaptureA(), m_a);
        QCOMPARE(dialog->CaptureB(), QString());
        QVERIFY(Compare(*dialog, m_a, m_b));

        // A double-click on event 11 opens B, where the event logger shows its newest record.
        const int row = ShownRow(*dialog, "event", "0XB");
        QVERIFY(row >= 0);
        QTableView& table = *dialog->Table();
        const QModelIndex cell = dialog->Shown().index(row, CCaptureDiffModel::COL_NAME);
        table.scrollTo(cell);
        // As a user's hand does it: a press, then the double-click.
        QTest::mousePress(table.viewport(), Qt::LeftButton, {}, table.visualRect(cell).center());
        QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(cell).center());
        QTRY_COMPARE(session.Frame().Captures().CaptureText(), QString("Capture: b.qvc (read-only)"));
        CLoggerListView* events = Logger(session, "CEventLoggerView");
        QVERIFY(events);
        QVERIFY(session.Frame().View().IsActive("CEventLoggerView"));
        QTRY_COMPARE_WITH_TIMEOUT(events->Model()->rowCount(), 60 + 180 + 4, kWaitMs);
        QTRY_COMPARE(SelectedKey(*events), std::make_pair(std::uint32_t{11}, true));

        // Its menu's "Open in capture A" on the resource: capture A, the resource logger at resource 100.
        dialog->OpenShownRow(ShownRow(*dialog, "resource", "0X64"), 'A');
        QTRY_COMPARE(session.Frame().Captures().CaptureText(), QString("Capture: a.qvc (read-only)"));
        CLoggerListView* resources = Logger(session, "CResourceLoggerView");
        QVERIFY(resources);
        QVERIFY(session.Frame().View().IsActive("CResourceLoggerView"));
        QTRY_COMPARE_WITH_TIMEOUT(resources->Model()->rowCount(), 30, kWaitMs);
        QTRY_COMPARE(SelectedKey(*resources), std::make_pair(std::uint32_t{100}, true));

        // An event seen in A only opens A on a double-click; a line of no id opens its capture alone.
        QCOMPARE(CCaptureCompareDialog::DefaultSide(dialog->Rows().Row(0).line), 'A');
        dialog->OpenShownRow(ShownRow(*dialog, "length", ""), 'B');
        QTRY_COMPARE(session.Frame().Captures().CaptureText(), QString("Capture: b.qvc (read-only)"));

        // The menu item again brings the same window forward.
        session.Frame().Action(ID_FILE_COMPARE_CAPTURES)->trigger();
        QCOMPARE(session.Frame().findChildren<CCaptureCompareDialog*>().size(), 1);
    }

    void aFileThatIsNoCaptureSaysWhyAndACutOneWhatItLost() {
        const QString notes = m_dir.filePath("notes.qvc");
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("these are my notes, not a session");
        file.close();
        CCaptureCompareDialog dialog(nullptr);
        QVERIFY(Compare(dialog, m_dir.filePath("missing.qvc"), notes));
        QCOMPARE(dialog.Message()->text(), QString("Capture A (missing.qvc): there is no such file\n"
                                                   "Capture B (notes.qvc): the file is not a Quorvel capture"));
        QCOMPARE(dialog.Shown().rowCount(), 0);

        // B cut inside its last record: compared on what it holds, its loss in the footer.
        const QString cut = m_dir.filePath("cut.qvc");
        QVERIFY(QFile::copy(m_b, cut));
        std::filesystem::resize_file(cut.toStdString(), std::filesystem::file_size(cut.toStdString()) - 2);
        QVERIFY(Compare(dialog, m_a, cut));
        QVERIFY(dialog.Shown().rowCount() > 0);
        QVERIFY2(dialog.Footer()->text().contains("\nB is cut or damaged: ") &&
                     dialog.Footer()->text().contains("cut after its last whole record"),
                 qPrintable(dialog.Footer()->text()));
        QVERIFY(!dialog.Footer()->text().contains("A is cut"));
    }

    void closingWhileReadingStopsAtOnce() {
        // The readers' end, posted to a window already gone, is dropped.
        for (int i = 0; i < 20; ++i) {
            auto dialog = std::make_unique<CCaptureCompareDialog>(nullptr);
            QSignalSpy compared(dialog.get(), &CCaptureCompareDialog::Compared);
            dialog->SetCaptures(m_a, m_b);
            dialog->Compare();
            if (i % 2) dialog->Cancel();
            dialog.reset();
            QCoreApplication::processEvents();
            QCOMPARE(compared.count(), 0);
        }
        // A comparison started again replaces the one running; only the last is shown.
        CCaptureCompareDialog dialog(nullptr);
        QSignalSpy compared(&dialog, &CCaptureCompareDialog::Compared);
        dialog.SetCaptures(m_a, m_b);
        dialog.Compare();
        dialog.SetCaptures(m_b, m_a);
        dialog.Compare();
        QVERIFY(compared.wait(kWaitMs));
        QVERIFY(dialog.Footer()->text().startsWith("A: b.qvc"));
        QCoreApplication::processEvents();
        QCOMPARE(compared.count(), 1);
    }
};

QTEST_MAIN(CaptureCompareTest)
#include "CaptureCompareTest.moc"

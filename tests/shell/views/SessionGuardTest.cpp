// The application holding its session to a sound budget and keeping its last
// minutes: the budget chosen in the project settings and kept with the project, its
// faults said in the Output viewer, its breaches marked on the timeline and said in
// the Output viewer as the session's tap brings them; File > Save Last Minutes...
// (and Ctrl+Shift+S) writing what the tap brought as a capture, off the user's thread.

#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <fstream>

#include "capture/CaptureReader.h"
#include "shell/CaptureRecords.h"
#include "shell/views/LastMinutesControls.h"
#include "shell/views/MainMenus.h"
#include "shell/views/OutputView.h"
#include "shell/views/SettingsDialog.h"
#include "support/AppSession.h"
#include "support/RunningSimulator.h"
#include "timeline/views/SessionTimelineView.h"
#include "viewers/CellText.h"

namespace {

// The label by which BudgetRow finds the budget row in the settings grid; the dialog's row must
// carry exactly this text.
constexpr const char* kBudgetFile = "Budget file";

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before its path is returned; the path is returned even if the write failed.
QString WriteFile(const QString& path, const std::string& text) {
    std::ofstream(path.toStdString()) << text;
    return path;
}

// The settings dialog's budget row, on its page.
QTreeWidgetItem* BudgetRow(CSettingsDialog& dialog) {
    // Makes the third page under the first top-level entry current, then looks the row up by its
    // label in group 0 of the grid; null comes back when no such row is found.
    dialog.Pages().setCurrentItem(dialog.Pages().topLevelItem(0)->child(2));
    return CPropertyGrid::Row(dialog.Grid().Group(0), kBudgetFile);
}

// The budget chosen in the dialog and the dialog closed with OK.
void ChooseBudget(Session& session, const QString& path) {
    // Applies the way the first test does by hand: UserSetText edits the row as a user would,
    // ApplyAll commits the dialog, and ApplyProjectSettings is called as OK would call it, before
    // the dialog is destroyed.
    CSettingsDialog dialog(session.Document(), session.prompt);
    dialog.Grid().UserSetText(BudgetRow(dialog), path);
    dialog.ApplyAll();
    session.Document().ApplyProjectSettings();
}

QString OutputShown(Session& session) {
    // An empty string when the Output viewer is not open, so the tests' contains checks fail
    // instead of dereferencing null.
    auto* output = qobject_cast<COutputView*>(session.Frame().View().FindViewerWidget(QV_OUTPUT_VIEW_CLASS));
    return output ? output->toPlainText() : QString();
}

// Rows keyed 1 to n, each with its status word set to audible; AudibleVoices(3) gives keys 1, 2,
// 3, and AudibleVoices(0) gives an empty table that ends a voice breach.
std::vector<SCaptureRow> AudibleVoices(int n) {
    std::vector<SCaptureRow> rows;
    for (int i = 0; i < n; ++i) {
        SCaptureRow row;
        row.llKey = i + 1;
        row.fields[QV_VOICE_WORD_STATUS] = QV_VOICE_AUDIBLE;
        row.text = "voice";
        rows.push_back(row);
    }
    return rows;
}

// An event record with the given id at time ms; the other values are the same for every event
// these tests add.
SCaptureRecord Event(std::int64_t id, std::int64_t ms) { return {CAPTURE_EVENT, ms, {id, 1, 0, 7, 1}, {}}; }

// The breach markers the timeline's view draws, their hover texts.
QStringList BreachMarkers(const CSessionTimelineView& view) {
    // Gathers the hover texts of breach-kind markers from every lane, in lane order; other marker
    // kinds are skipped.
    QStringList texts;
    for (const STimelineLaneGeometry& lane : view.Geometry().lanes)
        for (const STimelineMarker& marker : lane.markers)
            if (marker.eKind == TIMELINE_MARKER_BREACH) texts << QString::fromStdString(marker.csText);
    return texts;
}

}  // namespace

class SessionGuardTest : public QObject {
    Q_OBJECT
private slots:
    // The file row starts empty, and the chooser's answer sets it and enables Apply; the chosen
    // budget survives save, a new project clearing it, and reopening.
    void theBudgetChosenInTheSettingsComesBackWithTheProject() {
        Session session;
        QVERIFY(session.Start());
        const QString budget = WriteFile(session.dir.filePath("budget.json"), R"({"version": 1, "maxVoicesAudible": 48})");
        {
            CSettingsDialog dialog(session.Document(), session.prompt);
            QTreeWidgetItem* row = BudgetRow(dialog);
            QVERIFY(row);
            QVERIFY(CPropertyGrid::IsFileRow(row));
            QCOMPARE(CPropertyGrid::Text(row), QString());
            QCOMPARE(CPropertyGrid::ChooserFilter(row), QString("Sound budgets (*.json);;All Files (*.*)"));
            // Browse...: the chooser's answer becomes the row's text.
            CPropertyGrid& grid = dialog.Grid();
            // The chooser is replaced so Browse... returns the budget path without showing a file
            // dialog.
            grid.SetFileChooser([&](const QString&, const QString&) { return budget; });
            grid.Tree()->setCurrentItem(row, 1);
            // Editing the value column creates the row's editor; the Browse button is only found
            // by findChild after this.
            grid.Tree()->editItem(row, 1);
            auto* browse = grid.Tree()->findChild<QToolButton*>();
            QVERIFY(browse);
            browse->click();
            QCOMPARE(CPropertyGrid::Text(row), budget);
            QVERIFY(dialog.ApplyButton().isEnabled());
            dialog.ApplyAll();
            session.Document().ApplyProjectSettings();  // as OK does
        }
        QCOMPARE(session.Document().Settings().BudgetFile(), budget.toStdString());
        QVERIFY(session.Document().Budget());
        // Choosing a budget marks the project modified, so it must be saved for the budget to come
        // back.
        QVERIFY(session.Document().IsModified());

        const QString project = session.dir.filePath("held.qvl");
        QVERIFY(session.Frame().SaveProjectAs(project));
        QVERIFY(session.Frame().NewProject());
        // A new project has no budget file and no parsed budget.
        QCOMPARE(session.Document().Settings().BudgetFile(), std::string());
        QVERIFY(!session.Document().Budget());
        QVERIFY(session.Frame().OpenProject(project));
        QCOMPARE(session.Document().Settings().BudgetFile(), budget.toStdString());
        QVERIFY(session.Document().Budget());
        // A fresh dialog reads the reopened setting back into the row.
        CSettingsDialog again(session.Document(), session.prompt);
        QCOMPARE(CPropertyGrid::Text(BudgetRow(again)), budget);
    }

    void aMalformedBudgetSaysItsFaultInTheOutputViewerWithoutADialog() {
        Session session;
        QVERIFY(session.Start());
        const QString budget =
            WriteFile(session.dir.filePath("budget.json"), R"({"version": 1, "maxVoices": 48})");
        ChooseBudget(session, budget);
        QVERIFY(!session.Document().Budget());
        // The fault names the file, line and column: counting from the opening brace as column 1,
        // the quote before maxVoices is column 16.
        const QString fault = budget + ":1:16: unknown key \"maxVoices\" (did you mean \"maxVoicesAudible\"?)";
        QVERIFY2(OutputShown(session).contains(fault), qPrintable(OutputShown(session)));
        // The fault brings the Output viewer to the front.
        QVERIFY(session.Frame().View().IsActive(QV_OUTPUT_VIEW_CLASS));
        // The status bar gets the same text later, hence the retrying check.
        QTRY_VERIFY2(session.Frame().StatusPanes().MessageText().contains(fault),
                     qPrintable(session.Frame().StatusPanes().MessageText()));
        // Nothing went through the prompt, so no dialog was shown.
        QVERIFY(session.prompt.shown.empty());
    }

    void breachesTheTapBringsAreMarkedOnTheTimelineAndSaidInTheOutput() {
        Session session;
        QVERIFY(session.Start());
        // Limit 0 makes any audible voice a breach; the forbidden id string matches the event with
        // id 0x10 added below.
        ChooseBudget(session, WriteFile(session.dir.filePath("budget.json"),
                                        R"({"version": 1, "maxVoicesAudible": 0, "forbiddenEvents": ["0x00000010"]})"));
        QVERIFY(session.Document().Budget());
        auto* timeline = session.Open<CSessionTimelineView>("CSessionTimelineView");
        QVERIFY(timeline);
        // Some seconds ago, so that the clock's seconds end what only time ends.
        const std::int64_t t0 = WallClockMs() - 5000;
        CSessionTap& tap = session.Document().SessionTap();
        // Three audible voices against limit 0 break the budget at t0.
        tap.AddTable(CAPTURE_TABLE_VOICES, t0, AudibleVoices(3));
        // From another thread, as the connection worker's notifications come.
        std::thread([&] { tap.Add(Event(0x10, t0 + 500)); }).join();
        // An empty voice table at t0+1000 ends the voice breach, with a worst of 3.
        tap.AddTable(CAPTURE_TABLE_VOICES, t0 + 1000, AudibleVoices(0));

        // Breach times are shown as LocalClockText of the record's time.
        const QString at = QString::fromStdString(LocalClockText(t0, true));
        QTRY_VERIFY2(OutputShown(session).contains("Budget: maxVoicesAudible broken at " + at +
                                                   ": 3 voices audible, limit 0"),
                     qPrintable(OutputShown(session)));
        QVERIFY(OutputShown(session).contains("Budget: maxVoicesAudible within budget again at " +
                                              QString::fromStdString(LocalClockText(t0 + 1000, true)) + ": worst 3"));
        QVERIFY(OutputShown(session).contains("Budget: forbiddenEvents.\"0x00000010\" broken at " +
                                              QString::fromStdString(LocalClockText(t0 + 500, true))));
        // The clock's second ends the forbidden event's breach, a second after it fired.
        QTRY_VERIFY_WITH_TIMEOUT(OutputShown(session).contains(
                                     "Budget: forbiddenEvents.\"0x00000010\" within budget again at " +
                                     QString::fromStdString(LocalClockText(t0 + 1500, true)) + ": worst 1"),
                                 10000);
        // Shows the whole session, so all four markers lie in view.
        timeline->RunCommand(ID_TIMELINE_WHOLE_SESSION);
        // Two markers per rule, one at the breach and one at its end: 2 + 2 = 4.
        QTRY_COMPARE(BreachMarkers(*timeline).join("\n").count("maxVoicesAudible") +
                         BreachMarkers(*timeline).join("\n").count("forbiddenEvents"),
                     4);
        const QString markers = BreachMarkers(*timeline).join("\n");
        QVERIFY2(markers.contains("maxVoicesAudible broken: 3 voices audible, limit 0"), qPrintable(markers));
        QVERIFY2(markers.contains("maxVoicesAudible within budget again: worst 3, limit 0"), qPrintable(markers));
        // The marker lane's series names form the legend.
        QStringList legend;
        for (const STimelineLaneGeometry& lane : timeline->Geometry().lanes)
            if (lane.eLane == TIMELINE_LANE_MARKERS)
                for (const STimelineSeries& series : lane.series) legend << QString::fromStdString(series.csName);
        QVERIFY2(legend.contains("Budget breaches"), qPrintable(legend.join(", ")));
    }

    void aConnectedEngineBreaksTheBudgetLiveAndItsLastMinutesKeepItsLists() {
        RunningSimulator engine;  // the default game: voices coming and going
        Session session;
        QVERIFY(session.Start());
        // Limit 0 means the first poll that finds an audible voice breaks the budget.
        ChooseBudget(session, WriteFile(session.dir.filePath("budget.json"), R"({"version": 1, "maxVoicesAudible": 0})"));
        // With a budget chosen, the session's polls are held even before a connection.
        QVERIFY(session.Document().SessionPollsHeld());
        QVERIFY(session.Connect(engine));
        // The session's own polls of the voices, every second, bring the breach.
        QTRY_VERIFY_WITH_TIMEOUT(OutputShown(session).contains("Budget: maxVoicesAudible broken at "), 30000);

        CMainFrame& frame = session.Frame();
        // Save Last Minutes is enabled only once the tap holds something.
        QTRY_VERIFY(frame.Action(ID_FILE_SAVE_LAST_MINUTES)->isEnabled());
        // The spy is attached before Save so a quick SaveEnded is not missed.
        QSignalSpy ended(&frame.LastMinutes(), &CLastMinutesControls::SaveEnded);
        const QString path = session.dir.filePath("live.qvc");
        // Save returns when the write starts; its outcome comes later as SaveEnded, whose first
        // argument is success.
        QVERIFY(frame.LastMinutes().Save(path));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 20000);
        QCOMPARE(ended[0][0].toBool(), true);
        std::ifstream in(path.toStdString(), std::ios::binary);
        CCaptureReader reader;
        std::string error;
        QVERIFY2(reader.Open(in, &error), error.c_str());
        // The simulator runs on the loopback address, and the header records where the engine was.
        QCOMPARE(reader.Header().csEngineAddress, std::string("127.0.0.1"));
        SCaptureRecord record;
        std::size_t voicePolls = 0, events = 0, connected = 0;
        while (reader.Next(&record)) {
            // Each comparison adds 0 or 1.
            voicePolls += record.eKind == CAPTURE_TABLE && record.values[0] == CAPTURE_TABLE_VOICES;
            events += record.eKind == CAPTURE_EVENT;
            connected += record.eKind == CAPTURE_CONNECTION && record.values[0] == CAPTURE_CONNECTED;
        }
        QVERIFY2(voicePolls > 0, "the lists the session polled are in it");
        // One connection record for the one connection made.
        QCOMPARE(connected, std::size_t(1));
        // Events are counted but not checked, since the simulator's events vary.
        Q_UNUSED(events);
    }

    void saveLastMinutesWritesWhatTheTapBroughtAsACapture() {
        Session session;
        QVERIFY(session.Start());
        CMainFrame& frame = session.Frame();
        QAction* save = frame.Action(ID_FILE_SAVE_LAST_MINUTES);
        QVERIFY(save);
        // Ctrl+Shift+S is the action's own shortcut, used below by key clicks.
        QCOMPARE(save->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QVERIFY(!save->toolTip().isEmpty());
        // With no tap records the action is disabled.
        QVERIFY2(!save->isEnabled(), "nothing kept before a session");
        QCOMPARE(frame.LastMinutes().PaneText(), QString());
        // The action must sit on the toolbar named Toolbar1.
        auto* bar = frame.findChild<QToolBar*>("Toolbar1");
        QVERIFY(bar && bar->actions().contains(save));

        QStringList suggested;
        // The chooser answers without a suffix; the saved path is answer plus .qvc, as checked
        // below.
        QString answer = session.dir.filePath("kept");  // no suffix: .qvc is added
        // Records each suggested file name, so a call with the action disabled shows up as a
        // non-empty list.
        frame.LastMinutes().SetFileChooser([&](const QString& name) {
            suggested << name;
            return answer;
        });
        frame.activateWindow();
        // The key click reaches the shortcut only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        QTest::keyClick(&frame, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY2(suggested.isEmpty(), "disabled: the keys do nothing");

        // What a session brings, through the tap: a voice poll and events.
        const std::int64_t t0 = WallClockMs() - 3000;
        CSessionTap& tap = session.Document().SessionTap();
        tap.AddTable(CAPTURE_TABLE_VOICES, t0, AudibleVoices(2));
        // Ids 0x10000 to 0x10000+299 at t0+1 to t0+1496, five ms apart; with the voice poll that
        // makes the 301 records in the status text.
        for (std::int64_t i = 0; i < 300; ++i) tap.Add(Event(0x10000 + i, t0 + 1 + i * 5));
        QTRY_VERIFY(save->isEnabled());
        // The pane shows the kept size, with one optional decimal and a unit.
        QTRY_VERIFY2(QRegularExpression("^Last 5 min: \\d+(\\.\\d)? (bytes|KB|MB)$").match(frame.LastMinutes().PaneText()).hasMatch(),
                     qPrintable(frame.LastMinutes().PaneText()));

        QSignalSpy ended(&frame.LastMinutes(), &CLastMinutesControls::SaveEnded);
        QTest::keyClick(&frame, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(suggested.size(), 1);
        // The suggestion is last-minutes- followed by groups of 8 and 6 digits and .qvc.
        QVERIFY2(QRegularExpression("^last-minutes-\\d{8}-\\d{6}\\.qvc$").match(suggested[0]).hasMatch(),
                 qPrintable(suggested[0]));
        QTRY_COMPARE(ended.count(), 1);
        const QString path = answer + ".qvc";
        QCOMPARE(ended[0][0].toBool(), true);
        QCOMPARE(ended[0][1].toString(), path);
        QVERIFY2(frame.StatusPanes().MessageText().contains("Saved the last 5 minutes (301 record(s)) to " + path),
                 qPrintable(frame.StatusPanes().MessageText()));

        // It opens as a capture with the records the tap brought, the voices' poll first.
        std::ifstream in(path.toStdString(), std::ios::binary);
        CCaptureReader reader;
        std::string error;
        QVERIFY2(reader.Open(in, &error), error.c_str());
        SCaptureRecord record;
        std::vector<std::int64_t> events;
        std::size_t voicesAtFirstEvent = 0;
        while (reader.Next(&record)) {
            if (record.eKind != CAPTURE_EVENT) continue;
            // Voice rows when the first event is read: 2 shows the poll came before every event.
            if (events.empty()) voicesAtFirstEvent = reader.Tables().Rows(CAPTURE_TABLE_VOICES).size();
            events.push_back(record.values[0]);
        }
        QCOMPARE(events.size(), std::size_t(300));
        QCOMPARE(events.front(), std::int64_t(0x10000));
        QCOMPARE(events.back(), std::int64_t(0x10000 + 299));
        QCOMPARE(voicesAtFirstEvent, std::size_t(2));

        // A file that cannot be written: said, and the session goes on.
        frame.LastMinutes().SetFileChooser([&](const QString&) { return session.dir.filePath("no/such/folder/x.qvc"); });
        save->trigger();
        QTRY_COMPARE(ended.count(), 2);
        // The second SaveEnded reports failure.
        QCOMPARE(ended[1][0].toBool(), false);
        QVERIFY2(frame.StatusPanes().MessageText().contains("> Save Last Minutes failed: cannot create "),
                 qPrintable(frame.StatusPanes().MessageText()));
        // Nothing was left behind at the failing path.
        QVERIFY(!QFile::exists(session.dir.filePath("no/such/folder/x.qvc")));
        QVERIFY(session.prompt.shown.empty());
        // After a failed save the action stays enabled for another try.
        QVERIFY(save->isEnabled());
    }
};

QTEST_MAIN(SessionGuardTest)
#include "SessionGuardTest.moc"

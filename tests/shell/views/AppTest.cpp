// The desktop application on the offscreen platform: start-up and the single
// instance, the status bar against a real engine, bar layouts, the edit commands,
// the navigator, the settings dialog, the event logger's list, and a project saved
// and reopened with its tabs, columns and filters.

#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrinter>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <future>

#include "base/StringTable.h"
#include "connection/ConnectProcedure.h"
#include "loggers/EventLogger.h"
#include "loggers/views/LoggerViews.h"
#include "connection/ConnectionViewDoc.h"
#include "connection/views/ConnectionView.h"
#include "shell/views/AboutDialog.h"
#include "shell/views/OutputView.h"
#include "shell/views/QuorvelApp.h"
#include "propagation/PropViewerDoc.h"
#include "shell/views/SettingsDialog.h"
#include "shell/views/ViewerCatalogue.h"
#include "support/AppSession.h"
#include "support/RecordingPrompt.h"
#include "support/RunningSimulator.h"
#include "base/Version.h"
#include "viewers/views/FilterView.h"
#include "viewers/views/QtPrompt.h"

namespace {

// Looks up the navigator item whose data is the given viewer id and returns its image index. Tests
// compare the result with CModuleView::IMAGE_ON or IMAGE_OFF to read the state the navigator shows
// for that viewer.
int ImageOf(CMainFrame& frame, int data) { return CModuleView::ItemImage(frame.Navigator().FindItem(data)); }

// The event logger open on three events, 0X10001 to 0X10003; none when they did not show.
CEventLoggerView* ThreeEventsShown(Session& session) {
    // The source is cast down so the test can call OnEvent directly and feed events without an
    // engine. The events go in before the view opens, so the view has to pick up rows the source
    // already holds.
    auto* events = static_cast<CEventLoggerSource*>(session.Document().GetLoggerSource(SOURCE_EVENTS));
    for (std::uint32_t i = 1; i <= 3; ++i) events->OnEvent(0x10000u | i, 1, 5, 3, 1);
    CEventLoggerView* view = session.Open<CEventLoggerView>("CEventLoggerView");
    // Waits for exactly three rows. If the view did not open, or the rows never arrive within
    // qWaitFor's default timeout, it returns null so the caller's QVERIFY fails instead of reading
    // a half-filled list.
    return view && QTest::qWaitFor([view] { return view->Model()->rowCount() == 3; }) ? view : nullptr;
}

}  // namespace

// Each private slot is one Qt Test case. Most slots declare their own Session, and a
// RunningSimulator where a live engine is needed, as locals, so both are destroyed when the slot
// returns.
class AppTest : public QObject {
    Q_OBJECT

private slots:
    void startsOnceAndRefusesASecondInstance() {
        Session first;
        QVERIFY(first.Start());
        QVERIFY(first.Frame().isVisible());
        // The document is expected to register exactly ten viewer document kinds, so adding or
        // removing a viewer kind changes this count.
        QCOMPARE(first.Document().ViewerDocKinds().size(), std::size_t{10});
        auto* navigatorTabs = first.Frame().findChild<QTabWidget*>("navigatorTabs");
        QCOMPARE(navigatorTabs->tabText(navigatorTabs->currentIndex()), QString("Connections"));
        QCOMPARE(first.Frame().StatusPanes().MessageText(), QString("Ready"));

        // The second app gets its own recording prompt and its own key store file in the first
        // session's directory. Its refusal message can then be read from this prompt alone.
        CRecordingPrompt prompt;
        CKeyStore store(first.dir.filePath("other.xml").toStdString());
        CQuorvelApp second(prompt, store);
        SStartOptions options;
        options.bSplash = false;
        // Start returns false while the first instance is running. The first frame must stay
        // visible: the refused start may not disturb it.
        QVERIFY(!second.Start(options));
        QCOMPARE(prompt.Last(), std::string(QvString(IDS_ALREADY_OPEN)));
        QVERIFY(first.Frame().isVisible());

        // Once the first app has shut down, a third app using the same prompt and store starts.
        // This shows that Shutdown releases the single-instance hold.
        first.app->Shutdown();
        CQuorvelApp third(prompt, store);
        QVERIFY(third.Start(options));
    }

    void theAboutBoxNamesQuorvelsVersionApartFromTheEngines() {
        CAboutDialog about(false);
        auto* own = about.findChild<QLabel*>("quorvelVersion");
        // The engine label is found by the object name the dialog gives it. The last check keeps
        // the dialog's own version string from carrying the engine version as well.
        auto* engine = about.findChild<QLabel*>("1034");
        QVERIFY(own && engine);
        QCOMPARE(own->text(), QString("Quorvel version: " QUORVEL_VERSION));  // as --version says
        QCOMPARE(engine->text(), QString("NORV engine version: %1").arg(QV_EXPECTED_ENGINE_VERSION));
        QVERIFY(!own->text().contains(QV_EXPECTED_ENGINE_VERSION));
    }

    void theBarTitleAndTheLoggersTipsAreSpeltRight() {
        Session session;
        QVERIFY(session.Start());
        QCOMPARE(session.Frame().findChild<QDockWidget*>(QV_CONTEXT_DOCK)->windowTitle(), QString("Context extension"));
        CEventLoggerView* view = session.Open<CEventLoggerView>("CEventLoggerView");
        QVERIFY(view);
        QStringList tips;
        // Gathers the tooltip of every action under the logger view. On failure they are all
        // printed, joined by " | ", so a misspelt tip can be spotted.
        for (QAction* action : view->findChildren<QAction*>()) tips << action->toolTip();
        QVERIFY2(tips.contains("Empty list control (only the screen will be deleted but not the history)"),
                 qPrintable(tips.join(" | ")));
    }

    void theStatusBarFollowsTheConnection() {
        RunningSimulator engine;
        Session session;
        QVERIFY(session.Start());
        // Before any connection, the connection text and icon are hidden and the editor pane
        // reports that no LCB is open.
        QVERIFY(!session.Frame().StatusPanes().ConnectionTextShown());
        QVERIFY(!session.Frame().StatusPanes().ConnectedIconShown());
        QCOMPARE(session.Frame().StatusPanes().EditorText(), QString("LCB NOT OPEN"));
        QVERIFY(session.Connect(engine));
        // The status panes catch up after Connect returns, so the check polls. QTRY_VERIFY retries
        // until its default five-second timeout runs out.
        QTRY_VERIFY(session.Frame().StatusPanes().ConnectionTextShown());
        QCOMPARE(session.Frame().StatusPanes().ConnectionText(), QString("Connected on Test engine"));
        QVERIFY(session.Frame().StatusPanes().ConnectedIconShown());

        // The port is kept before Kill because the expected lost-connection messages are built
        // from it afterwards.
        const std::string port = engine.PortText();
        engine.Kill();
        // Noticing a killed engine can take longer than the QTRY default, so this wait is given
        // fifteen seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!session.Frame().StatusPanes().ConnectionTextShown(), 15000);
        QVERIFY(!session.Frame().StatusPanes().ConnectedIconShown());
        QCOMPARE(session.Document().ConnectionState(), CONNECTION_NONE);
        // Said in words, with the engine's address, in the status line and the Output viewer.
        const std::string lost = "Connection lost: 127.0.0.1:" + port;
        // A substring search lets the status text carry more around the message. On failure the
        // whole status text is printed.
        QVERIFY2(session.Document().StatusText().find(lost) != std::string::npos, session.Document().StatusText().c_str());
        QVERIFY(session.Document().OutputText().find("Connection lost with NORV at 127.0.0.1:" + port) !=
                std::string::npos);
        QVERIFY(session.Frame().StatusPanes().ReconnectButtonShown());
        QCOMPARE(session.Frame().ReconnectTarget().toStdString(), "127.0.0.1:" + port);
    }

    void aFileThatCannotBeOpenedLeavesTheProjectAndTheLink() {
        RunningSimulator engine;
        Session session;
        QVERIFY(session.Start());
        QVERIFY(session.Connect(engine));
        QVERIFY(session.Open<CEventLoggerView>("CEventLoggerView"));
        // The tab count is taken before the failed opens. Each failure must leave the tabs, the
        // established connection and the hidden reconnect button exactly as they were.
        const int tabs = session.Frame().View().Tabs()->count();
        QFile invalid(session.dir.filePath("invalid.qvl"));
        QVERIFY(invalid.open(QIODevice::WriteOnly));
        invalid.write("not a project");
        invalid.close();
        const QString missing = session.dir.filePath("missing.qvl");
        // The missing path is tried first and the invalid file second. The assertions after the
        // loop rely on this order when they read the last two prompt messages.
        for (const QString& path : {missing, invalid.fileName()}) {
            QVERIFY(!session.Frame().OpenProject(path));
            QCOMPARE(session.Document().ConnectionState(), CONNECTION_ESTABLISHED);
            QCOMPARE(session.Frame().View().Tabs()->count(), tabs);
            QVERIFY(!session.Frame().StatusPanes().ReconnectButtonShown());
        }
        // end()[-2] is the second-to-last message shown, which is the missing file's message,
        // because the invalid file's message came last.
        QCOMPARE(session.prompt.shown.end()[-2], "File not found: " + missing.toStdString());
        QVERIFY(session.prompt.Last().find("Invalid Quorvel file.") == 0);
    }

    void newAndOpenSayTheyCloseTheLinkAndOfferToConnectAgain() {
        RunningSimulator engine;
        Session session;
        QVERIFY(session.Start());
        const QString saved = session.dir.filePath("saved.qvl");
        // The project is saved before connecting, so there is a file for the Open step at the end
        // of this test.
        QVERIFY(session.Frame().SaveProjectAs(saved));
        QVERIFY(session.Connect(engine));
        const std::string where = "127.0.0.1:" + engine.PortText();

        // With answerYes false, the reconnect question that New asks is answered no. The link
        // still closes, the loss is reported in words, and the reconnect button is offered.
        session.prompt.answerYes = false;
        QVERIFY(session.Frame().NewProject());
        QCOMPARE(session.prompt.Last(), "Reconnect to " + where + "?");
        QCOMPARE(session.Document().ConnectionState(), CONNECTION_NONE);
        QVERIFY(session.Document().StatusText().find("Disconnected: " + where) != std::string::npos);
        QVERIFY(session.Document().OutputText().find("Disconnected from NORV at " + where) != std::string::npos);
        QVERIFY(session.Frame().StatusPanes().ReconnectButtonShown());

        // Reconnect uses the remembered target. The button hides again once the link is up.
        QVERIFY(session.Frame().Reconnect());
        QVERIFY(!session.Frame().StatusPanes().ReconnectButtonShown());

        session.prompt.answerYes = true;  // to the reconnect question, not to a save
        // Clearing the modified flag leaves Open with no save question to ask, so the one
        // yes-or-no answer goes to reconnecting.
        session.Document().SetModifiedFlag(false);
        QVERIFY(session.Frame().OpenProject(saved));
        QCOMPARE(session.Document().ConnectionState(), CONNECTION_ESTABLISHED);
        QCOMPARE(session.Document().PathName(), saved.toStdString());
    }

    void whatWasSwitchedOnComesBackAfterAReconnectAndWithTheProject() {
        RunningSimulator engine;
        Session session;
        QVERIFY(session.Start());
        QVERIFY(session.Connect(engine));
        CEventLoggerView* view = session.Open<CEventLoggerView>("CEventLoggerView");
        QVERIFY(view);
        CLoggerSource& events = *session.Document().GetLoggerSource(SOURCE_EVENTS);
        // The source-off bar shows while the events source is disabled. Clicking it enables the
        // source, hides the bar and turns the navigator item to IMAGE_ON.
        QVERIFY(!view->SourceOffBar()->isHidden());
        view->SourceOffBar()->click();  // switches on as the navigator would
        QVERIFY(events.IsEnabled());
        QVERIFY(view->SourceOffBar()->isHidden());
        QCOMPARE(ImageOf(session.Frame(), VIEWER_EVENT_LOGGER), int(CModuleView::IMAGE_ON));
        const QString path = session.dir.filePath("switched.qvl");
        QVERIFY(session.Frame().SaveProjectAs(path));

        // Disconnect, StopLink, OnUpdate(0) and UpdateSourceState, in this order, bring the
        // document, frame and view in step with a dropped link. After them the source reads
        // disabled and the bar shows again.
        session.Document().Disconnect();
        session.Document().StopLink();
        session.Frame().OnUpdate(0);
        view->UpdateSourceState();
        QVERIFY(!events.IsEnabled());
        QVERIFY(!view->SourceOffBar()->isHidden());
        // Reconnecting switches the events source back on, because it was switched on before the
        // link dropped.
        QVERIFY(session.Connect(engine));
        QVERIFY(session.Document().GetLoggerSource(SOURCE_EVENTS)->IsEnabled());

        session.prompt.answerYes = true;  // reconnect after the open
        // Opening the project saved while the source was on reconnects, because the answer is yes,
        // and the source comes back enabled.
        QVERIFY(session.Frame().OpenProject(path));
        QCOMPARE(session.Document().ConnectionState(), CONNECTION_ESTABLISHED);
        QVERIFY(session.Document().GetLoggerSource(SOURCE_EVENTS)->IsEnabled());
        view = session.Open<CEventLoggerView>("CEventLoggerView");
        // Rows arriving show that events flow from the engine again, not only that the flag is
        // set.
        QTRY_VERIFY_WITH_TIMEOUT(view->Model()->rowCount() > 0, 10000);

        // New is answered no to reconnecting, and the fresh project remembers no switched-on
        // sources.
        session.prompt.answerYes = false;
        QVERIFY(session.Frame().NewProject());
        QVERIFY(session.Document().SwitchedOn().empty());
    }

    void thePropagationViewerKeepsTheSceneSourceOnWhileItIsOpen() {
        // The GL viewer cannot be shown here: a plain widget stands in for it.
        RunningSimulator engine;
        Session session;
        QVERIFY(session.Start());
        QVERIFY(session.Connect(engine));
        CLoggerSource& scene = *session.Document().GetLoggerSource(SOURCE_SCENE);
        QVERIFY(!scene.IsEnabled());
        // Drops the link the same way as the test above, then reconnects. It returns false if the
        // scene source is still enabled while disconnected, so each call also checks that a drop
        // clears the source.
        const auto reconnect = [&] {
            session.Document().Disconnect();
            session.Document().StopLink();
            session.Frame().OnUpdate(0);
            return !scene.IsEnabled() && session.Connect(engine);
        };
        {
            QWidget viewer;
            KeepSceneSourceOn(session.Document(), &viewer);
            QTRY_VERIFY(scene.IsEnabled());
            QTRY_COMPARE(ImageOf(session.Frame(), VIEWER_PROPAGATION), int(CModuleView::IMAGE_ON));
            QVERIFY(reconnect());
            QTRY_VERIFY(scene.IsEnabled());  // again at the new connection
        }
        // After the widget is destroyed, a reconnect leaves the source off. qWait(300) gives any
        // late switch-on time to happen before the check.
        QVERIFY(reconnect());
        QTest::qWait(300);
        QVERIFY(!scene.IsEnabled());  // closed viewers do not switch it on
        QVERIFY(session.Document().SwitchedOn().empty());
    }

    void aCommandLineTargetBecomesARecordThatIsMarkedWhileConnected() {
        RunningSimulator engine;
        Session session;
        QVERIFY(session.Start());
        CConnectionViewDoc& records = *session.Document().Connections();
        CConnectionView& view = session.Frame().Connections();
        const std::size_t before = records.Count();
        // Focus is put on the third row of the first group before connecting, so the test can show
        // later that connecting does not move it.
        view.Grid()->SetFocusedRow(view.Grid()->Group(0)->child(2));

        const QString target = "127.0.0.1:" + QString::fromStdString(engine.PortText());
        // A target that no record names adds one record. Its index, found by the target text,
        // becomes the connected group, shown in a bold font.
        session.Frame().ConnectAtStart(target);
        QCOMPARE(session.Document().ConnectionState(), CONNECTION_ESTABLISHED);
        QCOMPARE(records.Count(), before + 1);
        const int index = records.FindByName(target.toStdString());
        QCOMPARE(view.ConnectedGroup(), index);
        QVERIFY(view.Grid()->Group(index)->font(0).bold());
        QCOMPARE(view.Grid()->FocusedRow(), view.Grid()->Group(0)->child(2));  // where the user put it

        session.Document().Disconnect();
        session.Document().StopLink();
        session.Frame().OnUpdate(0);
        // After the drop, ConnectedGroup reports -1, meaning no group is marked.
        QCOMPARE(view.ConnectedGroup(), -1);
        session.Frame().ConnectAtStart(target);  // the record that names the engine, not a second one
        // The second connect to the same target reuses the record: the count stays at one more
        // than before, and the same index is marked.
        QCOMPARE(records.Count(), before + 1);
        QCOMPARE(view.ConnectedGroup(), index);
    }

    void aSavedLayoutNamingAMissingBarIsIgnored() {
        Session session;
        QVERIFY(session.Start());
        auto* navigator = session.Frame().findChild<QDockWidget*>(QV_NAVIGATOR_DOCK);
        // The hidden navigator is written into the saved layout. A second frame on the same
        // document restores it and keeps the navigator hidden.
        navigator->hide();
        session.Frame().SaveBarState();
        {
            CMainFrame again(session.Document(), session.prompt, session.store);
            QVERIFY(again.RestoreBarState());
            QVERIFY(again.findChild<QDockWidget*>(QV_NAVIGATOR_DOCK)->isHidden());
        }
        // Appending "Toolbar 9" makes the stored list name a bar that no frame has.
        // RestoreBarState then returns false and leaves the default layout, so the navigator
        // shows.
        std::string bars;
        QVERIFY(session.store.GetString(QV_BAR_STATES_KEY, "Bars", &bars));
        session.store.SetString(QV_BAR_STATES_KEY, "Bars", bars + ",Toolbar 9");
        CMainFrame fresh(session.Document(), session.prompt, session.store);
        QVERIFY(!fresh.RestoreBarState());
        QVERIFY(!fresh.findChild<QDockWidget*>(QV_NAVIGATOR_DOCK)->isHidden());
    }

    void barsAreNotSqueezedBelowAReadableWidth() {
        Session session;
        QVERIFY(session.Start());
        auto* navigator = session.Frame().findChild<QDockWidget*>(QV_NAVIGATOR_DOCK);
        auto* context = session.Frame().findChild<QDockWidget*>(QV_CONTEXT_DOCK);
        // Both docks are squeezed to 20 pixels and the window to 250 pixels wide before saving. A
        // frame that restores this layout must widen each dock to at least QV_MIN_DOCK_WIDTH.
        session.Frame().resizeDocks({navigator, context}, {20, 20}, Qt::Horizontal);
        session.Frame().resize(250, 400);
        session.Frame().SaveBarState();
        CMainFrame again(session.Document(), session.prompt, session.store);  // restores the saved layout
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        for (const char* name : {QV_NAVIGATOR_DOCK, QV_CONTEXT_DOCK})
            QVERIFY2(again.findChild<QDockWidget*>(name)->widget()->width() >= QV_MIN_DOCK_WIDTH, name);
    }

    void pasteNeedsAWritableFieldAndText() {
        Session session;
        QVERIFY(session.Start());
        session.Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&session.Frame()));
        // The clipboard holds text from here on. The output line is added with "\r\n" and reads
        // back with a plain "\n".
        QApplication::clipboard()->setText("pasted");
        session.Document().AppendOutput("a line\r\n", true);
        auto* output = qobject_cast<COutputView*>(session.Frame().View().FindViewerWidget(QV_OUTPUT_VIEW_CLASS));
        QVERIFY(output);
        QCOMPARE(output->toPlainText(), QString("a line\n"));
        output->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(output));
        // With focus in the output view, the action looked up as 57637 stays disabled although the
        // clipboard has text.
        QVERIFY(!session.Frame().Action(57637)->isEnabled());

        // The field is parented to the frame, so it is destroyed with the frame and needs no
        // delete.
        auto* field = new QLineEdit(&session.Frame());
        field->show();
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
        // A focused field together with clipboard text enables 57637. The action 57634 stays
        // disabled because the field has nothing selected.
        QVERIFY(session.Frame().Action(57637)->isEnabled());
        QVERIFY(!session.Frame().Action(57634)->isEnabled());  // nothing selected to copy
        QApplication::clipboard()->clear();
        // Emptying the clipboard disables 57637 again. The update can come later, so the check
        // polls.
        QTRY_VERIFY(!session.Frame().Action(57637)->isEnabled());
    }

    void theNavigatorOpensViewersAndSwitchesSources() {
        RunningSimulator engine;
        Session session;
        QVERIFY(session.Start());
        CModuleView& navigator = session.Frame().Navigator();
        // The navigator holds items for these eight data values and none for 3. The data value is
        // printed when a lookup fails.
        for (int data : {4, 5, 1, 2, 7, 8, 10, 11}) QVERIFY2(navigator.FindItem(data), std::to_string(data).c_str());
        QVERIFY(!navigator.FindItem(3));

        // Without a connection, switching items 11 and 1 is refused with the IDS_NOT_ESTABLISHED
        // message, and item 11 keeps IMAGE_OFF.
        navigator.Switch(navigator.FindItem(11));
        QCOMPARE(session.prompt.Last(), std::string(QvString(IDS_NOT_ESTABLISHED)));
        QCOMPARE(ImageOf(session.Frame(), 11), int(CModuleView::IMAGE_OFF));
        // Clearing the recorded messages proves that the second refusal shows its own message,
        // rather than the test reading the first one again.
        session.prompt.shown.clear();
        navigator.Switch(navigator.FindItem(1));
        QCOMPARE(session.prompt.Last(), std::string(QvString(IDS_NOT_ESTABLISHED)));

        // A second activation of an open viewer adds no tab: the count stays at one, and the event
        // logger is the active tab.
        navigator.Activate(navigator.FindItem(1));
        navigator.Activate(navigator.FindItem(1));
        QCOMPARE(session.Frame().View().Tabs()->count(), 1);
        QVERIFY(session.Frame().View().IsActive("CEventLoggerView"));
        QCOMPARE(session.Frame().ContextBar().count(), 1);  // the filter pane
        // Item 10 opens the object viewer as a second tab, which becomes the active one.
        navigator.Activate(navigator.FindItem(10));
        QCOMPARE(session.Frame().View().Tabs()->count(), 2);  // the object viewer has its view
        QVERIFY(session.Frame().View().IsActive("CObjectViewer"));

        QVERIFY(session.Connect(engine));
        session.prompt.shown.clear();
        // Once connected, both switches succeed without any prompt and both items show IMAGE_ON.
        navigator.Switch(navigator.FindItem(1));
        navigator.Switch(navigator.FindItem(11));
        QVERIFY(session.prompt.shown.empty());
        QCOMPARE(ImageOf(session.Frame(), 1), int(CModuleView::IMAGE_ON));
        QCOMPARE(ImageOf(session.Frame(), 11), int(CModuleView::IMAGE_ON));
        auto* view = qobject_cast<CEventLoggerView*>(session.Frame().View().FindViewerWidget("CEventLoggerView"));
        // More than three rows, with the first row's type column starting "EVT_", show real engine
        // events in the list.
        QTRY_VERIFY_WITH_TIMEOUT(view->Model()->rowCount() > 3, 10000);
        QVERIFY(view->Model()->index(0, EVENT_COLUMN_TYPE).data().toString().startsWith("EVT_"));

        engine.Kill();
        // Killing the engine turns both items back to IMAGE_OFF once the document reports no
        // connection.
        QTRY_COMPARE_WITH_TIMEOUT(session.Document().ConnectionState(), CONNECTION_NONE, 15000);
        QCOMPARE(ImageOf(session.Frame(), 1), int(CModuleView::IMAGE_OFF));
        QCOMPARE(ImageOf(session.Frame(), 11), int(CModuleView::IMAGE_OFF));
    }

    void theFilterPaneShowsTheProjectsFiltersWhenItOpens() {
        Session session;
        QVERIFY(session.Start());
        auto* doc = session.Document().ViewerDoc<CFilteredViewerDoc>(VIEWER_EVENT_LOGGER);
        // Two filters are added, and Rain is made current before the view opens. The pane must
        // therefore fill itself from the document when it is created.
        CFilter* rain = doc->AddNewFilter();
        rain->SetName("Rain");
        doc->AddNewFilter()->SetName("Wind");
        doc->SetCurrentFilter(rain);
        session.Open<CEventLoggerView>("CEventLoggerView");
        auto* pane = qobject_cast<CFilterView*>(session.Frame().ContextBar().widget(0));
        QVERIFY(pane);
        QStringList entries;
        for (int i = 0; i < pane->FilterList()->count(); ++i) entries << pane->FilterList()->itemText(i);
        // The list starts with "No filter", followed by the filters in the order they were added.
        QCOMPARE(entries, QStringList({"No filter", "Rain", "Wind"}));
        QCOMPARE(pane->FilterList()->currentText(), QString("Rain"));
        // Choosing the first entry, "No filter", sets the document's current filter to null.
        pane->FilterList()->setCurrentIndex(0);
        QVERIFY2(doc->GetCurrentFilter() == nullptr, "the current filter can be switched off");
    }

    void applyingTheSettingsMarksTheProjectModified() {
        Session session;
        QVERIFY(session.Start());
        session.Document().SetModifiedFlag(false);
        CSettingsDialog dialog(session.Document(), session.prompt);
        // The port row is found by its label under the first group of the grid.
        QTreeWidgetItem* port = CPropertyGrid::Row(dialog.Grid().Group(0), QvString(IDS_TCP_PORT));
        QVERIFY(port);
        dialog.Grid().UserSetText(port, "13001");
        // ApplyAll stores the port and marks the project modified. While disconnected, no note
        // about the next connect is written to the output.
        dialog.ApplyAll();
        QCOMPARE(session.Document().Settings().LocalPort(), 13001);
        QVERIFY2(session.Document().IsModified(), "a changed setting is saved with the project, not lost");
        QVERIFY(session.Document().OutputText().find("takes effect") == std::string::npos);

        RunningSimulator engine;
        session.Document().Settings().SetLocalPort(0);
        QVERIFY(session.Connect(engine));
        CSettingsDialog connected(session.Document(), session.prompt);
        connected.Grid().UserSetText(CPropertyGrid::Row(connected.Grid().Group(0), QvString(IDS_TCP_PORT)), "13002");
        // While connected, a port change is still stored, and the output notes that the new port
        // 13002 applies from the next connect.
        connected.ApplyAll();
        QVERIFY2(session.Document().OutputText().find("The local TCP port 13002 takes effect at the next connect") !=
                     std::string::npos,
                 session.Document().OutputText().c_str());
    }

    void theSettingsDialogTakesWhoMayCallBack() {
        Session session;
        QVERIFY(session.Start());
        CSettingsDialog dialog(session.Document(), session.prompt);
        CPropertyGrid& grid = dialog.Grid();
        QTreeWidgetItem* from = CPropertyGrid::Row(grid.Group(0), "Accept call-backs from");
        QVERIFY(from);
        QCOMPARE(CPropertyGrid::Text(from), QString(""));
        for (const char* text : {"10.1.2", "everyone", "0.0.0.0"}) {
            session.prompt.shown.clear();
            grid.UserSetText(from, text);
            QVERIFY2(session.prompt.Last().find("an IPv4 address") != std::string::npos, text);
            QCOMPARE(CPropertyGrid::Text(from), QString(""));
            QVERIFY(!dialog.ApplyButton().isEnabled());
        }
        grid.UserSetText(from, " 192.168.5.9 ");
        QVERIFY(dialog.ApplyButton().isEnabled());
        dialog.ApplyAll();
        QCOMPARE(session.Document().Settings().AcceptCallbacksFrom(), std::string("192.168.5.9"));
        // A second dialog opened on the same document shows the stored value.
        CSettingsDialog again(session.Document(), session.prompt);
        QCOMPARE(CPropertyGrid::Text(CPropertyGrid::Row(again.Grid().Group(0), "Accept call-backs from")),
                 QString("192.168.5.9"));
    }

    void aConnectionLostWhileAMessageIsUpLeavesTheNavigatorWhole() {
        Session session;
        QVERIFY(session.Start());
        CModuleView& navigator = session.Frame().Navigator();
        int lost = 0;
        // whileShown runs while a message is up. Sending the loss message synchronously makes the
        // lost-connection handling run inside the refusal message.
        session.prompt.whileShown = [&] {
            ++lost;
            session.Frame().Target().SendMessage(UM_CONNECTION_LOST, 0, 0);
        };
        navigator.Switch(navigator.FindItem(VIEWER_EVENT_LOGGER));  // refused: not connected
        QCOMPARE(lost, 1);
        // The handling nested inside the message neither counts twice nor changes the item, which
        // keeps IMAGE_OFF.
        QCOMPARE(ImageOf(session.Frame(), VIEWER_EVENT_LOGGER), int(CModuleView::IMAGE_OFF));
        session.prompt.whileShown = nullptr;
    }

    void aConnectionLostWhileAMessageIsUpLeavesTheRecordListWhole() {
        Session session;
        QVERIFY(session.Start());
        CConnectionView& view = session.Frame().Connections();
        CConnectionViewDoc& records = *session.Document().Connections();
        // Both records use the same host and port, so only their names differ. The second is the
        // last group after Refresh.
        records.AppendRecord({"First", "127.0.0.1", "", "12987"});
        records.AppendRecord({"Second", "127.0.0.1", "", "12987"});
        view.Refresh();
        const int second = view.Grid()->GroupCount() - 1;
        int lost = 0;
        session.prompt.whileShown = [&] {
            ++lost;
            session.Frame().Target().SendMessage(UM_CONNECTION_LOST, 0, 0);
        };
        // The taken name and the non-numeric port are each refused with a message. During each
        // message a connection-lost arrives, which makes lost equal 2.
        view.Grid()->UserSetText(view.Grid()->Group(second)->child(0), "First");  // a name taken
        view.Grid()->UserSetText(view.Grid()->Group(second)->child(2), "port");   // not a port
        QCOMPARE(lost, 2);
        // Both refused edits leave the row's earlier text, "Second" and "12987", in place.
        QCOMPARE(CPropertyGrid::Text(view.Grid()->Group(second)->child(0)), QString("Second"));
        QCOMPARE(CPropertyGrid::Text(view.Grid()->Group(second)->child(2)), QString("12987"));
        session.prompt.whileShown = nullptr;
    }

    void theSettingsDialogChecksThePort() {
        Session session;
        QVERIFY(session.Start());
        session.Document().Settings().SetLocalPort(12988);
        CSettingsDialog dialog(session.Document(), session.prompt);
        CPropertyGrid& grid = dialog.Grid();
        QTreeWidgetItem* port = CPropertyGrid::Row(grid.Group(0), QvString(IDS_TCP_PORT));
        QVERIFY(port);
        QCOMPARE(CPropertyGrid::Text(port), QString("12988"));
        char refused[128];
        // The expected refusal is formatted from IDS_INVALID_PORT with the range 1 to 65535, the
        // same way the dialog is expected to format it.
        std::snprintf(refused, sizeof refused, QvString(IDS_INVALID_PORT), 1, 65535);
        // Values below and above the range, an inner space, mixed signs, an empty text and letters
        // are each refused, and the row keeps 12988.
        for (const char* text : {"0", "65536", "129 88", "+-5", "", "port"}) {
            session.prompt.shown.clear();
            grid.UserSetText(port, text);
            QCOMPARE(session.prompt.Last(), std::string(refused));
            QCOMPARE(CPropertyGrid::Text(port), QString("12988"));
        }
        session.prompt.shown.clear();
        // Hex text is accepted without any message. Because it equals the current port, Apply
        // stays disabled.
        grid.UserSetText(port, "0x32BC");
        QVERIFY(session.prompt.shown.empty());
        QVERIFY(!dialog.ApplyButton().isEnabled());  // 0x32BC is 12988
        grid.UserSetText(port, "13000");
        QVERIFY(dialog.ApplyButton().isEnabled());
        // Clicking Apply stores 13000 and disables Apply again until the next change.
        dialog.ApplyButton().click();
        QCOMPARE(session.Document().Settings().LocalPort(), 13000);
        QVERIFY(!dialog.ApplyButton().isEnabled());

        // Selecting the second child of the first page changes the grid. Group(0) then yields that
        // page's rows, including the LCB file row.
        dialog.Pages().setCurrentItem(dialog.Pages().topLevelItem(0)->child(1));
        QTreeWidgetItem* file = CPropertyGrid::Row(grid.Group(0), QvString(IDS_LCB_FILE));
        QVERIFY(file);
        // A file that does not exist is accepted with a warning, and ApplyAll still stores it.
        grid.UserSetText(file, "/no/such/project.lcb");
        QCOMPARE(session.prompt.Last(), std::string("Warning! Cannot find /no/such/project.lcb file"));
        QTreeWidgetItem* read = CPropertyGrid::Row(grid.Group(0), QvString(IDS_READ_FROM_CUEFORGE));
        // Choosing value index 1 on the read row is stored as 1 in the settings.
        grid.UserChooseValue(read, 1);
        dialog.ApplyAll();
        QCOMPARE(session.Document().Settings().LCBProjectFile(), std::string("/no/such/project.lcb"));
        QCOMPARE(session.Document().Settings().ReadFromCueforge(), 1);
    }

    void theLcbFileRowChoosesAFileWithTheLcbFilter() {
        Session session;
        QVERIFY(session.Start());
        CSettingsDialog dialog(session.Document(), session.prompt);
        dialog.Pages().setCurrentItem(dialog.Pages().topLevelItem(0)->child(1));
        CPropertyGrid& grid = dialog.Grid();
        QTreeWidgetItem* file = CPropertyGrid::Row(grid.Group(0), QvString(IDS_LCB_FILE));
        QVERIFY(CPropertyGrid::IsFileRow(file));
        QCOMPARE(CPropertyGrid::ChooserFilter(file), QString("lcb files (*.lcb);;All Files (*.*)"));

        QString answer;  // empty: the user cancels
        QString askedFilter;
        // The stub chooser records the filter it is asked with and returns answer. An empty answer
        // stands for a cancel, which leaves the row empty and Apply disabled.
        grid.SetFileChooser([&](const QString&, const QString& filter) {
            askedFilter = filter;
            return answer;
        });
        // Editing column 1 of the file row creates its editor, and the editor carries the browse
        // tool button found next.
        grid.Tree()->setCurrentItem(file, 1);
        grid.Tree()->editItem(file, 1);
        auto* browse = grid.Tree()->findChild<QToolButton*>();
        QVERIFY(browse);
        browse->click();
        QCOMPARE(askedFilter, QString("lcb files (*.lcb);;All Files (*.*)"));
        QCOMPARE(CPropertyGrid::Text(file), QString(""));
        QVERIFY(!dialog.ApplyButton().isEnabled());

        // A file that exists under the source tree is chosen, so no warning is shown, and applying
        // stores it unchanged.
        answer = QUORVEL_SOURCE_DIR "/sim/sample.lcb";
        session.prompt.shown.clear();
        browse->click();
        QCOMPARE(CPropertyGrid::Text(file), answer);
        QVERIFY(session.prompt.shown.empty());  // the file exists
        QVERIFY(dialog.ApplyButton().isEnabled());
        dialog.ApplyButton().click();
        QCOMPARE(QString::fromStdString(session.Document().Settings().LCBProjectFile()), answer);
    }

    void aNewProjectsColumnsFitTheirFirstCellsAndSavedWidthsStay() {
        Session session;
        QVERIFY(session.Start());
        CEventLoggerView* view = session.Open<CEventLoggerView>("CEventLoggerView");
        QVERIFY(view);
        auto* events = static_cast<CEventLoggerSource*>(session.Document().GetLoggerSource(1));
        QHeaderView* header = view->Table()->horizontalHeader();
        // widthOf maps a column id to its logical index and reads the header section size.
        // textWidth measures the first row's text in pixels with the table's font.
        const auto widthOf = [&](std::int32_t id) { return header->sectionSize(view->Model()->LogicalIndexOf(id)); };
        const auto textWidth = [&](std::int32_t id) {
            const QString text = view->Model()->index(0, view->Model()->LogicalIndexOf(id)).data().toString();
            return view->Table()->fontMetrics().horizontalAdvance(text);
        };
        for (std::uint32_t id = 1; id <= 3; ++id) events->OnEvent(0x30010 + id, 1, 5, 2, 1);
        QTRY_COMPARE(view->Model()->rowCount(), 3);
        // In a new project, the time and type columns are at least as wide as their first cells'
        // text.
        for (std::int32_t id : {EVENT_COLUMN_TIME, EVENT_COLUMN_TYPE})
            QVERIFY2(widthOf(id) >= textWidth(id), "the first cells are read whole");

        // A width the user chose is saved and wins over the cells.
        header->resizeSection(view->Model()->LogicalIndexOf(EVENT_COLUMN_TYPE), 30);
        // Saving, starting a new project and reopening restores the chosen width of 30 for the
        // type column over a fit to the cells.
        const QString path = session.dir.filePath("narrow.qvl");
        QVERIFY(session.Frame().SaveProjectAs(path));
        QVERIFY(session.Frame().NewProject());
        QVERIFY(session.Frame().OpenProject(path));
        // The view and the source are looked up again after reopening instead of reusing the
        // earlier pointers.
        view = qobject_cast<CEventLoggerView*>(session.Frame().View().FindViewerWidget("CEventLoggerView"));
        QVERIFY(view);
        header = view->Table()->horizontalHeader();
        events = static_cast<CEventLoggerSource*>(session.Document().GetLoggerSource(1));
        for (std::uint32_t id = 1; id <= 3; ++id) events->OnEvent(0x30010 + id, 1, 5, 2, 1);
        QTRY_VERIFY(view->Model()->rowCount() > 0);
        QCOMPARE(widthOf(EVENT_COLUMN_TYPE), 30);
    }

    void theEventLoggersListAndItsCommands() {
        Session session;
        QVERIFY(session.Start());
        CEventLoggerView* view = session.Open<CEventLoggerView>("CEventLoggerView");
        QVERIFY(view);
        CLoggerSource& source = *session.Document().GetLoggerSource(1);
        auto* events = static_cast<CEventLoggerSource*>(&source);
        for (std::uint32_t id = 1; id <= 5; ++id) events->OnEvent(0x30010 + id, 1, 5, 2, 1);
        QTRY_COMPARE(view->Model()->rowCount(), 5);
        // The list has nine columns by default. Row 0 holds the newest event: 0x30010 plus 5 gives
        // 0x30015, shown as "0X30015".
        QCOMPARE(view->Model()->columnCount(), 9);
        QCOMPARE(view->Model()->index(0, EVENT_COLUMN_ID).data().toString(), QString("0X30015"));
        QCOMPARE(view->Model()->index(0, EVENT_COLUMN_GROUP_ID).data().toString(), QString("3"));

        // Emptying the list clears only the screen, so Refresh brings all five rows back from the
        // history.
        view->RunCommand(ID_EMPTY_LIST);
        QCOMPARE(view->Model()->rowCount(), 0);
        view->RunCommand(ID_REFRESH);
        QTRY_COMPARE(view->Model()->rowCount(), 5);
        // Emptying the history leaves the shown rows in place, and the next Refresh shows none.
        view->RunCommand(ID_EMPTY_HISTORY);
        QCOMPARE(view->Model()->rowCount(), 5);
        view->RunCommand(ID_REFRESH);
        QTest::qWait(50);
        QCOMPARE(view->Model()->rowCount(), 0);

        // Columns: hide one from the header menu, drag another, and the layout follows.
        for (std::uint32_t id = 1; id <= 3; ++id) events->OnEvent(id, 2, 5, 2, 1);
        QTRY_COMPARE(view->Model()->rowCount(), 3);
        std::unique_ptr<QMenu> menu = view->BuildColumnMenu();
        // The column menu's actions are named by 9650 plus the column id. Triggering the name
        // column's action hides it, so nine columns become eight.
        menu->findChild<QAction*>(QString::number(9650 + EVENT_COLUMN_NAME))->trigger();
        QCOMPARE(view->Model()->columnCount(), 8);
        QHeaderView* header = view->Table()->horizontalHeader();
        // The type column is moved to the first visual position. SaveLayout writes the order to
        // the document: type comes first, the order has eight entries, and the name column is
        // marked invisible.
        header->moveSection(header->visualIndex(view->Model()->LogicalIndexOf(EVENT_COLUMN_TYPE)), 0);
        view->SaveLayout();
        auto* doc = session.Document().ViewerDoc<CEventLoggerViewerDoc>(1);
        QCOMPARE(doc->Columns().Order().front(), EVENT_COLUMN_TYPE);
        QCOMPARE(doc->Columns().Order().size(), std::size_t{8});
        QVERIFY(!doc->Columns().Find(EVENT_COLUMN_NAME)->m_bIsVisible);

        // Event 99 arrives while no column is shown, and it is not added to the screen. Showing
        // all columns still gives three rows, and Refresh brings in 99 from the history to make
        // four.
        view->RunCommand(ID_HIDE_ALL_COLUMNS);
        QCOMPARE(view->Model()->columnCount(), 0);
        events->OnEvent(99, 2, 5, 2, 1);
        QTest::qWait(50);
        view->RunCommand(ID_DISPLAY_ALL_COLUMNS);
        QCOMPARE(view->Model()->columnCount(), 9);
        QCOMPARE(view->Model()->rowCount(), 3);  // what came while no column was shown was not kept
        view->RunCommand(ID_REFRESH);
        QTRY_COMPARE(view->Model()->rowCount(), 4);

        // With refresh disabled, event 100 is not added to the screen, and the document's
        // RefreshList reports false.
        view->RunCommand(ID_DISABLE_REFRESH);
        events->OnEvent(100, 2, 5, 2, 1);
        QTest::qWait(50);
        QCOMPARE(view->Model()->rowCount(), 4);
        QVERIFY(!doc->RefreshList());
    }

    void rowsStayPutWhileScrolledAndTheNewestAreFollowedAtTheTop() {
        Session session;
        QVERIFY(session.Start());
        CEventLoggerView* view = session.Open<CEventLoggerView>("CEventLoggerView");
        QVERIFY(view);
        auto* events = static_cast<CEventLoggerSource*>(session.Document().GetLoggerSource(1));
        // Three hundred rows make the table scroll. The check then waits until the scroll bar has
        // a real range.
        for (std::uint32_t id = 1; id <= 300; ++id) events->OnEvent(id, 1, 5, 2, 1);
        QTRY_COMPARE(view->Model()->rowCount(), 300);
        QTableView* table = view->Table();
        QScrollBar* bar = table->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 50);
        const int idColumn = view->Model()->LogicalIndexOf(EVENT_COLUMN_ID);
        const auto topId = [&] { return view->Model()->index(table->rowAt(0), idColumn).data().toString(); };

        bar->setValue(40);  // reading further down
        const QString reading = topId();
        // Ten new rows arrive at the top. The scroll value moves from 40 to 50, so the row being
        // read stays at the top.
        for (std::uint32_t id = 301; id <= 310; ++id) events->OnEvent(id, 1, 5, 2, 1);
        QTRY_COMPARE(view->Model()->rowCount(), 310);
        QTRY_COMPARE(topId(), reading);
        QCOMPARE(bar->value(), 50);

        bar->setValue(0);  // at the top the newest come into view
        for (std::uint32_t id = 311; id <= 313; ++id) events->OnEvent(id, 1, 5, 2, 1);
        QTRY_COMPARE(view->Model()->rowCount(), 313);
        QCOMPARE(bar->value(), 0);
        // At the top the scroll value stays 0, and the newest id, 313 or 0x139, is shown first as
        // "0X139".
        QCOMPARE(topId(), QString("0X139"));

        QTabWidget* tabs = session.Frame().View().Tabs();
        // Pausing checks the action and appends "(paused)" to the tab text. Refresh clears both.
        view->RunCommand(ID_DISABLE_REFRESH);
        QVERIFY(view->Action(ID_DISABLE_REFRESH)->isChecked());
        QVERIFY2(tabs->tabText(tabs->indexOf(view)).endsWith("(paused)"), qPrintable(tabs->tabText(tabs->indexOf(view))));
        view->RunCommand(ID_REFRESH);
        QVERIFY(!view->Action(ID_DISABLE_REFRESH)->isChecked());
        QVERIFY(!tabs->tabText(tabs->indexOf(view)).contains("paused"));
    }

    void copyPutsTheSelectedRowsAsShownOnTheClipboard() {
        Session session;
        QVERIFY(session.Start());
        session.Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&session.Frame()));
        CEventLoggerView* view = session.Open<CEventLoggerView>("CEventLoggerView");
        auto* events = static_cast<CEventLoggerSource*>(session.Document().GetLoggerSource(1));
        for (std::uint32_t id = 1; id <= 4; ++id) events->OnEvent(id, 1, 5, 2, 1);
        QTRY_COMPARE(view->Model()->rowCount(), 4);
        QHeaderView* header = view->Table()->horizontalHeader();
        // The ID column is moved first, so the copied text can show that the visual column order
        // is kept.
        header->moveSection(header->visualIndex(view->Model()->LogicalIndexOf(EVENT_COLUMN_ID)), 0);

        QTableView* table = view->Table();
        table->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(table));
        QAction* copy = session.Frame().Action(57634);
        QVERIFY(!copy->isEnabled());  // nothing selected
        // Rows 0 and 2 are selected, and the Select with Rows flags pick the whole row. The action
        // 57634 then enables.
        table->selectRow(0);
        table->selectionModel()->select(view->Model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTRY_VERIFY(copy->isEnabled());
        copy->trigger();

        // Lines are split on "\n", dropping empty pieces. The first line holds the titles, and the
        // two selected rows follow top first: "0X4" is the newest and "0X2" is the third row.
        const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);  // the titles, then the two rows, top first
        const QStringList titles = lines[0].split('\t');
        QCOMPARE(titles.size(), view->Model()->columnCount());
        // The first title is the ID column's header, because copying follows the visual order set
        // above.
        QCOMPARE(titles[0], view->Model()->headerData(view->Model()->LogicalIndexOf(EVENT_COLUMN_ID), Qt::Horizontal, Qt::DisplayRole).toString());
        QCOMPARE(lines[1].split('\t')[0], QString("0X4"));
        QCOMPARE(lines[2].split('\t')[0], QString("0X2"));
    }

    void printingPutsTheShownRowsOnPagesThatRepeatTheTitles() {
        Session session;
        QVERIFY(session.Start());
        CPrintCommands& print = session.Frame().PrintCommands();
        const QString pdf = session.dir.filePath("rows.pdf");
        // The printer writes a PDF into the session directory, so no printer device is needed.
        print.Printer().setOutputFormat(QPrinter::PdfFormat);
        print.Printer().setOutputFileName(pdf);
        auto* output = session.Frame().View().FindViewerWidget(QV_OUTPUT_VIEW_CLASS);
        session.Frame().View().Tabs()->setCurrentWidget(output);
        // The output tab holds no list of rows, so PrintNow returns 0 pages and the status message
        // explains why.
        QCOMPARE(print.PrintNow(), 0);
        QVERIFY(session.Frame().StatusPanes().MessageText().endsWith("Print: the selected tab shows no list of rows"));

        CEventLoggerView* view = session.Open<CEventLoggerView>("CEventLoggerView");
        session.Frame().View().Tabs()->setCurrentWidget(view);
        auto* events = static_cast<CEventLoggerSource*>(session.Document().GetLoggerSource(1));
        for (std::uint32_t id = 1; id <= 300; ++id) events->OnEvent(id, 1, 5, 2, 1);
        QTRY_COMPARE(view->Model()->rowCount(), 300);
        const int pages = print.PrintNow();
        QVERIFY2(pages > 1, "300 rows take more than one page");
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // Each page object is counted by "/Type /Page" followed by a newline or a carriage return,
        // which leaves out "/Type /Pages". The count must equal what PrintNow returned.
        QCOMPARE(int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r")), pages);
        QVERIFY(session.Frame().StatusPanes().MessageText().endsWith(QString("Printed %1 page(s)").arg(pages)));
        // The action 57607 carries the platform's standard Print key sequence.
        QCOMPARE(session.Frame().Action(57607)->shortcut(), QKeySequence(QKeySequence::Print));
    }

    void f6MovesTheFocusFromPaneToPane() {
        Session session;
        QVERIFY(session.Start());
        session.Frame().show();
        session.Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&session.Frame()));
        CEventLoggerView* view = session.Open<CEventLoggerView>("CEventLoggerView");
        session.Frame().View().Tabs()->setCurrentWidget(view);
        QWidget* navigator = session.Frame().findChild<QDockWidget*>(QV_NAVIGATOR_DOCK)->widget();
        QWidget* context = session.Frame().findChild<QDockWidget*>(QV_CONTEXT_DOCK)->widget();
        // inside walks from the focus widget up through its parents, so focus anywhere within a
        // pane counts as being in that pane.
        const auto inside = [](QWidget* pane) {
            for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
                if (w == pane) return true;
            return false;
        };
        view->Table()->setFocus();
        QTRY_VERIFY(inside(view));
        QAction* next = session.Frame().Action(57680);
        QAction* previous = session.Frame().Action(57681);
        QCOMPARE(next->shortcut(), QKeySequence(Qt::Key_F6));
        // The next-pane action moves from the view to the context dock and then to the navigator.
        // The previous-pane action walks back in reverse order.
        next->trigger();
        QTRY_VERIFY(inside(context));
        next->trigger();
        QTRY_VERIFY(inside(navigator));
        previous->trigger();
        QTRY_VERIFY(inside(context));
        previous->trigger();
        QTRY_VERIFY(inside(view));

        // Alt+Backspace undoes in a field as Ctrl+Z does.
        auto* field = new QLineEdit(&session.Frame());
        field->show();
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
        QTest::keyClicks(field, "abc");
        // After "abc" is typed, Alt+Backspace undoes the whole typed text and leaves the field
        // empty.
        QTest::keyClick(field, Qt::Key_Backspace, Qt::AltModifier);
        QCOMPARE(field->text(), QString());
    }

    void aListWithoutColumnsCanShowOneAgainAndReopensAsSaved() {
        Session session;
        QVERIFY(session.Start());
        CEventLoggerView* view = session.Open<CEventLoggerView>("CEventLoggerView");
        view->RunCommand(ID_HIDE_ALL_COLUMNS);
        QCOMPARE(view->Model()->columnCount(), 0);
        // With no header left, the list itself offers the column menu.
        QCOMPARE(view->Table()->contextMenuPolicy(), Qt::CustomContextMenu);
        std::unique_ptr<QMenu> menu = view->BuildColumnMenu();
        // The type column's menu action shows it again, so zero columns become one.
        menu->findChild<QAction*>(QString::number(9650 + EVENT_COLUMN_TYPE))->trigger();
        QCOMPARE(view->Model()->columnCount(), 1);

        // All columns are hidden again before saving. Reopening restores zero columns as saved,
        // not the default nine.
        view->RunCommand(ID_HIDE_ALL_COLUMNS);
        const QString path = session.dir.filePath("no-columns.qvl");
        QVERIFY(session.Frame().SaveProjectAs(path));
        QVERIFY(session.Frame().OpenProject(path));
        view = session.Open<CEventLoggerView>("CEventLoggerView");
        QCOMPARE(view->Model()->columnCount(), 0);  // as saved
        // With no header left, the row menu carries the action that shows all columns, and
        // triggering it gives nine.
        menu = view->BuildRowMenu();
        menu->findChild<QAction*>(QString::number(ID_DISPLAY_ALL_COLUMNS))->trigger();
        QCOMPARE(view->Model()->columnCount(), 9);
    }

    void escapeOnTheSaveQuestionCancels() {
        CQtPrompt prompt;
        // The question is asked twice: once answered by Escape and once by closing the box. Both
        // must give ANSWER_CANCEL.
        for (const bool closeBox : {false, true}) {
            QTimer answer;
            // AskYesNoCancel blocks in its own modal loop, so a timer polls every 10 ms for the
            // message box. It stops once the box is found, so only one answer is sent.
            QObject::connect(&answer, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                answer.stop();
                if (closeBox) box->close();
                else QTest::keyClick(box, Qt::Key_Escape);
            });
            answer.start(10);
            QCOMPARE(prompt.AskYesNoCancel("Save changes to Untitled?"), ANSWER_CANCEL);
        }
    }

    void closingAsksToSaveAModifiedProject() {
        Session session;
        QVERIFY(session.Start());
        const QString path = session.dir.filePath("kept.qvl");
        QVERIFY(session.Frame().SaveProjectAs(path));
        // A language change marks the project modified. Closing with "no" succeeds without saving:
        // the file has the field but not the value ">fr<".
        session.Document().Settings().SetProjectLanguage("fr");
        session.Document().SetModifiedFlag();
        session.prompt.answerYes = false;
        QVERIFY(session.Frame().close());
        auto contents = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QVERIFY(contents().contains("m_csProjectLanguage"));
        QVERIFY(!contents().contains(">fr<"));
        // The save question names the project's file path.
        QCOMPARE(session.prompt.Last(), "Save changes to " + QFileInfo(path).filePath().toStdString() + "?");

        session.Frame().show();
        // Closing again and answering yes saves the language, clears the modified flag and stores
        // the bar layout on the way out.
        session.prompt.answerYes = true;
        QVERIFY(session.Frame().close());
        QVERIFY(!session.Document().IsModified());
        QVERIFY(contents().contains(">fr<"));
        std::string bars;
        QVERIFY(session.store.GetString(QV_BAR_STATES_KEY, "Bars", &bars));  // the layout was saved on the way out
    }

    void aListsRowsExportAsCsvInTheirColumnOrder() {
        Session session;
        QVERIFY(session.Start());
        CEventLoggerView* view = ThreeEventsShown(session);
        QVERIFY(view);
        QHeaderView* header = view->Table()->horizontalHeader();
        // The ID column is moved first, and the export follows this visual order.
        header->moveSection(header->visualIndex(view->Model()->LogicalIndexOf(EVENT_COLUMN_ID)), 0);
        const QString path = session.dir.filePath("rows.csv");
        QVERIFY(session.Frame().ExportRows(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Lines end in CRLF, so splitting on "\n" leaves "\r" at each end and an empty last piece:
        // one header, three rows and that piece make five.
        QCOMPARE(lines.size(), 5);  // a header, three rows, and the end after the last CRLF
        QVERIFY2(lines[0].startsWith("Event Id,"), lines[0].constData());
        QVERIFY(lines[0].endsWith("\r"));
        QVERIFY2(lines[1].startsWith("0X10003,"), lines[1].constData());  // newest first, as shown
        QVERIFY(session.Document().StatusText().find("Exported 3 row(s)") != std::string::npos);
        // A directory that does not exist makes ExportRows fail. rfind with position 0 tests that
        // the last prompt begins "Cannot write".
        QVERIFY(!session.Frame().ExportRows(session.dir.filePath("missing/rows.csv")));
        QCOMPARE(session.prompt.Last().rfind("Cannot write", 0), std::size_t(0));
    }

    void aListsRowsExportAsJsonLinesWithNumbersAsNumbers() {
        Session session;
        QVERIFY(session.Start());
        CEventLoggerView* view = ThreeEventsShown(session);
        QVERIFY(view);
        const QString path = session.dir.filePath("rows.jsonl");
        QVERIFY(session.Frame().ExportRows(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Only the path's extension differs from the CSV case, and the file comes out as one JSON
        // object per line. Three rows plus the empty piece after the last newline make four.
        QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 4);  // three rows and the end after the last newline
        lines.removeLast();
        const QString idTitle = view->Model()->headerData(view->Model()->LogicalIndexOf(EVENT_COLUMN_ID), Qt::Horizontal, Qt::DisplayRole).toString();
        const QString timeTitle = view->Model()->headerData(view->Model()->LogicalIndexOf(EVENT_COLUMN_TIME), Qt::Horizontal, Qt::DisplayRole).toString();
        QJsonObject first;
        for (const QByteArray& line : lines) {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(line, &error);
            QVERIFY2(error.error == QJsonParseError::NoError && document.isObject(), line.constData());
            const QJsonObject row = document.object();
            if (first.isEmpty()) first = row;
            // Every key keeps the JSON type it has on the first line, so a column is never a
            // number on one line and a string on another.
            for (const QString& key : first.keys())  // one type per key on every line
                QCOMPARE(row.value(key).type(), first.value(key).type());
        }
        // The ID shown as hex text is exported as the number 0x10003, which is 65539, while the
        // time stays a string.
        QVERIFY2(first.value(idTitle).isDouble(), lines[0].constData());  // shown "0X10003", newest first
        QCOMPARE(first.value(idTitle).toInteger(), 0x10003);
        QVERIFY2(first.value(timeTitle).isString(), lines[0].constData());
    }

    void theMixerOpensWithItsPanesAndItsMenu() {
        // Every viewer of the navigator has its window now; the mixer's brings a menu.
        Session session;
        QVERIFY(session.Start());
        CModuleView& navigator = session.Frame().Navigator();
        const auto menuTitles = [&] {
            QStringList titles;
            for (QAction* action : session.Frame().menuBar()->actions()) titles << action->text();
            return titles;
        };
        // Before the mixer opens, the menu bar has no menu with its title. After activation that
        // menu sits at index 2, and closing the viewer removes it again.
        QCOMPARE(menuTitles().indexOf("Resource Mixer"), -1);
        navigator.Activate(navigator.FindItem(VIEWER_RESOURCE_MIXER));
        QCOMPARE(session.Frame().View().Tabs()->count(), 1);
        QVERIFY(session.Frame().View().IsActive("CResourceMixerView"));
        QCOMPARE(session.Frame().ContextBar().count(), 2);  // the presets and the editor's resources
        QCOMPARE(menuTitles().indexOf("Resource Mixer"), 2);
        session.Frame().View().CloseSelectedViewer();
        QCOMPARE(menuTitles().indexOf("Resource Mixer"), -1);
    }

    void thePropagationViewerNeedsADisplayAndItsProjectsStillOpen() {
        // Qt's offscreen platform has no GL surface: the viewer gives no tab and says why.
        Session session;
        QVERIFY(session.Start());
        CModuleView& navigator = session.Frame().Navigator();
        navigator.Activate(navigator.FindItem(VIEWER_PROPAGATION));
        // No tab opens, and the status text says an OpenGL display is needed.
        QCOMPARE(session.Frame().View().Tabs()->count(), 0);
        QVERIFY2(session.Document().StatusText().find("needs an OpenGL display") != std::string::npos,
                 session.Document().StatusText().c_str());

        // A project saved where the viewer was open, with factors of its own.
        const QString path = session.dir.filePath("propagation.qvl");
        {
            // A separate document with its own key store writes a project where both viewers are
            // open and the propagation factor is 0.05.
            CKeyStore store(session.dir.filePath("other.xml").toStdString());
            CQuorvelDoc document(store);
            QVERIFY(document.OnNewDocument());
            document.Tabs().OpenViewer("CEventLoggerView");
            document.Tabs().OpenViewer("CPROPViewer");
            SPropFactors factors;
            factors.values[PROP_ORTHO_DRAG_NORMAL] = 0.05f;
            document.ViewerDoc<CPROPViewerDoc>(VIEWER_PROPAGATION)->SetFactors(factors);
            QVERIFY(document.OnSaveDocument(path.toStdString()));
        }
        // Opening that project loads the event logger but not the propagation viewer. The factor
        // value 0.05 is still read into its viewer document.
        QVERIFY(session.Frame().OpenProject(path));
        QVERIFY(session.Frame().View().LoadedFlag("CEventLoggerView"));
        QVERIFY(!session.Frame().View().LoadedFlag("CPROPViewer"));
        QCOMPARE(session.Document().ViewerDoc<CPROPViewerDoc>(VIEWER_PROPAGATION)->Factors()[PROP_ORTHO_DRAG_NORMAL],
                 0.05f);
    }

    void theTitleNamesTheProjectAndMarksUnsavedChanges() {
        Session session;
        QVERIFY(session.Start());
        CMainFrame& frame = session.Frame();
        session.Document().SetModifiedFlag(false);
        // "[*]" is Qt's placeholder for the modified marker in a window title. It shows only while
        // isWindowModified is true.
        QCOMPARE(frame.windowTitle(), QString("Untitled[*] - Quorvel"));
        QVERIFY(!frame.isWindowModified());
        session.Document().Settings().SetProjectLanguage("fr");
        // A settings change marks the window modified at once, without waiting for any later
        // event.
        QVERIFY2(frame.isWindowModified(), "a change shows at once");
        QVERIFY(frame.SaveProjectAs(session.dir.filePath("rain.qvl")));
        // After Save As the title names the file, and the modified mark is cleared.
        QCOMPARE(frame.windowTitle(), QString("rain.qvl[*] - Quorvel"));
        QVERIFY(!frame.isWindowModified());
    }

    void cancellingTheSaveQuestionKeepsTheProjectAndTheWindow() {
        Session session;
        QVERIFY(session.Start());
        session.Frame().show();
        session.Document().Settings().SetProjectLanguage("fr");
        QVERIFY(session.Document().IsModified());
        // With answerCancel set, New returns false and the changed setting is kept. Close is
        // refused and the window stays visible, still modified.
        session.prompt.answerCancel = true;
        QVERIFY2(!session.Frame().NewProject(), "New is abandoned");
        QCOMPARE(session.Document().Settings().ProjectLanguage(), std::string("fr"));
        QVERIFY2(!session.Frame().close(), "the window stays open");
        QVERIFY(session.Frame().isVisible());
        QVERIFY(session.Document().IsModified());
        QCOMPARE(session.prompt.Last(), std::string("Save changes to Quorvel?"));
        // Cancel is cleared and the answer set to no, so the last close succeeds without saving.
        session.prompt.answerCancel = false;
        session.prompt.answerYes = false;
        QVERIFY(session.Frame().close());
    }

    void aProjectReopensWithItsTabColumnsAndFilters() {
        Session session;
        QVERIFY(session.Start());
        CEventLoggerView* view = session.Open<CEventLoggerView>("CEventLoggerView");
        // Running the command 9650 plus the info column id hides that column, leaving eight
        // columns to be saved.
        view->RunCommand(9650 + EVENT_COLUMN_INFO);
        auto* doc = session.Document().ViewerDoc<CEventLoggerViewerDoc>(1);
        CFilter* filter = doc->AddNewFilter();
        filter->SetName("plays only");
        doc->SetCurrentFilter(filter);
        // Output text is added, so the project is saved with the output view's tab loaded.
        session.Document().AppendOutput("hello\r\n", false);
        // The event logger is selected before saving, so it comes back as the active tab after
        // reopening.
        session.Frame().View().SelectViewer("CEventLoggerView");
        const QString path = session.dir.filePath("session.qvl");
        QVERIFY(session.Frame().SaveProjectAs(path));
        QVERIFY(!session.Document().IsModified());

        // New closes every tab, so the count of zero shows that the reopened tabs come only from
        // the file.
        QVERIFY(session.Frame().NewProject());
        QCOMPARE(session.Frame().View().Tabs()->count(), 0);
        QVERIFY(session.Frame().OpenProject(path));
        QVERIFY(session.Frame().View().IsActive("CEventLoggerView"));
        QVERIFY(session.Frame().View().LoadedFlag(QV_OUTPUT_VIEW_CLASS));
        doc = session.Document().ViewerDoc<CEventLoggerViewerDoc>(1);
        QVERIFY(doc->GetCurrentFilter());
        QCOMPARE(doc->GetCurrentFilter()->GetName(), std::string("plays only"));
        view = qobject_cast<CEventLoggerView*>(session.Frame().View().FindViewerWidget("CEventLoggerView"));
        QVERIFY(view);
        QCOMPARE(view->Model()->columnCount(), 8);
        QCOMPARE(view->Model()->LogicalIndexOf(EVENT_COLUMN_INFO), -1);
        // The recent-files list starts with the absolute path of the project just opened.
        QCOMPARE(session.Frame().RecentFiles().front(), QFileInfo(path).absoluteFilePath());
    }
};

QTEST_MAIN(AppTest)
#include "AppTest.moc"

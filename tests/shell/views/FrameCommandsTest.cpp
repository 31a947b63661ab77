// The frame's conveniences: File > Connect and Disconnect, the Help pages, and a
// second launch that hands its file to the window already open.

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTextBrowser>
#include <QtTest>

#include "capture/CaptureWriter.h"
#include "connection/views/ConnectionView.h"
#include "mixer/views/ResourceMixerView.h"
#include "viewers/views/PropertyGrid.h"
#include "shell/views/HelpPages.h"
#include "shell/views/InstanceHandOver.h"
#include "shell/views/MainMenus.h"
#include "support/AppSession.h"
#include "support/RunningSimulator.h"

namespace {

// A second quorvel process, launched as the file manager would, in this session's
// runtime directory; its exit code, or -1 when it did not end in time.
int LaunchSecond(Session& session, const QStringList& arguments, const QString& workingDir = {}) {
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The second process gets the session's directory as its runtime directory, the same one the
    // running window uses, so the two meet there; the offscreen platform lets it run without a
    // display.
    environment.insert("XDG_RUNTIME_DIR", session.dir.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    second.setProcessEnvironment(environment);
    if (!workingDir.isEmpty()) second.setWorkingDirectory(workingDir);
    second.start(QUORVEL_APP, arguments);
    // The window answers from this thread's event loop, which must run meanwhile.
    QElapsedTimer waited;
    waited.start();
    // Event slices of 20 ms alternate with 10 ms waits, for up to 60 s. A single blocking
    // waitForFinished would stop the window from answering, and the second launch would hang until
    // the cap.
    while (second.state() != QProcess::NotRunning && waited.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        second.waitForFinished(10);
    }
    // If the process is still running after 60 s, it is killed and reaped, and -1 tells the caller
    // it did not end in time.
    if (second.state() != QProcess::NotRunning) {
        second.kill();
        second.waitForFinished();
        return -1;
    }
    // A crash also gives -1, so a caller comparing with 0 fails on a timeout or a crash alike.
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

// Returns false for a missing or disabled action, so QVERIFY(Trigger(...)) also checks that the
// command is enabled right then. Triggering a disabled QAction would silently do nothing.
bool Trigger(Session& session, int id) {
    QAction* action = session.Frame().Action(id);
    if (!action || !action->isEnabled()) return false;
    action->trigger();
    return true;
}

}  // namespace

class FrameCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void fileConnectAndDisconnectFollowTheLink() {
        RunningSimulator engine;
        Session session;
        QVERIFY(session.Start());
        // Before any link exists, only Connect is offered.
        QVERIFY(session.Frame().Action(ID_FILE_CONNECT)->isEnabled());
        QVERIFY(!session.Frame().Action(ID_FILE_DISCONNECT)->isEnabled());
        QCOMPARE(session.Frame().Action(ID_FILE_CONNECT)->shortcut(), QKeySequence("Ctrl+K"));

        const QString target = "127.0.0.1:" + QString::fromStdString(engine.PortText());
        // The target is "host:port" text. The state is checked straight after with no wait, so the
        // link must be established by the time ConnectAtStart returns.
        session.Frame().ConnectAtStart(target);
        QCOMPARE(session.Document().ConnectionState(), CONNECTION_ESTABLISHED);
        QVERIFY(!session.Frame().Action(ID_FILE_CONNECT)->isEnabled());

        // Disconnect turns both actions around: Connect is enabled again and Disconnect is
        // disabled.
        QVERIFY(Trigger(session, ID_FILE_DISCONNECT));
        QCOMPARE(session.Document().ConnectionState(), CONNECTION_NONE);
        QVERIFY(!session.Frame().Action(ID_FILE_DISCONNECT)->isEnabled());

        // With nothing focused in the Connections tab, Connect goes back to that engine.
        session.Frame().Connections().Grid()->SetFocusedRow(nullptr);
        QVERIFY(Trigger(session, ID_FILE_CONNECT));
        QCOMPARE(session.Document().ConnectionState(), CONNECTION_ESTABLISHED);
        // The message names the same target string, which shows that Connect reused the earlier
        // address.
        QVERIFY(session.Frame().StatusPanes().MessageText().contains("Connected: " + target));
        QVERIFY(session.Frame().Action(ID_FILE_DISCONNECT)->isEnabled());
    }

    void theHelpPagesOpenOnceAndNameTheKeysThatWork() {
        Session session;
        QVERIFY(session.Start());
        // Triggered twice, yet only one dialog with that name may exist afterwards: the second
        // trigger reuses the page instead of building another.
        QVERIFY(Trigger(session, ID_HELP_GETTING_STARTED));
        QVERIFY(Trigger(session, ID_HELP_GETTING_STARTED));
        QCOMPARE(session.Frame().findChildren<QDialog*>(QV_GETTING_STARTED_PAGE).size(), 1);
        auto* page = session.Frame().findChild<QDialog*>(QV_GETTING_STARTED_PAGE);
        QVERIFY(page->isVisible());
        QVERIFY(page->findChild<QTextBrowser*>()->toPlainText().contains("File > Connect"));

        QVERIFY(Trigger(session, ID_HELP_SHORTCUTS));
        const QString keys = session.Frame().findChild<QDialog*>(QV_SHORTCUTS_PAGE)->findChild<QTextBrowser*>()->toPlainText();
        // Read from the actions themselves: each menu key is there with what it does.
        for (int id : {ID_FILE_CONNECT, ID_FILE_DISCONNECT, ID_FILE_OPEN, ID_FILE_PRINT, ID_NEXT_PANE}) {
            QAction* action = session.Frame().Action(id);
            QVERIFY2(keys.contains(action->shortcut().toString(QKeySequence::NativeText)), qPrintable(action->text()));
            // The text is compared with '&' and "..." removed, so a menu text such as "&Open..."
            // must appear in the page as "Open".
            QVERIFY2(keys.contains(action->text().remove('&').remove("...")), qPrintable(action->text()));
        }
        // Ctrl+F is checked as literal text rather than read from an action.
        QVERIFY(keys.contains("Ctrl+F"));
    }

    void theViewMenuZoomsTheMixerDeskWhileItIsOpen() {
        Session session;
        QVERIFY(session.Start());
        // The &View menu's texts are collected anew on each call, so they reflect entries that
        // appear and disappear as the desk opens and closes.
        const auto viewEntries = [&] {
            QStringList texts;
            for (QAction* action : session.Frame().menuBar()->actions())
                if (action->text() == "&View")
                    for (QAction* entry : action->menu()->actions()) texts << entry->text();
            return texts;
        };
        QVERIFY(!viewEntries().contains("Zoom &In"));
        auto* desk = session.Open<CResourceMixerView>("CResourceMixerView");
        QVERIFY(desk);
        // The zoom is taken before the menu's Zoom In is triggered, which proves the entry reaches
        // the open desk.
        const int zoom = desk->Zoom();
        QVERIFY(viewEntries().contains("Zoom &In"));
        QVERIFY(viewEntries().contains("Actual Size (100 %)"));
        for (QAction* action : session.Frame().menuBar()->actions())
            if (action->text() == "&View")
                for (QAction* entry : action->menu()->actions())
                    if (entry->text() == "Zoom &In") entry->trigger();
        QVERIFY(desk->Zoom() > zoom);
        // The desk's zoom is reset and the desk closed; once it is gone, the zoom entries must
        // leave the View menu.
        desk->RunCommand(ID_MIXER_ZOOM_RESET);
        session.Frame().View().CloseSelectedViewer();
        QVERIFY(!viewEntries().contains("Zoom &In"));
    }

    void aSecondLaunchHandsItsFilesToTheOpenWindow() {
        Session session;
        QVERIFY(session.Start());
        session.Frame().View().OpenViewer("CEventLoggerView");
        const QString project = session.dir.filePath("handed.qvl");
        // The project is saved and then replaced by a new one, so the document's path no longer
        // matches; the later comparison proves that the hand-over reopened the file.
        QVERIFY(session.Frame().SaveProjectAs(project));
        QVERIFY(session.Frame().NewProject());

        // A relative path is the launching shell's, not the window's.
        QCOMPARE(LaunchSecond(session, {"handed.qvl", "--no-splash"}, session.dir.path()), 0);
        QTRY_COMPARE(QString::fromStdString(session.Document().PathName()), project);
        QVERIFY(session.Frame().View().IsActive("CEventLoggerView"));
        // The hand-over must open the file without showing any prompt.
        QVERIFY(session.prompt.Last().empty());

        // A capture opens in the loggers.
        const QString capture = session.dir.filePath("handed.qvc");
        std::string error;
        SCaptureHeader header;
        header.llStartMs = 1700000000000;
        {
            std::unique_ptr<CCaptureWriter> writer = CCaptureWriter::Create(capture.toStdString(), header, &error);
            QVERIFY2(writer, error.c_str());
            writer->Add({CAPTURE_EVENT, header.llStartMs, {0x10001, 1, 0, 40, 1}, {}});
        }
        QCOMPARE(LaunchSecond(session, {capture}), 0);
        QTRY_COMPARE(session.Frame().Captures().CaptureText(), QString("Capture: handed.qvc (read-only)"));
        // A file manager knows a capture by its magic too, whatever its name.
        const QString renamed = session.dir.filePath("from the game");
        QVERIFY(QFile::copy(capture, renamed));
        QCOMPARE(LaunchSecond(session, {renamed}), 0);
        QTRY_COMPARE(session.Frame().Captures().CaptureText(), QString("Capture: from the game (read-only)"));

        // Without a file the window is only raised; the launch still ends at once.
        QCOMPARE(LaunchSecond(session, {"--no-splash"}), 0);
        // A raise-only launch leaves the open project as it was.
        QCOMPARE(QString::fromStdString(session.Document().PathName()), project);
    }

    void aRequestIsReadOnlyWhenWholeAndKnown() {
        SHandOver request;
        // The project path contains a space. The round trip must return exactly the request, with
        // the space kept.
        request.csProject = "/home/me/a b/mix.qvl";
        request.csConnect = "10.0.0.2:12987";
        SHandOver read;
        QVERIFY(DecodeHandOver(EncodeHandOver(request), &read));
        QVERIFY(read == request);
        struct Case {
            const char* text;
            bool ok;
        };
        const Case cases[] = {
            {"end\n", true},                      // raise only
            {"project /a.qvl\n", false},          // cut short
            {"open /a.qvl\nend\n", false},        // unknown key
            {"project\nend\n", false},            // key without value
            {"capture /x.qvc\nend\nend\n", false},
        };
        // Each case must decode to exactly its expected result. Text missing its end line, with an
        // unknown key, a key without a value, or anything after end is refused.
        for (const Case& c : cases) QVERIFY2(DecodeHandOver(c.text, &read) == c.ok, c.text);
        // A path with a line break cannot be told apart from two lines: it is left out.
        request.csCapture = "/tmp/odd\nproject /etc/passwd";
        QVERIFY(DecodeHandOver(EncodeHandOver(request), &read));
        QCOMPARE(read.csCapture, QString());
        QCOMPARE(read.csProject, request.csProject);
    }
};

// QTEST_MAIN builds the application and runs each private slot in turn.
QTEST_MAIN(FrameCommandsTest)
#include "FrameCommandsTest.moc"

// The window tells the truth about the engine: against one stopped as at a
// breakpoint (norvsim, a process of its own, stopped with SIGSTOP) what the status
// bar says while it does not answer and once it answers again; the lists' bars say
// "Not connected" with the reconnection's state when the engine is what is missing;
// closing the window while the engine is stopped ends the application at once.

#include <QtTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "base/ModuleCatalogue.h"
#include "live/views/VoiceListView.h"
#include "loggers/views/LoggerViews.h"
#include "loggers/views/SourceOffBar.h"
#include "shell/views/MainFrame.h"
#include "shell/views/QuorvelView.h"
#include "support/AppSession.h"
#include "support/NorvsimProcess.h"

class EngineStateTest : public QObject {
    Q_OBJECT

private slots:
    void saysSoWhileTheEngineDoesNotAnswerAndTurnsGreenWhenItDoes() {
        NorvsimProcess engine(QUORVEL_NORVSIM);
        QVERIFY(engine.Port() > 0);
        Session session;
        QVERIFY(session.Start());
        QVERIFY(session.Connect(engine));
        session.Document().Worker().SetSilenceLimit(500);
        const CStatusPanes& panes = session.Frame().StatusPanes();
        const QString connected = "Connected on Test engine";
        QVERIFY(panes.ConnectedIconShown());
        QCOMPARE(panes.ConnectionText(), connected);

        engine.Pause();
        const auto silentFor = [&panes] {
            static const QRegularExpression said("^Engine not responding \\((\\d+) s\\)$");
            const QRegularExpressionMatch match = said.match(panes.ConnectionText());
            return panes.SilentIconShown() && !panes.ConnectedIconShown() && match.hasMatch() ? match.captured(1).toInt()
                                                                                             : -1;
        };
        QVERIFY2(QTest::qWaitFor([&] { return silentFor() >= 0; }, 20000), qPrintable(panes.ConnectionText()));
        const int first = silentFor();
        QVERIFY2(QTest::qWaitFor([&] { return silentFor() >= first + 2; }, 10000), qPrintable(panes.ConnectionText()));
        QCOMPARE(session.Document().ConnectionState(), CONNECTION_ESTABLISHED);  // stopped is not lost

        engine.Resume();
        QVERIFY2(QTest::qWaitFor([&] { return panes.ConnectedIconShown(); }, 5000), qPrintable(panes.ConnectionText()));
        QCOMPARE(panes.ConnectionText(), connected);
        QVERIFY(!panes.SilentIconShown());
        // Through the next probe's answer it stays so.
        QVERIFY(!QTest::qWaitFor([&] { return !panes.ConnectedIconShown(); }, WORKER_PROBE_INTERVAL_MS + 1500));
        QCOMPARE(session.Document().ConnectionState(), CONNECTION_ESTABLISHED);
    }

    void aListsBarSaysNotConnectedWithTheReconnectionsState() {
        auto engine = std::make_unique<RunningSimulator>();
        Session session;
        QVERIFY(session.Start());
        session.Frame().AutoReconnect().SetInterval(1000);  // the bars look twice a second
        // A logger's bar and a polled list's bar.
        std::vector<CSourceOffBar*> bars;
        for (const char* viewClass : {"CEventLoggerView", "CVoiceListView"}) {
            session.Frame().View().OpenViewer(viewClass);
            QWidget* view = session.Frame().View().FindViewerWidget(viewClass);
            QVERIFY(view);
            bars.push_back(view->findChild<CSourceOffBar*>("sourceOff"));
            QVERIFY(bars.back());
        }
        const auto allSay = [&bars](const QString& text) {
            return std::all_of(bars.begin(), bars.end(),
                               [&](const CSourceOffBar* bar) { return !bar->isHidden() && bar->text() == text; });
        };
        QTRY_VERIFY2(allSay("Not connected: connect in the Connections tab."), qPrintable(bars[0]->text()));

        QVERIFY(session.Connect(*engine));
        QTRY_VERIFY2(std::none_of(bars.begin(), bars.end(),
                                  [](const CSourceOffBar* bar) { return bar->text().startsWith("Not connected"); }),
                     qPrintable(bars[0]->text()));
        QTRY_COMPARE(bars[0]->text(), QString("Source off: right-click it in the navigator, or press here to switch it on."));

        engine.reset();  // the game quits; nothing answers at its port
        QTRY_VERIFY_WITH_TIMEOUT(session.Frame().AutoReconnect().Attempts() >= 2, 15000);
        QTRY_VERIFY2(allSay(QString("Not connected: reconnecting (attempt %1)...").arg(session.Frame().AutoReconnect().Attempts())),
                     qPrintable(bars[0]->text()));

        session.Frame().AutoReconnect().Stop();  // as "Stop Reconnecting" does
        QTRY_VERIFY2(allSay("Not connected: press Reconnect in the status bar, or connect in the Connections tab."),
                     qPrintable(bars[0]->text()));
    }

    // Every viewer open and every module on, the engine stopped long enough for the
    // probe's call and the lists' polls to wait on it: closing the window ends the
    // application at once (the link's teardown cuts what waits), so that the single
    // instance's guard is free for the next launch.
    void quitsAtOnceWhileTheEngineIsStopped() {
        NorvsimProcess engine(QUORVEL_NORVSIM);
        QVERIFY(engine.Port() > 0);
        Session session;
        QVERIFY(session.Start());
        QVERIFY(session.Connect(engine));
        for (const SModule& module : Modules()) {
            if (module.eNavigator == NAV_SOURCE || module.eNavigator == NAV_COMMANDER)
                session.Document().SwitchModule(module.eKind, true);
            // The propagation viewer needs an OpenGL display; its source is on all the same.
            if (module.pszViewClass && module.eKind != VIEWER_PROPAGATION)
                session.Frame().View().OpenViewer(module.pszViewClass);
        }
        QTRY_VERIFY(session.Document().GetCommander(COMMANDER_VOICES)->IsEnabled());
        engine.Pause();
        QTest::qWait(WORKER_PROBE_INTERVAL_MS + 1500);  // the calls are under way: nothing answers them

        const auto start = std::chrono::steady_clock::now();
        session.Document().SetModifiedFlag(false);  // no question about saving
        QVERIFY(session.Frame().close());
        session.app->Shutdown();
        const auto took = std::chrono::steady_clock::now() - start;
        QVERIFY2(took < std::chrono::seconds(2),
                 qPrintable(QString("the quit took %1 ms")
                                .arg(std::chrono::duration_cast<std::chrono::milliseconds>(took).count())));
    }
};

QTEST_MAIN(EngineStateTest)
#include "EngineStateTest.moc"

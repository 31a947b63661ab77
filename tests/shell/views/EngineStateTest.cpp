// The window against an engine stopped as at a breakpoint (norvsim, a process of
// its own, stopped with SIGSTOP): what the status bar says while it does not
// answer and once it answers again, and a quit that does not wait for it.

#include <QtTest>

#include "shell/views/MainFrame.h"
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
};

QTEST_MAIN(EngineStateTest)
#include "EngineStateTest.moc"

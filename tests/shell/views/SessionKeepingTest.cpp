// Keeping a session in the application: a capture opened without an engine fills
// the loggers (filters, refresh and export work on it as when live), the session
// is recorded while connected and a full disk ends only the recording, and a lost
// engine is asked again until it answers, the loggers keeping their rows.

#include <QFile>
#include <QTableView>
#include <QtTest>
#include <fstream>

#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"
#include "loggers/views/LoggerViews.h"
#include "shell/CaptureRecords.h"
#include "support/AppSession.h"
#include "support/RunningSimulator.h"

namespace {

// A capture of events and atomic loading records made without an engine.
QString WriteCapture(const QString& path, int events) {
    std::string error;
    SCaptureHeader header;
    header.llStartMs = WallClockMs();
    header.csEngineVersion = "22.2.1";
    header.csEngineAddress = "10.1.2.3";
    header.ulEnginePort = 12987;
    std::unique_ptr<CCaptureWriter> writer = CCaptureWriter::Create(path.toStdString(), header, &error);
    if (!writer) return QString::fromStdString(error);
    for (std::int64_t i = 0; i < events; ++i) {
        writer->Add({CAPTURE_EVENT, header.llStartMs + i, {0x10000 + i, 1 + i % 3, 0, 40 + i % 5, 1}, {}});
        if (i % 4 == 0) writer->Add({CAPTURE_LOADING, header.llStartMs + i, {900 + i, 1, 2}, {}});
    }
    return {};
}

CLoggerListView* Logger(Session& session, const char* viewClass) {
    return qobject_cast<CLoggerListView*>(session.Frame().View().FindViewerWidget(viewClass));
}

// The event ids of a capture's events, in the order they were recorded.
std::vector<std::int64_t> CapturedEventIds(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    CCaptureReader reader;
    std::string error;
    std::vector<std::int64_t> ids;
    if (!reader.Open(in, &error)) return ids;
    SCaptureRecord record;
    while (reader.Next(&record))
        if (record.eKind == CAPTURE_EVENT) ids.push_back(record.values[0]);
    return ids;
}

// An engine that plays 500 events a second.
SimOptions Busy() {
    SimOptions options = RunningSimulator::Defaults();
    options.rEventRate = 500;
    return options;
}

// The application started and connected to the engine, its event logger open; none
// when a step failed.
CEventLoggerView* ConnectedEventLogger(Session& session, const RunningSimulator& engine) {
    if (!session.Start() || !session.Connect(engine)) return nullptr;
    return session.Open<CEventLoggerView>("CEventLoggerView");
}

}  // namespace

class SessionKeepingTest : public QObject {
    Q_OBJECT
private slots:
    void aCaptureOpensInTheLoggersWithoutAnEngine() {
        Session session;
        QVERIFY(session.Start());
        const QString path = session.dir.filePath("footsteps.qvc");
        QCOMPARE(WriteCapture(path, 2000), QString());
        QCOMPARE(session.Frame().Captures().CaptureText(), QString());

        QVERIFY(session.Frame().OpenCapture(path));
        // With no logger open, they open, the event logger in front.
        QVERIFY(session.Frame().View().IsActive("CEventLoggerView"));
        CLoggerListView* events = Logger(session, "CEventLoggerView");
        CLoggerListView* loading = Logger(session, "CAtomicLoadingLoggerView");
        QVERIFY(events && loading && Logger(session, "CResourceLoggerView"));
        QCOMPARE(session.Frame().Captures().CaptureText(), QString("Capture: footsteps.qvc (read-only)"));
        QVERIFY(events->SourceOffBar()->isHidden());  // a capture needs no source switched on
        QTRY_COMPARE_WITH_TIMEOUT(events->Model()->rowCount(), 2000, 20000);
        QTRY_COMPARE(loading->Model()->rowCount(), 500);
        QTRY_VERIFY(!session.Frame().Captures().ProgressShown());
        QVERIFY2(session.Document().StatusText().find("Capture footsteps.qvc: 2500 record(s)") != std::string::npos,
                 session.Document().StatusText().c_str());
        QVERIFY(session.Document().OutputText().find("engine 22.2.1 at 10.1.2.3:12987") != std::string::npos);
        QCOMPARE(events->Rows().Row(0)->CreationTime().size(), std::size_t(8));  // its time of day, as when live

        // Refresh from history shows the same rows again, once each.
        events->RunCommand(events->CommandId(LOGGER_REFRESH));
        QTRY_COMPARE(events->Model()->rowCount(), 2000);
        QTest::qWait(50);
        QCOMPARE(events->Model()->rowCount(), 2000);

        // Export, as CSV and as JSON lines, of the rows shown.
        session.Frame().View().SelectViewer("CEventLoggerView");
        const QString csv = session.dir.filePath("rows.csv"), jsonl = session.dir.filePath("rows.jsonl");
        QVERIFY(session.Frame().ExportRows(csv));
        QVERIFY(session.Frame().ExportRows(jsonl));
        QFile csvFile(csv), jsonFile(jsonl);
        QVERIFY(csvFile.open(QIODevice::ReadOnly) && jsonFile.open(QIODevice::ReadOnly));
        const QList<QByteArray> csvLines = csvFile.readAll().split('\n');
        const QList<QByteArray> jsonLines = jsonFile.readAll().split('\n');
        QCOMPARE(csvLines.size(), 2002);  // the titles, the rows, and the end after the last
        QCOMPARE(jsonLines.size(), 2001);
        // Newest first; the id shown "0X107CF" is a number in JSON.
        QVERIFY2(jsonLines[0].contains("\"Event Id\":67535,"), jsonLines[0].constData());

        session.Frame().Captures().CloseCapture();
        QCOMPARE(session.Frame().Captures().CaptureText(), QString());
        QCOMPARE(events->Model()->rowCount(), 2000);
    }

    void aFileThatIsNoCaptureIsRefusedAndTheListsStay() {
        Session session;
        QVERIFY(session.Start());
        const QString path = session.dir.filePath("footsteps.qvc");
        QCOMPARE(WriteCapture(path, 10), QString());
        QVERIFY(session.Frame().OpenCapture(path));
        CLoggerListView* events = Logger(session, "CEventLoggerView");
        QTRY_COMPARE(events->Model()->rowCount(), 10);
        const QString bad = session.dir.filePath("notes.qvc");
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("these are my notes");
        file.close();
        QVERIFY(!session.Frame().OpenCapture(bad));
        QCOMPARE(session.prompt.Last(), "Cannot open " + bad.toStdString() + ": the file is not a Quorvel capture");
        QCOMPARE(events->Model()->rowCount(), 10);
        QCOMPARE(session.Frame().Captures().CaptureText(), QString("Capture: footsteps.qvc (read-only)"));
    }

    void theSessionIsRecordedAsItIsShown() {
        RunningSimulator engine(Busy());
        Session session;
        CEventLoggerView* view = ConnectedEventLogger(session, engine);
        QVERIFY(view);
        const QString path = session.dir.filePath("session.qvc");
        QVERIFY(session.Frame().Captures().StartRecording(path));
        QVERIFY(session.Frame().Captures().RecordingText().startsWith(QString::fromUtf8("\u25CF Recording session.qvc: ")));
        view->SourceOffBar()->click();
        QTRY_VERIFY_WITH_TIMEOUT(view->Model()->rowCount() >= 100, 10000);
        session.Document().SwitchModule(VIEWER_EVENT_LOGGER, false);
        session.Frame().Captures().StopRecording();
        QCOMPARE(session.Frame().Captures().RecordingText(), QString());
        QVERIFY2(session.Document().StatusText().find("Recorded ") != std::string::npos, session.Document().StatusText().c_str());

        // What was on its way when the source went off may still come: it is shown,
        // and recorded only if it came before the recording stopped. So the capture
        // is the list's oldest rows, in their order, however late the last ones come.
        const std::vector<std::int64_t> captured = CapturedEventIds(path);
        QVERIFY(!captured.empty());
        QTRY_VERIFY_WITH_TIMEOUT(view->Model()->rowCount() >= static_cast<int>(captured.size()), 10000);
        std::vector<std::int64_t> shown;
        for (int row = view->Model()->rowCount() - 1; row >= 0; --row)
            shown.push_back(static_cast<const CEventInfoContainer&>(*view->Rows().Row(static_cast<std::size_t>(row))).EventId());
        shown.resize(captured.size());
        QCOMPARE(captured, shown);

        // Opened again while connected and recording: the user agrees to disconnect,
        // the recording ends, and the list shows the capture alone.
        QVERIFY(session.Frame().Captures().StartRecording(session.dir.filePath("another.qvc")));
        session.prompt.answerYes = true;
        QVERIFY(session.Frame().OpenCapture(path));
        QVERIFY(!session.Document().Recording());
        QCOMPARE(session.Document().ConnectionState(), CONNECTION_NONE);
        QTRY_COMPARE(view->Model()->rowCount(), static_cast<int>(captured.size()));
        QCOMPARE(static_cast<const CEventInfoContainer&>(*view->Rows().Row(0)).EventId(), captured.back());
    }

    void aFullDiskStopsTheRecordingAndTheSessionGoesOn() {
        if (!QFile::exists("/dev/full")) QSKIP("no /dev/full here");
        RunningSimulator engine(Busy());
        Session session;
        CEventLoggerView* view = ConnectedEventLogger(session, engine);
        QVERIFY(view);
        view->SourceOffBar()->click();
        QVERIFY(session.Frame().Captures().StartRecording("/dev/full"));
        QTRY_VERIFY_WITH_TIMEOUT(!session.Document().Recording(), 10000);
        QVERIFY2(session.prompt.Last().find("No space left on device") != std::string::npos, session.prompt.Last().c_str());
        QCOMPARE(session.Frame().Captures().RecordingText(), QString());
        QCOMPARE(session.Document().ConnectionState(), CONNECTION_ESTABLISHED);
        const int rows = view->Model()->rowCount();
        QTRY_VERIFY(view->Model()->rowCount() > rows + 20);
    }

    void aLostEngineIsReconnectedAndTheRowsStay() {
        auto engine = std::make_unique<RunningSimulator>();
        const std::int32_t port = engine->Port();
        Session session;
        QVERIFY(session.Start());
        session.Frame().AutoReconnect().SetInterval(200);
        QVERIFY(session.Connect(*engine));
        CEventLoggerView* view = session.Open<CEventLoggerView>("CEventLoggerView");
        view->SourceOffBar()->click();
        QTRY_VERIFY_WITH_TIMEOUT(view->Model()->rowCount() >= 5, 10000);

        engine.reset();  // the game quits
        QTRY_VERIFY_WITH_TIMEOUT(session.Frame().AutoReconnect().IsRunning(), 15000);
        QCOMPARE(session.Document().ConnectionState(), CONNECTION_NONE);
        QTRY_VERIFY(session.Document().StatusText().find("Reconnecting...") != std::string::npos);
        QCOMPARE(session.Frame().StatusPanes().ReconnectButtonText(), QString("Stop Reconnecting"));
        QTRY_VERIFY(session.Frame().AutoReconnect().Attempts() >= 2);  // nobody answers yet
        const int kept = view->Model()->rowCount();
        QVERIFY(kept >= 5);

        SimOptions options = RunningSimulator::Defaults();
        options.lPort = port;
        RunningSimulator restarted(options);  // the game runs again, on the same port
        QVERIFY(RpcSucceeded(restarted.StartResult()));
        QTRY_COMPARE_WITH_TIMEOUT(session.Document().ConnectionState(), CONNECTION_ESTABLISHED, 15000);
        QVERIFY(!session.Frame().AutoReconnect().IsRunning());
        // The status bar says what holds now, not the lost link it was reconnecting.
        const QString shown = session.Frame().StatusPanes().MessageText();
        QVERIFY2(!shown.contains("Reconnecting") && !shown.contains("Connection lost"), qPrintable(shown));
        QVERIFY2(shown.contains("Connected: ") && shown.endsWith(":" + QString::number(port)), qPrintable(shown));
        QVERIFY(session.Document().GetLoggerSource(SOURCE_EVENTS)->IsEnabled());  // its listener again
        QTRY_VERIFY_WITH_TIMEOUT(view->Model()->rowCount() > kept + 5, 10000);
    }

    void reconnectingStopsWhenTheUserSaysSo() {
        auto engine = std::make_unique<RunningSimulator>();
        Session session;
        QVERIFY(session.Start());
        session.Frame().AutoReconnect().SetInterval(100);
        QVERIFY(session.Connect(*engine));
        engine.reset();
        QTRY_VERIFY_WITH_TIMEOUT(session.Frame().AutoReconnect().IsRunning(), 15000);
        session.Frame().SetReconnectsAutomatically(false);
        QVERIFY(!session.Frame().AutoReconnect().IsRunning());
        QCOMPARE(session.Frame().StatusPanes().ReconnectButtonText(), QString("Reconnect"));
        QVERIFY(session.Frame().StatusPanes().ReconnectButtonShown());

        // Switched off, it stays off: the next lost link is only said.
        RunningSimulator second;
        QVERIFY(session.Connect(second));
        QVERIFY(!session.Frame().ReconnectsAutomatically());
        second.Kill();
        QTRY_COMPARE_WITH_TIMEOUT(session.Document().ConnectionState(), CONNECTION_NONE, 15000);
        QTest::qWait(300);
        QVERIFY(!session.Frame().AutoReconnect().IsRunning());
        QVERIFY(session.Document().StatusText().find("Connection lost") != std::string::npos);
        QVERIFY(session.Document().StatusText().find("Reconnecting") == std::string::npos);
    }
};

QTEST_MAIN(SessionKeepingTest)
#include "SessionKeepingTest.moc"

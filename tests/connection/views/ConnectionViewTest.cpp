// The connection view and the connection status dialog, against norvsim on
// loopback. Message boxes and file dialogs never open: the prompt records, and
// the import and export work is driven below the file dialogs.

#include <QAction>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "connection/ConnectionViewDoc.h"
#include "connection/views/ConnectionInfoDlg.h"
#include "connection/views/ConnectionView.h"
#include "shell/QuorvelDoc.h"
#include "support/RawPeer.h"
#include "support/RecordingPrompt.h"
#include "support/RunningSimulator.h"
#include "viewers/views/PropertyGrid.h"

namespace {

// The bound, in milliseconds, on every wait for the procedure's outcome or for the dialog to
// close.
constexpr int kOutcomeTimeoutMs = 15000;
// The name of the record a new project holds at index 0.
const char* const kDefaultName = "Local engine (default connection)";

// The order of a record group's child rows. It differs from the record's field order, which puts
// the comment before the port.
enum ERow { ROW_NAME, ROW_ADDRESS, ROW_PORT, ROW_COMMENTS };

// A new project with a key store of its own; the link listens on a port the
// system picks.
struct Project {
    // The members are declared in the order they need: the directory exists before the store file
    // path is made, and the document is built after and destroyed before the store and prompt it
    // is given.
    QTemporaryDir dir;
    CKeyStore store{(dir.path() + "/registry.xml").toStdString()};
    CRecordingPrompt prompt;
    CQuorvelDoc document{store, &prompt};

    Project() {
        // The port is set to 0 before the new project is opened.
        document.Settings().SetLocalPort(0);
        document.OnNewDocument();
    }
    CConnectionViewDoc& Records() { return *document.Connections(); }
    QString Path(const char* name) const { return dir.path() + "/" + name; }
    // True if any message the prompt showed equals the text exactly.
    bool Shown(const std::string& text) const {
        return std::find(prompt.shown.begin(), prompt.shown.end(), text) != prompt.shown.end();
    }
};

CConnectionRecord Record(const std::string& name, const std::string& port) {
    // A loopback record with an empty comment, for the given name and port text.
    return {name, "127.0.0.1", "", port};
}

// Shows the status dialog without a nested modal loop and gives it a bounded
// time to close by itself; a dialog still open then is closed and noted.
class CTestConnectionView final : public CConnectionView {
public:
    using CConnectionView::CConnectionView;
    bool bDialogRan = false;
    bool bDialogClosedItself = false;
    QString csLastStatus;

protected:
    // Shows the dialog modeless and runs events through qWaitFor for up to 15 s. The status text
    // is read before any forced close, so it holds what the dialog last showed.
    void RunStatusDialog(CConnectionInfoDlg& dialog) override {
        bDialogRan = true;
        dialog.show();
        bDialogClosedItself = QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, kOutcomeTimeoutMs);
        csLastStatus = dialog.StatusText();
        if (!bDialogClosedItself) dialog.done(QDialog::Rejected);
    }
};

// The project document, with one of the procedure's calls held until the test
// lets it go, so that the test can act while the procedure is at that step.
class CGatedDocument final : public IConnectionDocument {
public:
    // The call of the procedure that is held. Only that one waits; the others pass straight
    // through to the real document.
    enum EGate { AT_START_LINK, AT_ATTACH, AT_CONNECT };

    CGatedDocument(CQuorvelDoc& document, EGate gate) : m_document(document), m_gate(gate) {}
    // Releases on destruction, so a procedure thread still held is not left waiting on a destroyed
    // gate.
    ~CGatedDocument() { Release(); }

    RpcResult StartLink() override {
        Hold(AT_START_LINK);
        return m_document.StartLink();
    }
    void StopLink() override { m_document.StopLink(); }
    RpcResult AttachCallingThread() override {
        Hold(AT_ATTACH);
        return m_document.AttachCallingThread();
    }
    void DetachCallingThread() override {
        m_document.DetachCallingThread();
        // Counted after the real detach returns. The counter is atomic because the procedure's
        // thread writes it while the test reads it.
        ++m_detaches;
    }
    RpcResult Connect(const std::string& address, std::int32_t port, const std::string& name,
                      const std::atomic<bool>* cancel) override {
        // Counted before the hold, so a connect that is held or cancelled inside the call still
        // counts as one.
        ++m_connects;
        Hold(AT_CONNECT);
        return m_document.Connect(address, port, name, cancel);
    }
    void Disconnect() override { m_document.Disconnect(); }
    RpcResult GetEngineVersion(std::string* version) override { return m_document.GetEngineVersion(version); }
    EConnectionState ConnectionState() const override { return m_document.ConnectionState(); }
    void UpdateViews(int hint) override { m_document.UpdateViews(hint); }
    CConnectionViewDoc* Connections() const override { return m_document.Connections(); }
    std::string ConnectionName() const override { return m_document.ConnectionName(); }
    std::int32_t LocalPort() const override { return m_document.LocalPort(); }

    bool Reached() {
        std::lock_guard lock(m_lock);
        return m_bReached;
    }
    // Once released, the gate stays open: a later Hold passes at once, and a second Release does
    // nothing more.
    void Release() {
        {
            std::lock_guard lock(m_lock);
            m_bReleased = true;
        }
        m_released.notify_all();
    }
    int Connects() const { return m_connects; }
    int Detaches() const { return m_detaches; }

private:
    // Marks the gate as reached and waits until it is released. m_bReached is set under the same
    // lock, so Reached() sees it before the wait begins.
    void Hold(EGate at) {
        if (at != m_gate) return;
        std::unique_lock lock(m_lock);
        m_bReached = true;
        m_released.wait(lock, [this] { return m_bReleased; });
    }

    CQuorvelDoc& m_document;
    const EGate m_gate;
    std::mutex m_lock;
    std::condition_variable m_released;
    bool m_bReached = false;
    bool m_bReleased = false;
    std::atomic<int> m_connects{0};
    std::atomic<int> m_detaches{0};
};

// Lets a held procedure go and waits for it to end, also when a failed check
// leaves the test early, so that nothing it uses is destroyed under it.
auto FinishOnExit(CGatedDocument& gated, const CConnectionInfoDlg& dialog) {
    // Waits up to 15 s for the dialog to report it is no longer busy. If it is still busy, it
    // warns instead of failing, since this runs during unwinding.
    return qScopeGuard([&gated, &dialog] {
        gated.Release();
        if (!QTest::qWaitFor([&dialog] { return !dialog.IsBusy(); }, kOutcomeTimeoutMs))
            qWarning("the connect procedure is still running");
    });
}

// A port on loopback where nothing listens: a simulator's, once it is gone.
std::string ClosedPort() {
    // A simulator is started and killed, so its port was just in use and now refuses connections.
    RunningSimulator sim;
    const std::string port = sim.PortText();
    sim.Kill();
    return port;
}

QTreeWidgetItem* RowOf(const CConnectionView& view, int record, ERow row) {
    // The record index chooses the group, and the row chooses the child within it.
    return view.Grid()->Group(record)->child(row);
}

bool Enabled(const CConnectionView& view, int command) { return view.Action(command)->isEnabled(); }

}  // namespace

class ConnectionViewTest : public QObject {
    Q_OBJECT

private slots:
    void toolbarHoldsTheCommandsInOrder();
    void refreshShowsOneCollapsedGroupPerRecord();
    void newRecordsGetUniqueNamesAndOpenExpanded();
    void portEdits_data();
    void portEdits();
    void nameEdits();
    void addressAndCommentsAreTakenAsTyped();
    void removeMovesTheFocusAndEmptiesTheButtons();
    void removingARecordAsksFirst();
    void exportedRecordsImportBack();
    void failingImportsAreReportedOneByOne();
    void failingExportIsReported();
    void dialogShowsTheErrorWhenNoEngineListens();
    void dialogShowsTheErrorWhenTheLocalPortIsTaken();
    void dialogClosesItselfOnceConnected();
    void progressBarSweepsWhileTheProcedureRuns();
    void cancelEndsTheAttempt_data();
    void cancelEndsTheAttempt();
    void closingAbandonsAProcedureThatHangs();
    void connectAndDisconnectFromTheToolbar();
    void refusedEngineVersionClosesTheLink();
};

void ConnectionViewTest::toolbarHoldsTheCommandsInOrder() {
    Project project;
    CConnectionView view(project.document, project.prompt);
    // Separators are empty names.
    const QList<QPair<QString, QString>> expected = {
        {"", ""},
        {"9500", "Create a new connection record"},
        {"9501", "Remove a connection record focused"},
        {"9508", "Import a list of connection records (add imported list to the existing)"},
        {"9507", "Export all the list of connection records in a file"},
        {"", ""},
        {"9502", "Expand all connection records (to view all field of all connection records)"},
        {"9503", "Collapse all connection records (to view only connection names)"},
        {"", ""},
        {"9504", "Establish a connection with NORV (use connection record focused)"},
        {"9505", "Disconnect current connection with NORV"},
        {"9506", "Wait a connection request send by NORV (wait specific request if a connection record is focused)"},
    };
    // The actions are compared one by one: separator or not, object name, and the tooltip for the
    // non-separators.
    const QList<QAction*> actions = view.ToolBar()->actions();
    QCOMPARE(actions.size(), expected.size());
    for (int i = 0; i < actions.size(); ++i) {
        QCOMPARE(actions[i]->isSeparator(), expected[i].first.isEmpty());
        QCOMPARE(actions[i]->objectName(), expected[i].first);
        if (!actions[i]->isSeparator()) QCOMPARE(actions[i]->toolTip(), expected[i].second);
    }
}

void ConnectionViewTest::refreshShowsOneCollapsedGroupPerRecord() {
    Project project;
    project.Records().AppendRecord({"Lab", "10.0.0.7", "rack 3", "4000"});
    CConnectionView view(project.document, project.prompt);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Group 1 is expanded before Refresh, to show that a refresh collapses every group and puts
    // the focus back on group 0.
    view.Grid()->Group(1)->setExpanded(true);
    view.Refresh();

    CPropertyGrid& grid = *view.Grid();
    QCOMPARE(grid.GroupCount(), 2);
    QCOMPARE(grid.FocusedRow(), grid.Group(0));
    QTreeWidgetItem* lab = grid.Group(1);
    QVERIFY(!grid.Group(0)->isExpanded());
    QVERIFY(!lab->isExpanded());
    QCOMPARE(CPropertyGrid::Caption(grid.Group(0)), QString(kDefaultName));
    QCOMPARE(CPropertyGrid::Caption(lab), QString("Lab"));
    QCOMPARE(CPropertyGrid::Description(lab), QString("Settings of the selected connection (Lab)"));
    // Rows show the port before the comment, as set out in ERow.
    const QStringList captions = {"Name", "Address", "Norv Port", "Comments"};
    const QStringList values = {"Lab", "10.0.0.7", "4000", "rack 3"};
    QCOMPARE(lab->childCount(), 4);
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(CPropertyGrid::Caption(lab->child(row)), captions[row]);
        QCOMPARE(CPropertyGrid::Text(lab->child(row)), values[row]);
    }
    QCOMPARE(CPropertyGrid::Description(lab->child(ROW_PORT)), QString("TCP Port used by NORV to listen Quorvel"));
    // With a record focused and no connection, connect is enabled and disconnect is not.
    QVERIFY(Enabled(view, CMD_CONNECTION_CONNECT));
    QVERIFY(!Enabled(view, CMD_CONNECTION_DISCONNECT));
}

void ConnectionViewTest::newRecordsGetUniqueNamesAndOpenExpanded() {
    Project project;
    CConnectionView view(project.document, project.prompt);
    // Triggered twice: the first new record is "New connection", and the second gets " (2)" since
    // the name is taken. Both get the default address and port 12987.
    view.Action(CMD_CONNECTION_NEW)->trigger();
    view.Action(CMD_CONNECTION_NEW)->trigger();

    QCOMPARE(project.Records().Count(), std::size_t{3});
    const CConnectionRecord second = *project.Records().GetRecord(2);
    QCOMPARE(second.csName, std::string("New connection (2)"));
    QCOMPARE(second.csAddress, std::string("127.0.0.1"));
    QCOMPARE(second.csPort, std::string("12987"));
    QCOMPARE(second.csComment, std::string());
    QCOMPARE(project.Records().GetRecord(1)->csName, std::string("New connection"));
    QCOMPARE(view.Grid()->GroupCount(), 3);
    QCOMPARE(CPropertyGrid::Caption(view.Grid()->Group(2)), QString("New connection (2)"));
    // A new record's group opens expanded, while the others keep their state.
    QVERIFY(view.Grid()->Group(2)->isExpanded());

    view.Action(CMD_CONNECTION_COLLAPSE_ALL)->trigger();
    for (int i = 0; i < 3; ++i) QVERIFY(!view.Grid()->Group(i)->isExpanded());
    view.Action(CMD_CONNECTION_EXPAND_ALL)->trigger();
    for (int i = 0; i < 3; ++i) QVERIFY(view.Grid()->Group(i)->isExpanded());
}

// Only plain digit strings worth 1 to 65535 are accepted; leading zeros are allowed, as in "0080".
// Blanks, signs, letters, empty text and values too large for any integer are rejected.
void ConnectionViewTest::portEdits_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("above the range") << "65536" << false;
    QTest::newRow("letter") << "12a" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("leading blank") << " 80" << false;
    QTest::newRow("sign") << "+80" << false;
    QTest::newRow("overflowing") << "99999999999999999999" << false;
    QTest::newRow("lowest") << "1" << true;
    QTest::newRow("highest") << "65535" << true;
    QTest::newRow("leading zero") << "0080" << true;
    QTest::newRow("unchanged") << "12987" << true;
}

void ConnectionViewTest::portEdits() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    Project project;
    CConnectionView view(project.document, project.prompt);
    QTreeWidgetItem* port = RowOf(view, 0, ROW_PORT);

    // UserSetText behaves as a user edit, so the view checks the text and writes it to the record.
    view.Grid()->UserSetText(port, typed);

    // A rejected edit keeps the default record's port 12987 both in the cell and in the record.
    const QString kept = accepted ? typed : QString("12987");
    QCOMPARE(CPropertyGrid::Text(port), kept);
    QCOMPARE(QString::fromStdString(project.Records().GetRecord(0)->csPort), kept);
    if (accepted) {
        QVERIFY(project.prompt.shown.empty());
    } else {
        QCOMPARE(project.prompt.shown.size(), std::size_t{1});
        // A rejected edit shows exactly one message, naming the allowed range.
        QCOMPARE(project.prompt.Last(), std::string("Invalid TCP port! Must be in the range of \"1..65535\""));
    }
}

void ConnectionViewTest::nameEdits() {
    Project project;
    project.Records().AppendRecord(Record("Lab", "4000"));
    CConnectionView view(project.document, project.prompt);
    QTreeWidgetItem* lab = view.Grid()->Group(1);
    QTreeWidgetItem* name = RowOf(view, 1, ROW_NAME);

    // Another record's name is refused with one message. Cell, record and caption keep "Lab".
    view.Grid()->UserSetText(name, kDefaultName);
    QCOMPARE(project.prompt.shown, std::vector<std::string>{"\"Local engine (default connection)\" already exist"});
    QCOMPARE(CPropertyGrid::Text(name), QString("Lab"));
    QCOMPARE(project.Records().GetRecord(1)->csName, std::string("Lab"));
    QCOMPARE(CPropertyGrid::Caption(lab), QString("Lab"));

    // Setting a record to its own name is no clash and shows nothing.
    view.Grid()->UserSetText(name, "Lab");
    QCOMPARE(project.prompt.shown.size(), std::size_t{1});
    QCOMPARE(project.Records().GetRecord(1)->csName, std::string("Lab"));

    // A rename updates the record, the group caption and the description that carries the name.
    view.Grid()->UserSetText(name, "Studio");
    QCOMPARE(project.Records().GetRecord(1)->csName, std::string("Studio"));
    QCOMPARE(CPropertyGrid::Caption(lab), QString("Studio"));
    QCOMPARE(CPropertyGrid::Description(lab), QString("Settings of the selected connection (Studio)"));

    // The old name is free again, and names compare exactly.
    view.Grid()->UserSetText(RowOf(view, 0, ROW_NAME), "Lab");
    // "studio" differs from "Studio" only in case and is taken, so no further message is shown.
    view.Grid()->UserSetText(name, "studio");
    QCOMPARE(project.Records().GetRecord(0)->csName, std::string("Lab"));
    QCOMPARE(project.Records().GetRecord(1)->csName, std::string("studio"));
    QCOMPARE(project.prompt.shown.size(), std::size_t{1});
}

void ConnectionViewTest::addressAndCommentsAreTakenAsTyped() {
    Project project;
    CConnectionView view(project.document, project.prompt);
    // Address and comment are written as typed, even empty, with no check and no message; the
    // other fields are untouched.
    view.Grid()->UserSetText(RowOf(view, 0, ROW_ADDRESS), "\\\\pc-sound");
    view.Grid()->UserSetText(RowOf(view, 0, ROW_COMMENTS), "");

    const CConnectionRecord record = *project.Records().GetRecord(0);
    QCOMPARE(record.csAddress, std::string("\\\\pc-sound"));
    QCOMPARE(record.csComment, std::string());
    QCOMPARE(record.csName, std::string(kDefaultName));
    QCOMPARE(record.csPort, std::string("12987"));
    QVERIFY(project.prompt.shown.empty());
}

void ConnectionViewTest::removeMovesTheFocusAndEmptiesTheButtons() {
    Project project;
    project.Records().AppendRecord(Record("A", "1"));
    project.Records().AppendRecord(Record("B", "2"));
    CConnectionView view(project.document, project.prompt);
    CPropertyGrid& grid = *view.Grid();

    // A child row stands for its record; the record that followed takes the focus.
    grid.SetFocusedRow(RowOf(view, 1, ROW_PORT));
    view.Action(CMD_CONNECTION_REMOVE)->trigger();
    QCOMPARE(project.Records().Count(), std::size_t{2});
    QCOMPARE(project.Records().GetRecord(1)->csName, std::string("B"));
    QCOMPARE(grid.GroupCount(), 2);
    QCOMPARE(grid.FocusedRow(), grid.Group(1));

    // The last one hands the focus back.
    view.Action(CMD_CONNECTION_REMOVE)->trigger();
    QCOMPARE(project.Records().Count(), std::size_t{1});
    QCOMPARE(project.Records().GetRecord(0)->csName, std::string(kDefaultName));
    QCOMPARE(grid.FocusedRow(), grid.Group(0));
    QVERIFY(Enabled(view, CMD_CONNECTION_CONNECT));

    // Removing the last record leaves no groups and no focus, and disables every command that
    // needs a record or a connection.
    view.Action(CMD_CONNECTION_REMOVE)->trigger();
    QCOMPARE(project.Records().Count(), std::size_t{0});
    QCOMPARE(grid.GroupCount(), 0);
    QVERIFY(!grid.FocusedRow());
    for (int command : {CMD_CONNECTION_REMOVE, CMD_CONNECTION_EXPAND_ALL, CMD_CONNECTION_COLLAPSE_ALL,
                        CMD_CONNECTION_CONNECT, CMD_CONNECTION_DISCONNECT})
        QVERIFY2(!Enabled(view, command), qPrintable(QString::number(command)));
    // Waiting needs no record, only no connection.
    for (int command : {CMD_CONNECTION_NEW, CMD_CONNECTION_IMPORT, CMD_CONNECTION_EXPORT, CMD_CONNECTION_WAIT})
        QVERIFY2(Enabled(view, command), qPrintable(QString::number(command)));

    // Adding a record enables expand and collapse again.
    view.Action(CMD_CONNECTION_NEW)->trigger();
    QVERIFY(Enabled(view, CMD_CONNECTION_EXPAND_ALL));
    QVERIFY(Enabled(view, CMD_CONNECTION_COLLAPSE_ALL));
}

void ConnectionViewTest::removingARecordAsksFirst() {
    Project project;
    project.Records().AppendRecord(Record("Studio", "1"));
    CConnectionView view(project.document, project.prompt);
    const int studio = view.Grid()->GroupCount() - 1;
    view.Grid()->SetFocusedRow(view.Grid()->Group(studio));
    // Answering no keeps the record and its group. The question names the record.
    project.prompt.answerYes = false;
    view.Action(CMD_CONNECTION_REMOVE)->trigger();
    QCOMPARE(project.prompt.Last(), std::string("Remove the connection record \"Studio\"?"));
    QVERIFY(project.Records().FindByName("Studio") >= 0);
    QCOMPARE(view.Grid()->GroupCount(), studio + 1);
    project.prompt.answerYes = true;
    view.Action(CMD_CONNECTION_REMOVE)->trigger();
    QCOMPARE(project.Records().FindByName("Studio"), -1);
    QCOMPARE(view.Grid()->GroupCount(), studio);
}

void ConnectionViewTest::exportedRecordsImportBack() {
    Project source;
    // The comment holds a comma and non-ASCII characters, to show both survive the file.
    const CConnectionRecord lab{"Lab", "10.1.2.3", "rack 3, ünïcode", "4000"};
    source.Records().AppendRecord(lab);
    CConnectionView sourceView(source.document, source.prompt);
    const QString path = source.Path("records.lst");
    sourceView.ExportFile(path);
    QVERIFY(source.prompt.shown.empty());

    Project target;
    CConnectionView targetView(target.document, target.prompt);
    // The exported file holds the default record and "Lab". The imported default collides with the
    // target's own default and is added with " (2)", while "Lab" keeps its name: 1 + 2 = 3
    // records.
    targetView.ImportFiles({path});

    QVERIFY(target.prompt.shown.empty());
    QCOMPARE(target.Records().Count(), std::size_t{3});
    // The target already holds the default record: the imported one is renamed.
    CConnectionRecord renamed = CConnectionRecord::Default();
    renamed.csName += " (2)";
    QVERIFY(*target.Records().GetRecord(1) == renamed);
    QVERIFY(*target.Records().GetRecord(2) == lab);
    QCOMPARE(targetView.Grid()->GroupCount(), 3);
    QCOMPARE(CPropertyGrid::Text(RowOf(targetView, 2, ROW_COMMENTS)), QString("rack 3, ünïcode"));
}

void ConnectionViewTest::failingImportsAreReportedOneByOne() {
    Project project;
    CConnectionView view(project.document, project.prompt);
    const QString good = project.Path("good.lst");
    view.ExportFile(good);
    const QString missing = project.Path("missing.lst");
    const QString damaged = project.Path("damaged.lst");
    // A file whose content is not a record list.
    std::ofstream(damaged.toStdString()) << "not a record list";

    // Each file is tried on its own: the missing and damaged ones each get a message, and the good
    // one is still imported. It adds a renamed default record, so the count becomes 2.
    view.ImportFiles({missing, good, damaged});

    const auto failure = [](const QString& path) {
        return "Cannot import connection records from file \"" + path.toStdString() + "\"";
    };
    QVERIFY(project.Shown(failure(missing)));
    QVERIFY(project.Shown(failure(damaged)));
    QVERIFY(!project.Shown(failure(good)));
    QCOMPARE(project.Records().Count(), std::size_t{2});
    QCOMPARE(view.Grid()->GroupCount(), 2);
}

void ConnectionViewTest::failingExportIsReported() {
    Project project;
    CConnectionView view(project.document, project.prompt);
    // The folder does not exist, so writing fails and the message names the path.
    const QString path = project.Path("no such folder/records.lst");
    view.ExportFile(path);
    QCOMPARE(project.prompt.Last(), "Cannot export connection records in file \"" + path.toStdString() + "\"");
}

void ConnectionViewTest::dialogShowsTheErrorWhenNoEngineListens() {
    Project project;
    const std::string closed = ClosedPort();
    CConnectionInfoDlg dialog(project.document, Record("Nowhere", closed));
    // The dialog opens in its connecting state with OK disabled, and hidden once shown.
    QCOMPARE(dialog.windowTitle(), QString(" Connecting to NORV ..."));
    QCOMPARE(dialog.ConnectionText(), QString("Nowhere"));
    QCOMPARE(dialog.StatusText(), QString("Connecting..."));
    QVERIFY(!dialog.OkButton()->isEnabled());
    dialog.show();
    QVERIFY(!dialog.OkButton()->isVisible());

    // Waits up to 15 s for the title to switch to the error title.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.windowTitle(), QString(" ERROR MESSAGE"), kOutcomeTimeoutMs);
    // The text, then what failed and why.
    QCOMPARE(dialog.StatusText(),
             QString("Cannot establish the connection!\n127.0.0.1:%1: Connection refused").arg(closed.c_str()));
    // On failure the dialog stays open with OK shown and enabled and the progress bar hidden. The
    // worker is stopped and there is no connection.
    QVERIFY(dialog.OkButton()->isVisible());
    QVERIFY(dialog.OkButton()->isEnabled());
    QVERIFY(!dialog.ProgressBar()->isVisible());
    QVERIFY(dialog.isVisible());
    QCOMPARE(project.document.ConnectionState(), CONNECTION_NONE);
    QVERIFY(!project.document.Worker().IsStarted());

    // OK closes the failed dialog as rejected.
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void ConnectionViewTest::dialogShowsTheErrorWhenTheLocalPortIsTaken() {
    RunningSimulator sim;
    RawListener taken;  // the port the program would listen on for the engine
    Project project;
    project.document.Settings().SetLocalPort(taken.Port());
    CConnectionInfoDlg dialog(project.document, Record("Sim", sim.PortText()));
    dialog.show();
    QTRY_COMPARE_WITH_TIMEOUT(dialog.windowTitle(), QString(" ERROR MESSAGE"), kOutcomeTimeoutMs);
    // The fixed text keeps its own line break, and the detail naming the held port follows on a
    // third line.
    QCOMPARE(dialog.StatusText(), QString("Cannot initialize RPC.\nTry to change the TCP Port of Quorvel\nLocal port "
                                          "%1: Address already in use")
                                      .arg(taken.Port()));
    QVERIFY(dialog.OkButton()->isVisible());
    QCOMPARE(project.document.ConnectionState(), CONNECTION_NONE);
    QVERIFY(!project.document.Worker().IsStarted());
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
}

void ConnectionViewTest::dialogClosesItselfOnceConnected() {
    RunningSimulator sim;
    QVERIFY(RpcSucceeded(sim.StartResult()));
    Project project;
    CConnectionInfoDlg dialog(project.document, Record("Sim", sim.PortText()));
    dialog.show();

    // On success the dialog closes itself as accepted. No prompt is shown, since the simulator
    // reports the expected version.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kOutcomeTimeoutMs);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(project.document.ConnectionState(), CONNECTION_ESTABLISHED);
    QCOMPARE(project.document.ConnectionName(), std::string("Sim"));
    QVERIFY(project.prompt.shown.empty());
}

void ConnectionViewTest::progressBarSweepsWhileTheProcedureRuns() {
    RunningSimulator sim;
    Project project;
    // Held at StartLink, so the procedure does not advance while the bar moves.
    CGatedDocument gated(project.document, CGatedDocument::AT_START_LINK);
    CConnectionInfoDlg dialog(gated, Record("Sim", sim.PortText()));
    QList<int> values;
    // Records each value the bar takes.
    connect(dialog.ProgressBar(), &QProgressBar::valueChanged, this, [&values](int v) { values.push_back(v); });
    const auto finish = FinishOnExit(gated, dialog);
    dialog.show();

    // Up to the end, then back down.
    QTRY_VERIFY_WITH_TIMEOUT(values.contains(100) && values.last() < 100, kOutcomeTimeoutMs);
    int previous = 0;
    // Each step is exactly 5 within 0 to 100, starting at 5 and touching 100 once, for example 5,
    // 10, …, 100, 95.
    for (int value : values) {
        QVERIFY2(value >= 0 && value <= 100, qPrintable(QString::number(value)));
        QCOMPARE(qAbs(value - previous), 5);
        previous = value;
    }
    QCOMPARE(values.first(), 5);
    QCOMPARE(values.count(100), 1);
    QVERIFY(dialog.isVisible());

    // Letting the procedure go from StartLink lets the connect finish and the dialog close itself.
    gated.Release();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kOutcomeTimeoutMs);
    QCOMPARE(project.document.ConnectionState(), CONNECTION_ESTABLISHED);
}

// Cancel ends the attempt, before the connect call or inside it (an engine that
// never answers must not keep the user waiting): without connecting, without an
// error and without closing; the link started for it is stopped.
void ConnectionViewTest::cancelEndsTheAttempt_data() {
    QTest::addColumn<int>("gate");
    QTest::addColumn<int>("connects");
    // A hold at attach means the cancel comes before any connect call (0 expected). A hold at
    // connect means it comes inside the one connect call (1 expected).
    QTest::newRow("before the connect call") << int(CGatedDocument::AT_ATTACH) << 0;
    QTest::newRow("inside the connect call") << int(CGatedDocument::AT_CONNECT) << 1;
}

void ConnectionViewTest::cancelEndsTheAttempt() {
    QFETCH(int, gate);
    QFETCH(int, connects);
    RunningSimulator sim;
    Project project;
    CGatedDocument gated(project.document, static_cast<CGatedDocument::EGate>(gate));
    CConnectionInfoDlg dialog(gated, Record("Sim", sim.PortText()));
    const auto finish = FinishOnExit(gated, dialog);
    dialog.show();
    // Once the gate is reached the link has been started, which the cancel must undo.
    QTRY_VERIFY_WITH_TIMEOUT(gated.Reached(), kOutcomeTimeoutMs);
    QVERIFY(project.document.Worker().IsStarted());

    // Escape while the procedure is held shows "Canceling…", keeps the dialog open and leaves it
    // busy until the procedure ends.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.StatusText(), QString("Canceling..."));
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.IsBusy());
    gated.Release();
    // After release the procedure must end within 1 s.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.IsBusy(), 1000);
    // Runs the queued events from the finished procedure before the dialog's state is checked.
    QApplication::processEvents();

    QCOMPARE(gated.Connects(), connects);
    QVERIFY(!project.document.Worker().IsStarted());
    QCOMPARE(project.document.ConnectionState(), CONNECTION_NONE);
    // A cancelled attempt leaves the dialog open with no error, the same status and the connecting
    // title. Only the second Escape closes it.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.StatusText(), QString("Canceling..."));
    QCOMPARE(dialog.windowTitle(), QString(" Connecting to NORV ..."));

    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
}

void ConnectionViewTest::closingAbandonsAProcedureThatHangs() {
    RunningSimulator sim;
    Project project;
    CGatedDocument gated(project.document, CGatedDocument::AT_CONNECT);
    // Made on the heap, so it can be deleted while the procedure is held inside Connect.
    auto* dialog = new CConnectionInfoDlg(gated, Record("Sim", sim.PortText()));
    dialog->show();
    QTRY_VERIFY_WITH_TIMEOUT(gated.Reached(), kOutcomeTimeoutMs);

    // Waits for the procedure as long as it may, then lets its thread go.
    delete dialog;

    // The procedure finishes after its dialog is gone, reaching only what outlives
    // it; the window's going gave the attempt up, so no connection is left behind.
    gated.Release();
    // After release the procedure finishes: it detaches its thread once and leaves no connection.
    QTRY_COMPARE_WITH_TIMEOUT(gated.Detaches(), 1, kOutcomeTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(project.document.ConnectionState(), CONNECTION_NONE, kOutcomeTimeoutMs);
    QApplication::processEvents();
}

void ConnectionViewTest::connectAndDisconnectFromTheToolbar() {
    RunningSimulator sim;
    Project project;
    project.Records().AppendRecord(Record("Sim", sim.PortText()));
    CTestConnectionView view(project.document, project.prompt);
    QSignalSpy changed(&view, &CConnectionView::ConnectionChanged);
    // Focus on a child row of the "Sim" record picks that record for the connect.
    view.Grid()->SetFocusedRow(RowOf(view, 1, ROW_ADDRESS));
    QVERIFY(Enabled(view, CMD_CONNECTION_CONNECT));
    QVERIFY(!Enabled(view, CMD_CONNECTION_DISCONNECT));
    QVERIFY(Enabled(view, CMD_CONNECTION_WAIT));

    view.Action(CMD_CONNECTION_CONNECT)->trigger();

    QVERIFY(view.bDialogRan);
    QVERIFY2(view.bDialogClosedItself, qPrintable(view.csLastStatus));
    QCOMPARE(project.document.ConnectionState(), CONNECTION_ESTABLISHED);
    QCOMPARE(project.document.ConnectionName(), std::string("Sim"));
    QVERIFY(project.prompt.shown.empty());  // the simulator reports the expected version
    // ConnectionChanged fires once for the connect and once more for the disconnect. Connect and
    // wait are disabled while connected.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!Enabled(view, CMD_CONNECTION_CONNECT));
    QVERIFY(Enabled(view, CMD_CONNECTION_DISCONNECT));
    QVERIFY(!Enabled(view, CMD_CONNECTION_WAIT));

    view.Action(CMD_CONNECTION_DISCONNECT)->trigger();

    // The state drops at once, while the worker stops later; the wait allows up to 15 s.
    QCOMPARE(project.document.ConnectionState(), CONNECTION_NONE);
    // The link goes on a thread of its own while the window goes on.
    QTRY_VERIFY_WITH_TIMEOUT(!project.document.Worker().IsStarted(), kOutcomeTimeoutMs);
    QCOMPARE(changed.count(), 2);
    QVERIFY(Enabled(view, CMD_CONNECTION_CONNECT));
    QVERIFY(!Enabled(view, CMD_CONNECTION_DISCONNECT));
    QVERIFY(Enabled(view, CMD_CONNECTION_WAIT));  // enabled while not connected, as before the connect
}

void ConnectionViewTest::refusedEngineVersionClosesTheLink() {
    RunningSimulator sim(RunningSimulator::WithVersion("21.0.0"));
    Project project;
    // Every yes/no question is answered no, so the version warning is refused.
    project.prompt.answerYes = false;
    project.Records().AppendRecord(Record("Old", sim.PortText()));
    CTestConnectionView view(project.document, project.prompt);
    QSignalSpy changed(&view, &CConnectionView::ConnectionChanged);
    view.Grid()->SetFocusedRow(view.Grid()->Group(1));

    view.Action(CMD_CONNECTION_CONNECT)->trigger();

    // The dialog still closes by itself; the warning about the older version is the one message
    // shown.
    QVERIFY2(view.bDialogClosedItself, qPrintable(view.csLastStatus));
    QCOMPARE(project.prompt.shown.size(), std::size_t{1});
    QVERIFY(project.prompt.Last().starts_with("Warning! Norv version is 21.0.0 and isn't full compatible with "
                                              "Quorvel built for version 22.2.1."));
    // Refusing ends with no connection and a stopped worker. ConnectionChanged is emitted once,
    // and disconnect stays disabled.
    QCOMPARE(project.document.ConnectionState(), CONNECTION_NONE);
    QTRY_VERIFY_WITH_TIMEOUT(!project.document.Worker().IsStarted(), kOutcomeTimeoutMs);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!Enabled(view, CMD_CONNECTION_DISCONNECT));
}

QTEST_MAIN(ConnectionViewTest)
#include "ConnectionViewTest.moc"

// The loggers' history memory as the user meets it: the setting in the Project
// Settings, kept with the project (an older project takes the machine's share) and
// given to the histories on Apply, New and Open; the list's bar saying how many
// records went, a paused list letting go of their rows, the bar gone once the
// history is emptied; the status bar's count of what the histories hold.

#include <QtTest>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "loggers/views/LoggerViews.h"
#include "shell/views/MainFrame.h"
#include "shell/views/SettingsDialog.h"
#include "shell/views/StatusPanes.h"
#include "support/AppSession.h"

namespace {

// A 1 MiB block of 16-byte slots: what a history past its budget lets go at a time.
constexpr std::size_t kBlockRecords = 65536;
constexpr const char* kHistoryMemory = "History memory per logger (MiB)";

CEventLoggerSource& Events(CQuorvelDoc& document) {
    return *dynamic_cast<CEventLoggerSource*>(document.GetLoggerSource(SOURCE_EVENTS));
}

// Events as the engine would tell them, straight into the source.
void Feed(CLoggerSource& source, std::size_t count) {
    auto& events = dynamic_cast<CEventLoggerSource&>(source);
    for (std::size_t i = 0; i < count; ++i) QCOMPARE(events.OnEvent(static_cast<std::uint32_t>(i % 97), 1, 5, 2, 1), 0);
}

// The number of events that takes one block past a budget of two blocks, and what it drops.
std::uint64_t DroppedAfterTwoBlocksAndOne(CQuorvelDoc& document) {
    CEventLoggerSource& events = Events(document);
    Feed(events, 2 * kBlockRecords + 1);
    return events.DroppedCount();
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

class HistoryBudgetTest : public QObject {
    Q_OBJECT

private slots:
    void theSettingIsKeptWithTheProjectAndGivenToTheHistories() {
        Session session;
        QVERIFY(session.Start());
        CQuorvelDoc& document = session.Document();
        const std::size_t share = static_cast<std::size_t>(sysconf(_SC_PHYS_PAGES)) *
                                  static_cast<std::size_t>(sysconf(_SC_PAGE_SIZE)) / 4 / 3;
        QVERIFY(share > 2 * kBlockRecords * 16);
        QCOMPARE(DefaultHistoryBudgetBytes(), share);
        QCOMPARE(document.Settings().HistoryBudgetMiB(), QV_HISTORY_BUDGET_DEFAULT);
        QCOMPARE(document.Settings().HistoryBudgetBytes(), share);

        CSettingsDialog dialog(document, session.prompt);
        QTreeWidgetItem* row = CPropertyGrid::Row(dialog.Grid().Group(0), kHistoryMemory);
        QVERIFY(row);
        QCOMPARE(CPropertyGrid::Text(row), QString(""));
        for (const char* refused : {"1", "-1", "lots"}) {
            session.prompt.shown.clear();
            dialog.Grid().UserSetText(row, refused);
            QVERIFY2(session.prompt.Last().find("2 or more") != std::string::npos, refused);
            QCOMPARE(CPropertyGrid::Text(row), QString(""));
            QVERIFY(!dialog.ApplyButton().isEnabled());
        }
        dialog.Grid().UserSetText(row, "2");
        QVERIFY(dialog.ApplyButton().isEnabled());
        document.SetModifiedFlag(false);
        dialog.ApplyAll();
        QCOMPARE(document.Settings().HistoryBudgetMiB(), 2);
        QVERIFY2(document.IsModified(), "saved with the project, not lost");
        QCOMPARE(DroppedAfterTwoBlocksAndOne(document), std::uint64_t{kBlockRecords});  // on Apply, at once

        const std::string path = session.dir.filePath("bounded.qvl").toStdString();
        QVERIFY(document.OnSaveDocument(path));
        QVERIFY(FileText(path).find("m_lHistoryBudgetMiB") != std::string::npos);
        QVERIFY(document.OnNewDocument());
        QCOMPARE(document.Settings().HistoryBudgetMiB(), QV_HISTORY_BUDGET_DEFAULT);
        QCOMPARE(DroppedAfterTwoBlocksAndOne(document), std::uint64_t{0});  // a new project: the machine's share
        const std::string unbounded = session.dir.filePath("default.qvl").toStdString();
        QVERIFY(document.OnSaveDocument(unbounded));
        QVERIFY2(FileText(unbounded).find("m_lHistoryBudgetMiB") == std::string::npos,
                 "the share is the opening machine's: not written");

        QVERIFY(document.OnOpenDocument(path));
        QCOMPARE(document.Settings().HistoryBudgetMiB(), 2);
        QCOMPARE(DroppedAfterTwoBlocksAndOne(document), std::uint64_t{kBlockRecords});  // on Open
        CSettingsDialog reopened(document, session.prompt);
        QCOMPARE(CPropertyGrid::Text(CPropertyGrid::Row(reopened.Grid().Group(0), kHistoryMemory)), QString("2"));

        // A project written before the setting, and one with a value no version writes.
        QVERIFY(document.OnOpenDocument(QUORVEL_SOURCE_DIR "/demo/first-session.qvl"));
        QCOMPARE(document.Settings().HistoryBudgetMiB(), QV_HISTORY_BUDGET_DEFAULT);
        QCOMPARE(document.Settings().HistoryBudgetBytes(), share);
        std::string text = FileText(path);
        const std::size_t at = text.find(">2<", text.find("m_lHistoryBudgetMiB"));
        QVERIFY(at != std::string::npos);
        text.replace(at, 3, ">1<");
        const std::string odd = session.dir.filePath("odd.qvl").toStdString();
        std::ofstream(odd, std::ios::binary) << text;
        QVERIFY(document.OnOpenDocument(odd));
        QCOMPARE(document.Settings().HistoryBudgetMiB(), QV_HISTORY_BUDGET_DEFAULT);
    }

    void theCountIsWrittenInGroupsOfThree_data() {
        QTest::addColumn<quint64>("dropped");
        QTest::addColumn<QString>("said");
        const QString rest = " dropped to keep this history within its memory budget; record a capture to keep everything";
        QTest::newRow("one") << quint64{1} << "1 oldest record" + rest;
        QTest::newRow("three digits") << quint64{999} << "999 oldest records" + rest;
        QTest::newRow("four") << quint64{1000} << "1 000 oldest records" + rest;
        QTest::newRow("a block") << quint64{65536} << "65 536 oldest records" + rest;
        QTest::newRow("eight") << quint64{12345678} << "12 345 678 oldest records" + rest;
        QTest::newRow("nine") << quint64{123456789} << "123 456 789 oldest records" + rest;
    }
    void theCountIsWrittenInGroupsOfThree() {
        QFETCH(quint64, dropped);
        QFETCH(QString, said);
        QCOMPARE(QString::fromStdString(DroppedRecordsText(dropped)), said);
    }

    void aListSaysWhatItsBudgetDroppedAndAPausedListLetsGoOfItsRows() {
        Session session;
        QVERIFY(session.Start());
        CQuorvelDoc& document = session.Document();
        QVERIFY(document.Settings().SetHistoryBudgetMiB(2));
        document.ApplyProjectSettings();
        auto* view = session.Open<CEventLoggerView>("CEventLoggerView");
        QVERIFY(view);
        CHistoryBudgetBar* bar = view->HistoryBudgetBar();
        QVERIFY(bar->isHidden());
        CEventLoggerSource& events = Events(document);
        Feed(events, 1000);
        QTRY_COMPARE(view->Model()->rowCount(), 1000);

        view->RunCommand(view->CommandId(LOGGER_DISABLE_REFRESH));
        Feed(events, 2 * kBlockRecords + 1 - 1000);  // the first block, with the list's rows, goes
        QCOMPARE(events.DroppedCount(), std::uint64_t{kBlockRecords});
        QTRY_VERIFY(!bar->isHidden());
        QCOMPARE(bar->text(), QString("65 536 oldest records dropped to keep this history within its memory budget; "
                                      "record a capture to keep everything"));
        QTRY_COMPARE(view->Model()->rowCount(), 0);  // paused, it still lets go of rows whose records went

        view->RunCommand(view->CommandId(LOGGER_EMPTY_HISTORY));
        QCOMPARE(events.DroppedCount(), std::uint64_t{0});
        QTRY_VERIFY(bar->isHidden());
    }

    void theStatusBarSaysWhatTheHistoriesHold() {
        Session session;
        QVERIFY(session.Start());
        CQuorvelDoc& document = session.Document();
        Feed(Events(document), kBlockRecords + 4464);  // two blocks
        auto* resources = dynamic_cast<CResourceLoggerSource*>(document.GetLoggerSource(SOURCE_RESOURCES));
        for (std::uint32_t id = 1; id <= 12; ++id) QCOMPARE(resources->OnResource(id, 2, 100), 0);
        const CStatusPanes& panes = session.Frame().StatusPanes();
        QTRY_COMPARE(panes.HistoryText(),
                     QString("History: events 70 000 (2 MiB), resources 12 (1 MiB), loading 0 (0 MiB)"));
        Events(document).EmptyHistory();
        QTRY_COMPARE(panes.HistoryText(),
                     QString("History: events 0 (0 MiB), resources 12 (1 MiB), loading 0 (0 MiB)"));
    }
};

QTEST_MAIN(HistoryBudgetTest)
#include "HistoryBudgetTest.moc"

// A project reopens as it was left: every viewer that was open comes back, switched
// on where it was, and the tab that was in front is in front again, whatever the
// opening itself writes to the Output viewer.

#include <QFile>
#include <QtTest>

#include "shell/views/ModuleView.h"
#include "support/AppSession.h"
#include "support/RunningSimulator.h"

namespace {

// The value the project file at this path stores for one of its integer elements.
QString StoredValue(const QString& path, const QString& element) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "unreadable";
    const QString text = QString::fromUtf8(file.readAll());
    const int start = text.indexOf("<" + element + " ");
    if (start < 0) return "missing";
    const int value = text.indexOf('>', start) + 1;
    return text.mid(value, text.indexOf('<', value) - value);
}

}  // namespace

class ProjectTabsTest : public QObject {
    Q_OBJECT
private slots:
    void theListsThatWereOpenComeBackWithTheTabThatWasInFront() {
        RunningSimulator engine;
        Session session;
        QVERIFY(session.Start());
        QVERIFY(session.Connect(engine));
        CQuorvelView& tabs = session.Frame().View();
        tabs.OpenViewer("CEventLoggerView");
        CModuleView& navigator = session.Frame().Navigator();
        for (int kind : {VIEWER_VOICE_LIST, VIEWER_OBJECTS}) {
            navigator.Activate(navigator.FindItem(kind));  // the double-click
            QTRY_COMPARE(CModuleView::ItemImage(navigator.FindItem(kind)), int(CModuleView::IMAGE_ON));
        }
        const QString path = session.dir.filePath("lists.qvl");
        QVERIFY(session.Frame().SaveProjectAs(path));
        for (const char* view : {"CEventLoggerView", "CObjectViewer", "CVoiceListView"})
            QCOMPARE(StoredValue(path, QString("loaded_") + view), QString("1"));
        QCOMPARE(StoredValue(path, "active_CObjectViewer"), QString("1"));

        QVERIFY(session.Frame().NewProject());
        QVERIFY(session.Frame().OpenProject(path));
        for (const char* view : {"CEventLoggerView", "CObjectViewer", "CVoiceListView"})
            QVERIFY2(tabs.LoadedFlag(view), view);
        QVERIFY2(tabs.IsActive("CObjectViewer"), qPrintable(tabs.SelectedViewClass()));
        // Reopened on a connected engine, the lists switch themselves on again.
        for (int kind : {VIEWER_VOICE_LIST, VIEWER_OBJECTS})
            QTRY_COMPARE(CModuleView::ItemImage(navigator.FindItem(kind)), int(CModuleView::IMAGE_ON));
    }

    void theDemoProjectOpensOnTheEventLogger() {
        Session session;
        QVERIFY(session.Start(QUORVEL_SOURCE_DIR "/demo/first-session.qvl"));
        CQuorvelView& tabs = session.Frame().View();
        QVERIFY2(tabs.IsActive("CEventLoggerView"), qPrintable(tabs.SelectedViewClass()));
        // Reading the editor project's groups was written to the Output viewer, behind it.
        QVERIFY(session.Document().OutputText().find("Reading groups") != std::string::npos);
        QVERIFY(tabs.LoadedFlag(QV_OUTPUT_VIEW_CLASS));
    }

    void outputWrittenWhileAnotherTabIsInFrontLeavesThatTabInFront() {
        Session session;
        QVERIFY(session.Start());
        CQuorvelView& tabs = session.Frame().View();
        tabs.OpenViewer("CEventLoggerView");
        // Closed, the Output viewer opens behind the tab in front; asked to show, it comes forward.
        session.Document().AppendOutput("quiet line\r\n", false);
        QVERIFY(tabs.LoadedFlag(QV_OUTPUT_VIEW_CLASS));
        QVERIFY(tabs.IsActive("CEventLoggerView"));
        session.Document().AppendOutput("look here\r\n", true);
        QVERIFY(tabs.IsActive(QV_OUTPUT_VIEW_CLASS));
    }
};

QTEST_MAIN(ProjectTabsTest)
#include "ProjectTabsTest.moc"

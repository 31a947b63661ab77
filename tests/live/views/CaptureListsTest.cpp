// The list viewers over an open capture: the voice list, the object viewer and the
// atomic loading viewer show the capture's tables at the timeline's cursor, follow
// it, and are emptied when the capture closes.

#include <QtTest>

#include "live/views/AtomicLoadingViewer.h"
#include "live/views/ObjectViewer.h"
#include "live/views/VoiceListView.h"
#include "support/AppSession.h"
#include "support/CursorCapture.h"

class CaptureListsTest : public QObject {
    Q_OBJECT

private slots:
    void theListsShowTheCapturesTablesAtTheCursor() {
        Session session;
        QVERIFY(session.Start());
        const std::string path = session.dir.filePath("lists.qvc").toStdString();
        QCOMPARE(WriteCursorCapture(path, 60), std::string());
        std::string error;
        QVERIFY2(session.Document().OpenCapture(path, &error), error.c_str());
        auto* voices = session.Open<CVoiceListView>("CVoiceListView");
        auto* objects = session.Open<CObjectViewer>("CObjectViewer");
        auto* loaded = session.Open<CAtomicLoadingViewer>("CAtomicLoadingViewer");
        QVERIFY(voices && objects && loaded);

        struct Case {
            int second;
            int voices, loaded;
        } const cases[] = {{42, 1, 2}, {44, 3, 0}, {7, 2, 3}};
        for (const Case& c : cases) {
            session.Document().TimeLink().SetCursorTime(kCursorCaptureStart + c.second * 1000 + 250);
            QTRY_COMPARE(voices->List()->Model()->rowCount(), c.voices);
            QTRY_COMPARE(loaded->Model()->rowCount(), c.loaded);
            QTRY_COMPARE(objects->ObjectList()->Model()->rowCount(), 1);
            QCOMPARE(objects->MicroList()->Model()->rowCount(), 1);
            // The viewer took the moment's object, not another's.
            auto* doc = session.Document().ViewerDoc<CObjectViewerDoc>(VIEWER_OBJECTS);
            QTRY_COMPARE(doc->Objects().at(0).m_ulObjectId, static_cast<std::uint32_t>(c.second + 1));
            QTRY_VERIFY(voices->SourceOffBar()->isHidden());  // the bar looks twice a second
        }
        session.Document().CloseCapture();
        QTRY_COMPARE(voices->List()->Model()->rowCount(), 0);
        QTRY_COMPARE(objects->ObjectList()->Model()->rowCount(), 0);
        QTRY_COMPARE(loaded->Model()->rowCount(), 0);
    }
};

QTEST_MAIN(CaptureListsTest)
#include "CaptureListsTest.moc"

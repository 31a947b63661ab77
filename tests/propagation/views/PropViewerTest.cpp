// The propagation viewer on a real GL surface (run under xvfb-run): pixels read back
// from a drawn viewport, the layouts, the navigation dialog, and the zone picker
// hiding zones in the picture.

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "propagation/views/PropGlFormat.h"
#include "propagation/views/PropViewer.h"
#include "propagation/views/PropViewerMouseControlDlg.h"
#include "propagation/views/ZonePickerView.h"

namespace {

struct Modified final : IModifiable {
    void SetModifiedFlag(bool modified) override { bModified = modified; }
    bool bModified = false;
};

// A 10 × 10 zone (engine units) whose lower left corner is at (x0, y0).
CPropZoneRecord SquareZone(float x0, float y0) {
    CPropZoneRecord zone;
    zone.m_vertices.Allocate(4);
    const float corners[4][2] = {{x0, y0}, {x0 + 10, y0}, {x0 + 10, y0 + 10}, {x0, y0 + 10}};
    for (std::uint32_t i = 0; i < 4; ++i) zone.m_vertices[i] = {corners[i][0], corners[i][1], 0, 0};
    zone.m_wallLines.Allocate(1);
    zone.m_wallLines[0] = {1, 0, 4};
    zone.m_rTopHeight = 300;
    return zone;
}

// A viewer over a scene of its own, on screen.
struct ShownViewer {
    explicit ShownViewer(int width = 800, int height = 600) : viewer(document, &source) {
        viewer.resize(width, height);
        viewer.show();
    }
    bool Exposed() { return QTest::qWaitForWindowExposed(&viewer); }
    CPROPSceneSource source{nullptr};
    CPROPViewerDoc document;
    CPROPViewer viewer;
};

QColor PixelAt(CPROPViewport& viewport, int x, int y) { return viewport.Surface()->grabFramebuffer().pixelColor(x, y); }

bool Near(const QColor& colour, int r, int g, int b) {
    return std::abs(colour.red() - r) <= 3 && std::abs(colour.green() - g) <= 3 && std::abs(colour.blue() - b) <= 3;
}

// A grey at least this bright: smoothed lines of one pixel cover their pixels only in part.
bool GreyAbove(const QColor& colour, int level) {
    return colour.red() > level && colour.red() == colour.green() && colour.green() == colour.blue();
}

}  // namespace

class PropViewerTest : public QObject {
    Q_OBJECT

private slots:
    void theActiveViewportIsBlackAndTheOthersGreyWithTheGridAcross() {
        ShownViewer shown;
        QVERIFY(shown.Exposed());
        CPROPViewer& viewer = shown.viewer;
        CPROPViewport& top = *viewer.Viewport(0);
        CPROPViewport& front = *viewer.Viewport(1);
        QTest::mouseClick(top.Surface(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(top.IsActive());
        QTRY_VERIFY(Near(PixelAt(top, 3, 3), 0, 0, 0));
        QVERIFY(Near(PixelAt(front, 3, 3), 51, 51, 51));
        // The top view at zoom 1 shows 0.01 units a pixel: the major grid line x = 0
        // runs down the middle, in 0.3 grey over black. Smoothed, it may share its
        // light between two columns: their sum is the line's 77, twice a minor line's.
        const auto gridLine = [&] {
            const QImage picture = top.Surface()->grabFramebuffer();
            const int middle = picture.width() / 2;
            int light = 0;
            for (int x = middle - 3; x <= middle + 3; ++x) light += picture.pixelColor(x, picture.height() / 4).red();
            return light >= 65 && light <= 90;
        };
        QTRY_VERIFY2(gridLine(), "a major grid line through the middle");
        top.RunCommand(ID_PROP_GRID);
        QTRY_VERIFY2(!gridLine(), "no grid once it is switched off");
    }

    void anUnchangedSceneIsNotDrawnAgain() {
        ShownViewer shown(600, 400);
        CPROPSceneSource& source = shown.source;
        CPROPViewer& viewer = shown.viewer;
        source.AddZone(SquareZone(0, 0), 1);
        QVERIFY(shown.Exposed());
        CPROPViewport& top = *viewer.Viewport(0);
        // Drawn, then a tick that found nothing to draw: the picture is steady.
        QTRY_VERIFY_WITH_TIMEOUT(top.Frames() > 0, 10000);
        std::uint64_t skipped = top.SkippedTicks();
        QTRY_VERIFY_WITH_TIMEOUT(top.SkippedTicks() > skipped, 10000);
        const std::uint64_t frames = top.Frames();
        skipped = top.SkippedTicks();
        // However slow the machine, four more ticks draw nothing.
        QTRY_VERIFY_WITH_TIMEOUT(top.SkippedTicks() >= skipped + 4, 10000);
        QCOMPARE(top.Frames(), frames);
        source.AddZone(SquareZone(20, 0), 2);
        QTRY_VERIFY(top.Frames() > frames);
    }

    void theLayoutsShowTwoOrOneViewport() {
        ShownViewer shown;
        QVERIFY(shown.Exposed());
        CPROPViewer& viewer = shown.viewer;
        viewer.RunCommand(ID_PROP_LAYOUT_2X1);
        std::array<int, 4> sizes = viewer.PaneSizes();
        QCOMPARE(sizes[0], 0);
        QVERIFY(sizes[1] > 700 && sizes[2] > 200 && sizes[3] > 200);
        viewer.RunCommand(ID_PROP_MAXIMIZE);
        QVERIFY2(viewer.PaneSizes() == sizes, "no active viewport: nothing to maximise");
        QTest::mouseClick(viewer.Viewport(3)->Surface(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(viewer.Viewport(3)->Surface(), Qt::Key_Space);
        QCoreApplication::processEvents();
        sizes = viewer.PaneSizes();
        QCOMPARE(sizes[0], 0);
        QCOMPARE(sizes[2], 0);
        viewer.RunCommand(ID_PROP_LAYOUT_2X2);
        sizes = viewer.PaneSizes();
        QVERIFY(std::abs(sizes[0] - sizes[1]) <= 8 && std::abs(sizes[2] - sizes[3]) <= 8);
    }

    void theDialogRefusesAnythingButAPositiveNumberAndTheProjectKeepsWhatItTakes() {
        CPROPSceneSource source(nullptr);
        CPROPViewerDoc document;
        Modified project;
        document.SetModifiedSink(&project);
        CPROPViewer viewer(document, &source);
        QTimer::singleShot(0, [&] {
            auto* dialog = viewer.findChild<CPROPViewerMouseControlDlg*>();
            QVERIFY(dialog);
            QLineEdit* field = dialog->Field(PROP_ORTHO_DRAG_NORMAL);
            QCOMPARE(field->objectName(), QString("1044"));
            for (const char* bad : {"", "abc", "0", "-1", "inf", "nan", "1e40"}) {
                field->setText(bad);
                dialog->accept();
                QVERIFY2(dialog->isVisible() && dialog->Refused() == field, bad);
            }
            field->setText("0.05");
            dialog->accept();
        });
        viewer.EditNavigationSpeed();
        QCOMPARE(viewer.Factors()[PROP_ORTHO_DRAG_NORMAL], 0.05f);
        QCOMPARE(document.Factors()[PROP_ORTHO_DRAG_NORMAL], 0.05f);
        QVERIFY(project.bModified);
    }

    void aZoneUncheckedInThePickerLeavesThePicture() {
        CPROPSceneSource source(nullptr);
        // One zone around the middle of the top view, one far off to the side.
        source.AddZone(SquareZone(-5, -5), 1);
        source.AddZone(SquareZone(1000, 1000), 2);
        CPROPViewerDoc document;
        CPROPViewer viewer(document, &source);
        CZonePickerView picker(source, viewer.SharedZoneSets());
        QCOMPARE(picker.count(), 2);
        QCOMPARE(picker.item(0)->text(), QString("Zone #1"));
        viewer.resize(800, 600);
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        CPROPViewport& top = *viewer.Viewport(0);
        top.RunCommand(ID_PROP_GRID);  // the grid would hide the outline's grey
        const auto outlineShows = [&] {
            const QImage picture = top.Surface()->grabFramebuffer();
            for (int x = 0; x < picture.width(); ++x)
                for (int y = 0; y < picture.height(); ++y)
                    if (GreyAbove(picture.pixelColor(x, y), 100)) return true;  // the outline's 0.7 grey
            return false;
        };
        QTRY_VERIFY(outlineShows());
        picker.item(0)->setCheckState(Qt::Unchecked);
        QVERIFY(viewer.ZoneSets().hidden.count(1));
        QTRY_VERIFY(!outlineShows());

        source.AddZone(SquareZone(50, 50), 3);
        QTRY_COMPARE(picker.count(), 3);
        QVERIFY2(viewer.ZoneSets().hidden.empty(), "a new zone shows every zone again");
        QCOMPARE(picker.item(0)->checkState(), Qt::Checked);
    }
};

int main(int argc, char** argv) {
    PropRequestGlFormat();
    QApplication application(argc, argv);
    PropViewerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PropViewerTest.moc"

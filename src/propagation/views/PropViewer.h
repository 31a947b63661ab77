#pragma once
// The sound propagation viewer: its toolbar and four viewports in a 2 × 2 grid of
// splitters whose columns move together (side and top above, front and 3D below).
// It owns the zone sets that its viewports draw by and its zone picker changes,
// and the navigation factors its cameras use.

#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QWidget>
#include <array>
#include <memory>

#include "propagation/PropViewerDoc.h"
#include "propagation/views/PropViewport.h"

enum EPropViewerCommand : int {
    ID_PROP_LAYOUT_2X2 = 9610,
    ID_PROP_LAYOUT_2X1 = 9611,
    ID_PROP_MAXIMIZE = 9612,
    ID_PROP_ZONE_PICKER = 9613,
    ID_PROP_NAVIGATION_SPEED = 9614,
};

class CPROPViewer final : public QWidget {
    Q_OBJECT
public:
    CPROPViewer(CPROPViewerDoc& document, CPROPSceneSource* source, QWidget* parent = nullptr);

    CPROPViewport* Viewport(int kind) const { return m_viewports[static_cast<std::size_t>(kind)]; }
    CPROPViewport* ActiveViewport() const { return m_pActive; }
    SPropZoneSets& ZoneSets() { return *m_sets; }
    // For a pane that may outlive the viewer by a moment: it keeps the sets alive.
    std::shared_ptr<SPropZoneSets> SharedZoneSets() const { return m_sets; }
    CPROPSceneSource* Source() const { return m_pSource; }
    const SPropFactors& Factors() const { return m_factors; }
    // Into the window and the cameras of all four viewports.
    void SetFactors(const SPropFactors& factors);
    // The project is being saved: the factors go into the viewer document.
    void StoreScreenState();

    void RunCommand(int command);
    void Layout2x2();
    void Layout2x1();
    void MaximizeActive();
    // The dialog; the factors it accepts reach the cameras and the project.
    void EditNavigationSpeed();
    // Column widths and row heights, for tests: {column 0, column 1, row 0, row 1}.
    std::array<int, 4> PaneSizes() const;

private:
    void Activate(CPROPViewport* viewport);
    // One viewport checked a quarter of the redraw period, in turn: each is checked
    // every 64 ms, and a scene update is drawn as four frames in four turns of the
    // event loop instead of one long repaint of the whole window.
    void RedrawNext();
    void SetColumns(int first, int second);
    void SetRows(int first, int second);

    CPROPViewerDoc& m_document;
    CPROPSceneSource* m_pSource;
    std::shared_ptr<SPropZoneSets> m_sets = std::make_shared<SPropZoneSets>();
    SPropFactors m_factors;
    QToolBar* m_toolbar;
    QSplitter* m_rows;
    std::array<QSplitter*, 2> m_columns{};
    std::array<CPROPViewport*, 4> m_viewports{};
    CPROPViewport* m_pActive = nullptr;
    QTimer m_redraw;
    std::size_t m_nNextRedraw = 0;
};

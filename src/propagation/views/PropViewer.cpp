/*
 * Builds the viewer window: a toolbar, two horizontal splitters stacked in a vertical one, and
 * four viewports sharing the viewer's zone sets. Layout commands only resize splitters, so every
 * viewport stays alive and keeps its camera. A timer asks the viewports, in turn, to redraw when
 * their state changed. Factors flow from the document into the cameras at start, and back into the
 * document on save or when the speed dialog is accepted.
 */
#include "propagation/views/PropViewer.h"

#include <QShortcut>
#include <QVBoxLayout>

#include "propagation/views/PropViewerMouseControlDlg.h"

namespace {

constexpr int kRedrawMs = 64;

// Where each viewport kind sits: row, column.
constexpr int kPane[4][2] = {{0, 1}, {1, 0}, {0, 0}, {1, 1}};

}  // namespace

CPROPViewer::CPROPViewer(CPROPViewerDoc& document, CPROPSceneSource* source, QWidget* parent)
    : QWidget(parent), m_document(document), m_pSource(source), m_toolbar(new QToolBar(this)),
      m_rows(new QSplitter(Qt::Vertical, this)) {
    const struct {
        int id;
        const char* text;
        const char* label;
    } commands[] = {
        {ID_PROP_LAYOUT_2X2, "Layout Viewports in 2x2", "2x2"},
        {ID_PROP_LAYOUT_2X1, "Layout Viewports in 2x1 (Top + 3D)", "2x1"},
        {ID_PROP_MAXIMIZE, "Maximize Active Viewport", "Maximize"},
        {ID_PROP_ZONE_PICKER, "Toggle Zone Picker", "Zones"},
        {ID_PROP_NAVIGATION_SPEED, "Change Navigation Speed", "Speed..."},
    };
    m_toolbar->setFixedHeight(24);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const auto& command : commands) {
        QAction* action = m_toolbar->addAction(command.label);
        action->setToolTip(command.text);
        const int id = command.id;
        // Toolbar buttons go through RunCommand, the same path outside callers use.
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    }
    for (int row = 0; row < 2; ++row) {
        m_columns[static_cast<std::size_t>(row)] = new QSplitter(Qt::Horizontal, m_rows);
        m_columns[static_cast<std::size_t>(row)]->setChildrenCollapsible(true);
    }
    // Kinds in the order their panes fill a row: side, top / front, 3D.
    for (int kind : {2, 0, 1, 3}) {
        // Every viewport reads the same zone sets, so a change from the picker reaches all four.
        auto* viewport = new CPROPViewport(kind, source, *m_sets);
        // kPane gives the row and the fill order gives the column: kind 2 lands left of kind 0,
        // and kind 1 left of kind 3.
        m_columns[static_cast<std::size_t>(kPane[kind][0])]->addWidget(viewport);
        m_viewports[static_cast<std::size_t>(kind)] = viewport;
        connect(viewport, &CPROPViewport::Activated, this, [this](CPROPViewport* v) { Activate(v); });
        connect(viewport, &CPROPViewport::SpacePressed, this, [this] { MaximizeActive(); });
    }
    // The two rows' columns move together: the grid stays a grid.
    for (std::size_t row = 0; row < 2; ++row) {
        QSplitter* self = m_columns[row];
        QSplitter* other = m_columns[1 - row];
        // setSizes does not emit splitterMoved, so the mirrored splitter does not echo the move
        // back.
        connect(self, &QSplitter::splitterMoved, other, [self, other] { other->setSizes(self->sizes()); });
    }
    m_rows->setChildrenCollapsible(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_rows, 1);
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    // Space fires while focus is anywhere inside the viewer, not only on a viewport.
    space->setContext(Qt::WidgetWithChildrenShortcut);
    connect(space, &QShortcut::activated, this, [this] { MaximizeActive(); });
    // The cameras start with the document's factors.
    SetFactors(document.Factors());
    Layout2x2();
    connect(&m_redraw, &QTimer::timeout, this, [this] { RedrawNext(); });
    m_redraw.start(kRedrawMs / 4);
}

void CPROPViewer::RedrawNext() {
    // A viewport with nothing new gives its turn to the next one that has something.
    for (std::size_t tried = 0; tried < m_viewports.size(); ++tried) {
        CPROPViewport* viewport = m_viewports[m_nNextRedraw];
        // The turn advances even on a hit, so the next tick starts after the viewport just
        // redrawn, and no single viewport can keep the others waiting.
        m_nNextRedraw = (m_nNextRedraw + 1) % m_viewports.size();
        if (viewport->Tick()) return;
    }
}

void CPROPViewer::SetFactors(const SPropFactors& factors) {
    m_factors = factors;
    for (CPROPViewport* viewport : m_viewports) viewport->SetFactors(factors);
}

void CPROPViewer::StoreScreenState() { m_document.SetFactors(m_factors); }

void CPROPViewer::RunCommand(int command) {
    switch (command) {
    case ID_PROP_LAYOUT_2X2: Layout2x2(); break;
    case ID_PROP_LAYOUT_2X1: Layout2x1(); break;
    case ID_PROP_MAXIMIZE: MaximizeActive(); break;
    case ID_PROP_NAVIGATION_SPEED: EditNavigationSpeed(); break;
    default: break;  // the zone picker is the viewer's context pane
    }
}

void CPROPViewer::Activate(CPROPViewport* viewport) {
    // Only one viewport is active at a time; the old one is cleared before the new one is set.
    if (m_pActive == viewport) return;
    if (m_pActive) m_pActive->SetActive(false);
    m_pActive = viewport;
    viewport->SetActive(true);
}

void CPROPViewer::SetColumns(int first, int second) {
    for (QSplitter* row : m_columns) row->setSizes({first, second});
}

void CPROPViewer::SetRows(int first, int second) { m_rows->setSizes({first, second}); }

void CPROPViewer::Layout2x2() {
    // A viewer not yet shown reports size 0, and the floor of 2 keeps both halves positive.
    // Example: width 801 gives columns of 400 and 401.
    const int width = std::max(m_rows->width(), 2), height = std::max(m_rows->height(), 2);
    SetColumns(width / 2, width - width / 2);
    SetRows(height / 2, height - height / 2);
}

void CPROPViewer::Layout2x1() {
    const int width = std::max(m_rows->width(), 2), height = std::max(m_rows->height(), 2);
    // Collapsing column 0 leaves kind 0 in the top row and kind 3 below it.
    SetColumns(0, width);
    SetRows(height / 2, height - height / 2);
}

void CPROPViewer::MaximizeActive() {
    if (!m_pActive) return;
    const int kind = m_pActive->Kind();
    const int width = std::max(m_rows->width(), 2), height = std::max(m_rows->height(), 2);
    const int column = kPane[kind][1], row = kPane[kind][0];
    // Example: the active kind 3 (row 1, column 1) gets columns {0, width} and rows {0, height},
    // which collapses the other three panes.
    SetColumns(column == 0 ? width : 0, column == 0 ? 0 : width);
    SetRows(row == 0 ? height : 0, row == 0 ? 0 : height);
}

void CPROPViewer::EditNavigationSpeed() {
    CPROPViewerMouseControlDlg dialog(m_factors, this);
    // Cancel leaves both the viewports and the document untouched.
    if (dialog.exec() != QDialog::Accepted) return;
    SetFactors(dialog.Factors());
    // Kept with the project at once, which now has unsaved changes.
    m_document.SetFactors(m_factors);
}

std::array<int, 4> CPROPViewer::PaneSizes() const {
    const QList<int> columns = m_columns[0]->sizes(), rows = m_rows->sizes();
    // value() yields 0 for an index the list lacks.
    return {columns.value(0), columns.value(1), rows.value(0), rows.value(1)};
}

/*
 * Shows the loaded-object list in a tree backed by CLoadedObjectModel. Above the tree sit a
 * toolbar, the interval and auto-refresh controls and a filter bar, and two total labels follow
 * it. Refresh either asks the commander for a poll or rebuilds the model from the commander's
 * current loaded set through m_refresh, then updates the totals. The document holds the column
 * set, refresh settings and filter, and every column change is written back to it through
 * SaveLayout.
 */
#include "live/views/AtomicLoadingViewer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolBar>
#include <QVBoxLayout>
#include <utility>

#include "viewers/views/ColumnLayout.h"
#include "viewers/views/Icons.h"
#include "viewers/views/InspectAction.h"
#include "viewers/views/ListFindBar.h"
#include "viewers/views/ListRowMenu.h"

CAtomicLoadingViewer::CAtomicLoadingViewer(CAtomicLoadingViewerDoc& document, CAtomicLoadingCommander& commander,
                                           QWidget* parent)
    : CPolledView(commander, parent),
      m_document(document),
      m_commander(commander),
      m_window([this](std::uint32_t message, std::uintptr_t, std::intptr_t) {
          if (message == WM_REFRESH_FROM_HISTORY) Refresh(false);
      }) {
    QVBoxLayout* layout = Layout();
    auto* toolbar = new QToolBar(this);
    toolbar->setIconSize(QSize(16, 16));
    // Each button's command id also becomes its object name, so it can be found by id.
    for (auto [id, icon, text] : {std::tuple{ID_LOADED_REFRESH, EIcon::Refresh, "Refresh from NORV"},
                                  std::tuple{ID_LOADED_EXPAND_ALL, EIcon::ExpandAll, "Expand All"},
                                  std::tuple{ID_LOADED_COLLAPSE_ALL, EIcon::CollapseAll, "Collapse All"}}) {
        QAction* action = toolbar->addAction(QvIcon(icon), text);
        action->setObjectName(QString::number(id));
        // The init-capture copies this button's id into its own lambda.
        connect(action, &QAction::triggered, this, [this, id = id] { RunCommand(id); });
    }
    layout->insertWidget(0, toolbar);  // above the bar

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(2, 0, 2, 2);
    m_interval = new QSpinBox(this);
    m_interval->setObjectName(QString::number(ID_LOADED_INTERVAL));
    m_interval->setRange(QV_MIN_REFRESH_SECONDS, QV_MAX_REFRESH_SECONDS);
    m_interval->setValue(document.RefreshInterval());
    m_interval->setSuffix(" s");
    m_interval->setToolTip("Seconds between automatic refreshes");
    // Only the document's interval changes here; the poller's period is taken when Start is
    // called.
    connect(m_interval, &QSpinBox::valueChanged, this, [this](int seconds) { m_document.SetRefreshInterval(seconds); });
    m_autoRefresh = new QCheckBox("Auto-Refresh", this);
    m_autoRefresh->setObjectName(QString::number(ID_LOADED_AUTO_REFRESH));
    m_autoRefresh->setChecked(document.AutoRefresh());
    // Connected to clicked, not toggled, so setting the check from code neither starts nor stops
    // the poller.
    connect(m_autoRefresh, &QCheckBox::clicked, this, &CAtomicLoadingViewer::OnAutoRefreshClicked);
    controls->addWidget(m_interval);
    controls->addWidget(m_autoRefresh);
    controls->addStretch(1);
    // Index 1 places the controls directly under the toolbar inserted at 0.
    layout->insertLayout(1, controls);

    // Filter changes redraw from the kept set without a new poll.
    m_filterBar = new CFilterBar(document, [this] { Refresh(false); }, this);
    layout->addWidget(m_filterBar);

    m_tree = new QTreeView(this);
    m_model = new CLoadedObjectModel(document.Columns(), this);
    m_tree->setModel(m_model);
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);  // a tree of 100 000 lines lays out in one step
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setAllColumnsShowFocus(true);
    QHeaderView* header = m_tree->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(true);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // User moves and resizes of header sections save the layout. ShowColumn and HideColumn hold an
    // Arranging guard on this watch around their own header changes.
    m_headerWatch.emplace(*header, [this] { SaveLayout(); });
    connect(header, &QHeaderView::customContextMenuRequested, this,
            [this, header](const QPoint& at) { BuildColumnMenu()->exec(header->mapToGlobal(at)); });
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tree, &QTreeView::customContextMenuRequested, this,
            [this](const QPoint& at) { BuildRowMenu()->exec(m_tree->viewport()->mapToGlobal(at)); });
    layout->addWidget(m_tree, 14);
    ChooseCurrentRow(*m_tree, m_subjectChoice, [this](int row) { return SubjectAt(row); });
    CListFindBar::Attach(*m_tree, *m_tree->header(), *this, *layout);

    m_total = new QLabel(this);
    m_total->setObjectName("total");
    m_filteredTotal = new QLabel(this);
    m_filteredTotal->setObjectName("filteredTotal");
    for (QLabel* label : {m_total, m_filteredTotal}) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setContentsMargins(4, 2, 4, 2);
        layout->addWidget(label);
    }

    // Columns are shown in the saved order, so their model slots are taken in that order. Ids the
    // set no longer holds are skipped.
    const std::vector<std::int32_t> order = document.Columns().Order();
    for (std::int32_t id : order)
        if (document.Columns().Find(id)) ShowColumn(id, false);

    // The spin box holds seconds and the poller takes milliseconds, so 5 becomes 5000.
    if (document.AutoRefresh()) Poller().Start(m_interval->value() * 1000);
    // From here on the document routes its messages to m_window. The destructor removes it only if
    // it is still the one set.
    m_document.SetViewWindow(&m_window);
    Refresh(false);
}

CAtomicLoadingViewer::~CAtomicLoadingViewer() {
    // The header's final order and widths are saved before the widgets go.
    SaveLayout();
    if (m_document.ViewWindow() == &m_window) m_document.SetViewWindow(nullptr);
    m_commander.RequestEnable(false);
}

void CAtomicLoadingViewer::Refresh(bool poll) {
    // A poll is asked for only while the commander is on. Otherwise, and for every local redraw,
    // the model is rebuilt from what the commander holds now.
    if (poll && m_commander.IsEnabled()) {
        Poller().PollNow();  // the tree follows when the answer is in
        return;
    }
    const std::shared_ptr<const CLoadedSet> loaded = m_commander.Loaded();
    // A capture's state that went is taken too: the tree empties with it.
    const bool capture = m_commander.ShowsCapture();
    // m_bShowedCapture keeps the last refresh's capture flag. For example, if a capture was shown
    // last time and is gone now, captureWent is true, so this once the set is passed even though
    // the commander is off; the next refresh passes null.
    const bool captureWent = std::exchange(m_bShowedCapture, capture);
    const bool shown = m_commander.IsEnabled() || capture || captureWent;
    // A null set means nothing is shown: the commander is off and no capture is held or was just
    // dropped.
    m_refresh.Refresh(shown ? loaded.get() : nullptr, m_document.GetCurrentFilter(), *m_model);
    m_total->setText(QString::fromStdString(m_refresh.TotalText()));
    m_filteredTotal->setText(QString::fromStdString(m_refresh.FilteredTotalText()));
}

void CAtomicLoadingViewer::OnAutoRefreshClicked(bool checked) {
    // The document's old flag decides, so a click matching the state already set neither restarts
    // nor stops the poller.
    if (checked && !m_document.AutoRefresh())
        Poller().Start(m_interval->value() * 1000);
    else if (!checked && m_document.AutoRefresh())
        Poller().Stop();
    m_document.SetAutoRefresh(checked);
}

void CAtomicLoadingViewer::RunCommand(int id) {
    CColumnSet& columns = m_document.Columns();
    switch (id) {
        case ID_LOADED_REFRESH: Refresh(true); return;
        case ID_LOADED_EXPAND_ALL: m_tree->expandAll(); return;
        case ID_LOADED_COLLAPSE_ALL: m_tree->collapseAll(); return;
        // ShowColumn gets fromMenu false here, so the loop saves and redraws once afterwards
        // rather than once per column.
        case ID_DISPLAY_ALL_COLUMNS:
            for (std::int32_t i = 0; i < static_cast<std::int32_t>(columns.Count()); ++i)
                if (const CLCColumnInfo* column = columns.Find(i); column && !column->m_bIsVisible) ShowColumn(i, false);
            SaveLayout();
            Refresh(false);
            return;
        case ID_HIDE_ALL_COLUMNS:
            // No redraw follows hiding; the sections are just hidden.
            for (std::int32_t i = 0; i < static_cast<std::int32_t>(columns.Count()); ++i) HideColumn(i);
            SaveLayout();
            return;
        default: break;
    }
    // Any other id is a column toggle from the column menu: ID_LOADED_COLUMN_FIRST + 3 toggles
    // column 3. Ids below the first give a negative column and are ignored.
    const std::int32_t column = id - ID_LOADED_COLUMN_FIRST;
    const CLCColumnInfo* info = columns.Find(column);
    if (column < 0 || !info) return;
    if (info->m_bIsVisible)
        HideColumn(column);
    else
        ShowColumn(column, true);
    SaveLayout();
}

void CAtomicLoadingViewer::ShowColumn(std::int32_t id, bool fromMenu) {
    CLCColumnInfo* column = m_document.Columns().Find(id);
    if (!column) return;
    // The guard covers the header changes below, which are made by code rather than by the user.
    const CHeaderEditWatch::Arranging arranging(*m_headerWatch);
    // TakeSlot gives the column a model slot, which is its header section. The width comes from
    // the column measured in the header font plus the list margin.
    const int slot = m_model->TakeSlot(id);
    QHeaderView* header = m_tree->header();
    header->setSectionHidden(slot, false);
    const QFontMetrics metrics(header->font());
    header->resizeSection(slot, CColumnSet::ShownWidth(
                                    *column,
                                    [&](const std::string& text) {
                                        return metrics.horizontalAdvance(QString::fromStdString(text));
                                    },
                                    QV_COLUMN_MARGIN_LIST));
    column->m_bIsVisible = 1;
    // A single column shown from the menu is drawn at once; callers that show many pass false and
    // refresh once.
    if (fromMenu) Refresh(false);
}

void CAtomicLoadingViewer::HideColumn(std::int32_t id) {
    CLCColumnInfo* column = m_document.Columns().Find(id);
    if (!column) return;
    const CHeaderEditWatch::Arranging arranging(*m_headerWatch);
    // The column keeps its place, empty, until it is shown again.
    const int slot = m_model->SlotOf(id);
    // A column that never had a slot has no header section, so only its flags in the document
    // change.
    if (slot >= 0) m_tree->header()->setSectionHidden(slot, true);
    column->m_nDisplayPosition = -1;
    column->m_bIsVisible = 0;
}

void CAtomicLoadingViewer::SaveLayout() {
    const QHeaderView* header = m_tree->header();
    std::vector<std::pair<std::int32_t, std::int32_t>> shown;
    // Walks sections in the order the user sees them, so a dragged column is saved at its new
    // place, skipping hidden sections and slots without a column id. For example, a visual order
    // of slot 2 then slot 0 saves those slots' ids in that order, with their widths.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int slot = header->logicalIndex(visual);
        const std::int32_t id = m_model->IdInSlot(slot);
        if (id < 0 || header->isSectionHidden(slot)) continue;
        shown.emplace_back(id, header->sectionSize(slot));
    }
    m_document.Columns().SaveLayout(shown);
}

std::unique_ptr<QMenu> CAtomicLoadingViewer::BuildColumnMenu() {
    // The layout is saved first, so the menu is built from the header's current order and widths.
    SaveLayout();
    return ::BuildColumnMenu(m_document.Columns(), ID_LOADED_COLUMN_FIRST, [this](int id) { RunCommand(id); });
}

std::unique_ptr<QMenu> CAtomicLoadingViewer::BuildRowMenu() {
    // With an empty column order there are no row cells to act on, so only the column menu is
    // offered.
    if (m_document.Columns().Order().empty()) return BuildColumnMenu();
    SListRowMenu items;
    items.filterOne = AtomicObjectRowFilter().pszOne;
    items.filterMany = AtomicObjectRowFilter().pszMany;
    items.filterTo = [this] { FilterToSelection(); };
    items.own = [this](QMenu& menu) {
        AddInspectAction(menu, m_subjectChoice, *m_tree, [this](int row) { return SubjectAt(row); });
    };
    items.columns = [this] { return BuildColumnMenu(); };
    return BuildListRowMenu(*m_tree, *m_tree->header(), items);
}

std::optional<SChosenSubject> CAtomicLoadingViewer::SubjectAt(int row) const {
    // A row without a record gives no subject.
    const CAtomicLoadingInfoContainer* record = m_model->RecordAt(row);
    if (!record) return std::nullopt;
    const CAtomicLoadingInfoContainer::Fields fields = record->Get();
    return SubjectOfDataObject(fields.objectId, fields.objectName);
}

bool CAtomicLoadingViewer::SelectObject(std::uint32_t objectId) {
    const int row = m_model->RowOf(objectId);
    // A negative row means the id is not in the model. That row, or one the model rejects, gives
    // an invalid index and no selection.
    const QModelIndex index = row < 0 ? QModelIndex() : m_model->index(row, 0);
    if (!index.isValid()) return false;
    // ClearAndSelect drops any earlier selection and Rows selects the whole line; the row is then
    // scrolled to the centre.
    m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    return true;
}

void CAtomicLoadingViewer::FilterToSelection() {
    std::vector<const CInfoContainer*> records;
    // Selected rows without a record are skipped, and the view redraws only when FilterToRecords
    // reports true.
    for (int row : SelectedModelRows(*m_tree))
        if (const CAtomicLoadingInfoContainer* record = m_model->RecordAt(row)) records.push_back(record);
    if (FilterToRecords(m_document, AtomicObjectRowFilter(), records)) Refresh(false);
}

// The selected rows as text, following the header's columns.
QString CAtomicLoadingViewer::SelectionText() const { return SelectedRowsAsText(*m_tree, *m_tree->header()); }

/*
 * Shows a document's records in a QTableView whose model asks the given callback for each cell's
 * text, with column layout, find bar, mouse hold and the header and row menus attached in the
 * constructor. A replace of the records is bracketed by BeginReplace and EndReplace. BeginReplace
 * notes the key of the top visible record, but only while rows are selected. EndReplace finds that
 * key's new row and scrolls it back to the top. That scroll is kept pending in m_nPendingTop and
 * retried whenever the scroll bar's range changes, until the bar reaches it or the user scrolls.
 */
#include "viewers/views/RecordListView.h"

#include "viewers/views/ListFindBar.h"
#include "viewers/views/ListRowMenu.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

void SetUpListTable(QTableView& table, QAbstractItemView::SelectionMode selection) {
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(selection);
    table.setShowGrid(true);
    table.setWordWrap(false);
    table.verticalHeader()->hide();
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed mode with a default size gives every row the font height plus 4 pixels, so a 14-pixel
    // font makes 18-pixel rows that the user cannot resize.
    table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 4);
    table.horizontalHeader()->setSectionsMovable(true);
    table.horizontalHeader()->setHighlightSections(false);
    // With CustomContextMenu the header only emits customContextMenuRequested; the caller decides
    // which menu to show.
    table.horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
}

CRecordListView::CRecordListView(CColumnSet& columns, int commandBase, CRecordListModel::CellText cell,
                                 QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new QTableView(this);
    m_model = new CRecordListModel(columns, std::move(cell), this);
    m_table->setModel(m_model);
    SetUpListTable(*m_table, QAbstractItemView::ExtendedSelection);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);  // the bar counts rows
    layout->addWidget(m_table);
    m_hold = new CMouseHold(*m_table);
    connect(m_hold, &CMouseHold::Released, this, &CRecordListView::Released);
    QScrollBar* bar = m_table->verticalScrollBar();
    // Rows arriving after a replace widen the bar's range, so a top row the bar could not reach
    // yet is tried again.
    connect(bar, &QScrollBar::rangeChanged, this, &CRecordListView::ApplyPendingTop);
    // The user's own scrolling wins over a top still to be restored.
    connect(bar, &QScrollBar::actionTriggered, this, [this] { m_nPendingTop = -1; });
    CListFindBar::Attach(*m_table, *m_table->horizontalHeader(), *this, *layout);
    m_layout = std::make_unique<CColumnLayout>(*m_table, *m_table->horizontalHeader(), *m_model, columns, commandBase,
                                               QV_COLUMN_MARGIN_LIST);
    m_layout->ShowSavedColumns();
    // The menu runs modally in exec; the returned unique_ptr is a temporary, so the menu is
    // deleted as soon as exec returns.
    const auto showMenu = [this](QWidget* on, const QPoint& at) { BuildColumnMenu()->exec(on->mapToGlobal(at)); };
    connect(m_table->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this, showMenu](const QPoint& at) { showMenu(m_table->horizontalHeader(), at); });
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& at) { BuildRowMenu()->exec(m_table->viewport()->mapToGlobal(at)); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { m_layout->FitUnsizedColumns(first, last); });
}

// Members are destroyed after this body runs, so m_layout is still alive for the save.
CRecordListView::~CRecordListView() { SaveLayout(); }

void CRecordListView::SetRowCount(std::size_t rows) {
    // Model rows are counted in int: a count of 3,000,000,000 is clamped to 2,147,483,647.
    m_model->SetRowCount(static_cast<int>(std::min<std::size_t>(rows, INT_MAX)));
}

void CRecordListView::BeginReplace() {
    // The selection model can be missing, so it is checked first. With nothing selected m_topKey
    // stays empty and EndReplace does no scrolling.
    const bool selected = m_table->selectionModel() && m_table->selectionModel()->hasSelection();
    m_topKey = selected ? m_model->KeyOf(m_table->rowAt(0)) : std::nullopt;
    m_model->BeginReplace();
}

void CRecordListView::EndReplace(std::size_t rows) {
    // The model is refilled first, so RowOfKey searches the new records. A key that is gone gives
    // a negative row, and the view is left where the model put it.
    m_model->EndReplace(rows);
    if (m_topKey)
        if (const int row = m_model->RowOfKey(*m_topKey); row >= 0) ScrollRowToTop(row);
    m_topKey.reset();
}

void CRecordListView::ScrollRowToTop(int row) {
    m_nPendingTop = row;
    ApplyPendingTop();
}

void CRecordListView::ApplyPendingTop() {
    if (m_nPendingTop < 0) return;
    QScrollBar* bar = m_table->verticalScrollBar();
    // setValue clamps to the bar's range, and with per-item scrolling the value is the top row.
    // Pending 500 with a maximum of 300 leaves the value at 300, so 500 stays pending until the
    // range grows.
    bar->setValue(m_nPendingTop);
    if (bar->value() == m_nPendingTop) m_nPendingTop = -1;
}

std::unique_ptr<QMenu> CRecordListView::BuildColumnMenu() {
    return m_layout->BuildMenu([this](int id) { RunCommand(id); });
}

std::unique_ptr<QMenu> CRecordListView::BuildRowMenu() {
    // With every column hidden the header is gone: the list itself offers the column menu.
    if (m_model->ShownIds().empty()) return BuildColumnMenu();
    SListRowMenu items;
    items.own = m_ownItems;
    items.columns = [this] { return BuildColumnMenu(); };
    return BuildListRowMenu(*m_table, *m_table->horizontalHeader(), items);
}

void CRecordListView::SelectRow(int row) {
    const QModelIndex index = m_model->index(row, 0);
    // A row outside the model gives an invalid index, and the selection and view are left
    // unchanged.
    if (!index.isValid()) return;
    // ClearAndSelect with Rows replaces any earlier selection with the whole row and makes it
    // current.
    m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

QString CRecordListView::SelectionText() const { return SelectedRowsAsText(*m_table, *m_table->horizontalHeader()); }

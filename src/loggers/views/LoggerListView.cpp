/*
 * Builds a logger's list pane: a toolbar of four commands, bars for a disabled source, the history
 * budget, the filter and a time range, and a table over a model fed by CLoggerRows. Messages reach
 * the pane through m_window, whose callback sends the queue message to the rows and a refresh
 * request to the refresh command. The rows start only after saved columns are shown and the
 * document knows the window, and the destructor stops them before the model is deleted. New rows
 * are held back while the mouse is held, or while a selection sits in a list too short to scroll.
 */
#include "loggers/views/LoggerListView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

#include "viewers/views/Icons.h"
#include "viewers/views/InspectAction.h"
#include "viewers/views/ListFindBar.h"
#include "viewers/views/ListRowMenu.h"
#include "viewers/views/RecordListView.h"

CLoggerListView::CLoggerListView(CLoggerViewerDoc& document, CLoggerSource& source, SLoggerViewTraits traits,
                                 QWidget* parent)
    : QWidget(parent),
      m_traits(std::move(traits)),
      m_viewerDoc(document),
      m_source(source),
      m_window([this](std::uint32_t message, std::uintptr_t wParam, std::intptr_t) { OnMessage(message, wParam); }) {
    // The rows get the window and the queue message, and OnMessage hands that message back to
    // them.
    m_rows = std::make_unique<CLoggerRows>(m_viewerDoc, source, m_window, m_traits.cell, m_traits.ulQueueMessage);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolbar = new QToolBar(this);
    toolbar->setIconSize(QSize(16, 16));
    // This order must match m_traits.pszTips, which is indexed by the same i. Each action's object
    // name is its command id, which is how Action finds it.
    const std::pair<ELoggerCommand, EIcon> commands[] = {{LOGGER_EMPTY_HISTORY, EIcon::EmptyHistory},
                                                         {LOGGER_EMPTY_LIST, EIcon::EmptyList},
                                                         {LOGGER_REFRESH, EIcon::Refresh},
                                                         {LOGGER_DISABLE_REFRESH, EIcon::DisableRefresh}};
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        const int id = CommandId(commands[i].first);
        QAction* action = toolbar->addAction(QvIcon(commands[i].second), m_traits.pszTips[i]);
        action->setObjectName(QString::number(id));
        action->setToolTip(m_traits.pszTips[i]);
        // Only disable refresh is checkable; its check mark shows whether the list is paused.
        action->setCheckable(commands[i].first == LOGGER_DISABLE_REFRESH);
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    }
    layout->addWidget(toolbar);

    m_sourceOff = new CSourceOffBar([this] { return m_source.IsEnabled() || m_source.IsReplaying(); }, this);
    layout->addWidget(m_sourceOff);
    m_budgetBar = new CHistoryBudgetBar([this] { return m_source.DroppedCount(); }, this);
    layout->addWidget(m_budgetBar);
    // Every 500 ms the budget bar reads the dropped count again. While the list is paused, rows
    // gone from the history are dropped first.
    auto* budgetTimer = new QTimer(this);
    connect(budgetTimer, &QTimer::timeout, this, &CLoggerListView::UpdateHistoryBudget);
    budgetTimer->start(500);
    // The rows the filter hid are in the history: without a filter the list reads it again.
    m_filterBar = new CFilterBar(m_viewerDoc, [this] { RunCommand(CommandId(LOGGER_REFRESH)); }, this);
    layout->addWidget(m_filterBar);
    // Clearing the range from this bar clears it on the time link, if there is one. The bar itself
    // changes only through OnTimeRangeChanged.
    m_timeRangeBar = new CTimeRangeBar([this] {
        if (m_timeLink) m_timeLink->ClearRange();
    }, this);
    layout->addWidget(m_timeRangeBar);

    m_table = new QTableView(this);
    m_model = new CLoggerTableModel(*m_rows, m_viewerDoc.Columns(), this);
    m_table->setModel(m_model);
    SetUpListTable(*m_table, QAbstractItemView::ExtendedSelection);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);  // KeepRowsInPlace counts in rows
    connect(m_table->horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            &CLoggerListView::ShowHeaderMenu);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    // A new menu is built on every right click, so it reflects the current selection and columns.
    connect(m_table, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) {
        std::unique_ptr<QMenu> menu = BuildRowMenu();
        menu->exec(m_table->viewport()->mapToGlobal(at));
    });
    layout->addWidget(m_table, 1);
    CListFindBar::Attach(*m_table, *m_table->horizontalHeader(), *this, *layout);

    m_layout = std::make_unique<CColumnLayout>(*m_table, *m_table->horizontalHeader(), *m_model,
                                               m_viewerDoc.Columns(), m_traits.nColumnCommandBase,
                                               m_traits.nColumnMargin);
    // Saved columns are shown and the window is registered before the rows start, so the document
    // knows the list's columns and the rows' messages have somewhere to go.
    m_layout->ShowSavedColumns();
    m_viewerDoc.SetViewWindow(&m_window);
    m_rows->Start();
    m_budgetBar->UpdateState();
    UpdatePausedState();
    KeepRowsInPlace();
    // Columns with no saved width are fitted to the rows just inserted.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { m_layout->FitUnsizedColumns(first, last); });
    ChooseCurrentRow(*m_table, m_subjectChoice, [this](int row) { return SubjectAt(row); });
    // A key asked for through SelectNewestWithKey is sought again on each insertion until its two
    // seconds run out, and is then dropped.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!m_keyToSelect) return;
        if (std::chrono::steady_clock::now() > m_keyToSelect->until) m_keyToSelect.reset();
        else SelectNewestRowWithKey(m_keyToSelect->ulKey);
    });
}

// A row with no record, or traits with no subjectOf, gives no subject.
std::optional<SChosenSubject> CLoggerListView::SubjectAt(int row) const {
    const TInfoPtr<CInfoContainer> record = m_model->RecordAt(row);
    return record && m_traits.subjectOf ? m_traits.subjectOf(*record) : std::nullopt;
}

std::size_t CLoggerListView::WriteRows(std::ostream& out, EExportFormat format) const {
    return WriteShownRows(*m_table, out, format);
}

QString CLoggerListView::SelectionText() const { return SelectedRowsAsText(*m_table, *m_table->horizontalHeader()); }

void CLoggerListView::UpdateHistoryBudget() {
    // While the list is paused, rows whose records left the history are dropped before the bar is
    // updated.
    if (!m_viewerDoc.RefreshList()) m_rows->DropGoneRows();
    m_budgetBar->UpdateState();
}

void CLoggerListView::UpdatePausedState() {
    // The list counts as paused whenever the document's refresh is off. The title then reads
    // paused, and otherwise it is emptied, which also clears any waiting-rows text.
    const bool paused = !m_viewerDoc.RefreshList();
    if (QAction* action = Action(ID_DISABLE_REFRESH)) action->setChecked(paused);
    setWindowTitle(paused ? "paused" : QString());
}

void CLoggerListView::KeepRowsInPlace() {
    QScrollBar* bar = m_table->verticalScrollBar();
    m_hold = new CMouseHold(*m_table);
    m_model->SetHold([this, bar] {
        // A list not yet filling its view cannot scroll down to keep selected rows in
        // place: new rows wait until the selection goes, and the tab says how many.
        const bool held = m_hold->Held() || (m_table->selectionModel()->hasSelection() && bar->maximum() == 0);
        // While the list is held, the title is rewritten with the waiting count each time the
        // model asks; the next insert or reset runs UpdatePausedState and resets it.
        const int waiting = m_model->PendingCount();
        if (held) setWindowTitle(waiting == 1 ? QString("1 new row waits") : QString("%1 new rows wait").arg(waiting));
        return held;
    });
    // Releasing the mouse flushes the held rows at once.
    connect(m_hold, &CMouseHold::Released, m_model, &CLoggerTableModel::Flush);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &CLoggerListView::UpdatePausedState);
    connect(m_model, &QAbstractItemModel::modelReset, this, &CLoggerListView::UpdatePausedState);
    // Whether the user was at the top with nothing selected is recorded before the insert, so the
    // handler below knows whether to follow the new rows.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, [this, bar] {
        m_bAtTop = bar->value() == 0 && !m_table->selectionModel()->hasSelection();
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this, bar](const QModelIndex&, int first, int last) {
        // A view at the top follows the new rows. For rows inserted at the top otherwise, the bar
        // moves down by their count so the visible rows stay put. For example, value 10 with 3 new
        // rows wants 13; if the bar clamps at 11, a shift of 2 waits.
        if (m_bAtTop || first != 0) return;
        // The range may grow only when the table lays itself out again.
        const int wanted = bar->value() + (last - first + 1);
        bar->setValue(wanted);
        m_nPendingShift = wanted - bar->value();
    });
    // When the range grows, the owed shift is applied, and whatever is still clamped off keeps
    // waiting for the next change.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar] {
        if (m_nPendingShift == 0) return;
        const int wanted = bar->value() + m_nPendingShift;
        bar->setValue(wanted);
        m_nPendingShift = wanted - bar->value();
    });
    // A reset rebuilds the list, so any shift still owed no longer applies.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_nPendingShift = 0; });
}

CLoggerListView::~CLoggerListView() {
    // Leaving the time link first stops range changes from reaching the pane while it is torn
    // down.
    SetTimeLink(nullptr);
    SaveLayout();
    m_rows->Stop();
    // The model watches the rows, which go with this object, before Qt deletes the children.
    m_table->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    // The document's window is cleared only if it is still this pane's, so a pane that registered
    // since keeps its own.
    if (m_viewerDoc.ViewWindow() == &m_window) m_viewerDoc.SetViewWindow(nullptr);
}

void CLoggerListView::SetTimeLink(CTimeLink* link) {
    // The old link is unwatched before the new one is taken, so at most one link watches this
    // pane.
    if (m_timeLink) m_timeLink->Unwatch(this);
    m_timeLink = link;
    if (!m_timeLink) return;
    m_timeLink->Watch(this);
    // The range is applied at once if the new link has one, or if the rows still hold a range that
    // must now be cleared.
    if (m_timeLink->Range() || m_rows->TimeRange()) OnTimeRangeChanged();
}

void CLoggerListView::OnTimeRangeChanged() {
    const std::optional<STimeRange>& range = m_timeLink ? m_timeLink->Range() : std::optional<STimeRange>();
    m_timeRangeBar->SetRange(range);
    // The rows test records against the range as a set of seconds of the day.
    m_rows->SetTimeRange(range ? std::optional(CSecondsOfDaySet::FromRange(*range)) : std::nullopt);
    UpdatePausedState();
}

void CLoggerListView::OnScrollToTime(std::int64_t ms) {
    m_model->Flush();  // the newest rows may be the nearest
    const std::optional<std::size_t> nearest = m_rows->NearestRow(LocalMsOfDay(ms));
    if (!nearest) return;
    // A row still waiting to be announced (the list held) gives way to the newest announced.
    const int row = std::max(0, static_cast<int>(*nearest) - m_model->PendingCount());
    // For example, nearest 5 with 3 rows pending gives row 2. A row past the announced rows cannot
    // be selected yet.
    if (row >= m_model->rowCount()) return;
    SelectModelRow(row);
}

void CLoggerListView::SelectModelRow(int row) {
    const QModelIndex index = m_model->index(row, 0);
    if (!index.isValid()) return;  // no column shown
    // Selecting whole rows with ClearAndSelect, and setting the current index with NoUpdate,
    // leaves exactly this one row selected.
    m_table->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_table->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_table->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

bool CLoggerListView::SelectNewestWithKey(std::uint32_t key) {
    // The key stays sought for two seconds, so a record that arrives soon after the request still
    // gets selected.
    m_keyToSelect = SKeyToSelect{key, std::chrono::steady_clock::now() + std::chrono::seconds(2)};
    m_model->Flush();  // the newest rows may hold it
    return SelectNewestRowWithKey(key);
}

bool CLoggerListView::SelectNewestRowWithKey(std::uint32_t key) {
    // Rows run newest first, so the first match counting from row 0 is the newest record with that
    // key.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (const TInfoPtr<CInfoContainer> record = m_model->RecordAt(row); record && record->Key() == key) {
            SelectModelRow(row);
            // Returns true only if the row could be selected, which needs at least one shown
            // column.
            return m_model->index(row, 0).isValid();
        }
    return false;
}

// Finds an action by the object name that the constructor set to its id, or returns null if there
// is none.
QAction* CLoggerListView::Action(int id) const { return findChild<QAction*>(QString::number(id)); }

void CLoggerListView::OnMessage(std::uint32_t message, std::uintptr_t wParam) {
    if (message == m_traits.ulQueueMessage) {
        m_rows->OnQueueMessage(wParam);
    } else if (message == WM_REFRESH_FROM_HISTORY) {
        // The filter pane's refresh is the toolbar's: a paused list resumes, and says so.
        RunCommand(CommandId(LOGGER_REFRESH));
    }
}

void CLoggerListView::RunCommand(int id) {
    // Ids are offsets from nFirstCommand. The four logger commands are handled here, and any other
    // id goes to the column layout.
    const int command = id - m_traits.nFirstCommand;
    switch (command) {
        case LOGGER_EMPTY_HISTORY: m_rows->EmptyHistory(); return;
        case LOGGER_EMPTY_LIST: m_rows->EmptyList(); return;
        case LOGGER_REFRESH:
            m_rows->Refresh();
            UpdatePausedState();
            return;
        case LOGGER_DISABLE_REFRESH:
            m_rows->DisableRefresh();
            UpdatePausedState();
            return;
        default: break;
    }
    // The document learns the list's columns at once (whether records are kept
    // depends on the list having any), and the kept rows are drawn again.
    if (m_layout->RunCommand(id)) m_rows->Redisplay();
}

std::unique_ptr<QMenu> CLoggerListView::BuildColumnMenu() {
    return m_layout->BuildMenu([this](int id) { RunCommand(id); });
}

std::vector<TInfoPtr<CInfoContainer>> CLoggerListView::SelectedRecords() const {
    std::vector<int> rows;
    // The selected rows are sorted so the records come back in list order.
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    std::vector<TInfoPtr<CInfoContainer>> records;
    for (int row : rows)
        if (TInfoPtr<CInfoContainer> record = m_model->RecordAt(row)) records.push_back(std::move(record));
    return records;
}

namespace {
// The pointers borrow from records, which must outlive them.
std::vector<const CInfoContainer*> Pointers(const std::vector<TInfoPtr<CInfoContainer>>& records) {
    std::vector<const CInfoContainer*> pointers;
    pointers.reserve(records.size());
    for (const auto& record : records) pointers.push_back(record.get());
    return pointers;
}
}  // namespace

std::unique_ptr<QMenu> CLoggerListView::BuildRowMenu() {
    // With every column hidden the header is gone too: the list itself offers the
    // column menu, so a column can always be brought back.
    if (m_model->ShownIds().empty()) return BuildColumnMenu();
    SListRowMenu items;
    // Items for filtering to the selection appear only when the traits give a row filter.
    if (const SRowFilter* filter = m_traits.pRowFilter) {
        items.filterOne = filter->pszOne;
        items.filterMany = filter->pszMany;
        items.filterTo = [this] { FilterToSelection(); };
    }
    items.own = [this](QMenu& menu) {
        // The list's own row-menu callback, if one is set, sees the selected records before the
        // inspect action is added.
        if (m_rowMenu) m_rowMenu(menu, Pointers(SelectedRecords()));
        AddInspectAction(menu, m_subjectChoice, *m_table, [this](int row) { return SubjectAt(row); });
    };
    items.columns = [this] { return BuildColumnMenu(); };
    return BuildListRowMenu(*m_table, *m_table->horizontalHeader(), items);
}

void CLoggerListView::FilterToSelection() {
    // The list is refreshed from the history only when FilterToRecords returns true.
    if (!m_traits.pRowFilter || !FilterToRecords(m_viewerDoc, *m_traits.pRowFilter, Pointers(SelectedRecords()))) return;
    RunCommand(CommandId(LOGGER_REFRESH));
}

void CLoggerListView::ShowHeaderMenu(const QPoint& at) {
    std::unique_ptr<QMenu> menu = BuildColumnMenu();
    menu->exec(m_table->horizontalHeader()->mapToGlobal(at));
}

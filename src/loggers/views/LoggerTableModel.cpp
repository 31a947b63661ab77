/*
 * Serves a logger's rows to a table view without copying their text, and batches new top rows:
 * each arrival only grows m_nPending and starts a 25 ms single-shot timer, and Flush announces all
 * pending rows in one insert unless the hold callback says the list is held. Until then the table
 * sees the old count, so every read shifts its row index past the pending rows.
 */
#include "loggers/views/LoggerTableModel.h"

CLoggerTableModel::CLoggerTableModel(CLoggerRows& rows, const CColumnSet& columns, QObject* parent)
    : CColumnListModel(columns, parent), m_rows(rows), m_nRows(static_cast<int>(rows.RowCount())) {
    m_rows.SetObserver(this);
    m_flush.setSingleShot(true);
    m_flush.setInterval(25);
    connect(&m_flush, &QTimer::timeout, this, &CLoggerTableModel::Flush);
}

CLoggerTableModel::~CLoggerTableModel() { m_rows.SetObserver(nullptr); }

int CLoggerTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_nRows; }

QVariant CLoggerTableModel::data(const QModelIndex& index, int role) const {
    const std::int32_t id = ColumnIdAt(index.column());
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_nRows || id < 0) return {};
    // Table row 0 is the rows' index m_nPending: with 3 rows pending, table row 0 shows the rows'
    // index 3.
    return QString::fromStdString(m_rows.Cell(static_cast<std::size_t>(index.row() + m_nPending), id));
}

TInfoPtr<CInfoContainer> CLoggerTableModel::RecordAt(int row) const {
    // Rows not announced yet sit on top of the table's rows.
    if (row < 0 || row >= m_nRows) return nullptr;
    const std::size_t at = static_cast<std::size_t>(row + m_nPending);
    return at < m_rows.RowCount() ? m_rows.Row(at) : nullptr;
}

void CLoggerTableModel::RemoveAllColumns() {
    beginResetModel();
    m_shown.clear();
    m_nRows = static_cast<int>(m_rows.RowCount());
    m_nPending = 0;
    endResetModel();
}

void CLoggerTableModel::RowsInsertedAtTop(std::size_t count) {
    if (count == 0) return;
    m_nPending += static_cast<int>(count);
    // The timer starts only when idle, so a steady stream still flushes 25 ms after its first row
    // instead of being put off again and again.
    if (!m_flush.isActive()) m_flush.start();
}

void CLoggerTableModel::Flush() {
    m_flush.stop();
    if (m_nPending == 0) return;
    if (m_held && m_held()) {
        m_flush.start();  // asks again; the release flushes at once too
        return;
    }
    beginInsertRows({}, 0, m_nPending - 1);
    m_nRows += m_nPending;
    m_nPending = 0;
    endInsertRows();
}

void CLoggerTableModel::RowsRemovedAtBottom(std::size_t count) {
    // The oldest rows are the table's last; rows not announced yet are the newest.
    if (count >= static_cast<std::size_t>(m_nRows)) {
        // Dropping at least as many rows as were announced would reach rows still pending, so the
        // whole model resets instead.
        RowsReset();
        return;
    }
    // With 10 rows announced and 4 dropped, table rows 6 to 9 go.
    const int removed = static_cast<int>(count);
    beginRemoveRows({}, m_nRows - removed, m_nRows - 1);
    m_nRows -= removed;
    endRemoveRows();
}

void CLoggerTableModel::RowsReset() {
    m_flush.stop();
    beginResetModel();
    m_nRows = static_cast<int>(m_rows.RowCount());
    m_nPending = 0;
    endResetModel();
}

/*
 * Presents a flat Qt model whose columns are the shown column ids in m_shown, a column's logical
 * index being its position there, and whose rows are counted in m_nRows while cells, backgrounds
 * and row keys come from callbacks. Column and row changes go through the begin and end
 * notifications so attached headers and views stay in step. A replace keeps persistent indexes,
 * such as the selection, on the same records: BeginReplace notes each one's row key, and
 * EndReplace moves it to the row that now holds that key.
 */
#include "viewers/views/ColumnListModel.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

int CColumnListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QVariant CColumnListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    const std::int32_t id = ColumnIdAt(section);
    if (orientation != Qt::Horizontal || id < 0) return {};
    if (role == Qt::DisplayRole) {
        const CLCColumnInfo* column = m_columns.Find(id);
        return column ? QString::fromStdString(column->m_csHeader) : QString();
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

int CColumnListModel::LogicalIndexOf(std::int32_t id) const {
    const auto it = std::find(m_shown.begin(), m_shown.end(), id);
    return it == m_shown.end() ? -1 : static_cast<int>(it - m_shown.begin());
}

void CColumnListModel::AppendColumn(std::int32_t id) {
    if (LogicalIndexOf(id) >= 0) return;
    const int at = static_cast<int>(m_shown.size());
    beginInsertColumns({}, at, at);
    m_shown.push_back(id);
    endInsertColumns();
}

void CColumnListModel::RemoveColumn(std::int32_t id) {
    const int at = LogicalIndexOf(id);
    if (at < 0) return;
    beginRemoveColumns({}, at, at);
    m_shown.erase(m_shown.begin() + at);
    endRemoveColumns();
}

void CColumnListModel::RemoveAllColumns() {
    // An empty list returns early, since the remove range would otherwise end at -1.
    if (m_shown.empty()) return;
    beginRemoveColumns({}, 0, static_cast<int>(m_shown.size()) - 1);
    m_shown.clear();
    endRemoveColumns();
}

QVariant CRecordListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_nRows) return {};
    if (role == Qt::BackgroundRole) return m_background ? m_background(static_cast<std::size_t>(index.row())) : QVariant();
    if (role != Qt::DisplayRole) return {};
    const std::int32_t id = ColumnIdAt(index.column());
    if (id < 0) return {};
    return m_cell(static_cast<std::size_t>(index.row()), id);
}

void CRecordListModel::SetRowCount(int rows) {
    rows = std::max(rows, 0);
    if (rows > m_nRows) {
        beginInsertRows({}, m_nRows, rows - 1);
        m_nRows = rows;
        endInsertRows();
    } else if (rows < m_nRows) {
        beginRemoveRows({}, rows, m_nRows - 1);
        m_nRows = rows;
        endRemoveRows();
    }
    // Rows that stay may now hold other records, so every cell's text and background is refreshed:
    // going from 5 to 8 rows inserts rows 5 to 7, then marks rows 0 to 7 changed.
    if (m_nRows > 0 && !m_shown.empty())
        emit dataChanged(index(0, 0), index(m_nRows - 1, static_cast<int>(m_shown.size()) - 1),
                         {Qt::DisplayRole, Qt::BackgroundRole});
}

void CRecordListModel::BeginReplace() {
    // Needs a key function; a second call before EndReplace is ignored.
    if (!m_key || m_bReplacing) return;
    m_bReplacing = true;
    // The selection model keeps its ranges as persistent indexes from here on.
    emit layoutAboutToBeChanged();
    m_replaced = persistentIndexList();
    m_replacedKeys.clear();
    // Indexes at rows past the count get no key and end up invalid in EndReplace.
    for (const QModelIndex& index : m_replaced)
        m_replacedKeys.push_back(index.row() < m_nRows ? std::optional(m_key(static_cast<std::size_t>(index.row())))
                                                       : std::nullopt);
}

void CRecordListModel::EndReplace(std::size_t rows) {
    const int count = static_cast<int>(std::min<std::size_t>(rows, INT_MAX));
    if (!m_bReplacing) {
        SetRowCount(count);
        return;
    }
    m_bReplacing = false;
    std::unordered_map<std::uint64_t, int> rowOf;
    // emplace keeps the first row of a repeated key. If the record with key 42 moved from row 3 to
    // row 7, an index at (3, c) becomes (7, c); a key no longer present yields an invalid index.
    for (int row = 0; row < count; ++row) rowOf.emplace(m_key(static_cast<std::size_t>(row)), row);
    QModelIndexList moved;
    for (std::size_t i = 0; i < static_cast<std::size_t>(m_replaced.size()); ++i) {
        const QModelIndex& before = m_replaced[static_cast<qsizetype>(i)];
        const auto found = m_replacedKeys[i] ? rowOf.find(*m_replacedKeys[i]) : rowOf.end();
        moved.push_back(found == rowOf.end() ? QModelIndex() : createIndex(found->second, before.column()));
    }
    m_nRows = count;
    changePersistentIndexList(m_replaced, moved);
    m_replaced.clear();
    m_replacedKeys.clear();
    emit layoutChanged();
}

int CRecordListModel::RowOfKey(std::uint64_t key) const {
    // A linear scan giving the first row that holds the key, or -1 when there is no key function
    // or no row holds it.
    if (!m_key) return -1;
    for (int row = 0; row < m_nRows; ++row)
        if (m_key(static_cast<std::size_t>(row)) == key) return row;
    return -1;
}

/*
 * Keeps a flat list of shared record pointers, one per object line, with an id-to-line map, and a
 * vector of column ids per model column. Between SetRedraw(false) and SetRedraw(true), the insert,
 * update and delete calls only queue their work. Apply then hands that work to the view as
 * repaints, removals and one append, in that order. Outside a batch each call applies at once.
 * Each cell shows text for the column id in its slot, and the first column also carries the
 * load-state icon.
 */
#include "live/views/LoadedObjectModel.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace {

// A 16-pixel lamp: green while loaded, grey otherwise.
QIcon StateIcon(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(160));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    return QIcon(pixmap);
}

// Runs of consecutive numbers in an ascending list, as (first, last).
template <class F>
void ForEachRun(const std::vector<int>& sorted, F&& run) {
    // For {2, 3, 4, 7, 9, 10} the runs are (2, 4), (7, 7) and (9, 10); an empty list gives none.
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j + 1 < sorted.size() && sorted[j + 1] == sorted[j] + 1) ++j;
        run(sorted[i], sorted[j]);
        i = j + 1;
    }
}

}  // namespace

CLoadedObjectModel::CLoadedObjectModel(const CColumnSet& columns, QObject* parent)
    : QAbstractItemModel(parent),
      m_columns(columns),
      m_loaded(StateIcon(QColor(60, 170, 80))),
      m_unloaded(StateIcon(QColor(170, 170, 170))) {}

QModelIndex CLoadedObjectModel::index(int row, int column, const QModelIndex& parent) const {
    // Only top-level items exist, so any valid parent yields an invalid index.
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    return createIndex(row, column);
}

int CLoadedObjectModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CLoadedObjectModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_slots.size());
}

QVariant CLoadedObjectModel::data(const QModelIndex& index, int role) const {
    const CAtomicLoadingInfoContainer* record = index.isValid() ? RecordAt(index.row()) : nullptr;
    if (!record) return {};
    // A load state of 0 gets the loaded lamp, and any other state the grey one.
    if (role == Qt::DecorationRole && index.column() == 0) return record->LoadState() == 0 ? m_loaded : m_unloaded;
    if (role != Qt::DisplayRole) return {};
    // A free slot holds -1 and shows an empty cell.
    const std::int32_t id = IdInSlot(index.column());
    return id < 0 ? QVariant() : QVariant(QString::fromStdString(LoadedObjectCellText(*record, id)));
}

QVariant CLoadedObjectModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const CLCColumnInfo* column = m_columns.Find(IdInSlot(section));
    return column ? QString::fromStdString(column->m_csHeader) : QString();
}

int CLoadedObjectModel::RowOf(std::uint32_t objectId) const {
    const auto it = m_rowOf.find(objectId);
    return it == m_rowOf.end() ? -1 : it->second;
}

const CAtomicLoadingInfoContainer* CLoadedObjectModel::RecordAt(int row) const {
    return row >= 0 && row < static_cast<int>(m_rows.size()) ? m_rows[static_cast<std::size_t>(row)].get() : nullptr;
}

int CLoadedObjectModel::SlotOf(std::int32_t id) const {
    const auto it = std::find(m_slots.begin(), m_slots.end(), id);
    return it == m_slots.end() ? -1 : static_cast<int>(it - m_slots.begin());
}

std::int32_t CLoadedObjectModel::IdInSlot(int slot) const {
    return slot >= 0 && slot < static_cast<int>(m_slots.size()) ? m_slots[static_cast<std::size_t>(slot)] : -1;
}

int CLoadedObjectModel::TakeSlot(std::int32_t id) {
    int slot = SlotOf(id);
    // For example, with slots {5, -1, 7}, TakeSlot(9) finds no 9, reuses slot 1 and repaints that
    // column; with no -1 left it would append a fourth column.
    if (slot < 0) slot = SlotOf(-1);
    if (slot >= 0) {
        m_slots[static_cast<std::size_t>(slot)] = id;
        emit headerDataChanged(Qt::Horizontal, slot, slot);
        // With no rows there is no last index to repaint up to.
        if (!m_rows.empty()) emit dataChanged(index(0, slot), index(rowCount() - 1, slot), {Qt::DisplayRole});
        return slot;
    }
    slot = static_cast<int>(m_slots.size());
    beginInsertColumns({}, slot, slot);
    m_slots.push_back(id);
    endInsertColumns();
    return slot;
}

void CLoadedObjectModel::InsertItem(CAtomicLoadingInfoContainer& record) {
    record.AddRef();  // the line shares the record with the loaded set
    m_inserted.emplace_back(&record);
    // Outside a batch the insertion reaches the view at once.
    if (!m_bBatching) Apply();
}

void CLoadedObjectModel::UpdateItem(CAtomicLoadingInfoContainer& record) {
    const int row = RowOf(record.ObjectId());
    if (row < 0) return;
    Record& shown = m_rows[static_cast<std::size_t>(row)];
    // The same record, or one whose shown values match, needs no repaint.
    if (shown.get() == &record || shown->ShownValues() == record.ShownValues()) return;
    record.AddRef();
    shown = Record(&record);
    // The row is queued for repaint; its number stays valid because Apply repaints before it
    // removes any rows.
    m_changed.push_back(row);
    if (!m_bBatching) Apply();
}

void CLoadedObjectModel::DeleteItem(std::uint32_t objectId) {
    // An object without a line is ignored.
    const int row = RowOf(objectId);
    if (row < 0) return;
    m_deleted.push_back(row);
    if (!m_bBatching) Apply();
}

void CLoadedObjectModel::SetRedraw(bool on) {
    // Turning redraw off starts a batch; turning it on applies everything queued.
    m_bBatching = !on;
    if (on) Apply();
}

void CLoadedObjectModel::Apply() {
    const int columns = columnCount();
    // Repaints first, while the rows are where the refresh found them.
    std::sort(m_changed.begin(), m_changed.end());
    if (columns > 0)
        ForEachRun(m_changed, [&](int first, int last) { emit dataChanged(index(first, 0), index(last, columns - 1)); });
    m_changed.clear();
    // Removals from the bottom up, a run at a time, so the rows above keep their numbers.
    if (!m_deleted.empty()) {
        // For deleted rows {1, 2, 5} the runs are (1, 2) and (5, 5); row 5 goes first, then rows 1
        // and 2.
        std::sort(m_deleted.begin(), m_deleted.end());
        std::vector<std::pair<int, int>> runs;
        ForEachRun(m_deleted, [&](int first, int last) { runs.emplace_back(first, last); });
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            beginRemoveRows({}, run->first, run->second);
            m_rows.erase(m_rows.begin() + run->first, m_rows.begin() + run->second + 1);
            endRemoveRows();
        }
        m_deleted.clear();
        // Removals shift the lines below them, so the whole id-to-line map is rebuilt.
        m_rowOf.clear();
        for (std::size_t row = 0; row < m_rows.size(); ++row) m_rowOf.emplace(m_rows[row]->ObjectId(), static_cast<int>(row));
    }
    if (!m_inserted.empty()) {
        // New lines are appended after every existing one in a single insertion, in the order they
        // were queued.
        const int first = static_cast<int>(m_rows.size());
        beginInsertRows({}, first, first + static_cast<int>(m_inserted.size()) - 1);
        for (Record& record : m_inserted) {
            m_rowOf.emplace(record->ObjectId(), static_cast<int>(m_rows.size()));
            m_rows.push_back(std::move(record));
        }
        m_inserted.clear();
        endInsertRows();
    }
}

#pragma once
// A list's columns as a table model sees them: the shown columns, by id, in the
// order they were shown (the header's drag and drop decides where each is seen),
// titled from the column set. The rows are the subclass's.

#include <QAbstractTableModel>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "viewers/ColumnSet.h"

class CColumnListModel : public QAbstractTableModel {
public:
    CColumnListModel(const CColumnSet& columns, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_columns(columns) {}

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The list's columns, by the column ids they show (logical order).
    const std::vector<std::int32_t>& ShownIds() const { return m_shown; }
    int LogicalIndexOf(std::int32_t id) const;
    void AppendColumn(std::int32_t id);
    void RemoveColumn(std::int32_t id);
    virtual void RemoveAllColumns();

protected:
    // The id of the column at a model column, or -1.
    std::int32_t ColumnIdAt(int section) const {
        return section >= 0 && section < static_cast<int>(m_shown.size()) ? m_shown[static_cast<std::size_t>(section)]
                                                                         : -1;
    }
    const CColumnSet& m_columns;
    std::vector<std::int32_t> m_shown;
};

// A virtual list of records that some document keeps: the model holds no text and
// asks for the cells on screen. A new count inserts or removes rows at the end
// and repaints the rest, so that scroll position and selection stay. A document
// whose records move between rows (a poll answers a new list) is replaced between
// BeginReplace and EndReplace: the selection, the current row and every other
// persistent index follow their records by the key each row is given.
class CRecordListModel final : public CColumnListModel {
public:
    using CellText = std::function<QString(std::size_t row, std::int32_t column)>;
    CRecordListModel(const CColumnSet& columns, CellText cell, QObject* parent = nullptr)
        : CColumnListModel(columns, parent), m_cell(std::move(cell)) {}

    // A row's background brush, or an empty variant for the list's own.
    using RowBackground = std::function<QVariant(std::size_t row)>;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_nRows; }
    QVariant data(const QModelIndex& index, int role) const override;
    void SetRowCount(int rows);
    void SetRowBackground(RowBackground background) { m_background = std::move(background); }

    // What names a row's record across replacements (a voice id, an object id).
    using RowKey = std::function<std::uint64_t(std::size_t row)>;
    void SetRowKey(RowKey key) { m_key = std::move(key); }
    // Before the document's records change; EndReplace after, with their count.
    // Without a key the rows are taken as they come, as SetRowCount does.
    void BeginReplace();
    void EndReplace(std::size_t rows);
    // The row of a record now, or -1; the key of a row, if the rows have keys.
    int RowOfKey(std::uint64_t key) const;
    std::optional<std::uint64_t> KeyOf(int row) const {
        if (!m_key || row < 0 || row >= m_nRows) return std::nullopt;
        return m_key(static_cast<std::size_t>(row));
    }

private:
    CellText m_cell;
    RowBackground m_background;
    RowKey m_key;
    int m_nRows = 0;
    // Between BeginReplace and EndReplace: the persistent indexes and their records' keys.
    QModelIndexList m_replaced;
    std::vector<std::optional<std::uint64_t>> m_replacedKeys;
    bool m_bReplacing = false;
};

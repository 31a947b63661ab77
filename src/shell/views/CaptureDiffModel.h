#pragma once
// The rows of two compared captures as a table: per line what it counts, its id
// as the loggers write ids, its name from the editor project, both values, the
// change from A to B and the rates a minute. Each cell also gives a value to sort
// by (numbers as numbers), and a line seen in one capture only is tinted and says
// so. The rows keep the comparison's order, which the first column numbers.

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "guard/CaptureDiff.h"

// What a cell is sorted by: a number for the numeric columns, else its text.
inline constexpr int QV_DIFF_SORT_ROLE = Qt::UserRole + 1;

class CCaptureDiffModel final : public QAbstractTableModel {
public:
    enum EColumn : int { COL_RANK, COL_WHAT, COL_ID, COL_NAME, COL_A, COL_B, COL_CHANGE, COL_RATE_A, COL_RATE_B, COL_COUNT };

    struct SRow {
        SDiffLine line;
        std::string csName;
    };

    explicit CCaptureDiffModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void SetRows(std::vector<SRow> rows);
    const SRow& Row(int row) const { return m_rows[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // What the filter box matches a row against: its kind, id (as shown and in
    // decimal) and name.
    QString SearchText(int row) const;

private:
    QVariant Text(const SRow& row, int index, int column) const;
    QVariant SortValue(const SRow& row, int index, int column) const;

    std::vector<SRow> m_rows;
};

// Which capture a line was seen in alone: 'A', 'B', or 0 for both.
char OnlyIn(const SDiffLine& line);
// A count or level as the table writes it: whole numbers whole, others to 2 places.
QString DiffNumberText(double value);

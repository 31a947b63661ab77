/*
 * Turns the comparison's lines into a nine-column table for Qt views. SetRows replaces every row
 * under one model reset. data answers the display, sort, alignment, tint and tooltip roles: Text
 * gives what is shown, and SortValue gives a number for numeric columns and falls back to Text for
 * the others. SearchText gives the filter one string per row, holding its kind, name and id.
 */
#include "shell/views/CaptureDiffModel.h"

#include <QBrush>
#include <QColor>
#include <cmath>
#include <iterator>

#include "guard/DiffLineNames.h"
#include "viewers/CellText.h"

namespace {

constexpr const char* kTitles[] = {"#", "What", "Id", "Name", "A", "B", "Change", "A/min", "B/min"};
// The titles are indexed by column, so a column added to the enum without a title here stops the
// build.
static_assert(std::size(kTitles) == CCaptureDiffModel::COL_COUNT);

// Rates have no value for levels, which sort below every rate.
constexpr double kNoRate = -1;

// Only the kind and name columns hold text. Rank, id, counts, change and rates are numbers, though
// data keeps the id left-aligned.
bool Numeric(int column) { return column != CCaptureDiffModel::COL_WHAT && column != CCaptureDiffModel::COL_NAME; }

}  // namespace

char OnlyIn(const SDiffLine& line) {
    // A line seen in both captures has no side. Otherwise the side whose value is zero is the one
    // that never saw it: a = 0 gives 'B'.
    if (!line.bOnlyInOne) return 0;
    return line.a == 0 ? 'B' : 'A';
}

QString DiffNumberText(double value) {
    // Whole values below 9e15 go through qlonglong, so 3.0 prints as "3" rather than "3.00". The
    // bound keeps the cast in range. A value of 2.5 gives "2.50".
    if (value == std::trunc(value) && std::fabs(value) < 9e15) return QString::number(static_cast<qlonglong>(value));
    return QString::number(value, 'f', 2);
}

void CCaptureDiffModel::SetRows(std::vector<SRow> rows) {
    // A reset rather than row inserts: the views and the proxy drop every index and read the new
    // rows from scratch.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int CCaptureDiffModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CCaptureDiffModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : COL_COUNT; }

QVariant CCaptureDiffModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and out-of-range sections get nothing. So does every column's tooltip
    // except the change and rate columns.
    if (orientation != Qt::Horizontal || section < 0 || section >= COL_COUNT) return {};
    if (role == Qt::DisplayRole) return kTitles[section];
    if (role == Qt::ToolTipRole && section == COL_CHANGE) return "B - A";
    if (role == Qt::ToolTipRole && (section == COL_RATE_A || section == COL_RATE_B))
        return "How often a minute of its capture's session (counts only)";
    return {};
}

QVariant CCaptureDiffModel::data(const QModelIndex& index, int role) const {
    // An index past the last row gets nothing rather than reading out of bounds.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const SRow& row = m_rows[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole: return Text(row, index.row(), column);
        case QV_DIFF_SORT_ROLE: return SortValue(row, index.row(), column);
        case Qt::TextAlignmentRole:
            // Numeric columns align right, except the id, which is shown as hex text and stays
            // left.
            return Numeric(column) && column != COL_ID ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        case Qt::BackgroundRole:
            // A row seen only in B is tinted green and a row seen only in A red; a row seen in
            // both keeps the view's background.
            if (const char side = OnlyIn(row.line))
                return QBrush(side == 'B' ? QColor(0xdf, 0xf3, 0xdc) : QColor(0xf8, 0xdf, 0xdc));
            return {};
        case Qt::ToolTipRole:
            if (const char side = OnlyIn(row.line)) return QString("Seen in capture %1 only").arg(side);
            return {};
        default: return {};
    }
}

QVariant CCaptureDiffModel::Text(const SRow& row, int index, int column) const {
    const SDiffLine& line = row.line;
    const char only = OnlyIn(line);
    switch (column) {
        // The rank is the row's place in the model's own order, counted from 1. The proxy sorts
        // without moving source rows, so the number stays with its row whatever column is sorted.
        case COL_RANK: return index + 1;
        // An event seen only in B reads as its kind key followed by " (only B)".
        case COL_WHAT: return QString(DiffWhatKey(line.eWhat)) + (only ? QString(" (only %1)").arg(only) : QString());
        case COL_ID:
            // Only a line that carries a record id shows one, written from the low 32 bits of that
            // id.
            return DiffLineHasRecordId(line) ? QString::fromStdString(ShortHexCell(static_cast<std::uint32_t>(line.llId)))
                                             : QString();
        case COL_NAME: return QString::fromStdString(row.csName);
        // The side that never saw it shows nothing rather than a count of 0.
        case COL_A: return only == 'B' ? QString("\u2014") : DiffNumberText(line.a);
        case COL_B: return only == 'A' ? QString("\u2014") : DiffNumberText(line.b);
        case COL_CHANGE: {
            const double delta = line.Delta();
            // A positive change gets an explicit plus, and a negative one already has its minus: 5
            // gives "+5", and -2.5 gives "-2.50".
            return (delta > 0 ? "+" : "") + DiffNumberText(delta);
        }
        case COL_RATE_A: return line.bRated ? QString::number(line.dRatePerMinuteA, 'f', 2) : QString();
        case COL_RATE_B: return line.bRated ? QString::number(line.dRatePerMinuteB, 'f', 2) : QString();
        default: return {};
    }
}

// Numbers go back as numbers so the proxy compares them by value. As text, 10 would sort before 9.
QVariant CCaptureDiffModel::SortValue(const SRow& row, int index, int column) const {
    const SDiffLine& line = row.line;
    switch (column) {
        case COL_RANK: return index;
        // A line with no id sorts as -1, below any id of zero or more.
        case COL_ID: return DiffLineHasRecordId(line) ? static_cast<double>(line.llId) : kNoRate;
        case COL_A: return line.a;
        case COL_B: return line.b;
        case COL_CHANGE: return line.Delta();
        case COL_RATE_A: return line.bRated ? line.dRatePerMinuteA : kNoRate;
        case COL_RATE_B: return line.bRated ? line.dRatePerMinuteB : kNoRate;
        // The kind and name sort by their shown text, so a kind marked " (only A)" sorts after the
        // same kind unmarked.
        default: return Text(row, index, column);
    }
}

QString CCaptureDiffModel::SearchText(int row) const {
    const SRow& r = m_rows[static_cast<std::size_t>(row)];
    // The kind and the name are joined by spaces. A line with an id adds both its hex cell and its
    // decimal value, so typing either form finds it. The decimal is of the full id, not only its
    // low 32 bits.
    QString text = QString(DiffWhatKey(r.line.eWhat)) + ' ' + QString::fromStdString(r.csName);
    if (DiffLineHasRecordId(r.line))
        text += ' ' + QString::fromStdString(ShortHexCell(static_cast<std::uint32_t>(r.line.llId))) + ' ' +
                QString::number(r.line.llId);
    return text;
}

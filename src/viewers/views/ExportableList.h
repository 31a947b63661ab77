#pragma once
// A list whose rows File > Export writes out: its rows as shown (after its
// filter, newest first where it shows them so), its columns in their order on
// screen. CSV (RFC 4180, UTF-8) starts with a header row of the columns' titles;
// JSON lines write each row as an object keyed by those titles.

#include <ostream>
#include <vector>

class QAbstractItemModel;
class QHeaderView;
class QTableView;

enum class EExportFormat { Csv, JsonLines };

struct IExportableList {
    // The number of rows written.
    virtual std::size_t WriteRows(std::ostream& out, EExportFormat format) const = 0;
    // The table File > Print prints as it is shown.
    virtual const QTableView* ShownTable() const = 0;

protected:
    ~IExportableList() = default;
};

// The table's rows and shown columns as they are on screen: CSV keeps every text
// as shown; JSON lines write a column whose every cell is a number as numbers.
std::size_t WriteShownRows(const QTableView& table, std::ostream& out, EExportFormat format);
// The same for some of the rows (model rows, in the order given) of any list.
std::size_t WriteRowsAsShown(const QAbstractItemModel& model, const QHeaderView& header, const std::vector<int>& rows,
                             std::ostream& out, EExportFormat format);

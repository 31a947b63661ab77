/*
 * Writes a table's rows as CSV or JSON lines, using only the shown columns in their screen order.
 * Both entry points first gather every cell as display text, and then the chosen format writes
 * them out. For JSON lines, each column is checked on its own to decide whether its cells go out
 * as numbers or strings.
 */
#include "viewers/views/ExportableList.h"

#include <QHeaderView>
#include <QTableView>
#include <string>
#include <vector>

#include "base/Csv.h"
#include "base/JsonText.h"

std::size_t WriteShownRows(const QTableView& table, std::ostream& out, EExportFormat format) {
    const QAbstractItemModel* model = table.model();
    if (!model) return 0;
    // Every row of the view's model is exported, in model order from 0 to rowCount() - 1.
    std::vector<int> rows(static_cast<std::size_t>(model->rowCount()));
    for (std::size_t row = 0; row < rows.size(); ++row) rows[row] = static_cast<int>(row);
    return WriteRowsAsShown(*model, *table.horizontalHeader(), rows, out, format);
}

std::size_t WriteRowsAsShown(const QAbstractItemModel& model, const QHeaderView& header, const std::vector<int>& rows,
                             std::ostream& out, EExportFormat format) {
    std::vector<int> columns;  // logical, in the order seen
    for (int visual = 0; visual < header.count(); ++visual)
        if (!header.isSectionHidden(header.logicalIndex(visual))) columns.push_back(header.logicalIndex(visual));
    std::vector<std::string> titles;
    for (int logical : columns)
        titles.push_back(model.headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
    std::vector<std::vector<std::string>> shown;
    for (int row : rows) {
        shown.emplace_back();
        for (int logical : columns)
            shown.back().push_back(model.data(model.index(row, logical), Qt::DisplayRole).toString().toStdString());
    }
    if (format == EExportFormat::Csv) {
        out << CsvRow(titles);
        for (const auto& cells : shown) out << CsvRow(cells);
        return shown.size();
    }
    // A column is written as numbers only when every one of its cells is one, so
    // a key keeps one type on every line (a name that happens to be "12" stays text).
    std::vector<bool> numeric(columns.size(), !shown.empty());
    // A column starts numeric only when there are rows, so an empty export marks none as numeric.
    // A single non-number cell, e.g. "n/a" among "1" and "2", writes the whole column as strings.
    for (const auto& cells : shown)
        for (std::size_t c = 0; c < cells.size(); ++c)
            if (numeric[c] && !JsonNumber(cells[c])) numeric[c] = false;
    std::vector<std::string> literals;
    for (const auto& cells : shown) {
        literals.clear();
        for (std::size_t c = 0; c < cells.size(); ++c)
            literals.push_back(numeric[c] ? *JsonNumber(cells[c]) : JsonString(cells[c]));
        // Each row becomes one line, its literals paired with the titles by position.
        out << JsonLine(titles, literals);
    }
    return shown.size();
}

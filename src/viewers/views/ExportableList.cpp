#include "viewers/views/ExportableList.h"

#include <QHeaderView>
#include <QTableView>
#include <string>
#include <vector>

#include "base/Csv.h"
#include "base/JsonText.h"

std::size_t WriteShownRows(const QTableView& table, std::ostream& out, EExportFormat format) {
    const QHeaderView* header = table.horizontalHeader();
    const QAbstractItemModel* model = table.model();
    if (!model) return 0;
    std::vector<int> columns;  // logical, in the order seen
    for (int visual = 0; visual < header->count(); ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual))) columns.push_back(header->logicalIndex(visual));
    std::vector<std::string> titles;
    for (int logical : columns)
        titles.push_back(model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
    if (format == EExportFormat::Csv) out << CsvRow(titles);
    const int rows = model->rowCount();
    std::vector<std::string> cells;
    for (int row = 0; row < rows; ++row) {
        cells.clear();
        for (int logical : columns)
            cells.push_back(model->data(model->index(row, logical), Qt::DisplayRole).toString().toStdString());
        out << (format == EExportFormat::Csv ? CsvRow(cells) : JsonTextLine(titles, cells));
    }
    return static_cast<std::size_t>(rows);
}

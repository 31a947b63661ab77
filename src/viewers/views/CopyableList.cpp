/*
 * Builds the clipboard text for a view's selected rows. The first line holds the header titles and
 * each selected row gives one more line. Cells are joined by tabs, and only the visible columns
 * appear, in their on-screen order.
 */
#include "viewers/views/CopyableList.h"

#include <QHeaderView>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

QString OneLine(QString text) {
    text.replace('\t', ' ');
    text.replace('\r', ' ');
    text.replace('\n', ' ');
    return text;
}

}  // namespace

QString SelectedRowsAsText(const QAbstractItemView& view, const QHeaderView& header) {
    const QAbstractItemModel* model = view.model();
    if (!model || !view.selectionModel()) return {};
    std::vector<int> columns;  // logical, in their order on screen
    // Walking the visual positions and mapping each one to its logical index gives the on-screen
    // order, and hidden sections are dropped.
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        if (logical >= 0 && !header.isSectionHidden(logical)) columns.push_back(logical);
    }
    std::vector<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedRows()) rows.push_back(index.row());
    // Sorting puts the lines in ascending model row order whatever order the selection lists them
    // in, e.g. rows selected 5 then 2 are copied as 2, 5.
    std::sort(rows.begin(), rows.end());
    if (rows.empty() || columns.empty()) return {};

    QStringList lines;
    QStringList cells;
    for (int column : columns) cells << OneLine(model->headerData(column, Qt::Horizontal).toString());
    lines << cells.join('\t');
    for (int row : rows) {
        cells.clear();
        for (int column : columns) cells << OneLine(model->index(row, column).data().toString());
        lines << cells.join('\t');
    }
    // Every line ends with a newline, the last one too.
    return lines.join('\n') + '\n';
}

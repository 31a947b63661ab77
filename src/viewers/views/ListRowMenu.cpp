/*
 * Builds the right-click menu shared by list views and carries out its Export command.
 * SelectedModelRows turns the selection into sorted model rows, which both enable the menu's
 * actions and feed ExportSelectedRows. ChooseAndExport asks for a path and reports a failed write.
 */
#include "viewers/views/ListRowMenu.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <algorithm>
#include <fstream>

#include "viewers/views/CopyableList.h"
#include "viewers/views/ExportableList.h"

namespace {

constexpr const char* kCsvFilter = "CSV files (*.csv)";
constexpr const char* kJsonLinesFilter = "JSON lines (*.jsonl)";

void ChooseAndExport(QAbstractItemView& view, const QHeaderView& header) {
    QString chosen;
    QString path = QFileDialog::getSaveFileName(view.window(), "Export Selection", {},
                                                QString(kCsvFilter) + ";;" + kJsonLinesFilter, &chosen);
    if (path.isEmpty()) return;
    // A name without a suffix gets one from the filter picked in the dialog: .jsonl for JSON
    // lines, .csv otherwise. That suffix then decides the format in ExportSelectedRows.
    if (QFileInfo(path).suffix().isEmpty()) path += chosen == kJsonLinesFilter ? ".jsonl" : ".csv";
    if (!ExportSelectedRows(view, header, path))
        QMessageBox::warning(view.window(), "Export Selection", "Cannot write " + path);
}

}  // namespace

std::vector<int> SelectedModelRows(const QAbstractItemView& view) {
    std::vector<int> rows;
    if (!view.selectionModel()) return rows;
    // selectedRows lists only rows whose every column is selected, in selection order; sorting
    // gives top-first model order.
    for (const QModelIndex& index : view.selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::optional<std::size_t> ExportSelectedRows(const QAbstractItemView& view, const QHeaderView& header,
                                              const QString& path) {
    if (!view.model()) return std::nullopt;
    // Binary mode writes line ends exactly as the writer produces them, without translation.
    std::ofstream out(path.toStdString(), std::ios::binary);
    const bool json = path.endsWith(".jsonl") || path.endsWith(".json");
    // A file that failed to open gets nothing written, and the stream's failure state then makes
    // the result empty after close.
    const std::size_t rows = out ? WriteRowsAsShown(*view.model(), header, SelectedModelRows(view), out,
                                                    json ? EExportFormat::JsonLines : EExportFormat::Csv)
                                 : 0;
    out.close();
    if (!out) return std::nullopt;
    return rows;
}

std::unique_ptr<QMenu> BuildListRowMenu(QAbstractItemView& view, const QHeaderView& header, const SListRowMenu& items) {
    auto menu = std::make_unique<QMenu>();
    // Counted once when the menu is built; the actions stay enabled or disabled as of that moment.
    const std::size_t selected = SelectedModelRows(view).size();
    QAction* copy = menu->addAction("Copy", [&view, &header] {
        QGuiApplication::clipboard()->setText(SelectedRowsAsText(view, header));
    });
    copy->setObjectName("copyRows");
    copy->setEnabled(selected > 0);
    QAction* exportRows = menu->addAction("Export Selection...", [&view, &header] { ChooseAndExport(view, header); });
    exportRows->setObjectName("exportSelection");
    exportRows->setEnabled(selected > 0);
    if (items.filterTo) {
        menu->addSeparator();
        // One selected row takes filterOne's caption, two or more take filterMany's.
        QAction* filter = menu->addAction(selected > 1 ? items.filterMany : items.filterOne, items.filterTo);
        filter->setObjectName("filterToRows");
        filter->setEnabled(selected > 0);
    }
    if (items.own) {
        menu->addSeparator();
        items.own(*menu);
    }
    if (items.columns) {
        menu->addSeparator();
        std::unique_ptr<QMenu> columns = items.columns();
        columns->setTitle("Columns");
        columns->setObjectName("columns");
        QMenu* owned = columns.release();
        // Reparented to the outer menu, keeping its own window flags, so it is destroyed with that
        // menu once released from the unique_ptr.
        owned->setParent(menu.get(), owned->windowFlags());
        menu->addMenu(owned);
    }
    return menu;
}

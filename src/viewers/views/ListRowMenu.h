#pragma once
// What a right click on a list's rows offers, the same in every list: Copy and
// "Export Selection..." for the rows selected, "Filter to this ..." where the list
// has filters, the list's own commands, and its column menu under "Columns" (the
// header keeps its own). The actions are named for tests: "copyRows",
// "exportSelection", "filterToRows", and the "columns" submenu.

#include <QAbstractItemView>
#include <QHeaderView>
#include <QMenu>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct SListRowMenu {
    // "Filter to this event" for one row, "Filter to these events" for more; none
    // without filterTo, which makes the filter from the rows selected.
    QString filterOne;
    QString filterMany;
    std::function<void()> filterTo;
    // The list's own items, added after those above.
    std::function<void(QMenu& menu)> own;
    std::function<std::unique_ptr<QMenu>()> columns;
};

std::unique_ptr<QMenu> BuildListRowMenu(QAbstractItemView& view, const QHeaderView& header, const SListRowMenu& menu);

// The selected rows, top first, as model rows.
std::vector<int> SelectedModelRows(const QAbstractItemView& view);

// Writes the selected rows as shown to the file: JSON lines for a name ending in
// .jsonl or .json, CSV otherwise. The rows written, or none when the file could
// not be written.
std::optional<std::size_t> ExportSelectedRows(const QAbstractItemView& view, const QHeaderView& header,
                                              const QString& path);

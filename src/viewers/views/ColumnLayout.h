#pragma once
// The column rules every list view follows over its column set: columns shown in
// their saved order and widths (a column without a width gets its header's width
// plus a margin, and widens once to its first cells), the header's menu ("Display
// All Columns", "Hide All Columns", then one check item per column, numbered from
// the list's command base), and the layout saved back before the menu opens, when
// the user moves or resizes a column, and when the view goes.

#include <QAbstractItemView>
#include <QHeaderView>
#include <QMenu>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "viewers/ColumnSet.h"
#include "viewers/views/ColumnListModel.h"
#include "viewers/views/HeaderEditWatch.h"

inline constexpr int ID_HIDE_ALL_COLUMNS = 32787;
inline constexpr int ID_DISPLAY_ALL_COLUMNS = 32789;

// The header menu over a column set: "Display All Columns", "Hide All Columns", a
// separator, then column i checked when visible, as command commandBase + i. Each
// item runs its command through run.
std::unique_ptr<QMenu> BuildColumnMenu(const CColumnSet& columns, int commandBase, const std::function<void(int)>& run);

class CColumnLayout {
public:
    CColumnLayout(QAbstractItemView& view, QHeaderView& header, CColumnListModel& model, CColumnSet& columns,
                  int commandBase, int margin);

    // The saved visible columns, in saved order (at the view's creation).
    void ShowSavedColumns();
    void ShowColumn(std::int32_t id);
    void HideColumn(std::int32_t id);
    void SaveLayout();

    // The two menu commands and the column toggles; false for any other id. The
    // layout is saved after each.
    bool RunCommand(int id);
    // The header's menu, built afresh after saving the layout; each item runs its
    // command through run.
    std::unique_ptr<QMenu> BuildMenu(const std::function<void(int)>& run);

    // Columns shown at their header's width for want of one (a new project) widen
    // once, to their header or the widest of these rows' cells, whichever is wider;
    // widths from the project are left as they are.
    void FitUnsizedColumns(int firstRow, int lastRow);

    int CommandBase() const { return m_nCommandBase; }

private:
    QAbstractItemView& m_view;
    QHeaderView& m_header;
    CColumnListModel& m_model;
    CColumnSet& m_columns;
    const int m_nCommandBase;
    const int m_nMargin;
    std::vector<std::int32_t> m_unsized;  // column ids still at their header's width
    CHeaderEditWatch m_watch;
};

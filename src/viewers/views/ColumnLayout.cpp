/*
 * Lays out a list view's columns over a column set: shown columns live in the model as ids, their
 * widths in the header, and the set keeps the saved order, widths and visibility. Changes made
 * here run inside an Arranging guard of the header watch, whose callback otherwise saves the
 * layout after a user edit of the header. Columns shown without a saved width are queued in
 * m_unsized until FitUnsizedColumns widens them from the first rows' cells.
 */
#include "viewers/views/ColumnLayout.h"

#include <algorithm>

CColumnLayout::CColumnLayout(QAbstractItemView& view, QHeaderView& header, CColumnListModel& model,
                             CColumnSet& columns, int commandBase, int margin)
    : m_view(view),
      m_header(header),
      m_model(model),
      m_columns(columns),
      m_nCommandBase(commandBase),
      m_nMargin(margin),
      m_watch(header, [this] { SaveLayout(); }) {}

void CColumnLayout::ShowSavedColumns() {
    const CHeaderEditWatch::Arranging arranging(m_watch);
    const std::vector<std::int32_t> order = m_columns.Order();
    for (std::int32_t id : order)
        if (m_columns.Find(id)) ShowColumn(id);
}

void CColumnLayout::ShowColumn(std::int32_t id) {
    CLCColumnInfo* column = m_columns.Find(id);
    if (!column) return;
    const CHeaderEditWatch::Arranging arranging(m_watch);
    // The column must be in the model before its width is set, since the header resizes it by the
    // logical index AppendColumn gives it.
    m_model.AppendColumn(id);
    const QFontMetrics metrics(m_header.font());
    const int width = CColumnSet::ShownWidth(
        *column, [&](const std::string& text) { return metrics.horizontalAdvance(QString::fromStdString(text)); },
        m_nMargin);
    m_header.resizeSection(m_model.LogicalIndexOf(id), width);
    column->m_bIsVisible = 1;
    // A zero saved width marks a column with no width yet; it is queued once for
    // FitUnsizedColumns.
    if (column->m_nWidth == 0 && std::find(m_unsized.begin(), m_unsized.end(), id) == m_unsized.end())
        m_unsized.push_back(id);
}

void CColumnLayout::HideColumn(std::int32_t id) {
    const CHeaderEditWatch::Arranging arranging(m_watch);
    m_unsized.erase(std::remove(m_unsized.begin(), m_unsized.end(), id), m_unsized.end());
    m_model.RemoveColumn(id);
    if (CLCColumnInfo* column = m_columns.Find(id)) {
        column->m_nDisplayPosition = -1;
        column->m_bIsVisible = 0;
    }
}

void CColumnLayout::SaveLayout() {
    std::vector<std::pair<std::int32_t, std::int32_t>> shown;
    // Walks the header in visual order, so the saved order is the one the user sees after dragging
    // columns; each entry pairs a column id with its section width.
    for (int visual = 0; visual < m_header.count(); ++visual) {
        const int logical = m_header.logicalIndex(visual);
        if (logical < 0 || logical >= static_cast<int>(m_model.ShownIds().size())) continue;
        shown.emplace_back(m_model.ShownIds()[static_cast<std::size_t>(logical)], m_header.sectionSize(logical));
    }
    m_columns.SaveLayout(shown);
}

bool CColumnLayout::RunCommand(int id) {
    const CHeaderEditWatch::Arranging arranging(m_watch);
    if (id == ID_HIDE_ALL_COLUMNS) {
        m_unsized.clear();
        m_model.RemoveAllColumns();
    } else if (id == ID_DISPLAY_ALL_COLUMNS) {
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(m_columns.Count()); ++i)
            if (m_model.LogicalIndexOf(i) < 0 && m_columns.Find(i)) ShowColumn(i);
    } else {
        // A toggle command maps back to its column: with a command base of 40000, command 40003 is
        // column 3; ids below the base or naming no column give false without saving.
        const std::int32_t column = id - m_nCommandBase;
        if (column < 0 || !m_columns.Find(column)) return false;
        if (m_model.LogicalIndexOf(column) >= 0)
            HideColumn(column);
        else
            ShowColumn(column);
    }
    SaveLayout();
    return true;
}

std::unique_ptr<QMenu> CColumnLayout::BuildMenu(const std::function<void(int)>& run) {
    // Saved first, so the set the menu is built from holds the header's current layout.
    SaveLayout();
    return BuildColumnMenu(m_columns, m_nCommandBase, run);
}

std::unique_ptr<QMenu> BuildColumnMenu(const CColumnSet& columns, int commandBase, const std::function<void(int)>& run) {
    auto menu = std::make_unique<QMenu>();
    auto add = [&](int id, const QString& text, bool checkable, bool checked) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::number(id));
        action->setCheckable(checkable);
        action->setChecked(checked);
        // The menu is the connection's context, so the connection ends with the menu; run is
        // copied into each slot.
        QObject::connect(action, &QAction::triggered, menu.get(), [run, id] { run(id); });
    };
    add(ID_DISPLAY_ALL_COLUMNS, "Display All Columns", false, false);
    add(ID_HIDE_ALL_COLUMNS, "Hide All Columns", false, false);
    menu->addSeparator();
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(columns.Count()); ++i) {
        const CLCColumnInfo* column = columns.Find(i);
        if (!column) continue;
        add(commandBase + i, QString::fromStdString(column->m_csHeader), true, column->m_bIsVisible != 0);
    }
    return menu;
}

void CColumnLayout::FitUnsizedColumns(int firstRow, int lastRow) {
    if (m_unsized.empty()) return;
    // Fitted widths reach the project with the next save of the layout, not as an edit.
    const CHeaderEditWatch::Arranging arranging(m_watch);
    constexpr int kSampleRows = 50;  // typical cells, not every row of a flood
    const QFontMetrics metrics(m_view.font());
    for (std::int32_t id : m_unsized) {
        const int logical = m_model.LogicalIndexOf(id);
        if (logical < 0) continue;
        int widest = 0;
        // At most kSampleRows rows are measured: firstRow 10 and lastRow 500 measure rows 10 to
        // 59, and an empty range leaves widest at 0.
        for (int row = firstRow; row <= std::min(lastRow, firstRow + kSampleRows - 1); ++row)
            widest = std::max(widest,
                              metrics.horizontalAdvance(m_model.data(m_model.index(row, logical), Qt::DisplayRole).toString()));
        const int wanted = widest + m_nMargin;
        // Only ever widens, so a header wider than its cells keeps its width.
        if (wanted > m_header.sectionSize(logical)) m_header.resizeSection(logical, wanted);
    }
    // Every queued column is dropped, shown or not, so each one is fitted at most once.
    m_unsized.clear();
}

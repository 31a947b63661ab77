#pragma once
// A virtual list of records that a viewer document keeps (the voices, the micros,
// the objects): the cells are asked for as they are painted, the columns follow
// the column set's rules with the list's own header menu, and a new count inserts
// or removes rows at the end without moving the view.

#include <QTableView>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "viewers/views/ColumnLayout.h"
#include "viewers/views/ColumnListModel.h"
#include "viewers/views/CopyableList.h"
#include "viewers/views/MouseHold.h"

// The look every list shares: whole rows selected, grid lines, movable columns,
// rows of one fixed height, no row numbers.
void SetUpListTable(QTableView& table, QAbstractItemView::SelectionMode selection);

class CRecordListView final : public QWidget, public ICopyableList {
    Q_OBJECT
public:
    CRecordListView(CColumnSet& columns, int commandBase, CRecordListModel::CellText cell, QWidget* parent = nullptr);
    // Saves the layout into the column set.
    ~CRecordListView() override;

    void SetRowCount(std::size_t rows);
    // The document's records are replaced (a poll answered): BeginReplace before,
    // EndReplace after with their count. The selection and the current row stay on
    // their records (the model's row keys); while rows are selected the record at
    // the top of the view stays there too, so nothing moves under the mouse.
    void BeginReplace();
    void EndReplace(std::size_t rows);
    // Whether a mouse button is held on the rows: the owner keeps the records as
    // they are until Released.
    bool Held() const { return m_hold->Held(); }
    void SaveLayout() { m_layout->SaveLayout(); }
    std::unique_ptr<QMenu> BuildColumnMenu();
    // A right click on the rows: Copy, Export Selection... and the columns (only the
    // column menu while no column is shown).
    std::unique_ptr<QMenu> BuildRowMenu();
    // The owner's items on that menu, after Copy and Export.
    void SetOwnMenuItems(std::function<void(QMenu& menu)> own) { m_ownItems = std::move(own); }
    // Selects and shows the row (a model row).
    void SelectRow(int row);
    // The header menu's commands, for this list only.
    void RunCommand(int id) { m_layout->RunCommand(id); }

    QTableView* Table() const { return m_table; }
    CRecordListModel* Model() const { return m_model; }
    QAbstractItemView* CopyView() const override { return m_table; }
    QString SelectionText() const override;

signals:
    void Released();

private:
    // The row is shown at the top as soon as the view can scroll that far.
    void ScrollRowToTop(int row);
    void ApplyPendingTop();

    QTableView* m_table;
    CRecordListModel* m_model;
    std::unique_ptr<CColumnLayout> m_layout;
    CMouseHold* m_hold;
    std::optional<std::uint64_t> m_topKey;  // between BeginReplace and EndReplace
    int m_nPendingTop = -1;
    std::function<void(QMenu&)> m_ownItems;
};

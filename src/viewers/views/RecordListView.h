#pragma once
// A virtual list of records that a viewer document keeps (the voices, the micros,
// the objects): the cells are asked for as they are painted, the columns follow
// the column set's rules with the list's own header menu, and a new count inserts
// or removes rows at the end without moving the view.

#include <QTableView>
#include <QWidget>
#include <memory>

#include "viewers/views/ColumnLayout.h"
#include "viewers/views/ColumnListModel.h"
#include "viewers/views/CopyableList.h"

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
    void SaveLayout() { m_layout->SaveLayout(); }
    std::unique_ptr<QMenu> BuildColumnMenu();
    // A right click on the rows: Copy, Export Selection... and the columns (only the
    // column menu while no column is shown).
    std::unique_ptr<QMenu> BuildRowMenu();
    // The header menu's commands, for this list only.
    void RunCommand(int id) { m_layout->RunCommand(id); }

    QTableView* Table() const { return m_table; }
    CRecordListModel* Model() const { return m_model; }
    QAbstractItemView* CopyView() const override { return m_table; }
    QString SelectionText() const override;

private:
    QTableView* m_table;
    CRecordListModel* m_model;
    std::unique_ptr<CColumnLayout> m_layout;
};

#pragma once
// A logger's rows as a virtual table: the model keeps no text, it asks the rows
// for the cells on screen.
// New rows are announced to the table together, at most every 25 ms: telling a
// table of a million rows about 51 new ones at a time costs more than keeping them.
// While the list is held (a mouse button down on it, or rows selected where the
// view cannot scroll to keep them in place) they wait, kept, so that nothing moves
// under the mouse.

#include <QTimer>
#include <functional>

#include "loggers/LoggerRows.h"
#include "viewers/views/ColumnListModel.h"

class CLoggerTableModel final : public CColumnListModel, public ILoggerRowsObserver {
public:
    CLoggerTableModel(CLoggerRows& rows, const CColumnSet& columns, QObject* parent = nullptr);
    ~CLoggerTableModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The record shown in a row of the table, made for the caller, or none.
    TInfoPtr<CInfoContainer> RecordAt(int row) const;

    void RemoveAllColumns() override;

    void RowsInsertedAtTop(std::size_t count) override;
    void RowsReset() override;
    void RowsRemovedAtBottom(std::size_t count) override;
    // Announces the rows not announced yet, unless the list is held.
    void Flush();
    // Whether the list is held now; none: never.
    void SetHold(std::function<bool()> held) { m_held = std::move(held); }
    // Rows kept, not announced yet.
    int PendingCount() const { return m_nPending; }

private:
    CLoggerRows& m_rows;
    int m_nRows = 0;     // what the table was told
    int m_nPending = 0;  // newer rows, on top, not announced yet
    QTimer m_flush;
    std::function<bool()> m_held;
};

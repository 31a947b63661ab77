#pragma once
// The atomic loading viewer's tree as a model: one top-level line per object
// shown, in the order the objects first appeared, each with its load-state icon.
// A refresh tells it which lines come, change and go; it hands the view one
// insertion for the new lines, one removal per run of lines gone and a repaint
// only of the lines whose values changed, so that a refresh of 100 000 objects in
// which little changed costs little and the scroll position and selection stay.
// Its columns are slots: a hidden column keeps its slot, and showing a column
// again takes its own slot back (or the first free one).

#include <QAbstractItemModel>
#include <QIcon>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "loggers/AtomicLoadingViewerDoc.h"
#include "viewers/ColumnSet.h"

class CLoadedObjectModel final : public QAbstractItemModel, public ILoadedObjectTree {
public:
    explicit CLoadedObjectModel(const CColumnSet& columns, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex&) const override { return {}; }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The refresh's side (between SetRedraw(false) and SetRedraw(true)).
    void InsertItem(CAtomicLoadingInfoContainer& record) override;
    void UpdateItem(CAtomicLoadingInfoContainer& record) override;
    void DeleteItem(std::uint32_t objectId) override;
    void SetRedraw(bool on) override;

    // The line of an object, or -1; the object of a line.
    int RowOf(std::uint32_t objectId) const;
    const CAtomicLoadingInfoContainer* RecordAt(int row) const;

    // Column slots: the slot of a column id (-1 when it has none), the id in a slot.
    int SlotOf(std::int32_t id) const;
    std::int32_t IdInSlot(int slot) const;
    // The column's own slot, else the first free one, else a new one at the end.
    int TakeSlot(std::int32_t id);

private:
    using Record = TInfoPtr<CAtomicLoadingInfoContainer>;
    void Apply();

    const CColumnSet& m_columns;
    std::vector<std::int32_t> m_slots;  // column id per model column, -1 when free
    std::vector<Record> m_rows;
    std::unordered_map<std::uint32_t, int> m_rowOf;
    // What the refresh under way asked for.
    bool m_bBatching = false;
    std::vector<Record> m_inserted;
    std::vector<int> m_deleted;
    std::vector<int> m_changed;
    QIcon m_loaded;
    QIcon m_unloaded;
};

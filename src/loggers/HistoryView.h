#pragma once
// A source's history as a reader sees it under the source's lock: the index, and
// each record by its sequence, from Index().First() to Index().End() - 1.

#include <cstdint>

#include "loggers/HistoryIndex.h"
#include "loggers/HistoryStore.h"
#include "loggers/KeyNames.h"
#include "loggers/ShapeTable.h"
#include "loggers/StoredRecords.h"

class CHistoryView {
public:
    CHistoryView(ENorvListenerKind kind, const CHistoryStore& store, const CHistoryIndex& index,
                 const CShapeTable& shapes, const CKeyNames& names)
        : m_eKind(kind), m_store(store), m_index(index), m_shapes(shapes), m_names(names) {}
    const CHistoryIndex& Index() const { return m_index; }
    bool Empty() const { return m_index.First() == m_index.End(); }
    std::uint32_t Key(std::uint64_t sequence) const { return m_store.At(sequence).ulKey; }
    std::uint32_t SecondsOfDay(std::uint64_t sequence) const { return m_store.At(sequence).ulSecondsOfDay; }
    // The record, made for the caller.
    TInfoPtr<CInfoContainer> At(std::uint64_t sequence) const {
        const SHistorySlot& slot = m_store.At(sequence);
        return MakeStoredRecord(m_eKind, {slot, m_shapes.Shape(slot.ulShape), m_names.Get(slot.ulKey)});
    }

private:
    const ENorvListenerKind m_eKind;
    const CHistoryStore& m_store;
    const CHistoryIndex& m_index;
    const CShapeTable& m_shapes;
    const CKeyNames& m_names;
};

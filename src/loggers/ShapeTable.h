#pragma once
// The shapes of a source's records, each kept once and numbered in the order first
// seen. Records of a game repeat a few hundred shapes, so a record's intake pays a
// look at the last shape or one probe of a small table, and no allocation.

#include <cstdint>
#include <vector>

#include "loggers/HistorySlot.h"

class CShapeTable {
public:
    // The shape's number, added when new.
    std::uint32_t Intern(const SHistoryShape& shape);
    // The shape of a number Intern gave.
    const SHistoryShape& Shape(std::uint32_t number) const { return m_shapes[number]; }
    std::size_t Count() const { return m_shapes.size(); }
    std::size_t Bytes() const { return m_shapes.capacity() * sizeof(SHistoryShape) + m_slots.capacity() * 4; }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    std::size_t Home(const SHistoryShape& shape) const;
    void Grow();

    std::vector<SHistoryShape> m_shapes;
    std::vector<std::uint32_t> m_slots;  // shape numbers by hash, at most half full
    std::uint32_t m_ulLast = kEmpty;
};

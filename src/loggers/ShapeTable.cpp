/*
 * Numbers shapes through an open-addressed table of indices into m_shapes. Lookups probe linearly
 * from a hash of the shape's three fields, and the slot count is a power of two so a mask stands
 * in for modulo.
 */
#include "loggers/ShapeTable.h"

#include <bit>

std::size_t CShapeTable::Home(const SHistoryShape& shape) const {
    std::uint64_t h = shape.ulA * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<std::uint32_t>(shape.lB) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<std::uint32_t>(shape.lC) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    return static_cast<std::size_t>(h & (m_slots.size() - 1));
}

void CShapeTable::Grow() {
    std::vector<std::uint32_t> slots(m_slots.empty() ? 64 : m_slots.size() * 2, kEmpty);
    m_slots.swap(slots);
    // Every number is inserted again because a shape's home slot depends on the slot count.
    for (std::uint32_t number = 0; number < m_shapes.size(); ++number) {
        std::size_t at = Home(m_shapes[number]);
        while (m_slots[at] != kEmpty) at = (at + 1) & (m_slots.size() - 1);
        m_slots[at] = number;
    }
}

std::uint32_t CShapeTable::Intern(const SHistoryShape& shape) {
    if (m_ulLast != kEmpty && m_shapes[m_ulLast] == shape) return m_ulLast;
    // The table grows before it would pass half full, so a probe always meets an empty slot and
    // runs stay short. The first call makes 64 slots.
    if ((m_shapes.size() + 1) * 2 > m_slots.size()) Grow();
    std::size_t at = Home(shape);
    while (m_slots[at] != kEmpty) {
        if (m_shapes[m_slots[at]] == shape) return m_ulLast = m_slots[at];
        at = (at + 1) & (m_slots.size() - 1);
    }
    const auto number = static_cast<std::uint32_t>(m_shapes.size());
    m_shapes.push_back(shape);
    m_slots[at] = number;
    return m_ulLast = number;
}

/*
 * Keeps, beside a history, the numbering of its records, the newest sequence of each key and the
 * ascending sequences where the seconds of the day went backwards. Append is called once per
 * record in the order they came, and DropFront once per oldest record with that record's key, so
 * First() and End() follow the store's own numbering. CNewestByKey probes linearly from a hashed
 * home slot in a power-of-two table kept at most half full, and Erase shifts later members of a
 * run back instead of leaving markers. StepsBackIn counts step backs in a range with two binary
 * searches.
 */
#include "loggers/HistoryIndex.h"

#include <algorithm>
#include <bit>
#include <utility>

std::size_t CNewestByKey::Slot(std::uint32_t key) const {
    // The table size is a power of two (64, then doublings), so masking wraps the probe from the
    // last slot to slot 0.
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = Home(key);
    while (m_slots[at].bUsed && m_slots[at].ulKey != key) at = (at + 1) & mask;
    return at;
}

std::uint64_t& CNewestByKey::FindOrAdd(std::uint32_t key, std::uint64_t sequence, bool* added) {
    // Grows before the key is looked up, so even a key already present can double the table: with
    // 64 slots and 32 entries, (32 + 1) * 2 = 66 > 64 gives 128. An empty table grows to 64.
    if ((m_ulCount + 1) * 2 > m_slots.size()) Grow();
    SSlot& slot = m_slots[Slot(key)];
    *added = !slot.bUsed;
    if (*added) {
        slot = {sequence, key, true};
        ++m_ulCount;
    }
    // The reference points into m_slots and is stale after a later FindOrAdd that grows the table.
    return slot.ullSequence;
}

const std::uint64_t* CNewestByKey::Find(std::uint32_t key) const {
    if (m_slots.empty()) return nullptr;
    const SSlot& slot = m_slots[Slot(key)];
    return slot.bUsed ? &slot.ullSequence : nullptr;
}

void CNewestByKey::Erase(std::uint32_t key) {
    if (m_slots.empty()) return;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t hole = Slot(key);
    if (!m_slots[hole].bUsed) return;
    --m_ulCount;
    // Moves back into the hole each later entry of the run that may sit there, so
    // that no probe stops short of its key.
    for (std::size_t next = (hole + 1) & mask; m_slots[next].bUsed; next = (next + 1) & mask) {
        const std::size_t home = Home(m_slots[next].ulKey);
        // Whether the entry's home lies cyclically in (hole, next]: then its probe never passes
        // the hole and it stays. With 64 slots, hole 62 and next 1, an entry homed at 63 stays and
        // one homed at 60 moves into 62.
        const bool homeAfterHole = hole <= next ? hole < home && home <= next : hole < home || home <= next;
        if (homeAfterHole) continue;
        m_slots[hole] = m_slots[next];
        hole = next;
    }
    m_slots[hole] = SSlot{};
}

void CNewestByKey::Clear() {
    m_slots.clear();
    m_ulCount = 0;
    m_ulShift = 64;
}

void CNewestByKey::Grow() {
    std::vector<SSlot> old = std::exchange(m_slots, std::vector<SSlot>(std::max<std::size_t>(64, m_slots.size() * 2)));
    // Home keeps the top bits of the product: 64 slots give a shift of 64 - 6 = 58, leaving 6
    // bits, a slot from 0 to 63.
    m_ulShift = static_cast<unsigned>(64 - std::countr_zero(m_slots.size()));
    for (const SSlot& slot : old)
        if (slot.bUsed) m_slots[Slot(slot.ulKey)] = slot;
}

void CHistoryIndex::Append(std::uint32_t key, std::uint32_t secondsOfDay) {
    bool added = false;
    // Inserts the key or overwrites its entry, so it always ends up naming this record.
    m_newest.FindOrAdd(key, m_ullEnd, &added) = m_ullEnd;
    // A record made at an earlier second than the one before is a step back, e.g. 86399 (23:59:59)
    // followed by 1 (00:00:01). The first record after construction or Clear is not compared,
    // because First() equals End() then.
    if (m_ullEnd > m_ullFirst && secondsOfDay < m_ulLastSecond) m_stepsBack.push_back(m_ullEnd);
    m_ulLastSecond = secondsOfDay;
    ++m_ullEnd;
}

void CHistoryIndex::DropFront(std::uint32_t key) {
    if (m_ullFirst == m_ullEnd) return;
    // The key's entry goes only when the dropped record was its newest; a newer record of the key
    // keeps it.
    if (const std::uint64_t* newest = m_newest.Find(key); newest && *newest == m_ullFirst) m_newest.Erase(key);
    ++m_ullFirst;
    // A step back onto the oldest record kept is from a record gone.
    if (!m_stepsBack.empty() && m_stepsBack.front() <= m_ullFirst)
        m_stepsBack.erase(m_stepsBack.begin(), std::upper_bound(m_stepsBack.begin(), m_stepsBack.end(), m_ullFirst));
}

void CHistoryIndex::Clear() {
    m_ullFirst = m_ullEnd;
    m_newest.Clear();
    m_stepsBack.clear();
}

std::optional<std::uint64_t> CHistoryIndex::NewestOf(std::uint32_t key) const {
    const std::uint64_t* newest = m_newest.Find(key);
    if (!newest) return std::nullopt;
    return *newest;
}

std::uint64_t CHistoryIndex::StepsBackIn(std::uint64_t from, std::uint64_t to) const {
    // Counts step backs s with from < s <= to: steps {5, 9, 12}, from 5, to 12 gives 2 (9 and 12).
    if (to <= from) return 0;
    const auto low = std::upper_bound(m_stepsBack.begin(), m_stepsBack.end(), from);
    const auto high = std::upper_bound(low, m_stepsBack.end(), to);
    return static_cast<std::uint64_t>(high - low);
}

#pragma once
// What a logger source keeps beside its history so that a reader finds the records
// of one key without walking, or copying, the whole history under the source's
// lock: each record numbered in the order it came (a sequence that does not move
// when older records are dropped), the newest record of each key, and where the
// records' seconds of the day step back (midnight, or a record handed in after a
// later one), which is all a reader needs to date a record from the newest one.
// Nothing is kept per record: the intake pays one probe of a small table.

#include <cstdint>
#include <optional>
#include <vector>

// The newest sequence of each key: open addressing with linear probing, at most half
// full, so that a record's intake pays one probe or two and no allocation.
class CNewestByKey {
public:
    // The key's entry, added with `sequence` when missing (*added says which).
    std::uint64_t& FindOrAdd(std::uint32_t key, std::uint64_t sequence, bool* added);
    const std::uint64_t* Find(std::uint32_t key) const;
    void Erase(std::uint32_t key);
    void Clear();

private:
    struct SSlot {
        std::uint64_t ullSequence = 0;
        std::uint32_t ulKey = 0;
        bool bUsed = false;
    };
    std::size_t Home(std::uint32_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> m_ulShift);
    }
    std::size_t Slot(std::uint32_t key) const;  // the key's, or the empty one it would take
    void Grow();

    std::vector<SSlot> m_slots;
    std::size_t m_ulCount = 0;
    unsigned m_ulShift = 64;
};

class CHistoryIndex {
public:
    // A record appended as sequence End().
    void Append(std::uint32_t key, std::uint32_t secondsOfDay);
    // The oldest record, of that key, dropped.
    void DropFront(std::uint32_t key);
    // Every record dropped.
    void Clear();

    // The sequence of the oldest record kept, and one past the newest's.
    std::uint64_t First() const { return m_ullFirst; }
    std::uint64_t End() const { return m_ullEnd; }
    std::optional<std::uint64_t> NewestOf(std::uint32_t key) const;
    // How many records after `from`, up to `to` included, have a second of the day
    // before their predecessor's.
    std::uint64_t StepsBackIn(std::uint64_t from, std::uint64_t to) const;

private:
    std::uint64_t m_ullFirst = 0;
    std::uint64_t m_ullEnd = 0;
    CNewestByKey m_newest;
    // Sequences, ascending; above First() only. A vector, not a deque: a history's
    // index allocates nothing until it holds something.
    std::vector<std::uint64_t> m_stepsBack;
    std::uint32_t m_ulLastSecond = 0;
};

#pragma once
// A view's rows: the sequences of their records from a base, four bytes each, oldest
// first, in 1 MiB blocks mapped from the system (as a source's records are). Rows go
// from the oldest end a block at a time, and emptying the rows hands their memory
// back at once, where a heap would keep it.

#include <cstdint>
#include <deque>
#include <functional>

#include "loggers/HistoryStore.h"

class CRowSequences {
public:
    static constexpr std::size_t kPerBlock = CSlotBlock::kBytes / sizeof(std::uint32_t);

    std::size_t size() const { return m_ulCount; }
    bool empty() const { return m_ulCount == 0; }
    std::uint32_t operator[](std::size_t at) const {
        const std::size_t i = m_ulFront + at;
        return m_blocks[i / kPerBlock].Words()[i % kPerBlock];
    }
    std::uint32_t front() const { return (*this)[0]; }
    // False (nothing added) when the system had no memory.
    bool push_back(std::uint32_t row);
    void pop_front();
    void clear();
    // Every row changed in place (the base moved).
    void ForEach(const std::function<void(std::uint32_t&)>& change);
    // The rows the test refuses go, the order kept.
    void EraseIf(const std::function<bool(std::uint32_t)>& refuse);

private:
    std::deque<CSlotBlock> m_blocks;
    std::size_t m_ulFront = 0;  // the oldest row's place in m_blocks.front()
    std::size_t m_ulCount = 0;
};

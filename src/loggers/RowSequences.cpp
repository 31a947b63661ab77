/*
 * Keeps 32-bit rows as a queue across fixed-size blocks. A row at place i, counted from the start
 * of the front block, sits in block i / kPerBlock at word i % kPerBlock. m_ulFront is the oldest
 * row's place in the front block, so a push writes at m_ulFront + m_ulCount and a pop moves
 * m_ulFront forward.
 */
#include "loggers/RowSequences.h"

bool CRowSequences::push_back(std::uint32_t row) {
    const std::size_t at = m_ulFront + m_ulCount;
    if (at / kPerBlock >= m_blocks.size()) {
        CSlotBlock block;
        // If a block's memory cannot be had, the rows stay as they were and the push reports
        // false.
        if (!block.Words()) return false;
        m_blocks.push_back(std::move(block));
    }
    m_blocks[at / kPerBlock].Words()[at % kPerBlock] = row;
    ++m_ulCount;
    return true;
}

void CRowSequences::pop_front() {
    if (m_ulCount == 0) return;
    --m_ulCount;
    // When the front block's last row goes, that block is freed and the next block's first word
    // becomes the front.
    if (++m_ulFront == kPerBlock) {
        m_blocks.pop_front();
        m_ulFront = 0;
    }
    // Emptying also frees the last block and restarts at place zero.
    if (m_ulCount == 0) clear();
}

void CRowSequences::clear() {
    m_blocks.clear();
    m_ulFront = 0;
    m_ulCount = 0;
}

void CRowSequences::ForEach(const std::function<void(std::uint32_t&)>& change) {
    for (std::size_t i = m_ulFront; i < m_ulFront + m_ulCount; ++i) change(m_blocks[i / kPerBlock].Words()[i % kPerBlock]);
}

void CRowSequences::EraseIf(const std::function<bool(std::uint32_t)>& refuse) {
    std::size_t kept = m_ulFront;
    for (std::size_t i = m_ulFront; i < m_ulFront + m_ulCount; ++i) {
        const std::uint32_t row = m_blocks[i / kPerBlock].Words()[i % kPerBlock];
        if (refuse(row)) continue;
        m_blocks[kept / kPerBlock].Words()[kept % kPerBlock] = row;
        ++kept;
    }
    // Kept rows were packed toward the front, so any block past the first ceil(kept / kPerBlock)
    // holds no row and is dropped.
    m_ulCount = kept - m_ulFront;
    while (m_blocks.size() > (kept + kPerBlock - 1) / kPerBlock) m_blocks.pop_back();
    if (m_ulCount == 0) clear();
}

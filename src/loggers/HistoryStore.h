#pragma once
// A source's records as slots in large blocks, numbered in the order they came (a
// sequence that does not move when older records go). A record costs its 16 bytes
// and no allocation of its own; a block is mapped from the system when the first
// record needs it and handed back when its last record goes, so emptying a history
// gives its memory back. A few freed blocks are kept for the next records: a
// history that drops its oldest block as it takes a new one reuses the same pages.
//
// Not locked: the source that owns it reads and writes it under its own lock.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "loggers/HistorySlot.h"

// One block's memory (1 MiB), mapped from the system and handed back with the
// object: a source's records, or a view's rows.
class CSlotBlock {
public:
    static constexpr std::size_t kBytes = 1 << 20;
    static constexpr std::size_t kSlots = kBytes / sizeof(SHistorySlot);
    CSlotBlock();
    ~CSlotBlock();
    CSlotBlock(CSlotBlock&& other) noexcept : m_pMemory(other.m_pMemory) { other.m_pMemory = nullptr; }
    CSlotBlock& operator=(CSlotBlock&& other) noexcept;
    CSlotBlock(const CSlotBlock&) = delete;
    CSlotBlock& operator=(const CSlotBlock&) = delete;
    // Null when the system had no memory.
    SHistorySlot* Slots() const { return static_cast<SHistorySlot*>(m_pMemory); }
    std::uint32_t* Words() const { return static_cast<std::uint32_t*>(m_pMemory); }

private:
    void* m_pMemory;
};

class CHistoryStore {
public:
    static constexpr std::size_t kBlockBytes = CSlotBlock::kBytes;

    // Appends the record as sequence End(); false (nothing kept) when no memory was had.
    bool Append(const SHistorySlot& slot);
    // A record from First() to End() - 1.
    const SHistorySlot& At(std::uint64_t sequence) const {
        const std::uint64_t block = sequence / CSlotBlock::kSlots - m_ullFirstBlock;
        return m_blocks[static_cast<std::size_t>(block)].Slots()[sequence % CSlotBlock::kSlots];
    }
    std::uint64_t First() const { return m_ullFirst; }
    std::uint64_t End() const { return m_ullEnd; }
    std::uint64_t Count() const { return m_ullEnd - m_ullFirst; }
    // The records before `sequence` go; their blocks are handed back once wholly before it.
    void DropBefore(std::uint64_t sequence);
    // Every record goes, every block with them; the numbering goes on.
    void Clear();
    // The memory the blocks hold.
    std::size_t Bytes() const { return m_blocks.size() * kBlockBytes; }
    // Whether the next record needs a block of its own.
    bool NextNeedsBlock() const { return m_blocks.empty() || m_ullEnd / CSlotBlock::kSlots >= m_ullFirstBlock + m_blocks.size(); }
    // One past the last sequence the oldest block can hold.
    std::uint64_t OldestBlockEnd() const { return (m_ullFirstBlock + 1) * CSlotBlock::kSlots; }

    // Freed blocks kept for reuse in the process, at most this many.
    static constexpr std::size_t kSpareBlocks = 4;
    static std::size_t SpareBlocks();

private:
    std::deque<CSlotBlock> m_blocks;
    std::uint64_t m_ullFirstBlock = 0;  // the number of m_blocks.front(): its first sequence / kSlots
    std::uint64_t m_ullFirst = 0;
    std::uint64_t m_ullEnd = 0;
};

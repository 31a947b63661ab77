/*
 * Maps 1 MiB blocks for slots with mmap and keeps up to kSpareBlocks freed blocks in a
 * process-wide list under a mutex, so a block let go by one store or view is reused by the next
 * CSlotBlock made anywhere. CSlotBlock takes a block when made and gives it back when destroyed or
 * move-assigned over. CHistoryStore writes each record into its last block, opening a block when
 * the new sequence falls past the deque, and pops front blocks once the first kept sequence has
 * passed them.
 */
#include "loggers/HistoryStore.h"

#include <sys/mman.h>

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct SSpares {
    std::mutex lock;
    std::vector<void*> blocks;
};
SSpares& Spares() {
    static SSpares spares;
    return spares;
}

// A spare is taken before anything is mapped; a failed mapping gives null, which Slots() then
// reports.
void* TakeBlock() {
    {
        SSpares& spares = Spares();
        std::lock_guard lock(spares.lock);
        if (!spares.blocks.empty()) {
            void* block = spares.blocks.back();
            spares.blocks.pop_back();
            return block;
        }
    }
    // Freshly mapped anonymous pages are zeroed; a reused spare keeps what was written in it.
    void* memory = ::mmap(nullptr, CHistoryStore::kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                          -1, 0);
    return memory == MAP_FAILED ? nullptr : memory;
}

void GiveBackBlock(void* block) {
    if (!block) return;
    {
        SSpares& spares = Spares();
        std::lock_guard lock(spares.lock);
        // Past 4 spares the block goes back to the system, after the lock is released.
        if (spares.blocks.size() < CHistoryStore::kSpareBlocks) {
            spares.blocks.push_back(block);
            return;
        }
    }
    ::munmap(block, CHistoryStore::kBlockBytes);
}

}  // namespace

CSlotBlock::CSlotBlock() : m_pMemory(TakeBlock()) {}

CSlotBlock::~CSlotBlock() { GiveBackBlock(m_pMemory); }

CSlotBlock& CSlotBlock::operator=(CSlotBlock&& other) noexcept {
    if (this != &other) {
        // The block held before is handed back first; the moved-from object is left null, so its
        // destructor gives back nothing.
        GiveBackBlock(m_pMemory);
        m_pMemory = std::exchange(other.m_pMemory, nullptr);
    }
    return *this;
}

std::size_t CHistoryStore::SpareBlocks() {
    SSpares& spares = Spares();
    std::lock_guard lock(spares.lock);
    return spares.blocks.size();
}

bool CHistoryStore::Append(const SHistorySlot& slot) {
    // With kSlots = 1 MiB / 16 = 65536, sequence 70000 lies in block 1 at offset 4464.
    const std::uint64_t block = m_ullEnd / CSlotBlock::kSlots;
    if (m_blocks.empty() || block >= m_ullFirstBlock + m_blocks.size()) {
        CSlotBlock fresh;
        // On failure nothing changes: End() stays and the caller sees false.
        if (!fresh.Slots()) return false;
        // After Clear the numbering goes on, so the first block is numbered from End(), not from
        // 0.
        if (m_blocks.empty()) m_ullFirstBlock = block;
        m_blocks.push_back(std::move(fresh));
    }
    m_blocks.back().Slots()[m_ullEnd % CSlotBlock::kSlots] = slot;
    ++m_ullEnd;
    return true;
}

void CHistoryStore::DropBefore(std::uint64_t sequence) {
    if (sequence <= m_ullFirst) return;
    // Clamped to End(), so a drop past the end empties the store without First() passing End().
    m_ullFirst = sequence < m_ullEnd ? sequence : m_ullEnd;
    // A block goes when every sequence it can hold is before the first kept; the
    // one being written stays for the next records.
    while (!m_blocks.empty() && (m_ullFirstBlock + 1) * CSlotBlock::kSlots <= m_ullFirst) {
        m_blocks.pop_front();
        ++m_ullFirstBlock;
    }
}

void CHistoryStore::Clear() {
    // DropBefore moves First() to End() and pops the blocks wholly before it; clearing the deque
    // then lets go of the block being written as well.
    DropBefore(m_ullEnd);
    m_blocks.clear();
}

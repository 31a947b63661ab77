#pragma once
// The editor's names of each key a source has seen, looked up once per key rather
// than once per record. A view resolves a key the first time it shows one of its
// records (and again while an editor error kept it unresolved); every record of the
// key, shown before or after, reads its names here.

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "loggers/HistorySlot.h"

class CKeyNames {
public:
    SKeyNames Get(std::uint32_t key) const;
    void Set(std::uint32_t key, const SKeyNames& names);

private:
    mutable std::mutex m_lock;  // its own: the views read names while the source takes records
    std::unordered_map<std::uint32_t, SKeyNames> m_names;
};

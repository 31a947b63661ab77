/*
 * Keeps each key's resolved names under its own lock; a key never set reads as default-constructed
 * names.
 */
#include "loggers/KeyNames.h"

SKeyNames CKeyNames::Get(std::uint32_t key) const {
    std::lock_guard lock(m_lock);
    auto it = m_names.find(key);
    return it == m_names.end() ? SKeyNames{} : it->second;
}

void CKeyNames::Set(std::uint32_t key, const SKeyNames& names) {
    std::lock_guard lock(m_lock);
    m_names[key] = names;
}

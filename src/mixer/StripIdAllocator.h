#pragma once
// Numbers the strips of one mixer view: 1 to 0xFFFE per rebuild, then 0, which
// means none is left; the user is told once per rebuild.

#include <cstdint>

#include "base/Prompt.h"

class CStripIdAllocator {
public:
    explicit CStripIdAllocator(IPrompt* prompt = nullptr) : m_pPrompt(prompt) {}

    void Reset() {
        m_usNext = 1;
        m_bWarned = false;
    }
    std::uint16_t Next();

private:
    IPrompt* m_pPrompt;
    std::uint16_t m_usNext = 1;
    bool m_bWarned = false;
};

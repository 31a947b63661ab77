/*
 * Hands out strip ids from a counter, ending at 0 with a single notice.
 */
#include "mixer/StripIdAllocator.h"

std::uint16_t CStripIdAllocator::Next() {
    if (m_usNext != 0xFFFF) return m_usNext++;
    if (!m_bWarned && m_pPrompt)
        m_pPrompt->Show(PROMPT_INFORMATION,
                        "No more IDs left. Not all of the mixers could be added. Please select another mixer preset, or "
                        "split up the current one.");
    m_bWarned = true;
    return 0;
}

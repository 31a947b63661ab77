/*
 * Keeps the engine's voice list for the voice list viewer. The list is filled by polls on the
 * engine-call thread, or by a capture while the commander is off, and is copied out under the
 * lock.
 */
#include "live/VoiceListCommander.h"

void CVoiceListCommander::EmptyState() {
    std::lock_guard lock(m_lock);
    m_voices.clear();
}

RpcResult CVoiceListCommander::PollEngine() {
    std::vector<CNorvVoiceRecord> voices;
    RpcResult result = CONN_E_NOT_STARTED;
    // With no engine object the kept list is still replaced, by an empty one, and the poll reports
    // CONN_E_NOT_STARTED.
    if (m_engine) {
        TRpcArray<CNorvVoiceRecord> answer;
        result = m_engine->GetVoices(&answer);
        voices.assign(answer.begin(), answer.end());
    }
    std::lock_guard lock(m_lock);
    m_voices = std::move(voices);
    return result;
}

void CVoiceListCommander::ShowCaptured(std::vector<CNorvVoiceRecord> voices) {
    if (IsEnabled()) return;
    {
        std::lock_guard lock(m_lock);
        m_voices = std::move(voices);
    }
    CapturedStateSet();
}

std::vector<CNorvVoiceRecord> CVoiceListCommander::CopyVoiceList() const {
    std::lock_guard lock(m_lock);
    return m_voices;
}

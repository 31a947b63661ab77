/*
 * Keeps the engine's microphone and object lists for the object viewer. PollEngine fills them from
 * two engine calls, and ShowCaptured puts a capture's lists in their place while the commander is
 * off. The copy methods hand both lists out under the lock.
 */
#include "live/ObjectCommander.h"

void CObjectCommander::EmptyState() {
    std::lock_guard lock(m_lock);
    m_micros.clear();
    m_objects.clear();
}

RpcResult CObjectCommander::PollEngine() {
    if (!m_engine) return CONN_E_NOT_STARTED;
    std::vector<CNorvMicro> micros;
    CNorvMicroList answer;
    // A failed micro call leaves micros empty, so the kept micro list becomes empty rather than
    // stale.
    if (m_engine->GetMicros(&answer) == 0) micros.assign(answer.begin(), answer.end());
    TRpcArray<CNorvObjectRecord> objects;
    const RpcResult result = m_engine->GetObjects(&objects);
    // Both engine calls run outside the lock and only the swap into the kept lists is guarded, so
    // a copy never waits on the engine.
    std::lock_guard lock(m_lock);
    m_micros = std::move(micros);
    if (result == 0) m_objects.assign(objects.begin(), objects.end());
    return result;
}

void CObjectCommander::ShowCaptured(std::vector<CNorvMicro> micros, std::vector<CNorvObjectRecord> objects) {
    if (IsEnabled()) return;
    {
        std::lock_guard lock(m_lock);
        m_micros = std::move(micros);
        m_objects = std::move(objects);
    }
    CapturedStateSet();
}

std::vector<CNorvMicro> CObjectCommander::CopyMicroList() const {
    std::lock_guard lock(m_lock);
    return m_micros;
}

std::vector<CNorvObjectRecord> CObjectCommander::CopyObjectList() const {
    std::lock_guard lock(m_lock);
    return m_objects;
}

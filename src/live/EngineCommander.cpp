/*
 * Switches a commander's engine object on and off. Enable runs EnableHere on the commander's own
 * thread, which opens or closes the object and then sets the flag under the lock.
 * SwitchOffWithoutWaiting clears the flag at once and leaves the close to the engine-call thread.
 */
#include "live/EngineCommander.h"

bool CEngineCommander::IsEnabled() const {
    std::lock_guard lock(m_lock);
    return m_bEnabled;
}

RpcResult CEngineCommander::Enable(bool enable) {
    // Decided on the commander's thread, after what was asked of it before.
    RpcResult result = 0;
    RunOnOwnThread([&] { result = EnableHere(enable); });
    return result;
}

RpcResult CEngineCommander::EnableHere(bool enable) {
    // Asking for the state already held does nothing and reports success.
    if (enable == IsEnabled()) return 0;
    if (enable) {
        if (m_pOwner->ConnectionState() != CONNECTION_ESTABLISHED) return NotConnectedResult();
        const RpcResult r = OpenEngineObject();
        // A failed open may leave a partly opened object, and closing it also empties the kept
        // state.
        if (RpcFailed(r)) {
            CloseEngineObject();
            std::lock_guard lock(m_lock);
            m_bEnabled = false;
            return r;
        }
    } else {
        CloseEngineObject();
    }
    std::lock_guard lock(m_lock);
    m_bEnabled = enable;
    return 0;
}

void CEngineCommander::SwitchOffWithoutWaiting() {
    CEngineCallThread* thread = UsesEngineThread() ? m_pOwner->EngineCallThread() : nullptr;
    if (!thread) {
        Enable(false);
        return;
    }
    if (!ClearEnabled()) return;
    // If the thread is stopping and refuses the job, the object is closed here on the caller's
    // thread instead.
    if (!thread->Post([this] { CloseEngineObject(); })) CloseEngineObject();
}

bool CEngineCommander::ClearEnabled() {
    std::lock_guard lock(m_lock);
    const bool was = m_bEnabled;
    m_bEnabled = false;
    return was;
}

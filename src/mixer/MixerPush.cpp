#include "mixer/MixerPush.h"

#include <utility>

#include "live/ResMixerCommander.h"

bool CMixerPushQueue::Post(const SMixerPushState& state) {
    std::lock_guard lock(m_lock);
    const bool wasEmpty = m_states.empty();
    const auto [it, added] = m_byResource.try_emplace(state.ulResourceId, m_states.size());
    if (added)
        m_states.push_back(state);
    else
        m_states[it->second] = state;
    return wasEmpty;
}

std::vector<SMixerPushState> CMixerPushQueue::Take() {
    std::lock_guard lock(m_lock);
    m_byResource.clear();
    return std::exchange(m_states, {});
}

std::size_t CMixerPushQueue::Size() const {
    std::lock_guard lock(m_lock);
    return m_states.size();
}

SMixerPushOutcome RunMixerPush(CResMixerCommander* commander, const SMixerPushState& state) {
    SMixerPushOutcome outcome;
    outcome.ulResourceId = state.ulResourceId;
    outcome.ulPresetId = state.ulPresetId;
    outcome.bRemove = state.bRemove;
    if (!commander) return outcome;
    const std::uint32_t id = state.ulResourceId;
    if (state.bRemove) {
        outcome.bTook = RpcSucceeded(commander->RemoveResource(id));
        return outcome;
    }
    outcome.bInEngine = RpcSucceeded(commander->AddResource(id));
    outcome.bTook = RpcSucceeded(commander->SetResourceVolume(id, ClampFixedDb(state.rVolume))) &&
                    RpcSucceeded(commander->SetResourceMute(id, state.bMute ? 1 : 0)) &&
                    RpcSucceeded(commander->SetResourceSolo(id, state.bSolo ? 1 : 0));
    return outcome;
}

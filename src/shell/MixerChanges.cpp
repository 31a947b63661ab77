/*
 * Turns each batch of mixer push states into capture records by comparing them with the last state
 * recorded per resource in m_sent. The current preset is tracked in m_ulPreset and m_bPresetKnown.
 * Clear resets both.
 */
#include "shell/MixerChanges.h"

#include "mixer/MixerModuleDoc.h"
#include "mixer/ResourceMixerPreset.h"
#include "shell/CaptureRecords.h"

std::vector<SCaptureRecord> CMixerChangeLog::Changes(const std::vector<SMixerPushState>& states,
                                                     const std::function<std::string(std::uint32_t)>& presetName,
                                                     std::int64_t nowMs) {
    std::vector<SCaptureRecord> records;
    for (const SMixerPushState& state : states) {
        // A query sends no state and changes nothing recorded.
        if (state.bQueryOnly) continue;
        if (state.bRemove) {
            m_sent.erase(state.ulResourceId);
            continue;
        }
        // The first push after Clear always records its preset, even id 0.
        if (!m_bPresetKnown || state.ulPresetId != m_ulPreset) {
            m_bPresetKnown = true;
            m_ulPreset = state.ulPresetId;
            records.push_back(CaptureOfMixerChange(CAPTURE_MIXER_PRESET, 0, 0, presetName(state.ulPresetId), nowMs));
        }
        // Worked example: a first push of a resource records volume, mute and solo. Dragging its
        // slider from -6 to -5 later records only one volume change.
        const auto [at, first] = m_sent.try_emplace(state.ulResourceId, SSent{state.rVolume, state.bMute, state.bSolo});
        SSent& sent = at->second;
        const auto change = [&](ECaptureMixerAction action, std::int32_t value) {
            records.push_back(CaptureOfMixerChange(action, state.ulResourceId, value, {}, nowMs));
        };
        if (first || sent.rVolume != state.rVolume) change(CAPTURE_MIXER_VOLUME, state.rVolume);
        if (first || sent.bMute != state.bMute) change(CAPTURE_MIXER_MUTE, state.bMute ? 1 : 0);
        if (first || sent.bSolo != state.bSolo) change(CAPTURE_MIXER_SOLO, state.bSolo ? 1 : 0);
        // The stored state is overwritten only after comparing, so the next batch compares with
        // this push.
        sent = {state.rVolume, state.bMute, state.bSolo};
    }
    return records;
}

void CMixerChangeLog::Clear() {
    m_sent.clear();
    m_bPresetKnown = false;
    m_ulPreset = 0;
}

std::vector<SMixerPushState> PresetPushStates(const CResourceMixerPreset& preset) {
    std::vector<SMixerPushState> states;
    states.reserve(preset.ModuleCount());
    for (std::size_t i = 0; i < preset.ModuleCount(); ++i) states.push_back(preset.ModuleAt(i)->PushState());
    return states;
}

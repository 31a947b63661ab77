#pragma once
// The user's pushes to the engine's mixer as a session's records. Each push sends a
// resource's whole state; what is recorded is what changed since the state recorded
// last for that resource (the first push of a resource brings its volume, mute and
// solo), so a slider dragged records its volumes and nothing else. Pushes that come
// from another preset than the last ones record that preset as sent first. A
// removal (the resource leaves the mixer's control) and a mere question whether a
// resource plays record nothing; after a removal the resource's next push counts
// as its first. The user's thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "capture/CaptureFormat.h"
#include "mixer/MixerPush.h"

class CResourceMixerPreset;

class CMixerChangeLog {
public:
    // The records of the states about to be sent, all at nowMs; presetName names a preset by its id.
    std::vector<SCaptureRecord> Changes(const std::vector<SMixerPushState>& states,
                                        const std::function<std::string(std::uint32_t)>& presetName,
                                        std::int64_t nowMs);
    // Nothing recorded yet (a new project).
    void Clear();

private:
    struct SSent {
        FixedDb rVolume;
        bool bMute, bSolo;
    };
    std::unordered_map<std::uint32_t, SSent> m_sent;
    std::uint32_t m_ulPreset = 0;
    bool m_bPresetKnown = false;
};

// What sending the preset whole asks of the engine: each module's state (volume
// clamped, mute including its line's, solo), in the preset's order.
std::vector<SMixerPushState> PresetPushStates(const CResourceMixerPreset& preset);

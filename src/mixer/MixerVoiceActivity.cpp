/*
 * Tallies the voices of a list by resource id, counting audible and virtual ones; voices in any
 * other status are skipped, so a resource with no such voice gets no entry.
 */
#include "mixer/MixerVoiceActivity.h"

#include "live/VoiceListViewDoc.h"

std::unordered_map<std::uint32_t, SVoiceActivity> CountVoicesByResource(const std::vector<CNorvVoiceRecord>& voices) {
    std::unordered_map<std::uint32_t, SVoiceActivity> counts;
    for (const CNorvVoiceRecord& voice : voices) {
        if (voice.m_ulStatus != VOICE_STATUS_AUDIBLE && voice.m_ulStatus != VOICE_STATUS_VIRTUAL) continue;
        SVoiceActivity& activity = counts[static_cast<std::uint32_t>(voice.m_lResourceId)];
        ++(voice.m_ulStatus == VOICE_STATUS_AUDIBLE ? activity.nAudible : activity.nVirtual);
    }
    return counts;
}

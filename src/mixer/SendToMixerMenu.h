#pragma once
// The "Send to mixer" menu as data, for the lists that send resources to a mixer
// line: a popup per preset, an item per line, numbered from 9850 across all presets.

#include <cstddef>
#include <string>
#include <vector>

#include "mixer/ResourceMixerViewerDoc.h"

inline constexpr int ID_SEND_TO_MIXER_FIRST = 9850;

struct SSendToMixerItem {
    int nCommand;
    std::string csTitle;  // the line's name
};
struct SSendToMixerPopup {
    std::string csTitle;  // the preset's name
    std::vector<SSendToMixerItem> items;
};

std::vector<SSendToMixerPopup> BuildSendToMixerMenu(const CResourceMixerViewerDoc& document);

// The line a command of that menu stands for (and its preset), or null.
CMixerLineDoc* LineOfSendCommand(const CResourceMixerViewerDoc& document, int command,
                                 CResourceMixerPreset** preset = nullptr);

// Adds the resources to the end of the line, skipping those the preset holds
// already; the number added.
std::size_t SendResourcesToLine(CResourceMixerPreset& preset, CMixerLineDoc& line,
                                const std::vector<SMixerResource>& resources);

// The same from a list's "Send to Mixer": when anything was added, the mixer's
// window (if it has one) hears that its current preset changed, so that it shows
// the new modules; a mixer without a current preset has nothing to show.
std::size_t SendResourcesToMixer(CResourceMixerViewerDoc& document, CResourceMixerPreset& preset,
                                 CMixerLineDoc& line, const std::vector<SMixerResource>& resources);

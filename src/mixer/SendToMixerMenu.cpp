/*
 * Turns the mixer's presets and lines into menu data and back, and adds sent resources to a line.
 * Command numbers run on across presets in preset order, and LineOfSendCommand walks the same
 * order to undo the numbering, so both must see the same presets and lines.
 */
#include "mixer/SendToMixerMenu.h"

std::vector<SSendToMixerPopup> BuildSendToMixerMenu(const CResourceMixerViewerDoc& document) {
    std::vector<SSendToMixerPopup> menu;
    int command = ID_SEND_TO_MIXER_FIRST;
    for (std::size_t p = 0; p < document.PresetCount(); ++p) {
        const CResourceMixerPreset& preset = *document.PresetAt(p);
        SSendToMixerPopup popup{preset.Name(), {}};
        // The counter carries on from the previous preset, so each line in the whole mixer gets
        // its own command.
        for (std::size_t l = 0; l < preset.LineCount(); ++l) popup.items.push_back({command++, preset.LineAt(l)->Name()});
        menu.push_back(std::move(popup));
    }
    return menu;
}

CMixerLineDoc* LineOfSendCommand(const CResourceMixerViewerDoc& document, int command, CResourceMixerPreset** preset) {
    if (command < ID_SEND_TO_MIXER_FIRST) return nullptr;
    std::size_t rest = static_cast<std::size_t>(command - ID_SEND_TO_MIXER_FIRST);
    for (std::size_t p = 0; p < document.PresetCount(); ++p) {
        CResourceMixerPreset* candidate = document.PresetAt(p);
        if (rest < candidate->LineCount()) {
            if (preset) *preset = candidate;
            return candidate->LineAt(rest);
        }
        rest -= candidate->LineCount();
    }
    return nullptr;
}

std::size_t SendResourcesToLine(CResourceMixerPreset& preset, CMixerLineDoc& line,
                                const std::vector<SMixerResource>& resources) {
    std::size_t added = 0;
    for (const SMixerResource& resource : resources)
        if (preset.AddResource(&line, resource)) ++added;
    return added;
}

std::size_t SendResourcesToMixer(CResourceMixerViewerDoc& document, CResourceMixerPreset& preset,
                                 CMixerLineDoc& line, const std::vector<SMixerResource>& resources) {
    const std::size_t added = SendResourcesToLine(preset, line, resources);
    CResourceMixerPreset* current = document.CurrentPreset();
    // The message names the current preset even when the line belongs to another one.
    if (added && current && document.Window())
        document.Window()->PostMessage(WM_MIXER_PRESET_CHANGED, current->Id(), 0);
    return added;
}

#pragma once
// What the strips' controls do to the model, without the controls: the line's
// delta slider with its drag, and the volumes and deltas typed into the boxes.

#include <string>

#include "base/Prompt.h"
#include "mixer/MixerLineDoc.h"
#include "mixer/MixerModuleDoc.h"

// "Invalid volume ! The volume must be between -96.000000 [dB] and 0.000000 [dB]"
std::string InvalidVolumeText();

// A line strip's delta slider: while it is dragged the line is linked (so that its
// modules keep their differences) and each position moves the volumes by what it
// adds to the delta shown; released, it goes back to rest, the line's own link
// comes back and the volumes are clamped.
class CLineSliderDrag {
public:
    enum EMove { MOVE_TRACK, MOVE_FINAL, MOVE_OTHER };
    struct SShown {
        int nPosition;       // where the slider stands afterwards
        std::string csText;  // what the delta box shows
    };
    SShown Move(CMixerLineDoc& line, EMove move, int position);
    bool Dragging() const { return m_bDragging; }

private:
    bool m_bDragging = false;
    bool m_bRememberedLink = false;
    float m_rPrevious = 0.0f;
};

// A delta typed into a line's box: applied when valid, else the warning. The box
// then reads "0.00" either way.
bool ApplyTypedLineDelta(CMixerLineDoc& line, const std::string& text, IPrompt* prompt);
// A volume typed into a module's box or its "Volume [dB]" row: -96 to 0 dB, else
// the warning and the volume stays.
bool ApplyTypedVolume(CMixerModuleDoc& module, const std::string& text, IPrompt* prompt);

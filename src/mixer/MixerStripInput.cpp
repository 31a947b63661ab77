/*
 * Turns slider moves and typed text into changes to a line's or a module's volumes. A drag forces
 * the line's link on at its first move and restores it at the last. In between, each position
 * applies only what it adds to the delta, so the volumes move by the slider's total. Typed text is
 * parsed and checked against its range; it is then applied, or the warning goes to the prompt when
 * there is one.
 */
#include "mixer/MixerStripInput.h"

#include <cstdio>

#include "mixer/MixerVolume.h"

std::string InvalidVolumeText() {
    char text[128];
    std::snprintf(text, sizeof text, "Invalid volume ! The volume must be between %f [dB] and %f [dB]",
                  static_cast<double>(QV_MIN_DB), static_cast<double>(QV_MAX_DB));
    return text;
}

// MOVE_OTHER leaves any drag state untouched and only returns the rest view. Example: a drag from
// rest to 25 gives delta -1.9 and increment -1.9; moving on to 1 gives delta -3.9 and increment
// -2.0, so the volumes moved -3.9 in all.
CLineSliderDrag::SShown CLineSliderDrag::Move(CMixerLineDoc& line, EMove move, int position) {
    const SShown rest{QV_LINE_SLIDER_REST, LineDeltaText(0.0f)};
    if (move == MOVE_OTHER) return rest;
    if (!m_bDragging) {
        m_bRememberedLink = line.Linked();
        line.SetLinkedDuringDrag(true);
        m_bDragging = true;
    }
    const float delta = LineSliderDelta(position);
    const float increment = delta - m_rPrevious;
    m_rPrevious = delta;
    line.ApplyIncrement(increment);
    if (move == MOVE_TRACK) return {position, LineDeltaText(delta)};
    // Cleared so that the next drag's first increment counts from a delta of 0.
    m_rPrevious = 0.0f;
    line.SetLinkedDuringDrag(m_bRememberedLink);
    line.ApplyIncrement(0.0f);
    m_bDragging = false;
    return rest;
}

bool ApplyTypedLineDelta(CMixerLineDoc& line, const std::string& text, IPrompt* prompt) {
    float delta = 0.0f;
    if (!ParseLineDeltaText(text, &delta)) {
        if (prompt) prompt->Show(PROMPT_WARNING, InvalidVolumeText());
        return false;
    }
    line.ApplyIncrement(delta);
    return true;
}

bool ApplyTypedVolume(CMixerModuleDoc& module, const std::string& text, IPrompt* prompt) {
    float db = 0.0f;
    // Text that doesn't parse and numbers outside the range share one warning: "-96" is accepted,
    // "-96.5" is refused.
    if (!ParseDecibelText(text, &db) || db < QV_MIN_DB || db > QV_MAX_DB) {
        if (prompt) prompt->Show(PROMPT_WARNING, InvalidVolumeText());
        return false;
    }
    module.SetVolume(ToFixedDb(db));
    return true;
}

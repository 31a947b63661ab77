/*
 * Works out the mixer desk's pixel layout. Build places each visible line of a preset one band
 * below the previous one, with its module strips left to right after the line's own 81-pixel part.
 * The hit tests then search those stored places and the line and module pointers kept in them, so
 * Build must run again after lines, modules or display modes change. Control rectangles hang from
 * a strip's bottom edge and the mixer zone's left edge. The slider functions map between a pixel
 * row and a slider position in both directions with the same rounding.
 */
#include "mixer/MixerDesk.h"

#include <algorithm>

#include "mixer/ResourceMixerPreset.h"
#include "viewers/CellText.h"

namespace {

bool HasProperties(EDisplayMode mode) { return (mode & DISPLAY_MODE_PROPERTIES) != 0; }
bool HasMixer(EDisplayMode mode) { return (mode & DISPLAY_MODE_MIXER) != 0; }

SDeskRect At(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

}  // namespace

// Both zones: 16 + 250 + 77 + 10 = 353; mixer only: 93; properties only: 266.
int ModuleStripWidth(EDisplayMode mode) {
    return 16 + (HasProperties(mode) ? 250 : 0) + (HasMixer(mode) ? 77 : 0) +
           (HasProperties(mode) && HasMixer(mode) ? 10 : 0);
}

int MixerZoneLeft(const SDeskRect& strip, EDisplayMode mode) {
    // With properties shown, the mixer zone starts after the 8-pixel inset, the 250-pixel
    // properties panel and a 10-pixel gap.
    return strip.nLeft + (HasProperties(mode) ? 268 : 8);
}

int SliderPositionAt(const SDeskRect& slider, int y) {
    // The groove leaves 4 pixels at top and bottom, so its span is the height less 8. Rows outside
    // it are clamped to the ends, and adding span / 2 rounds to the nearest position. For a
    // 128-high slider the span is 120, and y = bottom − 64 gives fromBottom 60, the middle
    // position.
    const int span = slider.Height() - 8;
    const int fromBottom = std::clamp(slider.nBottom - 4 - y, 0, span);
    return QV_SLIDER_MIN + (fromBottom * (QV_SLIDER_MAX - QV_SLIDER_MIN) + span / 2) / span;
}

SDeskRect SliderThumbRect(const SDeskRect& slider, int position) {
    // Rounded as SliderPositionAt rounds: the thumb's middle is where its position is taken.
    const int steps = QV_SLIDER_MAX - QV_SLIDER_MIN;
    // The inverse of SliderPositionAt: the row sits from the bottom in proportion to the position,
    // rounded to the nearest pixel.
    const int y = slider.nBottom - 4 - ((position - QV_SLIDER_MIN) * (slider.Height() - 8) + steps / 2) / steps;
    return {slider.nLeft, y - 4, slider.nRight, y + 5};
}

SDeskRect ModuleControlRect(const SDeskRect& strip, EDisplayMode mode, EModuleControl control) {
    const int r = strip.nRight, t = strip.nTop, b = strip.nBottom;
    const int x = MixerZoneLeft(strip, mode);
    switch (control) {
        // The remove and display-mode buttons sit at the top-right corner in every mode; the other
        // controls depend on which zones the mode shows.
        case MODULE_REMOVE: return At(r - 12, t + 3, 8, 8);
        case MODULE_DISPLAY_MODE: return At(r - 22, t + 3, 8, 8);
        case MODULE_PROPERTIES: return HasProperties(mode) ? At(strip.nLeft + 8, b - 179, 250, 171) : SDeskRect{};
        default: break;
    }
    if (!HasMixer(mode)) return {};
    switch (control) {
        case MODULE_VOLUME_EDIT: return At(x + 24, b - 171, 47, 20);
        // The slider runs from b − 144 to b − 16, so its groove ends 20 pixels above the strip's
        // bottom.
        case MODULE_VOLUME_SLIDER: return At(x + 25, b - 144, 18, 128);
        case MODULE_LAMP: return At(x + 44, b - 141, 11, 11);
        case MODULE_ACTIVITY: return At(x + 58, b - 141, 14, 11);
        case MODULE_SOLO: return At(x + 44, b - 127, 11, 11);
        case MODULE_MUTE: return At(x + 58, b - 127, 11, 11);
        case MODULE_SAVE: return At(x + 44, b - 113, 11, 11);
        case MODULE_RESTORE: return At(x + 58, b - 113, 11, 11);
        case MODULE_PLUS: return At(x + 44, b - 99, 11, 11);
        case MODULE_MINUS: return At(x + 58, b - 99, 11, 11);
        default: return {};
    }
}

SDeskRect LineControlRect(const SDeskRect& line, ELineControl control) {
    const int l = line.nLeft, b = line.nBottom;
    switch (control) {
        // Line controls are measured from the line strip's left edge, since a line has no zones.
        case LINE_DELTA_EDIT: return At(l + 17, b - 171, 47, 20);
        case LINE_DELTA_SLIDER: return At(l + 18, b - 144, 18, 128);
        case LINE_LAMP: return At(l + 37, b - 141, 11, 11);
        case LINE_MUTE: return At(l + 37, b - 127, 11, 11);
        case LINE_LINK: return At(l + 37, b - 113, 11, 11);
        default: return {};
    }
}

void CMixerDesk::Build(const CResourceMixerPreset* preset) {
    m_lines.clear();
    int widest = 0;
    int y = 1;
    // Hidden lines are skipped and take no band, so y grows only for shown lines. Two shown lines
    // stand at y = 1 and y = 203, and the scroll height is 202 × 2 + 202 = 606.
    for (std::size_t i = 0; preset && i < preset->LineCount(); ++i) {
        CMixerLineDoc* line = preset->LineAt(i);
        if (!line->Visible()) continue;
        SLinePlace place{line, {}, {}};
        int x = QV_DESK_LINE_WIDTH;
        for (CMixerModuleDoc* module : line->Modules()) {
            const int width = ModuleStripWidth(module->DisplayMode());
            place.modules.push_back({module, At(x, y, width, QV_DESK_STRIP_HEIGHT)});
            x += width;
        }
        place.rect = At(0, y, x, QV_DESK_STRIP_HEIGHT);
        widest = std::max(widest, x);
        m_lines.push_back(std::move(place));
        y += QV_DESK_BAND;
    }
    // With no preset or no visible line, the desk is 162 wide and 202 high.
    m_nScrollWidth = widest + QV_DESK_MARGIN_RIGHT;
    m_nScrollHeight = QV_DESK_BAND * static_cast<int>(m_lines.size()) + QV_DESK_BAND;
}

// A strip is 201 high within a 202 band, so one pixel row between lines belongs to no line and
// answers null.
const SLinePlace* CMixerDesk::LineAt(int x, int y) const {
    for (const SLinePlace& line : m_lines)
        if (line.rect.Contains(x, y)) return &line;
    return nullptr;
}

const SLinePlace* CMixerDesk::LineOf(const CMixerLineDoc* line) const {
    for (const SLinePlace& place : m_lines)
        if (place.pLine == line) return &place;
    return nullptr;
}

const SModulePlace* CMixerDesk::ModuleAt(int x, int y) const {
    const SLinePlace* line = LineAt(x, y);
    if (!line) return nullptr;
    // The strips follow each other from left to right.
    const auto it = std::upper_bound(line->modules.begin(), line->modules.end(), x,
                                     [](int px, const SModulePlace& m) { return px < m.rect.nRight; });
    return it != line->modules.end() && it->rect.Contains(x, y) ? &*it : nullptr;
}

const SModulePlace* CMixerDesk::ModuleOf(const CMixerModuleDoc* module) const {
    for (const SLinePlace& line : m_lines)
        for (const SModulePlace& place : line.modules)
            if (place.pModule == module) return &place;
    return nullptr;
}

const SModulePlace* CMixerDesk::HeaderAt(int x, int y) const {
    const SModulePlace* place = ModuleAt(x, y);
    return place && y < place->rect.nTop + QV_DESK_HEADER ? place : nullptr;
}

int DeskInsertionIndex(const SLinePlace& line, int x, const CMixerModuleDoc* dragged) {
    // A point over the line's own part puts the module first.
    if (x <= line.rect.nLeft + QV_DESK_LINE_WIDTH) return -1;
    int r = -1;
    for (std::size_t i = 0; i < line.modules.size(); ++i) {
        const SModulePlace& strip = line.modules[i];
        const int d = strip.rect.nLeft, c = strip.rect.nRight, m = d + (c - d) / 2;
        if (strip.pModule != dragged) {
            // r is the index of the last other strip already passed, starting at -1. The left half
            // of a strip puts the module before it, and the right half after it. With strips at
            // [81,134) and [134,187) and nothing dragged, x = 100 gives -1, x = 120 gives 0 and x
            // = 150 gives 0.
            if (d <= x && x <= m) return r;
            if (m < x && x < c) return r + 1;
            r += 1;
        } else {
            // The dragged strip itself is not counted, so pointing at it keeps its slot r. When it
            // is the last strip, any point past it also answers r rather than QV_DESK_APPEND.
            if (d <= x && x <= c) return r;
            if (i + 1 == line.modules.size()) return r;
        }
    }
    return QV_DESK_APPEND;
}

std::string ShortenTitle(const std::string& title, const std::function<int(const std::string&)>& width) {
    std::string shown = title;
    std::string working = title;
    // Each pass drops two more characters and adds "...": a too-wide "ABCDEFG" becomes "ABCDE...",
    // then "ABC...". Once the text runs out, "..." is returned even if still too wide.
    while (width(shown) >= QV_DESK_TITLE_WIDTH && !working.empty()) {
        working.resize(working.size() >= 2 ? working.size() - 2 : 0);
        shown = working + "...";
    }
    return shown;
}

std::string ModuleTitle(const CMixerModuleDoc& module) {
    const SMixerResource& r = module.Resource();
    // A resource without a name is titled by its id in hexadecimal.
    if (!r.csResourceName.empty()) return r.csResourceName;
    return "Res ID=" + ShortHexCell(r.ulResourceId);
}

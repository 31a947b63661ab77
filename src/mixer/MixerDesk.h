#pragma once
// The mixer desk's geometry, without any widget: where each visible line's strip
// and each module's strip stands, the controls inside them, what lies under a
// point, where a dragged module strip would go, and a module title shortened to
// the width its column has. The desk view paints and hit-tests with these.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mixer/MixerModuleDoc.h"

class CMixerLineDoc;
class CResourceMixerPreset;

inline constexpr int QV_DESK_LINE_WIDTH = 81;     // a line strip's own part
inline constexpr int QV_DESK_STRIP_HEIGHT = 201;  // every strip
inline constexpr int QV_DESK_BAND = 202;          // a strip and the gap below it
inline constexpr int QV_DESK_HEADER = 15;         // the header a drag starts in
inline constexpr int QV_DESK_TITLE_WIDTH = 154;   // a title must be narrower
inline constexpr int QV_DESK_MARGIN_RIGHT = 162;  // room beside the widest line
inline constexpr int QV_DESK_APPEND = 0x7FFFFFFF;

struct SDeskRect {
    int nLeft = 0, nTop = 0, nRight = 0, nBottom = 0;
    int Width() const { return nRight - nLeft; }
    int Height() const { return nBottom - nTop; }
    bool Empty() const { return nRight <= nLeft || nBottom <= nTop; }
    // Left and top edges inside, right and bottom outside.
    bool Contains(int x, int y) const { return x >= nLeft && x < nRight && y >= nTop && y < nBottom; }
    bool operator==(const SDeskRect&) const = default;
};

// A module strip's width: 16, plus 250 with the properties zone, plus 77 with the
// mixer zone, plus 10 with both.
int ModuleStripWidth(EDisplayMode mode);

enum EModuleControl : int {
    MODULE_REMOVE,
    MODULE_DISPLAY_MODE,
    MODULE_PROPERTIES,
    MODULE_VOLUME_EDIT,
    MODULE_VOLUME_SLIDER,
    MODULE_LAMP,
    MODULE_SOLO,
    MODULE_MUTE,
    MODULE_SAVE,
    MODULE_RESTORE,
    MODULE_PLUS,
    MODULE_MINUS,
    MODULE_ACTIVITY,  // beside the lamp: the resource's audible and virtual voices
    MODULE_CONTROL_COUNT,
};
enum ELineControl : int {
    LINE_DELTA_EDIT,
    LINE_DELTA_SLIDER,
    LINE_LAMP,
    LINE_MUTE,
    LINE_LINK,
    LINE_CONTROL_COUNT,
};

// A control of a strip standing at strip; empty when its zone is not shown.
SDeskRect ModuleControlRect(const SDeskRect& strip, EDisplayMode mode, EModuleControl control);
SDeskRect LineControlRect(const SDeskRect& line, ELineControl control);
// The mixer zone's left edge X (L + 8, or L + 268 with both zones).
int MixerZoneLeft(const SDeskRect& strip, EDisplayMode mode);

// A vertical slider's positions run from QV_SLIDER_MIN at the bottom to
// QV_SLIDER_MAX at the top of its groove, 4 pixels inside the control.
int SliderPositionAt(const SDeskRect& slider, int y);
// The thumb standing at position: 9 pixels high, across the control, its middle
// (top + 4) where SliderPositionAt finds that position.
SDeskRect SliderThumbRect(const SDeskRect& slider, int position);

struct SModulePlace {
    CMixerModuleDoc* pModule;
    SDeskRect rect;
};
struct SLinePlace {
    CMixerLineDoc* pLine;
    SDeskRect rect;  // the full width: its own part and its module strips
    std::vector<SModulePlace> modules;
    SDeskRect OwnPart() const { return {rect.nLeft, rect.nTop, rect.nLeft + QV_DESK_LINE_WIDTH, rect.nBottom}; }
};

class CMixerDesk {
public:
    // The visible lines of the preset (none: an empty desk), top to bottom.
    void Build(const CResourceMixerPreset* preset);
    const std::vector<SLinePlace>& Lines() const { return m_lines; }
    // Width: the widest line + 162; height: 202 per line + 202.
    int ScrollWidth() const { return m_nScrollWidth; }
    int ScrollHeight() const { return m_nScrollHeight; }

    const SLinePlace* LineAt(int x, int y) const;
    const SLinePlace* LineOf(const CMixerLineDoc* line) const;
    const SModulePlace* ModuleAt(int x, int y) const;
    const SModulePlace* ModuleOf(const CMixerModuleDoc* module) const;
    // The module strip whose header (its top 15 pixels) holds the point.
    const SModulePlace* HeaderAt(int x, int y) const;

private:
    std::vector<SLinePlace> m_lines;
    int m_nScrollWidth = QV_DESK_MARGIN_RIGHT;
    int m_nScrollHeight = QV_DESK_BAND;
};

// Where the dragged module would go in the line under x: -1 first, k after the
// k-th of the other strips, QV_DESK_APPEND last.
int DeskInsertionIndex(const SLinePlace& line, int x, const CMixerModuleDoc* dragged);

// The title as shown: two characters less at a time, then "...", until narrower
// than 154 pixels by width.
std::string ShortenTitle(const std::string& title, const std::function<int(const std::string&)>& width);
// The resource name, or "Res ID=0X..." for a resource without one.
std::string ModuleTitle(const CMixerModuleDoc& module);

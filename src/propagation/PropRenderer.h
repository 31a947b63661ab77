#pragma once
// Draws a propagation scene snapshot through IPropDraw: the ground grid, then the
// zones with their walls and occluders, the portals, the sound objects with their
// paths and positions, and the microphone, in fixed colours, widths and patterns.

#include <cstdint>
#include <set>

#include "propagation/PropDraw.h"
#include "propagation/PropMatrix.h"
#include "propagation/PropScene.h"

enum EPropWallDisplay : int { PROP_WALLS_2D = 0, PROP_WALLS_3D = 1, PROP_WALLS_WIREFRAME = 2 };

// A viewport's drawing flags, as its toolbar sets them.
struct SPropViewFlags {
    bool bShowPortals = true;
    bool bShowOccluders = true;
    bool bDebugInfo = true;  // labels
    bool bLinkSources = true;
    bool bGrid = true;
    int nWallDisplay = PROP_WALLS_3D;
    friend bool operator==(const SPropViewFlags&, const SPropViewFlags&) = default;
};

using CPropZoneSet = std::set<std::int32_t>;

struct SPropColor {
    float r, g, b;
    friend bool operator==(const SPropColor&, const SPropColor&) = default;
};

// An object's colour from its id.
SPropColor PropObjectColor(std::int32_t objectId);

// The grid of 20 × 20 units around the camera's position, snapped to whole units.
void DrawPropGrid(IPropDraw& draw, const SPropVec3& centre);

// Everything but the grid; nothing without a zone. Labels only with debug info.
// With a static key (non-zero), the zones and portals are drawn through the drawing's
// cache under that key: the caller makes the key change with everything they show
// (the scene's geometry generation, the flags, the zone sets, the current zone).
void DrawPropScene(IPropDraw& draw, const CPROPSceneSnapshot& scene, const SPropViewFlags& flags,
                   const CPropZoneSet& hidden, const CPropZoneSet& selected, std::uint64_t staticKey = 0);

#pragma once
// What "Fit" frames: the extent of the whole scene, and how tall a label stands on
// screen. Labels are as big in the world as the renderer asks (a size of 0.1 is a
// tenth of a display unit), so they grow and shrink with the view; one too small to
// read is left out rather than piled onto its neighbours.

#include "propagation/PropMatrix.h"
#include "propagation/PropScene.h"

struct SPropBounds {
    SPropVec3 low, high;
    bool bEmpty = true;

    void Add(float x, float y, float z);
};

// Every zone's vertices at its bottom and top heights, every portal, every sound
// object's positions and path vertices, and the microphone, in engine units.
SPropBounds PropSceneBounds(const CPROPSceneSnapshot& scene);

// Labels shorter on screen than this are not drawn; taller ones are drawn this tall.
inline constexpr float QV_PROP_LABEL_MIN_PIXELS = 7.0f;
inline constexpr float QV_PROP_LABEL_MAX_PIXELS = 28.0f;

// The height in pixels of a label of world height size at anchor (display units):
// the length on screen of size along the view's up direction; 0 when the anchor is
// behind the camera or nothing finite comes out.
float PropLabelPixels(const CPropMatrix& projection, const CPropMatrix& view, const SPropVec3& anchor, float size,
                      int width, int height);

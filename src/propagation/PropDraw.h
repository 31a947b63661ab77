#pragma once
// What the propagation renderer draws with: the few fixed-function operations it
// needs, so the GL viewport implements them with GL and tests record them.
// Coordinates are display units (engine units / 100).

#include <cstdint>
#include <string>

enum EPropPrimitive : int { PROP_LINES, PROP_LINE_STRIP, PROP_LINE_LOOP, PROP_QUADS };

struct IPropDraw {
    virtual void SetColor(float r, float g, float b, float a) = 0;
    virtual void SetLineWidth(float width) = 0;
    // Dashed lines: factor and 16-bit pattern as glLineStipple takes them.
    virtual void SetStipple(bool on, int factor, std::uint16_t pattern) = 0;
    virtual void SetDepthWrites(bool on) = 0;
    // Filled polygons, or their outlines only (the wireframe wall display).
    virtual void SetPolygonFill(bool filled) = 0;
    virtual void Begin(EPropPrimitive primitive) = 0;
    virtual void Vertex(float x, float y, float z) = 0;
    virtual void End() = 0;
    // A text anchored at a point, its height size units (drawn over the picture).
    virtual void Label(const std::string& text, float x, float y, float z, float size) = 0;
    // A part of the picture that stays the same while the key does (the zones and
    // portals while only objects move). True: it was drawn again from a cache, and
    // its calls are skipped; false: make the calls, then EndCached.
    virtual bool DrawCached(std::uint64_t) { return false; }
    virtual void EndCached() {}

protected:
    ~IPropDraw() = default;
};

/*
 * Accumulates an axis-aligned box over a scene snapshot and measures how tall a label appears on
 * screen. The box grows one point at a time and skips non-finite points. The label height projects
 * the anchor and a point size units above it along the view's up axis through the same matrices
 * used for drawing.
 */
#include "propagation/PropFit.h"

#include <algorithm>
#include <cmath>

void SPropBounds::Add(float x, float y, float z) {
    // A NaN or infinite coordinate would spoil every later min and max, so the whole point is
    // dropped.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    if (bEmpty) {
        low = high = {x, y, z};
        bEmpty = false;
        return;
    }
    low = {std::min(low.x, x), std::min(low.y, y), std::min(low.z, z)};
    high = {std::max(high.x, x), std::max(high.y, y), std::max(high.z, z)};
}

SPropBounds PropSceneBounds(const CPROPSceneSnapshot& scene) {
    SPropBounds bounds;
    for (const auto& zone : scene.Zones())
        for (const CPropZoneVertex& v : zone->vertices) {
            bounds.Add(v.m_rX, v.m_rY, zone->rBottomHeight);
            bounds.Add(v.m_rX, v.m_rY, zone->rTopHeight);
        }
    for (const CPROPPortal& portal : scene.Portals())
        for (const CVec2& p : {portal.record.m_point1, portal.record.m_point2}) {
            bounds.Add(p.x, p.y, portal.record.m_rBottomHeight);
            bounds.Add(p.x, p.y, portal.record.m_rTopHeight);
        }
    for (const CPROPObject& object : scene.Objects()) {
        bounds.Add(object.m_physicalPosition.x, object.m_physicalPosition.y, object.m_physicalPosition.z);
        bounds.Add(object.m_virtualPosition.x, object.m_virtualPosition.y, object.m_virtualPosition.z);
        // The counts come from the record and are clamped, so indexing stays inside the fixed path
        // arrays.
        const std::uint32_t paths = std::min<std::uint32_t>(object.m_ulPathCount, PROP_MAX_PATHS);
        for (std::uint32_t p = 0; p < paths; ++p) {
            const std::uint32_t vertices = std::min<std::uint32_t>(object.m_ulVertexCount[p], PROP_MAX_PATH_VERTICES);
            for (std::uint32_t i = 0; i < vertices; ++i)
                bounds.Add(object.m_pathVertices[p][i].x, object.m_pathVertices[p][i].y, object.m_pathVertices[p][i].z);
        }
    }
    // A finite microphone position is enough to make the bounds non-empty, even for an empty
    // scene.
    const CVec3& mic = scene.Microphone().position;
    bounds.Add(mic.x, mic.y, mic.z);
    return bounds;
}

float PropLabelPixels(const CPropMatrix& projection, const CPropMatrix& view, const SPropVec3& anchor, float size,
                      int width, int height) {
    // The view's up direction in the world: its second row (the matrix is column-major).
    const float* m = view.Data();
    // The rows of the upper 3 × 3 are the camera axes in world space, so row 1 is up.
    const SPropVec3 up{m[1], m[5], m[9]};
    const SPropVec3 top{anchor.x + up.x * size, anchor.y + up.y * size, anchor.z + up.z * size};
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!PropProjectToWindow(projection, view, anchor, width, height, &x0, &y0) ||
        !PropProjectToWindow(projection, view, top, width, height, &x1, &y1))
        return 0.0f;
    // For example, anchor and top landing at (100, 200) and (100, 185) give 15 pixels.
    const float pixels = std::hypot(x1 - x0, y1 - y0);
    return std::isfinite(pixels) ? pixels : 0.0f;
}

/*
 * Turns a scene snapshot into calls on IPropDraw. DrawPropScene builds a CSceneDrawer over the
 * caller's flags and hands it each visible zone, then the portals, the objects and the microphone.
 * The drawer divides every engine coordinate by kScale and sets its own colour, line width and
 * stipple before each shape. Zones and portals may come from the drawing's cache under a static
 * key, while objects and the microphone are drawn again on every call. DrawPropGrid is drawn apart
 * from the scene, and PropObjectColor gives each object a colour from its id.
 */
#include "propagation/PropRenderer.h"

#include <algorithm>
#include <cmath>

#include "viewers/CellText.h"

namespace {

// Every engine coordinate and height is divided by this before drawing, so a vertex at x = 250
// lands at 2.5.
constexpr float kScale = 100.0f;  // engine units per display unit
constexpr float kMarker = 0.004f;
constexpr float kMicMarker = 0.005f;
constexpr float kLabelSize = 0.1f;
constexpr std::uint16_t kDashes = 0x0F0F;
constexpr std::uint16_t kDots = 0x8888;

// Holds references to the caller's draw interface and flags, so it must not outlive either of
// them.
class CSceneDrawer {
public:
    CSceneDrawer(IPropDraw& draw, const SPropViewFlags& flags) : m_draw(draw), m_flags(flags) {}

    // Every label goes through here, so the debug-info flag hides them all at once.
    void Label(const std::string& text, float x, float y, float z) {
        if (m_flags.bDebugInfo) m_draw.Label(text, x, y, z, kLabelSize);
    }

    // An outline square of side size centred on (x, y) at height z; a size of 0.004 puts each
    // corner 0.002 from the centre along each axis.
    void Square(float x, float y, float z, float size) {
        const float h = size / 2;
        m_draw.Begin(PROP_LINE_LOOP);
        m_draw.Vertex(x + h, y + h, z);
        m_draw.Vertex(x + h, y - h, z);
        m_draw.Vertex(x - h, y - h, z);
        m_draw.Vertex(x - h, y + h, z);
        m_draw.End();
    }

    void Triangle(float x, float y, float z, float size) {
        const float h = size / 2;
        m_draw.Begin(PROP_LINE_LOOP);
        m_draw.Vertex(x + h, y - h, z);
        m_draw.Vertex(x - h, y - h, z);
        m_draw.Vertex(x, y + h, z);
        m_draw.End();
    }

    void Line(float x1, float y1, float z1, float x2, float y2, float z2) {
        m_draw.Begin(PROP_LINES);
        m_draw.Vertex(x1, y1, z1);
        m_draw.Vertex(x2, y2, z2);
        m_draw.End();
    }

    // A wall of a zone between two of its vertices, from top to bottom.
    void Wall(const CPropZoneVertex& a, const CPropZoneVertex& b, float bottom, float top) {
        // Emits four vertices only, with no Begin or End: the caller opens the quad batch, so many
        // walls can share one batch.
        m_draw.Vertex(a.m_rX / kScale, a.m_rY / kScale, top);
        m_draw.Vertex(b.m_rX / kScale, b.m_rY / kScale, top);
        m_draw.Vertex(b.m_rX / kScale, b.m_rY / kScale, bottom);
        m_draw.Vertex(a.m_rX / kScale, a.m_rY / kScale, bottom);
    }

    // In 2D mode, walls are flat outlines at the zone's bottom height; otherwise they are
    // translucent quads from bottom to top. The current zone gets a thicker line, and selection
    // tints it red.
    void Zone(const CPROPZone& zone, bool current, bool selected) {
        const bool threeD = m_flags.nWallDisplay != PROP_WALLS_2D;
        m_draw.SetLineWidth(current ? 3.0f : 1.0f);
        // Opaque in 2D; in 3D the current zone's walls get 0.3 and the others 0.2.
        const float a = !threeD ? 1.0f : current ? 0.3f : 0.2f;
        if (current && selected) m_draw.SetColor(1, 0.5f, 0.5f, a);
        else if (current) m_draw.SetColor(1, 1, 1, a);
        else if (selected) m_draw.SetColor(0.7f, 0.35f, 0.35f, a);
        else m_draw.SetColor(0.7f, 0.7f, 0.7f, a);
        const float bottom = zone.rBottomHeight / kScale, top = zone.rTopHeight / kScale;
        const auto& v = zone.vertices;
        if (!threeD) {
            for (const CPropWallLine& line : zone.wallLines) {
                m_draw.Begin(PROP_LINE_STRIP);
                for (std::uint32_t k = 0; k < line.m_ulVertexCount; ++k) {
                    // The index stays inside vertices because FromRecord dropped every wall line
                    // that reached past them.
                    const CPropZoneVertex& p = v[line.m_ulFirstVertex + k];
                    m_draw.Vertex(p.m_rX / kScale, p.m_rY / kScale, bottom);
                }
                // The count test matters because FromRecord keeps an empty line whose first index
                // equals the vertex count, and v[first] would then be past the end.
                if (line.m_ulClosed && line.m_ulVertexCount > 0) {
                    const CPropZoneVertex& p = v[line.m_ulFirstVertex];
                    m_draw.Vertex(p.m_rX / kScale, p.m_rY / kScale, bottom);
                }
                m_draw.End();
            }
            if (!m_flags.bShowOccluders) return;
            for (const CPropOccluder& o : zone.occluders) {
                const CPropZoneVertex &pa = v[o.m_ulVertexA], &pb = v[o.m_ulVertexB];
                m_draw.SetStipple(true, 1, kDashes);
                // Occlusion 0 gives blue (0, 0, 1), 1 gives yellow (1, 1, 0), and values between
                // blend the two.
                m_draw.SetColor(o.m_rOcclusion, o.m_rOcclusion, 1 - o.m_rOcclusion, 1);
                Line(pa.m_rX / kScale, pa.m_rY / kScale, bottom, pb.m_rX / kScale, pb.m_rY / kScale, bottom);
                // Stipple goes off after each dashed line so that later lines come out solid.
                m_draw.SetStipple(false, 1, kDashes);
                Label(FormatCell("Dyn.Op Id [0x%x]", static_cast<unsigned>(o.m_lOccluderId)),
                      (pa.m_rX + pb.m_rX) / 2 / kScale, (pa.m_rY + pb.m_rY) / 2 / kScale, bottom);
            }
            return;
        }
        // Depth writes stay off for all of this zone's translucent quads and are turned back on at
        // the end.
        m_draw.SetDepthWrites(false);
        for (const CPropWallLine& line : zone.wallLines) {
            if (line.m_ulVertexCount == 0) continue;
            // The empty case is skipped above because first + 0 - 1 would wrap: with first 0, last
            // would become 0xFFFFFFFF.
            const std::uint32_t first = line.m_ulFirstVertex, last = first + line.m_ulVertexCount - 1;
            m_draw.Begin(PROP_QUADS);
            // One quad per consecutive pair: a line of 4 vertices gives 3 walls, plus a fourth
            // from last back to first when the line is closed.
            for (std::uint32_t k = first; k < last; ++k) Wall(v[k], v[k + 1], bottom, top);
            if (line.m_ulClosed) Wall(v[first], v[last], bottom, top);
            m_draw.End();
        }
        if (m_flags.bShowOccluders) {
            for (const CPropOccluder& o : zone.occluders) {
                const CPropZoneVertex &pa = v[o.m_ulVertexA], &pb = v[o.m_ulVertexB];
                m_draw.SetColor(o.m_rOcclusion, o.m_rOcclusion, 1 - o.m_rOcclusion, 0.2f);
                m_draw.Begin(PROP_QUADS);
                Wall(pa, pb, bottom, top);
                m_draw.End();
                Label(FormatCell("Dyn.Op Id [0x%x]", static_cast<unsigned>(o.m_lOccluderId)),
                      (pa.m_rX + pb.m_rX) / 2 / kScale, (pa.m_rY + pb.m_rY) / 2 / kScale, 0);
            }
        }
        m_draw.SetDepthWrites(true);
    }

    // Portals are green. In 3D and wireframe they are a translucent quad from bottom to top; in 2D
    // they are end squares, a label and a dashed line at the top height.
    void Portal(const CPROPPortal& portal) {
        const CPropPortalRecord& p = portal.record;
        const float x1 = p.m_point1.x / kScale, y1 = p.m_point1.y / kScale;
        const float x2 = p.m_point2.x / kScale, y2 = p.m_point2.y / kScale;
        const float bottom = p.m_rBottomHeight / kScale, top = p.m_rTopHeight / kScale;
        m_draw.SetLineWidth(1);
        if (m_flags.nWallDisplay != PROP_WALLS_2D) {
            m_draw.SetDepthWrites(false);
            m_draw.SetColor(0, 1, 0, 0.2f);
            m_draw.Begin(PROP_QUADS);
            m_draw.Vertex(x1, y1, bottom);
            m_draw.Vertex(x2, y2, bottom);
            m_draw.Vertex(x2, y2, top);
            m_draw.Vertex(x1, y1, top);
            m_draw.End();
            m_draw.SetDepthWrites(true);
            return;
        }
        m_draw.SetColor(0, 1, 0, 1);
        Square(x1, y1, top, kMarker);
        Square(x2, y2, top, kMarker);
        Label(FormatCell("Portal Id [0x%x]", static_cast<unsigned>(portal.lPortalId)), (x1 + x2) / 2, (y1 + y2) / 2,
              top);
        m_draw.SetStipple(true, 1, kDashes);
        Line(x1, y1, top, x2, y2, top);
        m_draw.SetStipple(false, 1, kDashes);
    }

    void Object(const CPROPObject& object) {
        const SPropColor c = PropObjectColor(object.m_lObjectId);
        m_draw.SetColor(c.r, c.g, c.b, 1);
        // Both counts are capped at the fixed array sizes, so a large count in the record never
        // reads past m_pathVertices.
        const std::uint32_t paths = std::min(object.m_ulPathCount, PROP_MAX_PATHS);
        for (std::uint32_t i = 0; i < paths; ++i) {
            m_draw.Begin(PROP_LINE_STRIP);
            for (std::uint32_t k = 0; k < std::min(object.m_ulVertexCount[i], PROP_MAX_PATH_VERTICES); ++k) {
                const CVec3& p = object.m_pathVertices[i][k];
                m_draw.Vertex(p.x / kScale, p.y / kScale, p.z / kScale);
            }
            m_draw.End();
        }
        // Markers and labels need a vertex on the first path; the dotted link below depends only
        // on bLinkSources.
        const bool placed = paths > 0 && object.m_ulVertexCount[0] > 0;
        const CVec3& physical = object.m_physicalPosition;
        const CVec3& apparent = object.m_virtualPosition;
        if (placed) {
            Square(physical.x / kScale, physical.y / kScale, physical.z / kScale, kMarker);
            Label(FormatCell(" Obj[0x%x]", static_cast<unsigned>(object.m_lObjectId)), physical.x / kScale + 0.002f,
                  physical.y / kScale, physical.z / kScale);
        }
        m_draw.SetLineWidth(2);
        if (placed) {
            // Each channel is multiplied by 1.2 and capped at 1, so 0.6 becomes 0.72 and 0.9
            // becomes 1.
            m_draw.SetColor(std::min(c.r * 1.2f, 1.0f), std::min(c.g * 1.2f, 1.0f), std::min(c.b * 1.2f, 1.0f), 1);
            Triangle(apparent.x / kScale, apparent.y / kScale, apparent.z / kScale, kMarker);
            Label(FormatCell("Obj[0x%x]'", static_cast<unsigned>(object.m_lObjectId)), apparent.x / kScale + 0.002f,
                  apparent.y / kScale, apparent.z / kScale);
        }
        m_draw.SetLineWidth(1);
        if (m_flags.bLinkSources) {
            m_draw.SetStipple(true, 1, kDots);
            Line(physical.x / kScale, physical.y / kScale, physical.z / kScale, apparent.x / kScale,
                 apparent.y / kScale, apparent.z / kScale);
            m_draw.SetStipple(false, 1, kDots);
        }
    }

    // Draws a red square at the position and, when the direction has a usable length, an arrow
    // along it with two head arms.
    void Microphone(const SPropMicrophone& mic) {
        const CVec3& p = mic.position;
        m_draw.SetLineWidth(3);
        m_draw.SetColor(1, 0, 0, 1);
        Square(p.x / kScale, p.y / kScale, p.z / kScale, kMicMarker);
        const float length = std::hypot(mic.direction.x, mic.direction.y);
        // Without a direction the square alone shows the microphone.
        if (!(length > 0.0f) || !std::isfinite(length)) return;
        // Normalised, so the shaft is always 1 engine unit long (0.01 once scaled).
        const float dx = mic.direction.x / length, dy = mic.direction.y / length;
        const auto turned = [&](float b, float* x, float* y) {
            float c;
            // c is the angle of (dx, dy). The case dx = 0 is handled on its own, so that dy / dx
            // is never formed with a zero divisor.
            if (dx != 0) c = std::atan(dy / dx) + (dx < 0 ? 3.1415927f : 0.0f);
            else c = dy > 0 ? 1.5707964f : 4.712389f;
            const float size = 0.7f;  // |0.7 d| with d of length 1
            *x = size * std::cos(c + b);
            *y = size * std::sin(c + b);
        };
        // The arm ends lie at 0.7 of the direction, turned the same small angle each way, so each
        // arm runs back from the tip beside the shaft.
        float h1x, h1y, h2x, h2y;
        turned(-0.19634955f, &h1x, &h1y);
        turned(0.19634955f, &h2x, &h2y);
        m_draw.SetLineWidth(1);
        const float z = p.z / kScale;
        Line(p.x / kScale, p.y / kScale, z, (p.x + dx) / kScale, (p.y + dy) / kScale, z);
        Line((p.x + dx) / kScale, (p.y + dy) / kScale, z, (p.x + h1x) / kScale, (p.y + h1y) / kScale, z);
        Line((p.x + dx) / kScale, (p.y + dy) / kScale, z, (p.x + h2x) / kScale, (p.y + h2y) / kScale, z);
    }

private:
    IPropDraw& m_draw;
    const SPropViewFlags& m_flags;
};

}  // namespace

// For non-negative ids, a lies in [0, 42]. Red rises from 0.5 as a grows, blue falls to 0.5, and
// green is 0.5 up to a = 21 and 1 above it. For example, id 80 gives a = 10 and roughly (0.62,
// 0.5, 0.88). Ids that differ only in their low three bits share a colour.
SPropColor PropObjectColor(std::int32_t objectId) {
    const int a = (objectId >> 3) % 43;  // negative for negative ids, as the remainder's sign follows
    return {static_cast<float>(a) / 43.0f * 0.5f + 0.5f, a <= 21 ? 0.5f : 1.0f,
            static_cast<float>(43 - a) / 43.0f * 0.5f + 0.5f};
}

void DrawPropGrid(IPropDraw& draw, const SPropVec3& centre) {
    constexpr float kStep = 0.1f;
    draw.SetLineWidth(1);
    draw.SetDepthWrites(false);
    // Snapped down to whole units, so the grid stays still while the camera moves within one unit.
    // A non-finite centre draws no lines.
    const float ox = std::floor(centre.x / 1.0f), oy = std::floor(centre.y / 1.0f);
    // Each call adds a line along y at ox + at and a line along x at oy + at, both spanning -10 to
    // +10 around the snapped origin, at height 0.
    const auto lines = [&](int i) {
        const float at = static_cast<float>(i) * kStep;
        draw.Vertex(ox + at, oy - 10, 0);
        draw.Vertex(ox + at, oy + 10, 0);
        draw.Vertex(ox - 10, oy + at, 0);
        draw.Vertex(ox + 10, oy + at, 0);
    };
    if (std::isfinite(ox) && std::isfinite(oy)) {
        draw.SetColor(0.3f, 0.3f, 0.3f, 1);
        draw.Begin(PROP_LINES);
        // Major lines: i from -100 to 100 in tens gives at = -10, -9, … 10, which is 21 lines each
        // way.
        for (int i = -100; i <= 100; i += 10) lines(i);
        draw.End();
        draw.SetColor(0.15f, 0.15f, 0.15f, 1);
        draw.Begin(PROP_LINES);
        // Minor lines are the nine tenths between majors. For i = -100, j runs -99 … -91, so at
        // runs -9.9 … -9.1; that makes 180 lines each way.
        for (int i = -100; i < 100; i += 10)
            for (int j = i + 1; j <= i + 9; ++j) lines(j);
        draw.End();
    }
    // Restored even when a non-finite centre drew nothing.
    draw.SetDepthWrites(true);
}

void DrawPropScene(IPropDraw& draw, const CPROPSceneSnapshot& scene, const SPropViewFlags& flags,
                   const CPropZoneSet& hidden, const CPropZoneSet& selected, std::uint64_t staticKey) {
    // Without zones nothing is drawn, not even the objects or the microphone.
    if (scene.Zones().empty()) return;
    CSceneDrawer drawer(draw, flags);
    draw.SetPolygonFill(flags.nWallDisplay != PROP_WALLS_WIREFRAME);
    // Key 0 means no cache. When DrawCached returns true, zones and portals are not drawn here;
    // otherwise they are drawn, and EndCached closes the key.
    if (staticKey == 0 || !draw.DrawCached(staticKey)) {
        const std::int32_t current = scene.Microphone().lCurrentZoneId;
        for (const auto& zone : scene.Zones())
            if (!hidden.count(zone->lZoneId)) drawer.Zone(*zone, zone->lZoneId == current, selected.count(zone->lZoneId) > 0);
        if (flags.bShowPortals)
            for (const CPROPPortal& portal : scene.Portals())
                if (!(hidden.count(portal.record.m_lZoneA) && hidden.count(portal.record.m_lZoneB))) drawer.Portal(portal);
        if (staticKey != 0) draw.EndCached();
    }
    // Objects and the microphone are outside the cached block, so they are drawn afresh on every
    // call.
    for (const CPROPObject& object : scene.Objects()) drawer.Object(object);
    drawer.Microphone(scene.Microphone());
}

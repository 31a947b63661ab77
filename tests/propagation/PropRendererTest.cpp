// The renderer's calls, recorded: the grid alone without zones, colours by object
// id, hidden zones and the portals that stay, labels only with debug info, open and
// closed wall lines, an empty first path, and the heights 2D walls and portals use.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "propagation/PropRenderer.h"
#include "propagation/PropSceneSource.h"

namespace {

// Every call as a line of text; vertices and colours with two decimals.
struct RecordedDraw final : IPropDraw {
    // Colour channels are printed with three decimals and alpha with two, so the expected strings
    // below must match that format exactly.
    void SetColor(float r, float g, float b, float a) override { Add("color %.3f %.3f %.3f %.2f", r, g, b, a); }
    void SetLineWidth(float width) override { Add("width %.0f", width); }
    void SetStipple(bool on, int factor, std::uint16_t pattern) override {
        // The off case's format uses neither factor nor pattern.
        Add(on ? "stipple %d 0x%04X" : "stipple off", factor, pattern);
    }
    void SetDepthWrites(bool on) override { calls.push_back(on ? "depth on" : "depth off"); }
    void SetPolygonFill(bool filled) override { calls.push_back(filled ? "fill" : "wireframe"); }
    void Begin(EPropPrimitive primitive) override {
        // The array is indexed by the primitive's value, so it follows the enum's order: lines,
        // strip, loop, quads.
        static const char* names[] = {"lines", "strip", "loop", "quads"};
        calls.push_back(std::string("begin ") + names[primitive]);
    }
    void Vertex(float x, float y, float z) override { Add("v %.3f %.3f %.3f", x, y, z); }
    void End() override { calls.push_back("end"); }
    void Label(const std::string& text, float x, float y, float z, float size) override {
        Add(("label " + text + " %.3f %.3f %.3f %.1f").c_str(), x, y, z, size);
    }

    template <class... A>
    void Add(const char* format, A... a) {
        // Formats into 160 bytes; snprintf cuts anything longer instead of writing past the
        // buffer.
        char text[160];
        std::snprintf(text, sizeof text, format, a...);
        calls.emplace_back(text);
    }
    std::size_t Count(const std::string& prefix) const {
        // rfind(prefix, 0) == 0 is a starts-with test, so "v " counts every vertex call.
        return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(),
                                                      [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    // Looks for an exact match of a whole call.
    bool Has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
    // The calls between the first one with this prefix and the next "end".
    std::vector<std::string> BlockAfter(const std::string& prefix) const {
        // The block starts with the matching call itself, so index 1 is the first call after it.
        // With no match the block is empty.
        auto it = std::find_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
        std::vector<std::string> block;
        for (; it != calls.end() && *it != "end"; ++it) block.push_back(*it);
        return block;
    }
    std::vector<std::string> calls;
};

// A 100 by 100 square starting at x0. It has one wall line over all four vertices, whose first
// field is the closed flag. It also has one occluder from vertex 0 to vertex 2 with value 0.25 and
// id 0x42.
CPropZoneRecord Square(float x0, std::uint32_t closed, float bottom = 0, float top = 300) {
    CPropZoneRecord zone;
    zone.m_vertices.Allocate(4);
    const float corners[4][2] = {{x0, 0}, {x0 + 100, 0}, {x0 + 100, 100}, {x0, 100}};
    for (std::uint32_t i = 0; i < 4; ++i) zone.m_vertices[i] = {corners[i][0], corners[i][1], 0, 0};
    zone.m_wallLines.Allocate(1);
    zone.m_wallLines[0] = {closed, 0, 4};
    zone.m_occluders.Allocate(1);
    zone.m_occluders[0] = {0, 2, 0.25f, 0x42, 0};
    zone.m_rBottomHeight = bottom;
    zone.m_rTopHeight = top;
    return zone;
}

// Two paths with the given vertex counts. All 32 slots of both paths are filled, path 0 along x
// and path 1 along y. Any count up to 32 therefore reads points that were set.
CPropSceneObjectRecord Object(std::int32_t id, std::uint32_t firstPath, std::uint32_t secondPath) {
    CPropSceneObjectRecord object;
    object.m_lObjectId = id;
    object.m_ulPathCount = 2;
    object.m_ulVertexCount[0] = firstPath;
    object.m_ulVertexCount[1] = secondPath;
    for (std::uint32_t k = 0; k < 32; ++k) {
        object.m_pathVertices[0][k] = {float(k), 0, 0};
        object.m_pathVertices[1][k] = {0, float(k), 0};
    }
    object.m_physicalPosition = {100, 200, 300};
    object.m_virtualPosition = {150, 250, 300};
    return object;
}

struct Renderer : ::testing::Test {
    // Replaces the scene's objects in a single update, with the microphone at (0, 0, 50) in zone
    // 1.
    void Objects(std::vector<CPropSceneObjectRecord> list) {
        TRpcArray<CPropSceneObjectRecord> objects;
        objects.Allocate(static_cast<std::uint32_t>(list.size()));
        for (std::uint32_t i = 0; i < list.size(); ++i) objects[i] = list[i];
        scene.UpdateScene(objects, {0, 0, 50}, 1, {0, 1}, {1, 0});
    }
    RecordedDraw Draw() {
        RecordedDraw draw;
        // Takes a fresh snapshot on each call, so changes to flags, hidden or selected between
        // calls show in the next draw.
        DrawPropScene(draw, scene.TakeSnapshot(), flags, hidden, selected);
        return draw;
    }
    // There is no engine provider; notifications are fed in directly by the tests.
    CPROPSceneSource scene{nullptr};
    SPropViewFlags flags;
    CPropZoneSet hidden, selected;
};

TEST_F(Renderer, WithoutAZoneOnlyTheGridIsDrawn) {
    Objects({Object(1, 3, 0)});
    EXPECT_TRUE(Draw().calls.empty()) << "objects and the microphone wait for a zone";

    RecordedDraw grid;
    // A centre of (2.5, -0.5) puts the grid on (2, -1). Its first vertex (-8, -11) is 10 units
    // below each coordinate of that centre.
    DrawPropGrid(grid, {2.5f, -0.5f, 1});
    EXPECT_EQ(grid.Count("begin lines"), 2u);
    // 201 lines each way with two vertices per line, split over two line blocks drawn in two grey
    // shades.
    EXPECT_EQ(grid.Count("v "), 4u * 201) << "201 lines each way, 21 of them major";
    EXPECT_EQ(grid.BlockAfter("begin lines")[1], "v -8.000 -11.000 0.000") << "centred on (2, -1), 10 units each side";
    EXPECT_TRUE(grid.Has("color 0.300 0.300 0.300 1.00"));
    EXPECT_TRUE(grid.Has("color 0.150 0.150 0.150 1.00"));
    // The grid sets its own line width first and leaves depth writes on at the end.
    EXPECT_EQ(grid.calls.front(), "width 1");
    EXPECT_EQ(grid.calls.back(), "depth on");
}

TEST_F(Renderer, ObjectsTakeTheirColourFromTheirId) {
    struct Case {
        std::int32_t id;
        SPropColor colour;
    };
    // Ids 0 and 7 give the same colour. The values are not clamped: for -8, blue works out to
    // 44/43 × 0.5 + 0.5, just above 1.
    const Case cases[] = {
        {0, {0.5f, 0.5f, 1.0f}},
        {7, {0.5f, 0.5f, 1.0f}},
        {176, {22.0f / 43 * 0.5f + 0.5f, 1.0f, 21.0f / 43 * 0.5f + 0.5f}},
        {-8, {-1.0f / 43 * 0.5f + 0.5f, 0.5f, 44.0f / 43 * 0.5f + 0.5f}},
    };
    for (const Case& c : cases) EXPECT_EQ(PropObjectColor(c.id), c.colour) << c.id;

    scene.AddZone(Square(0, 1), 1);
    Objects({Object(0, 2, 0)});
    const RecordedDraw draw = Draw();
    EXPECT_TRUE(draw.Has("color 0.500 0.500 1.000 1.00"));
    // The virtual triangle scales by 1.2: red and green go from 0.5 to 0.6, while blue, 1.0 × 1.2,
    // is held at 1.000.
    EXPECT_TRUE(draw.Has("color 0.600 0.600 1.000 1.00")) << "the virtual source's triangle is 1.2 times brighter";
}

TEST_F(Renderer, AHiddenZoneGoesAndItsPortalStaysWhileOneSideShows) {
    // The two squares share the edge at x = 100. The portal joins them but keeps default points,
    // so its label sits at the origin.
    scene.AddZone(Square(0, 1), 1);
    scene.AddZone(Square(100, 1), 2);
    CPropPortalRecord portal;
    portal.m_lZoneA = 1;
    portal.m_lZoneB = 2;
    scene.AddPortal(portal, 9);
    flags.nWallDisplay = PROP_WALLS_2D;

    // In 2D, each zone's single wall line is drawn as one strip.
    EXPECT_EQ(Draw().Count("begin strip"), 2u);
    hidden = {1};
    RecordedDraw draw = Draw();
    EXPECT_EQ(draw.Count("begin strip"), 1u);
    // While one side is still shown, the portal and its label stay.
    EXPECT_TRUE(draw.Has("label Portal Id [0x9] 0.000 0.000 0.000 0.1"));
    hidden = {1, 2};
    draw = Draw();
    EXPECT_EQ(draw.Count("begin strip"), 0u);
    EXPECT_EQ(draw.Count("label Portal"), 0u) << "both sides hidden: no portal";
    // Turning portals off removes them even with no zone hidden.
    flags.bShowPortals = false;
    hidden.clear();
    EXPECT_EQ(Draw().Count("label Portal"), 0u);
}

TEST_F(Renderer, LabelsNeedDebugInfo) {
    scene.AddZone(Square(0, 1), 1);
    // A default portal record with id 3, and object 5 with a two-vertex first path. This gives one
    // zone, one portal and one object to label.
    scene.AddPortal(CPropPortalRecord{}, 3);
    Objects({Object(5, 2, 0)});
    for (int walls : {PROP_WALLS_2D, PROP_WALLS_3D}) {
        flags.nWallDisplay = walls;
        flags.bDebugInfo = true;
        EXPECT_GT(Draw().Count("label "), 0u) << walls;
        flags.bDebugInfo = false;
        EXPECT_EQ(Draw().Count("label "), 0u) << walls;
    }
}

TEST_F(Renderer, ClosedWallLinesReturnToTheirFirstVertexAndOpenOnesDoNot) {
    flags.nWallDisplay = PROP_WALLS_2D;
    // The same square twice with floor 50; zone 1's wall line is closed and zone 2's is open.
    scene.AddZone(Square(0, 1, 50), 1);
    scene.AddZone(Square(0, 0, 50), 2);
    const RecordedDraw draw = Draw();
    const std::vector<std::string> closed = draw.BlockAfter("begin strip");
    // The begin call, four vertices and the return to vertex 0 make six entries.
    ASSERT_EQ(closed.size(), 6u);
    EXPECT_EQ(closed[1], "v 0.000 0.000 0.500") << "at the zone's bottom height";
    EXPECT_EQ(closed[5], closed[1]);
    EXPECT_EQ(draw.Count("begin strip"), 2u);
    // Vertex 0 at (0, 0, 0.5) is drawn twice by the closed strip and once by the open one. It is
    // drawn once more by each zone's occluder, which starts there.
    EXPECT_EQ(draw.Count("v 0.000 0.000 0.500"), 2u + 1u + 2u) << "closed: twice, open: once, and each occluder";

    flags.nWallDisplay = PROP_WALLS_WIREFRAME;
    const RecordedDraw walls = Draw();
    // Wireframe mode turns polygon fill off before any other call.
    EXPECT_EQ(walls.calls.front(), "wireframe");
    // Quads of 4 vertices: 3 a line and one more for the closed one, and one per
    // occluder; then the microphone's square (4) and arrow (6).
    EXPECT_EQ(walls.Count("v "), (4u + 3u + 2u) * 4 + 4u + 6u);
    // Walls drawn as quads use no strips.
    EXPECT_EQ(walls.Count("begin strip"), 0u);
}

TEST_F(Renderer, AnEmptyFirstPathDrawsTheSecondButNoMarkersOrLabels) {
    scene.AddZone(Square(0, 1), 1);
    // Object 0x10 has no first-path vertices and three second-path vertices.
    Objects({Object(0x10, 0, 3)});
    const RecordedDraw draw = Draw();
    EXPECT_EQ(draw.Count("label "), 1u) << "only the zone's occluder";
    EXPECT_EQ(draw.Count("begin loop"), 1u) << "only the microphone's square";
    EXPECT_TRUE(draw.Has("v 0.000 0.020 0.000")) << "the second path's third vertex";
}

TEST_F(Renderer, TwoDimensionalZonesSitAtTheirFloorAndPortalsAtTheirTop) {
    flags.nWallDisplay = PROP_WALLS_2D;
    // The zone has floor 100 and top 400; the portal spans heights 100 to 350.
    scene.AddZone(Square(0, 1, 100, 400), 1);
    CPropPortalRecord portal;
    portal.m_point1 = {100, 0};
    portal.m_point2 = {100, 100};
    portal.m_rBottomHeight = 100;
    portal.m_rTopHeight = 350;
    scene.AddPortal(portal, 2);
    const RecordedDraw draw = Draw();
    // Wall vertex (100, 0) at floor 100, divided by 100, gives (1, 0, 1).
    EXPECT_TRUE(draw.Has("v 1.000 0.000 1.000")) << "the wall at the floor";
    // The portal label sits at the midpoint of (100, 0) and (100, 100), at the portal's top of
    // 350, which gives (1, 0.5, 3.5).
    EXPECT_TRUE(draw.Has("label Portal Id [0x2] 1.000 0.500 3.500 0.1"));
    EXPECT_TRUE(draw.Has("v 1.002 0.002 3.500")) << "the portal's marker at its top";
    EXPECT_TRUE(draw.Has("stipple 1 0x0F0F"));
}

}  // namespace

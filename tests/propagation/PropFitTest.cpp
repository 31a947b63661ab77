// "Fit" and the labels' size on screen: the whole scene framed in each plan view,
// and labels that grow and shrink with the view, too small to read left out.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "propagation/PropCamera.h"
#include "propagation/PropFit.h"

namespace {

// The window is wider than it is tall, so framing is checked against an aspect that is not square.
constexpr int kWidth = 800, kHeight = 500;

// Where the box's corners land in the window, as a rectangle.
struct SSpan {
    // The sides start inverted, so the first projected corner sets every side through min and max.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    bool bAllShown = true;
};

// Projects all eight corners after dividing by 100, the world-to-display scale these tests use. A
// corner that cannot be projected clears bAllShown and leaves the rectangle untouched.
SSpan Projected(CPropPlanCamera& camera, const SPropBounds& box) {
    const CPropMatrix projection = camera.Projection(kWidth, kHeight);
    const CPropMatrix view = camera.View();
    SSpan span;
    for (float x : {box.low.x, box.high.x})
        for (float y : {box.low.y, box.high.y})
            for (float z : {box.low.z, box.high.z}) {
                float wx = 0, wy = 0;
                if (!PropProjectToWindow(projection, view, {x / 100, y / 100, z / 100}, kWidth, kHeight, &wx, &wy)) {
                    span.bAllShown = false;
                    continue;
                }
                span.left = std::min(span.left, wx);
                span.right = std::max(span.right, wx);
                span.top = std::min(span.top, wy);
                span.bottom = std::max(span.bottom, wy);
            }
    return span;
}

TEST(PropFit, EachPlanViewFramesTheWholeSceneWithAMargin) {
    struct Case {
        const char* what;
        SPropVec3 low, high;
    };
    const Case cases[] = {
        {"a town far from the origin", {40000, -25000, 0}, {52000, -21000, 800}},
        {"a small room at the origin", {-150, -100, 0}, {150, 100, 300}},
        {"a tall shaft", {0, 0, -5000}, {200, 200, 5000}},
    };
    // Nine runs in all: three boxes (far from the origin, small, and far taller than wide), each
    // in all three plan modes.
    for (const Case& c : cases)
        for (int mode = 0; mode <= 2; ++mode) {
            // A default SPropBounds is empty; the two Add calls make it span the two corners.
            SPropBounds box;
            box.Add(c.low.x, c.low.y, c.low.z);
            box.Add(c.high.x, c.high.y, c.high.z);
            CPropPlanCamera camera(mode);
            camera.Fit(box, kWidth, kHeight);
            const SSpan span = Projected(camera, box);
            const std::string where = std::string(c.what) + ", mode " + std::to_string(mode);
            ASSERT_TRUE(span.bAllShown) << where;
            EXPECT_GE(span.left, 0.0f) << where;
            EXPECT_LE(span.right, float(kWidth)) << where;
            EXPECT_GE(span.top, 0.0f) << where;
            EXPECT_LE(span.bottom, float(kHeight)) << where;
            // Framed, not lost in the middle: one of its sides nearly fills the view.
            EXPECT_TRUE(span.right - span.left > 0.7f * kWidth || span.bottom - span.top > 0.7f * kHeight) << where;
        }
}

// An empty box has no size to fit, so zoom stays 1 and pan stays 0.
TEST(PropFit, NothingToFrameChangesNothing) {
    CPropPlanCamera camera(0);
    camera.Fit(SPropBounds{}, kWidth, kHeight);
    EXPECT_EQ(camera.Zoom(), 1.0f);
    EXPECT_EQ(camera.PanX(), 0.0f);
}

// Each source of points sets one bound below. Low x is -800, from the microphone. Low y is -50 and
// low z is -10, both from the zone. High x is 420, from the portal's second point. High y is 900,
// from the object's position. High z is 700, from the path vertex, which is above the zone's top
// of 250.
TEST(PropFit, TheScenesBoundsHoldZonesPortalsObjectsAndTheMicrophone) {
    SPropSceneState state;
    auto zone = std::make_shared<CPROPZone>();
    zone->vertices = {{-100, -50, 0, 0}, {300, 20, 0, 0}};
    zone->rBottomHeight = -10;
    zone->rTopHeight = 250;
    state.zones = std::make_shared<const CPROPZoneList>(CPROPZoneList{zone});
    CPROPPortal portal;
    portal.record.m_point1 = {400, 0};
    portal.record.m_point2 = {420, 0};
    state.portals = std::make_shared<const CPROPPortalList>(CPROPPortalList{portal});
    CPROPObject object;
    object.m_physicalPosition = {0, 900, 10};
    // There is one path with one vertex, so only path vertex [0][0] adds to the bounds.
    object.m_ulPathCount = 1;
    object.m_ulVertexCount[0] = 1;
    object.m_pathVertices[0][0] = {0, 0, 700};
    state.objects = std::make_shared<const CPROPObjectList>(CPROPObjectList{object});
    state.microphone.position = {-800, 0, 0};
    const SPropBounds bounds = PropSceneBounds(CPROPSceneSnapshot(state));
    ASSERT_FALSE(bounds.bEmpty);
    EXPECT_EQ(bounds.low, (SPropVec3{-800, -50, -10}));
    EXPECT_EQ(bounds.high, (SPropVec3{420, 900, 700}));
}

TEST(PropLabels, ALabelIsAsTallOnScreenAsItsSizeInTheWorld) {
    CPropPlanCamera top(0);  // zoom 1: a display unit is 100 pixels
    const SPropVec3 anchor{0.5f, 0.2f, 0};
    // A label of 0.1 units at 100 pixels per unit is 10 pixels tall.
    EXPECT_NEAR(PropLabelPixels(top.Projection(kWidth, kHeight), top.View(), anchor, 0.1f, kWidth, kHeight), 10.0f,
                0.01f);
    for (int i = 0; i < 12; ++i) top.Wheel({0, 0, 0, 0, 0, 120});  // zoomed out: smaller than can be read
    EXPECT_LT(PropLabelPixels(top.Projection(kWidth, kHeight), top.View(), anchor, 0.1f, kWidth, kHeight),
              QV_PROP_LABEL_MIN_PIXELS);

    CPropPlanCamera front(1);  // perspective: nearer is taller
    // The front camera sits at (0, -1, 0). The point at y = 0 is one unit away and the point at y
    // = 5 is six units away, so the nearer label is taller.
    const float near = PropLabelPixels(front.Projection(kWidth, kHeight), front.View(), {0, 0, 0}, 0.1f, kWidth, kHeight);
    const float far = PropLabelPixels(front.Projection(kWidth, kHeight), front.View(), {0, 5, 0}, 0.1f, kWidth, kHeight);
    EXPECT_GT(near, far);
    // The point at y = -5 lies behind the camera at y = -1, and it must get 0 pixels rather than a
    // negative or flipped size.
    EXPECT_EQ(PropLabelPixels(front.Projection(kWidth, kHeight), front.View(), {0, -5, 0}, 0.1f, kWidth, kHeight), 0.0f)
        << "behind the camera";
}

}  // namespace

// The cameras' arithmetic: zoom per wheel notch and its bounds, panning, the fly
// camera's fixed step and pitch limit, following the microphone, and matrices that
// stay finite whatever the input.

#include <gtest/gtest.h>

#include <cmath>

#include "propagation/PropCamera.h"

namespace {

// Fills both coordinate pairs of SPropMouse with the same x and y. The wheel amount defaults to 0
// for button and move messages.
SPropMouse Mouse(int buttons, int x, int y, int wheel = 0) { return {buttons, x, y, x, y, wheel}; }

// Checks all 16 entries through Data(), so a single NaN or infinity anywhere fails the whole
// matrix.
bool Finite(const CPropMatrix& m) {
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m.Data()[i])) return false;
    return true;
}

// At zoom 1, one notch at normal speed adds or takes 0.12, giving 1.12 or 0.88. Slow speed moves
// 0.012 and fast speed 1.2. The last three rows push past the bounds and expect the clamped value.
// They do this both by many notches and by a single message whose amount equals 100000 notches of
// 120.
TEST(PlanCamera, AWheelNotchZoomsByTheFactorAndZoomStaysInBounds) {
    struct Case {
        int speed, notches, delta;
        float expected;
    };
    const Case cases[] = {
        {PROP_SPEED_NORMAL, 1, 120, 1.12f},
        {PROP_SPEED_SLOW, 1, 120, 1.012f},
        {PROP_SPEED_FAST, 1, 120, 2.2f},
        {PROP_SPEED_NORMAL, 1, -120, 0.88f},
        {PROP_SPEED_NORMAL, 100, -120, QV_PROP_MIN_ZOOM},  // backward stops at the floor
        {PROP_SPEED_FAST, 200, 120, QV_PROP_MAX_ZOOM},     // forward no longer runs to infinity
        {PROP_SPEED_FAST, 1, 12000000, QV_PROP_MAX_ZOOM},  // one huge wheel amount
    };
    for (const Case& c : cases) {
        // Each case gets a fresh camera, so each one starts from zoom 1.
        CPropPlanCamera camera(0);
        camera.SetSpeed(c.speed);
        for (int i = 0; i < c.notches; ++i) camera.Wheel(Mouse(0, 0, 0, c.delta));
        EXPECT_FLOAT_EQ(camera.Zoom(), c.expected) << c.speed << " " << c.notches << " x " << c.delta;
        // Matrices are built even at the clamped extremes, to show that neither bound gives a
        // non-finite projection or view.
        EXPECT_TRUE(Finite(camera.Projection(800, 600)) && Finite(camera.View()));
    }
}

// Ten pixels of drag give 0.2, so at zoom 1 one pixel pans 0.02 units. Moving 10 pixels up the
// screen gives a positive PanY.
TEST(PlanCamera, DraggingWithTheLeftButtonPansByTheFactorAndTheZoom) {
    CPropPlanCamera camera(0);
    camera.ButtonDown(Mouse(PROP_BUTTON_LEFT, 100, 100));
    camera.MouseMove(Mouse(PROP_BUTTON_LEFT, 110, 100));
    EXPECT_FLOAT_EQ(camera.PanX(), 0.2f);
    camera.MouseMove(Mouse(PROP_BUTTON_LEFT, 110, 90));
    EXPECT_FLOAT_EQ(camera.PanY(), 0.2f) << "up the screen is up the plan";
    camera.ButtonUp(Mouse(0, 110, 90));
    // This move still carries the left-button bit. Panning therefore depends on ButtonDown and
    // ButtonUp, not on the buttons field of the move.
    camera.MouseMove(Mouse(PROP_BUTTON_LEFT, 200, 200));
    EXPECT_FLOAT_EQ(camera.PanX(), 0.2f) << "no drag without a button press first";
    camera.ButtonDown(Mouse(PROP_BUTTON_RIGHT, 0, 0));
    camera.MouseMove(Mouse(PROP_BUTTON_RIGHT, 50, 50));
    EXPECT_FLOAT_EQ(camera.PanX(), 0.2f) << "the right button alone does nothing in plan views";
}

TEST(PlanCamera, TheTopViewIsOrthographicAtTheZoomsScale) {
    CPropPlanCamera camera(0);
    // z = 1: a pixel is 0.01 display units; the right edge of 800 pixels is x = 4.
    const CPropMatrix projection = camera.Projection(800, 600);
    float x = 0, y = 0;
    // The origin lands at the window's centre (400, 300) and x = 4 lands at 800. That is 100
    // pixels per unit at zoom 1.
    ASSERT_TRUE(PropProjectToWindow(projection, camera.View(), {4.0f, 0, 0}, 800, 600, &x, &y));
    EXPECT_NEAR(x, 800.0f, 0.01f);
    EXPECT_NEAR(y, 300.0f, 0.01f);
    // Modes 0, 1 and 2 place the camera one unit out along +z, -y and +x respectively.
    EXPECT_EQ(camera.GetPosition(), (SPropVec3{0, 0, 1}));
    CPropPlanCamera front(1), side(2);
    EXPECT_EQ(front.GetPosition(), (SPropVec3{0, -1, 0}));
    EXPECT_EQ(side.GetPosition(), (SPropVec3{1, 0, 0}));
}

TEST(PlanCamera, FollowingKeepsTheOffsetAndLettingGoLeavesTheView) {
    CPropPlanCamera camera(0);
    camera.ButtonDown(Mouse(PROP_BUTTON_LEFT, 0, 0));
    camera.MouseMove(Mouse(PROP_BUTTON_LEFT, 50, 0));  // px = 1
    // The fields are, in order: position, direction, the second vector, bFollow, and a last flag.
    // The last flag is left off here, unlike the turning top view below.
    SPropFollow mic{{100, 0, 0}, {0, 1}, {1, 0}, true, false};
    camera.Follow(mic);
    // The pans are read only after View(), so the checks hold whichever of Follow or View applies
    // the move.
    camera.View();
    EXPECT_FLOAT_EQ(camera.PanX(), 1.0f) << "switching on keeps the current view";
    mic.position = {300, 200, 0};
    camera.Follow(mic);
    camera.View();
    // The offset from switching on is kept: 1 + (300 - 100) / 100 = 3 in x, and 0 + 200 / 100 = 2
    // in y.
    EXPECT_FLOAT_EQ(camera.PanX(), 3.0f);
    EXPECT_FLOAT_EQ(camera.PanY(), 2.0f);
    mic.bFollow = false;
    mic.position = {1000, 1000, 0};
    camera.Follow(mic);
    camera.View();
    EXPECT_FLOAT_EQ(camera.PanX(), 3.0f) << "switching off leaves the camera where it is";
}

TEST(PlanCamera, ATurningTopViewKeepsItsAngleWhenTheDirectionGivesNone) {
    CPropPlanCamera camera(0);
    // With the last flag set, the view follows the direction. The view facing {0, -1} is the
    // reference that the bad directions must leave unchanged.
    SPropFollow mic{{0, 0, 0}, {0, -1}, {1, 0}, true, true};
    camera.Follow(mic);
    const CPropMatrix facingDown = camera.View();
    // A zero vector has no angle, and NaN or infinity could spread into every entry. Each of these
    // must leave the matrix exactly as it was.
    for (CVec2 bad : {CVec2{0, 0}, CVec2{NAN, 1}, CVec2{INFINITY, 0}}) {
        mic.direction = bad;
        camera.Follow(mic);
        const CPropMatrix view = camera.View();
        EXPECT_TRUE(Finite(view));
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(view.Data()[i], facingDown.Data()[i]);
    }
    // A direction that rounds just past 1 in acos's argument still gives a view.
    mic.direction = {1.0000001f, 0};
    camera.Follow(mic);
    EXPECT_TRUE(Finite(camera.View()));
}

TEST(FlyCamera, AWheelMessageStepsAlongTheViewWhateverItsAmount) {
    // Amounts of 1 and 1200 move as far as 120; only the sign picks forward or back. The eye
    // starts at (0, 0, -1), and one step changes z by 0.04.
    for (int delta : {120, 1200, 1, -120}) {
        CPropFlyCamera camera;
        camera.Wheel(Mouse(0, 0, 0, delta));
        const float step = delta > 0 ? 0.04f : -0.04f;
        EXPECT_NEAR(camera.Eye().z, -1.0f + step, 1e-6f) << delta;
        EXPECT_NEAR(camera.Eye().x, 0.0f, 1e-6f);
    }
    // Fast speed steps 0.4, ten times the normal step, so z goes from -1 to -0.6.
    CPropFlyCamera fast;
    fast.SetSpeed(PROP_SPEED_FAST);
    fast.Wheel(Mouse(0, 0, 0, 120));
    EXPECT_NEAR(fast.Eye().z, -0.6f, 1e-6f);
}

TEST(FlyCamera, PitchStopsAtAQuarterTurnHoweverFarTheMouseGoes) {
    CPropFlyCamera camera;
    camera.ButtonDown(Mouse(PROP_BUTTON_RIGHT, 0, 0));
    // This is 200 moves of 500 pixels each, far past a quarter turn. Pitch must rest at the float
    // nearest pi/2.
    for (int y = 0; y < 100000; y += 500) camera.MouseMove(Mouse(PROP_BUTTON_RIGHT, 0, y));
    EXPECT_FLOAT_EQ(camera.Pitch(), 1.5707964f);
    // Sweeping back to -100000 checks the lower limit, and the view must stay finite there.
    for (int y = 100000; y > -100000; y -= 500) camera.MouseMove(Mouse(PROP_BUTTON_RIGHT, 0, y));
    EXPECT_FLOAT_EQ(camera.Pitch(), -1.5707964f);
    EXPECT_TRUE(Finite(camera.View()));
}

TEST(FlyCamera, LeftDragTurnsAndMovesRightDragOnlyLooks) {
    CPropFlyCamera camera;
    camera.ButtonDown(Mouse(PROP_BUTTON_LEFT, 0, 0));
    camera.MouseMove(Mouse(PROP_BUTTON_LEFT, 10, 0));
    EXPECT_LT(camera.Yaw(), 0.0f) << "dragging right turns";
    EXPECT_EQ(camera.Pitch(), 0.0f);
    camera.ButtonUp(Mouse(0, 10, 0));
    // The eye is taken after the left drag, so the right drag is compared with wherever that drag
    // left it.
    const SPropVec3 eye = camera.Eye();
    camera.ButtonDown(Mouse(PROP_BUTTON_RIGHT, 10, 0));
    camera.MouseMove(Mouse(PROP_BUTTON_RIGHT, 10, 10));
    EXPECT_EQ(camera.Eye(), eye) << "looking around does not move";
    EXPECT_NE(camera.Pitch(), 0.0f);
}

TEST(FlyCamera, FollowingMovesTheEyeWithTheMicrophone) {
    CPropFlyCamera camera;
    // Switching on with the microphone at the origin keeps the default eye (0, 0, -1) as the
    // offset.
    SPropFollow mic{{0, 0, 0}, {0, 1}, {1, 0}, true, false};
    camera.Follow(mic);
    camera.View();
    EXPECT_EQ(camera.Eye(), (SPropVec3{0, 0, -1}));
    mic.position = {100, 200, 300};  // (x, z, -y) / 100
    camera.Follow(mic);
    camera.View();
    // The position (100, 200, 300) maps to (1, 3, -2), and the kept -1 in z gives (1, 3, -3).
    // GetPosition reports the same point with z negated.
    EXPECT_EQ(camera.Eye(), (SPropVec3{1, 3, -3}));
    EXPECT_EQ(camera.GetPosition(), (SPropVec3{1, 3, 3}));
}

}  // namespace

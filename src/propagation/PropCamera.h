#pragma once
// The propagation viewer's two cameras. A plan camera looks at the scene from
// above, the front or the side and pans and zooms; a fly camera moves through it
// in perspective. Both turn mouse input into their state and their state into the
// projection and modelview matrices of a redraw; scene coordinates arrive in engine
// units and are drawn divided by 100.

#include <optional>

#include "propagation/PropFit.h"
#include "propagation/PropMatrix.h"
#include "propagation/PropNavigation.h"
#include "remote/NorvRecords.h"

enum EPropButtons : int { PROP_BUTTON_LEFT = 1, PROP_BUTTON_RIGHT = 2 };

// One mouse message: the buttons held (EPropButtons), the cursor in the viewport
// and on the screen, and for a wheel message its amount (120 a notch).
struct SPropMouse {
    int buttons = 0;
    int x = 0, y = 0;
    int screenX = 0, screenY = 0;
    int wheelDelta = 0;
};

// The microphone as a camera follows it.
struct SPropFollow {
    CVec3 position{0, 0, 0};
    CVec2 direction{0, 1};
    CVec2 secondVector{1, 0};
    bool bFollow = false;
    // The top view turns with the microphone (following, without debug labels).
    bool bTurn = false;
};

class IPropCamera {
public:
    virtual ~IPropCamera() = default;
    virtual void ButtonDown(const SPropMouse& mouse) = 0;
    virtual void ButtonUp(const SPropMouse& mouse) = 0;
    virtual void MouseMove(const SPropMouse& mouse) = 0;
    virtual void Wheel(const SPropMouse& mouse) = 0;
    virtual void Follow(const SPropFollow& microphone) = 0;
    virtual CPropMatrix Projection(int width, int height) const = 0;
    // Also where a follow places the camera, so it is not const.
    virtual CPropMatrix View() = 0;
    // Where the ground grid is centred.
    virtual SPropVec3 GetPosition() const = 0;
    virtual void SetSpeed(int speed) = 0;
    virtual void SetFactors(const SPropFactors& factors) = 0;
};

// Zoom stays between these: below, the view would invert; above, it would overflow.
inline constexpr float QV_PROP_MIN_ZOOM = 0.002f;
inline constexpr float QV_PROP_MAX_ZOOM = 100000.0f;

class CPropPlanCamera final : public IPropCamera {
public:
    // Mode 0 top, 1 front, 2 side.
    explicit CPropPlanCamera(int mode = 0) : m_nMode(mode) {}
    void SetMode(int mode) { m_nMode = mode; }
    int Mode() const { return m_nMode; }

    void ButtonDown(const SPropMouse& mouse) override;
    void ButtonUp(const SPropMouse& mouse) override;
    void MouseMove(const SPropMouse& mouse) override;
    void Wheel(const SPropMouse& mouse) override;
    void Follow(const SPropFollow& microphone) override;
    CPropMatrix Projection(int width, int height) const override;
    CPropMatrix View() override;
    SPropVec3 GetPosition() const override;
    void SetSpeed(int speed) override { m_nSpeed = speed; }
    void SetFactors(const SPropFactors& factors) override { m_factors = factors; }

    // "Fit": the bounds (engine units) framed whole in a viewport of width x height
    // pixels with a small margin; while following, the frame is kept as the offset
    // from the microphone. Nothing changes for empty bounds.
    void Fit(const SPropBounds& bounds, int width, int height);

    float Zoom() const { return m_rZoom; }
    float PanX() const { return m_rPanX; }
    float PanY() const { return m_rPanY; }

private:
    // A scene point (engine units) in the mode's axes, in display units.
    SPropVec3 Mapped(const CVec3& v, float scale) const;
    void KeepOffset();

    int m_nMode;
    float m_rZoom = 1.0f;
    float m_rPanX = 0, m_rPanY = 0;
    std::optional<std::pair<int, int>> m_lastCursor;
    int m_nSpeed = PROP_SPEED_NORMAL;
    SPropFactors m_factors;
    bool m_bFollow = false;
    bool m_bTurn = false;
    SPropVec3 m_target, m_direction{0, 1, 0}, m_secondVector{1, 0, 0};
    SPropVec3 m_offset;
    // The top view's turn while following: kept when the direction cannot give one.
    float m_rTurnRadians = 0;
};

class CPropFlyCamera final : public IPropCamera {
public:
    void ButtonDown(const SPropMouse& mouse) override;
    void ButtonUp(const SPropMouse& mouse) override;
    void MouseMove(const SPropMouse& mouse) override;
    void Wheel(const SPropMouse& mouse) override;
    void Follow(const SPropFollow& microphone) override;
    CPropMatrix Projection(int width, int height) const override;
    CPropMatrix View() override;
    SPropVec3 GetPosition() const override;
    void SetSpeed(int speed) override { m_nSpeed = speed; }
    void SetFactors(const SPropFactors& factors) override { m_factors = factors; }

    const SPropVec3& Eye() const { return m_eye; }
    const SPropVec3& Forward() const { return m_forward; }
    float Yaw() const { return m_rYaw; }
    float Pitch() const { return m_rPitch; }

private:
    // One step of the camera from the cursor's screen position and the buttons held.
    void Update(const SPropMouse& mouse, bool wheel);

    SPropVec3 m_eye{0, 0, -1};
    SPropVec3 m_forward{0, 0, 1};
    SPropVec3 m_up{0, 1, 0};
    float m_rYaw = 0, m_rPitch = 0;
    std::optional<std::pair<int, int>> m_lastCursor;
    float m_rSmoothX = 0, m_rSmoothY = 0;
    int m_nButtons = 0;
    int m_nSpeed = PROP_SPEED_NORMAL;
    SPropFactors m_factors;
    bool m_bFollow = false;
    SPropVec3 m_target;
    SPropVec3 m_offset;
};

/*
 * Turns mouse input and microphone following into camera state, and that state into projection and
 * view matrices. The plan camera keeps a pan and a zoom in the axes of its mode, which are top,
 * front or side. The fly camera keeps an eye position, a yaw and a pitch. While following, each
 * camera stores its offset from the microphone and re-places itself from that offset in View, so
 * View must run after Follow and after input.
 */
#include "propagation/PropCamera.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kSmoothing = 2.0f;
constexpr float kRotationScale = 0.01f;

// Sizes below 1 become 1, so a collapsed viewport never divides by zero.
float Aspect(int width, int height) { return static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1)); }

}  // namespace

// ---- plan camera --------------------------------------------------------------------

SPropVec3 CPropPlanCamera::Mapped(const CVec3& v, float scale) const {
    // Mode 1 sends scene y into the depth axis and z up the screen, so (100, 200, 300) at scale
    // 100 gives (1, 3, -2).
    switch (m_nMode) {
    case 1: return {v.x / scale, v.z / scale, -v.y / scale};
    case 2: return {v.y / scale, v.z / scale, v.x / scale};
    default: return {v.x / scale, v.y / scale, v.z / scale};
    }
}

// Recorded only while following, so View can later rebuild the pan and zoom from the target.
void CPropPlanCamera::KeepOffset() {
    if (m_bFollow) m_offset = {m_rPanX - m_target.x, m_rPanY - m_target.y, m_rZoom - m_target.z};
}

void CPropPlanCamera::ButtonDown(const SPropMouse& mouse) { m_lastCursor = {mouse.x, mouse.y}; }

void CPropPlanCamera::ButtonUp(const SPropMouse&) { m_lastCursor.reset(); }

void CPropPlanCamera::MouseMove(const SPropMouse& mouse) {
    if (!(mouse.buttons & PROP_BUTTON_LEFT) || !m_lastCursor) return;
    const float d = m_factors.At(PROP_ORTHO_DRAG_SLOW, m_nSpeed);
    // The pan is scaled by the zoom, so a drag moves the scene by the same screen distance at any
    // zoom. The y term is negated because screen y grows downward.
    const float panX = m_rPanX + static_cast<float>(mouse.x - m_lastCursor->first) * d * m_rZoom;
    const float panY = m_rPanY - static_cast<float>(mouse.y - m_lastCursor->second) * d * m_rZoom;
    m_lastCursor = {mouse.x, mouse.y};
    // The cursor is still advanced, so a rejected move does not pile up into the next one.
    if (!std::isfinite(panX) || !std::isfinite(panY)) return;
    m_rPanX = panX;
    m_rPanY = panY;
    KeepOffset();
}

void CPropPlanCamera::Wheel(const SPropMouse& mouse) {
    const float w = m_factors.At(PROP_ORTHO_WHEEL_SLOW, m_nSpeed);
    // The zoom is multiplied by 1 + delta × w. With a factor of 0.001, one notch of 120 gives zoom
    // × 1.12, and a negative delta shrinks it.
    const float zoom = static_cast<float>(mouse.wheelDelta) * m_rZoom * w + m_rZoom;
    if (std::isnan(zoom)) return;
    m_rZoom = std::clamp(zoom, QV_PROP_MIN_ZOOM, QV_PROP_MAX_ZOOM);
    KeepOffset();
}

void CPropPlanCamera::Follow(const SPropFollow& microphone) {
    m_target = Mapped(microphone.position, 100.0f);
    m_direction = Mapped({microphone.direction.x, microphone.direction.y, 0}, 1.0f);
    m_secondVector = Mapped({microphone.secondVector.x, microphone.secondVector.y, 0}, 1.0f);
    // The offset is captured only when following turns on, so the framing chosen at that moment is
    // kept.
    const bool switchedOn = microphone.bFollow && !m_bFollow;
    m_bFollow = microphone.bFollow;
    m_bTurn = microphone.bTurn;
    if (switchedOn) KeepOffset();
}

void CPropPlanCamera::Fit(const SPropBounds& bounds, int width, int height) {
    if (bounds.bEmpty) return;
    // The box in the mode's axes: x and y across the view, z toward the camera.
    SPropBounds box;
    // All eight corners are mapped, because the front and side modes swap and negate axes.
    for (float x : {bounds.low.x, bounds.high.x})
        for (float y : {bounds.low.y, bounds.high.y})
            for (float z : {bounds.low.z, bounds.high.z}) {
                const SPropVec3 p = Mapped({x, y, z}, 100.0f);
                box.Add(p.x, p.y, p.z);
            }
    constexpr float kMargin = 1.1f;
    const float w = static_cast<float>(std::max(width, 1)), h = static_cast<float>(std::max(height, 1));
    const float spanX = std::max(box.high.x - box.low.x, 0.01f) * kMargin;
    const float spanY = std::max(box.high.y - box.low.y, 0.01f) * kMargin;
    float zoom;
    if (m_nMode == 0) {
        // With 1100 px across and a span of 10 × 1.1 = 11 units, 11 / 1100 = 0.01, which gives a
        // zoom of 1.
        zoom = std::max(spanX / w, spanY / h) / 0.01f;  // a pixel is zoom x 0.01 units wide
    } else {
        // 45 degrees high: the plane at distance d shows 2 d tan(22.5) units high.
        const float halfTan = std::tan(22.5f * kPi / 180.0f);
        // Horizontal fit divides by the aspect. For example, spans of 2 by 2 at w/h = 2 give
        // max(1, 0.5) / 0.414 ≈ 2.41 units away.
        const float distance = std::max(spanY / 2, spanX / 2 / (w / h)) / halfTan;
        // In the perspective modes View pushes the scene back by the zoom, so the zoom acts as the
        // distance from the box's centre plane.
        zoom = distance + box.high.z;  // measured from the nearest face
    }
    m_rPanX = (box.low.x + box.high.x) / 2;
    m_rPanY = (box.low.y + box.high.y) / 2;
    // A non-finite zoom keeps the previous one, while the pan still moves to the box's centre.
    m_rZoom = std::isfinite(zoom) ? std::clamp(zoom, QV_PROP_MIN_ZOOM, QV_PROP_MAX_ZOOM) : m_rZoom;
    KeepOffset();
}

CPropMatrix CPropPlanCamera::Projection(int width, int height) const {
    if (m_nMode != 0) return CPropMatrix::Perspective(45.0f, Aspect(width, height), 0.01f, 10000.0f);
    // At a zoom of 1 and 800 px wide, the view spans ±4 units, because each pixel is 0.01 units.
    const float s = std::max(m_rZoom, 0.001f) * 0.01f;
    const float w = static_cast<float>(std::max(width, 1)) / 2 * s, h = static_cast<float>(std::max(height, 1)) / 2 * s;
    return CPropMatrix::Ortho(-w, w, -h, h, 0.01f, 10000.0f);
}

CPropMatrix CPropPlanCamera::View() {
    // While following, the pan and zoom are derived from the target each frame, so the input
    // handlers change only the offset.
    if (m_bFollow) {
        m_rPanX = m_target.x + m_offset.x;
        m_rPanY = m_target.y + m_offset.y;
        m_rZoom = std::clamp(m_target.z + m_offset.z, QV_PROP_MIN_ZOOM, QV_PROP_MAX_ZOOM);
    }
    CPropMatrix view;
    if (m_nMode == 0 && m_bFollow && m_bTurn) {
        const float length = std::hypot(m_direction.x, m_direction.y);
        // A direction of zero length (or not finite) gives no angle: keep the last.
        if (length > 0.0f && std::isfinite(length)) {
            // The acos of x / length, with its sign taken from y, gives the angle in (-π, π]. For
            // example, a direction of (0, 1) gives π/2.
            const float a = std::acos(std::clamp(m_direction.x / length, -1.0f, 1.0f));
            m_rTurnRadians = m_direction.y < 0 ? -a : a;
        }
        // The three steps run bottom to top on a vertex: the target is moved to the origin, the
        // scene turns about it, and the stored offset is then applied.
        view.Translate(-m_offset.x, -m_offset.y, -1000.0f);
        view.Rotate(-m_rTurnRadians * 180.0f / kPi, 0, 0, 1);
        view.Translate(-m_target.x, -m_target.y, 0);
    } else {
        // The top view stays at depth 1000 because an orthographic picture does not depend on
        // distance. The other modes back away by the zoom.
        view.Translate(-m_rPanX, -m_rPanY, m_nMode == 0 ? -1000.0f : -m_rZoom);
    }
    // The matrix is applied to scene coordinates, so it performs the same axis change as Mapped in
    // mode 1: (x, y, z) becomes (x, z, -y).
    if (m_nMode == 1) view.Rotate(-90.0f, 1, 0, 0);
    if (m_nMode == 2) {
        // Because these apply to vertices last to first, they map (x, y, z) to (y, z, x), which is
        // mode 2 of Mapped.
        view.Rotate(-90.0f, 0, 0, 1);
        view.Rotate(-90.0f, 0, 1, 0);
    }
    return view;
}

// Undoes Mapped for the point (pan x, pan y, zoom), giving display units in scene axes.
SPropVec3 CPropPlanCamera::GetPosition() const {
    switch (m_nMode) {
    case 1: return {m_rPanX, -m_rZoom, m_rPanY};
    case 2: return {m_rZoom, m_rPanX, m_rPanY};
    default: return {m_rPanX, m_rPanY, m_rZoom};
    }
}

// ---- fly camera ---------------------------------------------------------------------

void CPropFlyCamera::ButtonDown(const SPropMouse& mouse) {
    // A drag starts from where the cursor is now, not from where the last one ended.
    if (m_nButtons == 0) m_lastCursor = {mouse.screenX, mouse.screenY};
    // Buttons are recorded after the check above, so the cursor resets only when a drag starts
    // with no button already held.
    m_nButtons = mouse.buttons;
}

void CPropFlyCamera::ButtonUp(const SPropMouse& mouse) { m_nButtons = mouse.buttons; }

void CPropFlyCamera::MouseMove(const SPropMouse& mouse) {
    m_nButtons = mouse.buttons;
    if (mouse.buttons & (PROP_BUTTON_LEFT | PROP_BUTTON_RIGHT)) Update(mouse, false);
}

void CPropFlyCamera::Wheel(const SPropMouse& mouse) { Update(mouse, true); }

void CPropFlyCamera::Update(const SPropMouse& mouse, bool wheel) {
    float dx = 0, dy = 0;
    if (m_lastCursor) {
        dx = static_cast<float>(mouse.screenX - m_lastCursor->first);
        dy = static_cast<float>(mouse.screenY - m_lastCursor->second);
    }
    m_lastCursor = {mouse.screenX, mouse.screenY};
    // Each delta is averaged with the previous smoothed value, half and half. For example, deltas
    // of 10 then 0 give 5 then 2.5.
    m_rSmoothX = dx * (1 / kSmoothing) + m_rSmoothX * (1 - 1 / kSmoothing);
    m_rSmoothY = dy * (1 / kSmoothing) + m_rSmoothY * (1 - 1 / kSmoothing);
    const float rx = m_rSmoothX * kRotationScale;
    const float ry = -m_rSmoothY * kRotationScale;  // vertical rotation inverted

    const bool left = mouse.buttons & PROP_BUTTON_LEFT, right = mouse.buttons & PROP_BUTTON_RIGHT;
    SPropVec3 v;
    // Left alone moves forward and back with a vertical drag, both buttons slide sideways and up,
    // and the wheel moves along z with the sign of its delta.
    if (left && !right) v.z -= m_rSmoothY;
    if (wheel) v.z -= static_cast<float>(-mouse.wheelDelta);
    if (left && right) {
        v.y -= m_rSmoothY;
        v.x -= m_rSmoothX;
    }
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    const float step = m_factors.At(PROP_PERSP_DRAG_SLOW, m_nSpeed);
    // Only the direction of v is kept, scaled to one speed step, so a large drag does not move
    // further. A zero or non-finite length means no move.
    if (length > 0.0f && std::isfinite(length)) v = {v.x / length * step, v.y / length * step, v.z / length * step};
    else v = {};

    // Right alone tilts, and either button alone turns.
    if (right && !left) m_rPitch -= ry;
    if (left != right) m_rYaw -= rx;
    // Clamping the pitch to ±π/2 stops the view from going over the top and flipping.
    m_rPitch = std::clamp(m_rPitch, -kHalfPi, kHalfPi);

    const float sy = std::sin(m_rYaw), cy = std::cos(m_rYaw), sp = std::sin(m_rPitch), cp = std::cos(m_rPitch);
    // These are the axes (0, 0, 1) and (0, 1, 0) turned by the pitch about x and then by the yaw
    // about y.
    m_forward = {sy * cp, -sp, cy * cp};
    m_up = {sp * sy, cp, sp * cy};
    // v × 0.1 turned by the pitch about x, then by the yaw about y.
    const SPropVec3 m{v.x * 0.1f, v.y * 0.1f, v.z * 0.1f};
    const SPropVec3 pitched{m.x, m.y * cp - m.z * sp, m.y * sp + m.z * cp};
    m_eye.x += pitched.x * cy + pitched.z * sy;
    m_eye.y += pitched.y;
    m_eye.z += -pitched.x * sy + pitched.z * cy;
    if (m_bFollow) m_offset = {m_eye.x - m_target.x, m_eye.y - m_target.y, m_eye.z - m_target.z};
}

void CPropFlyCamera::Follow(const SPropFollow& microphone) {
    const bool switchedOn = microphone.bFollow && !m_bFollow;
    m_bFollow = microphone.bFollow;
    if (!m_bFollow) return;
    // Engine units become display units, and the axes swap to (x, z, -y) so the scene's z points
    // up in this camera's y.
    m_target = {microphone.position.x / 100, microphone.position.z / 100, -microphone.position.y / 100};
    if (switchedOn) m_offset = {m_eye.x - m_target.x, m_eye.y - m_target.y, m_eye.z - m_target.z};
}

CPropMatrix CPropFlyCamera::Projection(int width, int height) const {
    return CPropMatrix::Perspective(45.0f, Aspect(width, height), 0.01f, 1000.0f);
}

CPropMatrix CPropFlyCamera::View() {
    if (m_bFollow) m_eye = {m_target.x + m_offset.x, m_target.y + m_offset.y, m_target.z + m_offset.z};
    const SPropVec3 look{m_eye.x + m_forward.x, m_eye.y + m_forward.y, m_eye.z + m_forward.z};
    CPropMatrix view = CPropMatrix::LookAt(m_eye, look, m_up);
    // Turns engine coordinates, which are z up, into the y-up frame that the eye and the target
    // use.
    view.Rotate(-90.0f, 1, 0, 0);
    return view;
}

// Undoes the (x, z, -y) axis swap, returning the eye in display units with scene axes.
SPropVec3 CPropFlyCamera::GetPosition() const { return {m_eye.x, -m_eye.z, m_eye.y}; }

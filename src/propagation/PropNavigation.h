#pragma once
// The twelve navigation factors of the propagation viewer's cameras: per camera
// kind (perspective, orthographic) and per input (wheel, drag), one factor for each
// of the three speeds. The viewer document keeps them in the project; the viewer
// window and its cameras hold copies.

#include <array>
#include <cstddef>

enum EPropSpeed : int { PROP_SPEED_SLOW = 0, PROP_SPEED_NORMAL = 1, PROP_SPEED_FAST = 2 };

enum EPropFactor : int {
    PROP_PERSP_WHEEL_SLOW,
    PROP_PERSP_WHEEL_NORMAL,
    PROP_PERSP_WHEEL_FAST,
    PROP_PERSP_DRAG_SLOW,
    PROP_PERSP_DRAG_NORMAL,
    PROP_PERSP_DRAG_FAST,
    PROP_ORTHO_WHEEL_SLOW,
    PROP_ORTHO_WHEEL_NORMAL,
    PROP_ORTHO_WHEEL_FAST,
    PROP_ORTHO_DRAG_SLOW,
    PROP_ORTHO_DRAG_NORMAL,
    PROP_ORTHO_DRAG_FAST,
    PROP_FACTOR_COUNT
};

struct SPropFactorInfo {
    const char* pszName;  // in the project file
    float rDefault;
};

// In the order of EPropFactor, which is also the project file's.
inline constexpr std::array<SPropFactorInfo, PROP_FACTOR_COUNT> kPropFactors = {{
    {"m_perspMoveScalerMouseWheelSlow", 0.04f},
    {"m_perspMoveScalerMouseWheelNormal", 0.4f},
    {"m_perspMoveScalerMouseWheelFast", 4.0f},
    {"m_perspMoveScalerMouseDragSlow", 0.04f},
    {"m_perspMoveScalerMouseDragNormal", 0.4f},
    {"m_perspMoveScalerMouseDragFast", 4.0f},
    {"m_orthoMoveScalerMouseWheelSlow", 0.0001f},
    {"m_orthoMoveScalerMouseWheelNormal", 0.001f},
    {"m_orthoMoveScalerMouseWheelFast", 0.01f},
    {"m_orthoMoveScalerMouseDragSlow", 0.005f},
    {"m_orthoMoveScalerMouseDragNormal", 0.02f},
    {"m_orthoMoveScalerMouseDragFast", 0.8f},
}};

struct SPropFactors {
    std::array<float, PROP_FACTOR_COUNT> values;

    SPropFactors() {
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = kPropFactors[i].rDefault;
    }
    float operator[](EPropFactor f) const { return values[static_cast<std::size_t>(f)]; }
    // The factor of a triple (its slow member) at a speed; an unknown speed is normal.
    float At(EPropFactor slow, int speed) const {
        if (speed < PROP_SPEED_SLOW || speed > PROP_SPEED_FAST) speed = PROP_SPEED_NORMAL;
        return values[static_cast<std::size_t>(slow) + static_cast<std::size_t>(speed)];
    }
    bool operator==(const SPropFactors&) const = default;
};

// A factor must be a finite number above 0: zero freezes a camera, a negative one
// turns it round, and infinity or NaN ends in a view of nothing.
bool IsUsablePropFactor(float value);

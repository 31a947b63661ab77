#pragma once
// The frame's layout of bars: the docks' names, by which a saved layout knows
// them, and the layout of the docks and toolbars with the window's geometry, kept
// in the user's settings and applied only when every bar it names exists.

#include <QMainWindow>

#include "base/KeyStore.h"

inline constexpr const char* QV_BAR_STATES_KEY = "Software\\Tarnwick\\Quorvel\\BarStates\\";
inline constexpr int QV_MIN_DOCK_WIDTH = 160;  // the navigator's and the context bar's
inline constexpr const char* QV_NAVIGATOR_DOCK = "1007";
inline constexpr const char* QV_CONTEXT_DOCK = "1008";
inline constexpr const char* QV_INSPECTOR_DOCK = "1009";
inline constexpr int QV_INSPECTOR_WIDTH = 400;  // the right edge's width when the inspector first shows

void SaveBarLayout(const QMainWindow& frame, CKeyStore& settings);
// False, and the layout left as it is, when none was saved or it names a bar the
// frame does not have (someone else's).
bool RestoreBarLayout(QMainWindow& frame, const CKeyStore& settings);

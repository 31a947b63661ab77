#pragma once
// What the mixer's messages (numbered with the others in base/WindowMessages.h)
// carry. Presets and lines travel as their ids, never their addresses: a message
// can arrive after what it names is gone.
//   WM_MIXER_PRESET_CHANGED  wParam: the new current preset's id, or 0
//   WM_MIXER_RESOURCE_EVENT  wParam: kind 10..13, lParam: resource id
//   WM_MIXER_LINE_MUTED      -
//   WM_MIXER_LINE_CHANGED    wParam: the line's id, lParam: added, removed or modules appended
//   WM_MIXER_LINE_EDITED     wParam: the line's id, lParam: renamed or visibility
//   WM_MIXER_PLAYING_ANSWERED -  (the modules hold the answers: TakePlayingAnswer)

#include <cstdint>

#include "base/WindowMessages.h"

inline constexpr std::intptr_t MIXER_LINE_ADDED = 0;
inline constexpr std::intptr_t MIXER_LINE_REMOVED = 1;
inline constexpr std::intptr_t MIXER_LINE_MODULES_APPENDED = 2;
inline constexpr std::intptr_t MIXER_LINE_RENAMED = 0;
inline constexpr std::intptr_t MIXER_LINE_VISIBILITY = 1;

// The kinds a resource event carries; 12 and 13 light and darken a strip's lamp.
inline constexpr std::uintptr_t MIXER_EVENT_PLAYING = 12;
inline constexpr std::uintptr_t MIXER_EVENT_STOPPED = 13;

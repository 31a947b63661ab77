#pragma once
// The messages that the parts of the program post to each other's windows, with
// the numbers they are posted with, and the small interface core code posts them
// through (the application implements it with Qt events, tests record them).

#include <cstdint>

inline constexpr std::uint32_t WM_USER = 1024;
inline constexpr std::uint32_t UM_CONNECT_ERROR = 1074;
inline constexpr std::uint32_t UM_STATUS_REFRESH = 1076;
inline constexpr std::uint32_t UM_CONNECTION_LOST = 1077;
inline constexpr std::uint32_t WM_INFO_QUEUE = 1078;  // a logger source queued records for the view
inline constexpr std::uint32_t WM_RESOURCE_QUEUE = 1079;  // the same, for the resource logger's view
inline constexpr std::uint32_t WM_REFRESH_FROM_HISTORY = 1080;
inline constexpr std::uint32_t WM_MIXER_PRESET_CHANGED = 1081;
inline constexpr std::uint32_t WM_MIXER_RESOURCE_EVENT = 1082;
inline constexpr std::uint32_t WM_MIXER_LINE_MUTED = 1083;
inline constexpr std::uint32_t WM_ATOMIC_LOADING_QUEUE = 1084;  // the same, for the atomic loading logger's view
inline constexpr std::uint32_t WM_PROP_ZONES_CHANGED = 1086;
inline constexpr std::uint32_t WM_MIXER_LINE_CHANGED = 1087;
inline constexpr std::uint32_t WM_MIXER_LINE_EDITED = 1088;
inline constexpr std::uint32_t WM_MIXER_PRESET_ADDED = 1089;
// Ours, above the numbers the engine's tools use: the mixer has pushes waiting.
inline constexpr std::uint32_t UM_MIXER_PUSHES_WAITING = WM_USER + 200;
// A flush of the mixer's pushes ended on the engine-call thread: its outcomes wait.
inline constexpr std::uint32_t UM_MIXER_PUSHES_DONE = WM_USER + 202;
// A poll asked of a commander ended (wParam: the commander's polls so far).
inline constexpr std::uint32_t UM_COMMANDER_POLLED = WM_USER + 201;
// A capture being opened has been read to its end.
inline constexpr std::uint32_t UM_CAPTURE_LOADED = WM_USER + 203;
// A mixer flush brought answers whether resources play: the strips' lamps take them.
inline constexpr std::uint32_t WM_MIXER_PLAYING_ANSWERED = WM_USER + 210;
// A probe of the engine that was lost ended (wParam: 1 when it answers again).
inline constexpr std::uint32_t UM_ENGINE_PROBED = WM_USER + 204;
// The budget's check found breaches: they wait for the user's thread.
inline constexpr std::uint32_t UM_BUDGET_BREACHES = WM_USER + 205;

struct IMessageTarget {
    // Queued for the target's thread; returns at once.
    virtual void PostMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // Handled before it returns (on the target's thread when the caller is another).
    virtual void SendMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) = 0;
    // Queued to be handled after `ms` milliseconds, when called on the target's own
    // thread; false (nothing queued) for a target that cannot wait.
    virtual bool PostMessageAfter(std::uint32_t /*ms*/, std::uint32_t /*message*/, std::uintptr_t /*wParam*/,
                                  std::intptr_t /*lParam*/) {
        return false;
    }

protected:
    ~IMessageTarget() = default;
};

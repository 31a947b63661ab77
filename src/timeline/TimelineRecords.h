#pragma once
// What the timeline reads from a capture's records besides the polls: the loading
// event types that count as loads and unloads, and the text a marker shows.

#include <cstdint>
#include <string>

#include "capture/CaptureFormat.h"

// A loading record's second value is the engine's loading event type; the atomic
// loading logger names them (0 API Load, 1 API Unload, ... 4 Load, 5 Unload). The
// timeline counts only what the engine itself loaded and unloaded, not the calls
// that asked for it.
inline constexpr std::int64_t QV_LOADING_EVENT_LOAD = 4;
inline constexpr std::int64_t QV_LOADING_EVENT_UNLOAD = 5;

enum ETimelineMarkerKind : int {
    TIMELINE_MARKER_MIXER = 1,         // the user changed the mixer
    TIMELINE_MARKER_CONNECTED = 2,
    TIMELINE_MARKER_LOST = 3,
    TIMELINE_MARKER_RECONNECTED = 4,
    TIMELINE_MARKER_BREACH = 5,  // a rule of the sound budget broken, or kept again
};

// A mixer change's or connection marker's kind (0 for any other record).
int TimelineMarkerKindOf(const SCaptureRecord& record);
// What it says: "Volume of resource 0x00010002 set to -6.0 dB", "Muted resource
// 0x00010002", "Preset 'Ambience' sent", "Connection lost", "Reconnected to
// 127.0.0.1:1234 (engine 1.2)".
std::string TimelineMarkerText(const SCaptureRecord& record);

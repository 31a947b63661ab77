#pragma once
// The session timeline's lanes: each a small graph over the one time axis.

#include <string>
#include <vector>

enum ETimelineLane : int {
    TIMELINE_LANE_EVENTS,     // events per second, stacked by event type
    TIMELINE_LANE_RESOURCES,  // resources started per second
    TIMELINE_LANE_LOADING,    // loads and unloads per second; the loaded bytes as a line
    TIMELINE_LANE_VOICES,     // audible and virtual voices stacked; the streaming ones marked
    TIMELINE_LANE_OBJECTS,    // objects and microphones, as lines
    TIMELINE_LANE_MARKERS,    // the user's mixer changes, the connection's comings and goings, the budget's breaches
    TIMELINE_LANE_COUNT,
};

inline constexpr int QV_TIMELINE_LANE_HEIGHT = 64;  // a lane's height when the project does not say
inline constexpr int QV_TIMELINE_LANE_MIN_HEIGHT = 16;
inline constexpr int QV_TIMELINE_LANE_MAX_HEIGHT = 1000;

struct STimelineLaneSetting {
    ETimelineLane eLane = TIMELINE_LANE_EVENTS;
    bool bVisible = true;
    int nHeight = QV_TIMELINE_LANE_HEIGHT;
    bool operator==(const STimelineLaneSetting&) const = default;
};

// "Events", "Resources", "Loading", "Voices", "Objects", "Markers".
const char* TimelineLaneTitle(ETimelineLane lane);
// The name the project file writes ("events", ...); the lane of a name, false for none.
const char* TimelineLaneKey(ETimelineLane lane);
bool TimelineLaneOfKey(const std::string& key, ETimelineLane* lane);
// Every lane once, shown, in the order above.
std::vector<STimelineLaneSetting> DefaultTimelineLanes();
// The settings made whole: each lane once (the first setting of a lane wins),
// unknown ones dropped, missing ones appended shown, heights clamped.
std::vector<STimelineLaneSetting> NormalizeTimelineLanes(const std::vector<STimelineLaneSetting>& lanes);

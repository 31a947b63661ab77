/*
 * Maps each timeline lane to its shown title and to the key a project file writes, through one
 * table indexed by the lane's value. It also turns a saved list of lane settings into one that
 * holds every lane exactly once. Lookups outside the enum's range answer "?" rather than read past
 * the table.
 */
#include "timeline/TimelineLanes.h"

#include <algorithm>
#include <array>

namespace {

struct SLaneName {
    const char* pszTitle;
    const char* pszKey;
};
// Rows are in ETimelineLane order, because a lane's value is used directly as its index here; a
// lane added to the enum needs a row in the same place.
constexpr std::array<SLaneName, TIMELINE_LANE_COUNT> kLaneNames = {{
    {"Events", "events"},
    {"Resources", "resources"},
    {"Loading", "loading"},
    {"Voices", "voices"},
    {"Objects", "objects"},
    {"Markers", "markers"},
}};

bool IsLane(int lane) { return lane >= 0 && lane < TIMELINE_LANE_COUNT; }

}  // namespace

const char* TimelineLaneTitle(ETimelineLane lane) { return IsLane(lane) ? kLaneNames[lane].pszTitle : "?"; }

const char* TimelineLaneKey(ETimelineLane lane) { return IsLane(lane) ? kLaneNames[lane].pszKey : "?"; }

// A linear, exact and case-sensitive search of the keys; *lane is left untouched when no key
// matches.
bool TimelineLaneOfKey(const std::string& key, ETimelineLane* lane) {
    for (int i = 0; i < TIMELINE_LANE_COUNT; ++i) {
        if (key == kLaneNames[static_cast<std::size_t>(i)].pszKey) {
            *lane = static_cast<ETimelineLane>(i);
            return true;
        }
    }
    return false;
}

std::vector<STimelineLaneSetting> DefaultTimelineLanes() {
    std::vector<STimelineLaneSetting> lanes;
    for (int i = 0; i < TIMELINE_LANE_COUNT; ++i) lanes.push_back({static_cast<ETimelineLane>(i)});
    return lanes;
}

std::vector<STimelineLaneSetting> NormalizeTimelineLanes(const std::vector<STimelineLaneSetting>& lanes) {
    std::vector<STimelineLaneSetting> out;
    std::array<bool, TIMELINE_LANE_COUNT> seen{};
    // Values outside the enum and lanes already added are skipped, so the first setting of a lane
    // wins. For example, {voices hidden, events, voices} gives voices hidden, events, then
    // resources, loading, objects and markers shown at the default height.
    const auto add = [&](STimelineLaneSetting lane) {
        if (!IsLane(lane.eLane) || seen[lane.eLane]) return;
        seen[lane.eLane] = true;
        lane.nHeight = std::clamp(lane.nHeight, QV_TIMELINE_LANE_MIN_HEIGHT, QV_TIMELINE_LANE_MAX_HEIGHT);
        out.push_back(lane);
    };
    for (const STimelineLaneSetting& lane : lanes) add(lane);
    for (const STimelineLaneSetting& lane : DefaultTimelineLanes()) add(lane);
    return out;
}

#pragma once
// Reasons for silence that the game stages on demand, each the same at every run of
// a seed: a play event fired by an object kept out of hearing, and a resource whose
// data stays unloaded so that every start of it fails.

#include <cstdint>
#include <optional>
#include <string>

#include "remote/NorvRecords.h"
#include "sim/SimProject.h"

struct SSimSilences {
    // A play event fired once a second by the far object, and by nothing else.
    std::optional<std::uint32_t> beyondHearingEvent;
    // A resource unloaded from the start whose play event fires once a second.
    std::optional<std::uint32_t> unloadedResource;
};

// The far object: above every walker's id (at most 100000) and every id of the
// large scene's objects (from 100), so it never names another object.
inline constexpr std::uint32_t SIM_FAR_OBJECT_ID = 0x00100000;
// In metres, as the object poll gives positions and roll-off distances: it keeps
// this far east of the microphone, which hears it up to its inaudible distance.
inline constexpr float SIM_FAR_DISTANCE = 52;
inline constexpr float SIM_FAR_INAUDIBLE = 50;  // roll-off B
inline constexpr float SIM_FAR_LINEAR = 10;     // roll-off D
// The priority of the events the staged silences fire.
inline constexpr std::int32_t SIM_SILENCE_PRIORITY = 50;

// The loading notification of a start whose data could not be loaded.
inline constexpr std::uint32_t SIM_LOADING_FAILED = 9;

// False with a message naming the option when the event is not a play event of the
// played project, or the resource not one of its resources that a play event starts.
// Call it once the project is chosen.
bool SimCheckSilences(const SSimSilences& silences, std::string* error);

const SimEvent* SimFindEvent(std::uint32_t eventId);
// The first play event of the project that starts the resource; none if none does.
const SimEvent* SimPlayEventOf(std::uint32_t resourceId);

// The far object as the object poll gives it: east of the microphone, moving with it,
// its roll-off switched on with saturation 1.0, linear 10 m, inaudible 50 m and the
// back distance switched off.
CNorvObjectRecord SimFarObject(const CVec3& microphone, const CVec3& microphoneVelocity);

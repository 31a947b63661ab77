/*
 * Looks up events and resources of the sample project for the two staged silences, checks the
 * options that name them, and builds the poll record of the far object. SimCheckSilences rejects
 * bad ids with SimFindEvent, SimPlayEventOf and SimFindResource, and the world resolves its
 * silenced events with the same two lookups.
 */
#include "sim/SimSilences.h"

#include <cstdio>

namespace {

// Eight upper-case hex digits behind 0x, 11 characters with the terminator, fit the 16-byte
// buffer.
std::string Hex(std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", id);
    return text;
}

}  // namespace

// The first match across all groups wins, so an id repeated in a later group is never returned.
const SimEvent* SimFindEvent(std::uint32_t eventId) {
    for (const SimGroup& group : SimSampleProject())
        for (const SimEvent& event : group.events)
            if (event.ulId == eventId) return &event;
    return nullptr;
}

// Type 1 is the play type, the same test SimCheckSilences applies to an event.
const SimEvent* SimPlayEventOf(std::uint32_t resourceId) {
    for (const SimGroup& group : SimSampleProject())
        for (const SimEvent& event : group.events)
            if (event.ulType == 1 && event.ulResourceId == resourceId) return &event;
    return nullptr;
}

bool SimCheckSilences(const SSimSilences& silences, std::string* error) {
    if (const auto id = silences.beyondHearingEvent) {
        const SimEvent* event = SimFindEvent(*id);
        if (!event) {
            *error = "--beyond-hearing: the played project has no event " + Hex(*id);
            return false;
        }
        // A type 1 event whose resource the project lacks is rejected as well, since firing it
        // would start nothing.
        if (event->ulType != 1 || !SimFindResource(event->ulResourceId)) {
            *error = "--beyond-hearing: event " + Hex(*id) + " (" + event->csName + ") is not a play event";
            return false;
        }
    }
    if (const auto id = silences.unloadedResource) {
        if (!SimFindResource(*id)) {
            *error = "--unloaded-resource: the played project has no resource " + Hex(*id);
            return false;
        }
        if (!SimPlayEventOf(*id)) {
            *error = "--unloaded-resource: no play event of the played project starts resource " + Hex(*id);
            return false;
        }
    }
    return true;
}

// The position is taken afresh from the microphone each poll and the velocity copies the
// microphone's, so the object stays 52 m away, beyond its 50 m inaudible distance.
CNorvObjectRecord SimFarObject(const CVec3& microphone, const CVec3& microphoneVelocity) {
    CNorvObjectRecord r;
    r.m_ulObjectId = SIM_FAR_OBJECT_ID;
    r.m_lObjectType = 1;
    r.m_position = {microphone.x + SIM_FAR_DISTANCE, microphone.y, microphone.z};
    r.m_rValue1 = microphoneVelocity.x, r.m_rValue2 = microphoneVelocity.y, r.m_rValue3 = microphoneVelocity.z;
    r.m_ulRollOffPresent = 1;
    r.m_rRollOffA = -1.0f;
    r.m_rRollOffB = SIM_FAR_INAUDIBLE;
    r.m_rRollOffC = 65536;
    r.m_rRollOffD = SIM_FAR_LINEAR;
    return r;
}

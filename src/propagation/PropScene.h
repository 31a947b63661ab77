#pragma once
// The sound-propagation scene as the views read it: zones with their walls and
// occluders, the portals between zones, the sound objects with their paths, and
// the microphone. A snapshot shares immutable lists with the source that made it:
// the source replaces a list when it changes and never edits one in place, so
// taking a snapshot copies a few pointers and a redraw never waits on the engine.

#include <cstdint>
#include <memory>
#include <vector>

#include "remote/NorvRecords.h"

// One acoustic zone. Its wall lines and occluders index its vertices; the ones
// that would reach past them were dropped when the zone arrived.
struct CPROPZone {
    std::int32_t lZoneId = 0;
    std::vector<CPropZoneVertex> vertices;
    std::vector<CPropWallLine> wallLines;
    std::vector<CPropOccluder> occluders;
    float rBottomHeight = 0;
    float rTopHeight = 0;

    // The zone of an engine record; *dropped counts the wall lines and occluders
    // whose indexes do not fit its vertices.
    static CPROPZone FromRecord(const CPropZoneRecord& record, std::int32_t zoneId, std::size_t* dropped);
};

struct CPROPPortal {
    std::int32_t lPortalId = 0;
    CPropPortalRecord record;
};

using CPROPObject = CPropSceneObjectRecord;

struct SPropMicrophone {
    CVec3 position{0, 0, 0};
    CVec2 direction{0, 1};
    CVec2 secondVector{1, 0};
    std::int32_t lCurrentZoneId = 0;

    friend bool operator==(const SPropMicrophone&, const SPropMicrophone&) = default;
};

using CPROPZoneList = std::vector<std::shared_ptr<const CPROPZone>>;
using CPROPPortalList = std::vector<CPROPPortal>;
using CPROPObjectList = std::vector<CPROPObject>;

// The scene at one moment: the lists, shared and never changed once made, and the
// counters that tell a view whether anything it drew has changed.
struct SPropSceneState {
    std::shared_ptr<const CPROPZoneList> zones = std::make_shared<const CPROPZoneList>();
    std::shared_ptr<const CPROPPortalList> portals = std::make_shared<const CPROPPortalList>();
    std::shared_ptr<const CPROPObjectList> objects = std::make_shared<const CPROPObjectList>();
    SPropMicrophone microphone;
    // Changes with every notification that changes anything.
    std::uint64_t ulGeneration = 0;
    // Changes only with zones and portals (their geometry, occlusion values and ids).
    std::uint64_t ulGeometryGeneration = 0;
};

class CPROPSceneSnapshot {
public:
    CPROPSceneSnapshot() = default;
    explicit CPROPSceneSnapshot(const SPropSceneState& state) : m_state(state) {}

    const CPROPZoneList& Zones() const { return *m_state.zones; }
    const CPROPPortalList& Portals() const { return *m_state.portals; }
    const CPROPObjectList& Objects() const { return *m_state.objects; }
    const SPropMicrophone& Microphone() const { return m_state.microphone; }
    std::uint64_t Generation() const { return m_state.ulGeneration; }
    std::uint64_t GeometryGeneration() const { return m_state.ulGeometryGeneration; }

private:
    SPropSceneState m_state;
};

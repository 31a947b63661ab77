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

class CPROPSceneSnapshot {
public:
    CPROPSceneSnapshot();
    CPROPSceneSnapshot(std::shared_ptr<const CPROPZoneList> zones, std::shared_ptr<const CPROPPortalList> portals,
                       std::shared_ptr<const CPROPObjectList> objects, const SPropMicrophone& microphone,
                       std::uint64_t generation, std::uint64_t geometryGeneration);

    const CPROPZoneList& Zones() const { return *m_zones; }
    const CPROPPortalList& Portals() const { return *m_portals; }
    const CPROPObjectList& Objects() const { return *m_objects; }
    const SPropMicrophone& Microphone() const { return m_microphone; }
    // Changes with every notification that changes anything.
    std::uint64_t Generation() const { return m_ulGeneration; }
    // Changes only with zones and portals (their geometry, occlusion values and ids).
    std::uint64_t GeometryGeneration() const { return m_ulGeometryGeneration; }

private:
    std::shared_ptr<const CPROPZoneList> m_zones;
    std::shared_ptr<const CPROPPortalList> m_portals;
    std::shared_ptr<const CPROPObjectList> m_objects;
    SPropMicrophone m_microphone;
    std::uint64_t m_ulGeneration = 0;
    std::uint64_t m_ulGeometryGeneration = 0;
};

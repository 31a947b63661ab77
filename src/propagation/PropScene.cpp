/*
 * Builds a CPROPZone from an engine zone record: it copies the vertices, then keeps only the wall
 * lines and occluders whose vertex indexes fall inside them, and counts the rest as refused.
 */
#include "propagation/PropScene.h"

CPROPZone CPROPZone::FromRecord(const CPropZoneRecord& record, std::int32_t zoneId, std::size_t* dropped) {
    CPROPZone zone;
    zone.lZoneId = zoneId;
    zone.rBottomHeight = record.m_rBottomHeight;
    zone.rTopHeight = record.m_rTopHeight;
    const std::uint32_t vertexCount = record.m_vertices.Count();
    zone.vertices.reserve(vertexCount);
    for (std::uint32_t i = 0; i < vertexCount; ++i) zone.vertices.push_back(record.m_vertices[i]);
    std::size_t refused = 0;
    // With 4 vertices, a line from index 2 with count 2 ends at 4 and is kept; a line from index 3
    // with count 2 reaches 5 and is refused.
    for (std::uint32_t i = 0; i < record.m_wallLines.Count(); ++i) {
        const CPropWallLine& line = record.m_wallLines[i];
        // In 64 bits: a first index and a count near 2^32 must not wrap into range.
        if (std::uint64_t{line.m_ulFirstVertex} + line.m_ulVertexCount <= vertexCount)
            zone.wallLines.push_back(line);
        else
            ++refused;
    }
    for (std::uint32_t i = 0; i < record.m_occluders.Count(); ++i) {
        const CPropOccluder& occluder = record.m_occluders[i];
        if (occluder.m_ulVertexA < vertexCount && occluder.m_ulVertexB < vertexCount)
            zone.occluders.push_back(occluder);
        else
            ++refused;
    }
    // The count is added to, not reset, so a caller can total it over many zones; a null pointer
    // skips the count.
    if (dropped) *dropped += refused;
    return zone;
}

/*
 * Gives resource records their cell texts, matches them against a resource filter's criteria, and
 * defines the resource logger's seven columns. Match and CanMatch share one chain of criteria.
 * Match tests a record; CanMatch passes none, only to learn whether any criterion is in use.
 */
#include "loggers/ResourceLogger.h"

#include "base/StringTable.h"
#include "viewers/CellText.h"

const char* ResourceTypeName(std::uint32_t resourceType) {
    static const char* const kNames[] = {"RES_INVALID", "RES_SAMPLE",     "RES_SEQUENCE",   "RES_SWITCH", "RES_RANDOM",
                                         "RES_THEME",   "RES_MULTITRACK", "RES_MULTILAYER", "RES_SILENCE"};
    // Codes 9 and up fall back to "RES_INVALID", so the nine-entry table is never read past its
    // end.
    return resourceType < 9 ? kNames[resourceType] : "RES_INVALID";
}

std::string ResourceCellText(const CResourceInfoContainer& r, std::int32_t column) {
    switch (column) {
    case RESOURCE_COLUMN_TIME: return r.CreationTime();
    case RESOURCE_COLUMN_NAME: return r.Name();
    case RESOURCE_COLUMN_ID: return ShortHexCell(r.ResourceId());
    case RESOURCE_COLUMN_TYPE: return ResourceTypeName(r.ResourceType());
    case RESOURCE_COLUMN_GROUP_NAME: return r.GroupName();
    // The volume is fixed-point with 16 fraction bits: 98304 shows as 1.500000.
    case RESOURCE_COLUMN_VOLUME: return FormatCell("%f", r.ResourceVolume() / 65536.0);
    case RESOURCE_COLUMN_INFO: return r.ResourceInfo();
    default: return std::string();
    }
}

namespace {

// The criteria tested, in order, on a record; without one only whether any applies.
bool TestResource(const CResourceInfoContainer* r, const CResourceFilterDescriptor& d, bool* matched) {
    // Only name, id, type and group are tested. Name and group match as substrings, id and type
    // exactly. With no record, every used test fails, so only the used flags decide.
    return CCriteriaMatch(matched)
        .Test(d.m_resourceName.bUsed, r && r->Name().find(d.m_resourceName.csText) != std::string::npos)
        .Test(d.m_resourceId.bUsed, r && r->ResourceId() == d.m_resourceId.value)
        .Test(d.m_resourceType.bUsed, r && r->ResourceType() == d.m_resourceType.value)
        .Test(d.m_resourceGroupName.bUsed, r && r->GroupName().find(d.m_resourceGroupName.csText) != std::string::npos)
        .Applies();
}

}  // namespace

bool CResourceFilter::Match(const IFilteredRecord& record, const CFilterDescriptor& descriptor, bool* matched) {
    const auto* r = dynamic_cast<const CResourceInfoContainer*>(&record);
    // A record of another kind never matches and reports no criterion matched.
    if (!r) {
        *matched = false;
        return false;
    }
    return TestResource(r, static_cast<const CResourceFilterDescriptor&>(descriptor), matched);
}

bool CResourceFilter::CanMatch(const CFilterDescriptor& descriptor) {
    bool matched = false;
    return TestResource(nullptr, static_cast<const CResourceFilterDescriptor&>(descriptor), &matched);
}

void CResourceLoggerViewerDoc::DefineColumns() {
    // Each string id is paired with the column number that ResourceCellText switches on.
    Columns().Define({{IDS_COLUMN_TIME, RESOURCE_COLUMN_TIME},
                      {IDS_COLUMN_RESOURCE_NAME, RESOURCE_COLUMN_NAME},
                      {IDS_COLUMN_RESOURCE_ID, RESOURCE_COLUMN_ID},
                      {IDS_COLUMN_RESOURCE_TYPE, RESOURCE_COLUMN_TYPE},
                      {IDS_COLUMN_RESOURCE_GROUP_NAME, RESOURCE_COLUMN_GROUP_NAME},
                      {IDS_COLUMN_RESOURCE_VOLUME, RESOURCE_COLUMN_VOLUME},
                      {IDS_COLUMN_RESOURCE_INFO, RESOURCE_COLUMN_INFO}});
}

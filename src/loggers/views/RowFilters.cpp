/*
 * Builds "filter to these rows" filters for the three loggers: each SRowFilter pairs menu texts
 * and a noun with a function that puts a record's id into a descriptor. FilterToRecords collects
 * the distinct ids of the chosen records, names the filter after them, reuses or adds the
 * document's filter of that name, refills it with one include descriptor per id and makes it
 * current.
 */
#include "loggers/views/RowFilters.h"

#include <set>
#include <string>

#include "loggers/AtomicLoadingLogger.h"
#include "loggers/EventLogger.h"
#include "loggers/ResourceLogger.h"
#include "viewers/CellText.h"

namespace {

// More ids than this are counted in the filter's name, not listed.
constexpr std::size_t kNamedIds = 3;

void DescribeEvent(CFilterDescriptor& descriptor, const CInfoContainer& record) {
    // Event and resource descriptors take the id as its short hex text; the atomic loading one
    // takes the number itself.
    static_cast<CEventFilterDescriptor&>(descriptor).m_eventId.Set(ShortHexCell(record.Key()));
}

void DescribeResource(CFilterDescriptor& descriptor, const CInfoContainer& record) {
    static_cast<CResourceFilterDescriptor&>(descriptor).m_resourceId.Set(ShortHexCell(record.Key()));
}

void DescribeAtomicObject(CFilterDescriptor& descriptor, const CInfoContainer& record) {
    static_cast<CAtomicLoadingFilterDescriptor&>(descriptor).SetObjectId(record.Key());
}

std::string FilterName(const SRowFilter& how, const std::set<std::uint32_t>& ids) {
    std::string name = how.pszNoun;
    if (ids.size() > 1) name += "s";
    std::size_t listed = 0;
    for (std::uint32_t id : ids) {
        if (listed == kNamedIds) break;
        // With ids 1 to 5 the name becomes the plural noun, the first three ids in the set's
        // ascending order, then " and 2 more".
        name += (listed++ ? ", " : " ") + ShortHexCell(id);
    }
    if (ids.size() > kNamedIds) name += " and " + std::to_string(ids.size() - kNamedIds) + " more";
    return name;
}

}  // namespace

const SRowFilter& EventRowFilter() {
    // Built once on first call and returned by reference, so the traits can keep its address.
    static const SRowFilter filter{"Filter to this event", "Filter to these events", "Event", DescribeEvent};
    return filter;
}

const SRowFilter& ResourceRowFilter() {
    static const SRowFilter filter{"Filter to this resource", "Filter to these resources", "Resource",
                                   DescribeResource};
    return filter;
}

const SRowFilter& AtomicObjectRowFilter() {
    static const SRowFilter filter{"Filter to this object", "Filter to these objects", "Object",
                                   DescribeAtomicObject};
    return filter;
}

CFilter* FilterToRecords(CFilteredViewerDoc& document, const SRowFilter& how,
                         const std::vector<const CInfoContainer*>& records) {
    std::set<std::uint32_t> ids;
    std::vector<const CInfoContainer*> firsts;  // one record per id, in the rows' order
    for (const CInfoContainer* record : records)
        if (record && ids.insert(record->Key()).second) firsts.push_back(record);
    if (firsts.empty()) return nullptr;
    const std::string name = FilterName(how, ids);
    // The name follows from the id set alone, so the same selection finds its earlier filter and
    // overwrites it.
    const int existing = document.FindFilter(name);
    CFilter* filter = existing >= 0 ? document.GetFilter(static_cast<std::size_t>(existing)) : document.AddNewFilter();
    filter->SetName(name);
    filter->RemoveAllDescriptors();
    for (const CInfoContainer* record : firsts) {
        CFilterDescriptor* descriptor = filter->AddNewDescriptor();
        descriptor->SetName(std::string(how.pszNoun) + " " + ShortHexCell(record->Key()));
        descriptor->SetType(FILTER_INCLUDE);
        how.describe(*descriptor, *record);
    }
    document.SetCurrentFilter(filter);
    return filter;
}

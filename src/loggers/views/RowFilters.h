#pragma once
// "Filter to this event" (resource, object) on a list's rows: a filter that shows
// only the records of the ids chosen, one include descriptor per id with that id as
// its only criterion, made the current filter. It is named after the ids ("Event
// 0X30011"); a filter of that name is reused, its descriptors replaced, so that
// asking twice does not pile up filters.

#include <vector>

#include "loggers/InfoContainer.h"
#include "viewers/FilteredViewerDoc.h"

struct SRowFilter {
    const char* pszOne;   // "Filter to this event"
    const char* pszMany;  // "Filter to these events"
    const char* pszNoun;  // "Event": names the filter and its descriptors
    // Sets the descriptor's id criterion to the record's id (the record's Key()).
    void (*describe)(CFilterDescriptor& descriptor, const CInfoContainer& record);
};

const SRowFilter& EventRowFilter();
const SRowFilter& ResourceRowFilter();
// The atomic loading logger's and viewer's rows, by object id.
const SRowFilter& AtomicObjectRowFilter();

// The filter made current, or none without records.
CFilter* FilterToRecords(CFilteredViewerDoc& document, const SRowFilter& how,
                         const std::vector<const CInfoContainer*>& records);

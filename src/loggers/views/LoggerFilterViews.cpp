/*
 * Declares each filter pane's criterion rows as tables at namespace scope. Each row pairs a
 * caption and a description with either a descriptor field or, for atomic loading, an add callback
 * and an apply callback. Atomic loading rows go through Uses, Ignore, Choose and setters on the
 * descriptor instead of member fields. The functions at the end return references to these tables.
 */
#include "loggers/views/LoggerFilterViews.h"

namespace {

using ListEntries = std::vector<CPropertyGrid::ListEntry>;

// Codes first to count, each shown by its name.
template <const char* (*Name)(std::uint32_t), std::uint32_t Count, std::uint32_t Shift = 0>
ListEntries NamedCodes() {
    ListEntries entries;
    // Shift spaces the codes apart: with Shift 28, entry i carries i << 28, so the five data types
    // are 0, 0x10000000, and so on up to 0x40000000.
    for (std::uint32_t i = 0; i < Count; ++i)
        entries.push_back({QString::fromUtf8(Name(i << Shift)), static_cast<std::int32_t>(i << Shift)});
    return entries;
}

using EventRow = TCriterionRow<CEventFilterDescriptor>;
using D = CEventFilterDescriptor;
// These are the same eight event criteria as the event filter view's, with the type list built
// from twelve named codes.
const std::vector<EventRow> kEventRows = {
    CriterionRow("Event name", "Name of event used to filter (empty to ignore it)", &D::m_eventName),
    CriterionRow("Event Group Id", "Event Group Id used to filter (empty to ignore it)", &D::m_eventGroupId),
    CriterionRow("Event group name", "Name of the event group used to filter (empty to ignore it)",
                 &D::m_eventGroupName),
    CriterionRow("Event Id", "Event Id used to filter (empty to ignore it)", &D::m_eventId),
    CriterionRow("Event type", "Event type used to filter", &D::m_eventType, NamedCodes<EventTypeName, 12>),
    CriterionRow("Event priority", "Event priority used to filter (empty to ignore it)", &D::m_eventPriority),
    CriterionRow("Object Id", "Object Id to filter (empty to ignore)", &D::m_objectId),
    CriterionRow("Object type", "Object type to filter (empty to ignore)", &D::m_objectType),
};

using R = CResourceFilterDescriptor;
const std::vector<TCriterionRow<R>> kResourceRows = {
    CriterionRow("Resource Name", "Name of resource used to filter (empty to ignore it)", &R::m_resourceName),
    CriterionRow("Resource group name", "Name of the resource group used to filter (empty to ignore it)",
                 &R::m_resourceGroupName),
    CriterionRow("Resource Id", "Resource Id used to filter (empty to ignore it)", &R::m_resourceId),
    // Ten codes: 9 reads "RES_INVALID" like 0.
    CriterionRow("Resource type", "Resource type used to filter", &R::m_resourceType,
                 NamedCodes<ResourceTypeName, 10>),
};

// The atomic loading descriptor keeps its criteria in a template record and a mask.
using A = CAtomicLoadingFilterDescriptor;
using LoadingRow = TCriterionRow<A>;

// Builds a list row for a criterion held in the template record. It shows the template's value
// while the descriptor uses the criterion, and -1 otherwise.
LoadingRow LoadingList(const char* caption, const char* description, EAtomicLoadingCriterion criterion,
                       ListEntries (*entries)(), std::uint32_t (CAtomicLoadingInfoContainer::*value)() const) {
    return {caption, description,
            [=](CFilterView& pane, QTreeWidgetItem* group, const LoadingRow& row, A& d) {
                // The entries function is called each time the row is added, so every pane gets
                // its own fresh list.
                pane.AddIgnorableListRow(group, row.pszCaption, row.pszDescription, entries(),
                                         d.Uses(criterion) ? static_cast<std::int32_t>((d.Template().*value)()) : -1);
            },
            [=](CFilterView& pane, QTreeWidgetItem* item, A& d) {
                // Choosing -1 makes the descriptor ignore the criterion, and any other code
                // chooses it with that code.
                pane.ApplyListEdit(item, [&](std::int32_t code) {
                    if (code == -1)
                        d.Ignore(criterion);
                    else
                        d.Choose(criterion, static_cast<std::uint32_t>(code));
                });
            }};
}

// Builds a typed number row that shows the descriptor's text for the value and applies edits
// through the given setter.
LoadingRow LoadingNumber(const char* caption, const char* description, const std::string& (A::*text)() const,
                         bool (A::*set)(const std::string&)) {
    return {caption, description,
            [=](CFilterView& pane, QTreeWidgetItem* group, const LoadingRow& row, A& d) {
                pane.Grid()->AddTextRow(group, row.pszCaption, row.pszDescription, QString::fromStdString((d.*text)()));
            },
            [=](CFilterView& pane, QTreeWidgetItem* item, A& d) {
                // The old text and the setter's bool result both go to ApplyNumericEdit, which
                // decides what happens to the typed text.
                pane.ApplyNumericEdit(item, (d.*text)(), [&](const std::string& typed) { return (d.*set)(typed); });
            }};
}

// The object name is free text taken as typed, so it has its own callbacks instead of a number or
// list row.
const LoadingRow kLoadingObjectName = {
    "Object Name", "Atomic Loading Object Name to filter (empty to ignore)",
    [](CFilterView& pane, QTreeWidgetItem* group, const LoadingRow& row, A& d) {
        pane.Grid()->AddTextRow(group, row.pszCaption, row.pszDescription,
                                QString::fromStdString(d.Template().ObjectName()));
    },
    [](CFilterView& pane, QTreeWidgetItem* item, A& d) {
        pane.ApplyTextEdit(item, [&](const std::string& text) { d.SetObjectName(text); });
    }};
// Object Id, Data Type and Object Name are built once and shared by both atomic loading tables,
// which order them differently.
const LoadingRow kLoadingObjectId = LoadingNumber("Object Id", "Atomic Loading Object Id to filter (empty to ignore)",
                                                  &A::ObjectIdText, &A::SetObjectIdText);
const LoadingRow kLoadingDataType =
    LoadingList("Data Type", "Atomic Loading Data Type to filter (empty to ignore)", LOADING_BY_DATA_TYPE,
                NamedCodes<AtomicLoadingDataTypeName, 5, 28>, &CAtomicLoadingInfoContainer::DataType);

// The logger's pane leads with the atomic loading event type, chosen from ten named codes.
const std::vector<LoadingRow> kLoadingLoggerRows = {
    LoadingList("Atomic Loading Event", "Atomic Loading Event Type to filter (empty to ignore)", LOADING_BY_EVENT_TYPE,
                NamedCodes<AtomicLoadingEventName, 10>, &CAtomicLoadingInfoContainer::EventType),
    kLoadingDataType,
    kLoadingObjectId,
    kLoadingObjectName,
};

// The viewer's pane has no event type, but adds the load state (two named codes) and the load and
// ref counts typed as numbers.
const std::vector<LoadingRow> kLoadingViewerRows = {
    kLoadingObjectId,
    kLoadingDataType,
    kLoadingObjectName,
    LoadingList("Load State", "Atomic Loading Object Load State to filter (empty to ignore)", LOADING_BY_LOAD_STATE,
                NamedCodes<LoadStateName, 2>, &CAtomicLoadingInfoContainer::LoadState),
    LoadingNumber("Load Count", "Atomic Loading Object Load Count to filter (empty to ignore)", &A::LoadCountText,
                  &A::SetLoadCountText),
    LoadingNumber("Ref Count", "Atomic Loading Object Ref Count to filter (empty to ignore)", &A::RefCountText,
                  &A::SetRefCountText),
};

}  // namespace

// Each accessor returns a reference to a namespace-scope table that lives for the rest of the
// program's run.
const std::vector<TCriterionRow<CEventFilterDescriptor>>& EventFilterRows() { return kEventRows; }
const std::vector<TCriterionRow<CResourceFilterDescriptor>>& ResourceFilterRows() { return kResourceRows; }
const std::vector<TCriterionRow<CAtomicLoadingFilterDescriptor>>& AtomicLoadingLoggerFilterRows() {
    return kLoadingLoggerRows;
}
const std::vector<TCriterionRow<CAtomicLoadingFilterDescriptor>>& AtomicLoadingViewerFilterRows() {
    return kLoadingViewerRows;
}

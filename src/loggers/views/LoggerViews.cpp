/*
 * Builds the traits of the event, resource and atomic loading loggers and hands them to the shared
 * list view, which does all the work; each constructor only picks its traits. A trait set gives
 * the first toolbar command, the column command base, a column margin, the queue message, four
 * tooltips, a cell function, a row filter and a subject function.
 */
#include "loggers/views/LoggerViews.h"

namespace {

// Adapts a cell function taking one record type to the untyped signature the traits hold; the
// static_cast assumes the list holds only records of that type.
template <class Record, std::string (*Cell)(const Record&, std::int32_t)>
std::string CellOf(const CInfoContainer& record, std::int32_t column) {
    return Cell(static_cast<const Record&>(record), column);
}

// Always yields a subject, so every event row can be inspected.
std::optional<SChosenSubject> EventSubject(const CInfoContainer& record) {
    const auto& event = static_cast<const CEventInfoContainer&>(record);
    return SChosenSubject{ESubjectKind::Event, event.EventId(), event.Name()};
}

std::optional<SChosenSubject> ResourceSubject(const CInfoContainer& record) {
    const auto& resource = static_cast<const CResourceInfoContainer&>(record);
    return SChosenSubject{ESubjectKind::Resource, resource.ResourceId(), resource.Name()};
}

// An object that is an event's or a resource's data names that sound.
std::optional<SChosenSubject> LoadedObjectSubject(const CInfoContainer& record) {
    const CAtomicLoadingInfoContainer::Fields fields = static_cast<const CAtomicLoadingInfoContainer&>(record).Get();
    return SubjectOfDataObject(fields.objectId, fields.objectName);
}

constexpr const char* kEmptyListTip = "Empty list control (only the screen will be deleted but not the history)";

SLoggerViewTraits EventTraits() {
    // Column i's header menu command is 9650 plus i; the tips follow the traits' order of empty
    // history, empty list, refresh and disable refresh.
    return {9600, 9650, QV_COLUMN_MARGIN_LOGGER, WM_INFO_QUEUE,
            {"Empty Event History", kEmptyListTip, "Refresh the list of events from history and NORV",
             "Disable the refresh of the list of events"},
            CellOf<CEventInfoContainer, EventCellText>,
            &EventRowFilter(),
            EventSubject};
}

SLoggerViewTraits ResourceTraits() {
    return {9700, 9750, QV_COLUMN_MARGIN_LOGGER, WM_RESOURCE_QUEUE,
            {"Empty Resource History", kEmptyListTip, "Refresh the list of resources from history and NORV",
             "Disable the refresh of the list of resources"},
            CellOf<CResourceInfoContainer, ResourceCellText>,
            &ResourceRowFilter(),
            ResourceSubject};
}

SLoggerViewTraits AtomicLoadingTraits() {
    // Unlike the other two, this list widens columns without a width by the list margin, not the
    // logger one.
    return {9900, 9950, QV_COLUMN_MARGIN_LIST, WM_ATOMIC_LOADING_QUEUE,
            {"Empty Atomic Loading History",
             "Empty list control (only the screen will be deleted but not the history)",
             "Refresh the list of atomic loading from history and NORV",
             "Disable the refresh of the list of atomic loading"},
            CellOf<CAtomicLoadingInfoContainer, AtomicLoadingCellText>,
            &AtomicObjectRowFilter(),
            LoadedObjectSubject};
}

}  // namespace

CEventLoggerView::CEventLoggerView(CEventLoggerViewerDoc& document, CLoggerSource& source, QWidget* parent)
    : CLoggerListView(document, source, EventTraits(), parent) {}

CResourceLoggerView::CResourceLoggerView(CResourceLoggerViewerDoc& document, CLoggerSource& source, QWidget* parent)
    : CLoggerListView(document, source, ResourceTraits(), parent) {}

CAtomicLoadingLoggerView::CAtomicLoadingLoggerView(CAtomicLoadingLoggerViewerDoc& document, CLoggerSource& source,
                                                   QWidget* parent)
    : CLoggerListView(document, source, AtomicLoadingTraits(), parent) {}

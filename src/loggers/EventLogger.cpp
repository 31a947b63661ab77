/*
 * Gives an event record's cell text per column and tests event records against the event filter's
 * criteria. The filter's Match and CanMatch share one test: with a record it decides the match,
 * without one it only tells whether any criterion is in use. The viewer document defines the nine
 * columns that EventCellText fills.
 */
#include "loggers/EventLogger.h"

#include "base/StringTable.h"
#include "viewers/CellText.h"

// Priority and object id are signed, so they are cast to unsigned and shown as their 32-bit
// pattern; the group id is shown in decimal.
std::string EventCellText(const CEventInfoContainer& r, std::int32_t column) {
    switch (column) {
    case EVENT_COLUMN_TIME: return r.CreationTime();
    case EVENT_COLUMN_NAME: return r.Name();
    case EVENT_COLUMN_ID: return ShortHexCell(r.EventId());
    case EVENT_COLUMN_TYPE: return EventTypeName(r.EventType());
    case EVENT_COLUMN_PRIORITY: return ShortHexCell(static_cast<std::uint32_t>(r.EventPriority()));
    case EVENT_COLUMN_OBJECT_ID: return ShortHexCell(static_cast<std::uint32_t>(r.ObjectId()));
    case EVENT_COLUMN_GROUP_NAME: return r.GroupName();
    case EVENT_COLUMN_GROUP_ID: return std::to_string(r.EventGroupId());
    case EVENT_COLUMN_INFO: return r.EventInfo();
    default: return std::string();
    }
}

namespace {

// The descriptor's criteria in the order they are tested on a record; without a
// record only whether any of them applies is known.
bool TestEvent(const CEventInfoContainer* e, const CEventFilterDescriptor& d, bool* matched) {
    // Names and group names match by substring; ids, type and priority must be equal. The group id
    // is cast to signed to compare with the criterion's signed value.
    return CCriteriaMatch(matched)
        .Test(d.m_eventName.bUsed, e && e->Name().find(d.m_eventName.csText) != std::string::npos)
        .Test(d.m_eventId.bUsed, e && e->EventId() == d.m_eventId.value)
        .Test(d.m_eventType.bUsed, e && e->EventType() == d.m_eventType.value)
        .Test(d.m_eventPriority.bUsed, e && e->EventPriority() == d.m_eventPriority.value)
        .Test(d.m_objectId.bUsed, e && e->ObjectId() == d.m_objectId.value)
        .Test(d.m_objectType.bUsed, e && e->ObjectType() == d.m_objectType.value)
        .Test(d.m_eventGroupId.bUsed, e && static_cast<std::int32_t>(e->EventGroupId()) == d.m_eventGroupId.value)
        .Test(d.m_eventGroupName.bUsed, e && e->GroupName().find(d.m_eventGroupName.csText) != std::string::npos)
        .Applies();
}

}  // namespace

bool CEventFilter::Match(const IFilteredRecord& record, const CFilterDescriptor& descriptor, bool* matched) {
    // A record of another type is rejected, with matched cleared.
    const auto* e = dynamic_cast<const CEventInfoContainer*>(&record);
    if (!e) {
        *matched = false;
        return false;
    }
    return TestEvent(e, static_cast<const CEventFilterDescriptor&>(descriptor), matched);
}

bool CEventFilter::CanMatch(const CFilterDescriptor& descriptor) {
    bool matched = false;
    // With no record each comparison is false, so only the criteria in use decide the result.
    return TestEvent(nullptr, static_cast<const CEventFilterDescriptor&>(descriptor), &matched);
}

void CEventLoggerViewerDoc::DefineColumns() {
    Columns().Define({{IDS_COLUMN_TIME, EVENT_COLUMN_TIME},
                      {IDS_COLUMN_EVENT_NAME, EVENT_COLUMN_NAME},
                      {IDS_COLUMN_EVENT_ID, EVENT_COLUMN_ID},
                      {IDS_COLUMN_EVENT_TYPE, EVENT_COLUMN_TYPE},
                      {IDS_COLUMN_EVENT_PRIORITY, EVENT_COLUMN_PRIORITY},
                      {IDS_COLUMN_OBJECT_ID, EVENT_COLUMN_OBJECT_ID},
                      {IDS_COLUMN_EVENT_GROUP_NAME, EVENT_COLUMN_GROUP_NAME},
                      {IDS_COLUMN_EVENT_GROUP_ID, EVENT_COLUMN_GROUP_ID},
                      {IDS_COLUMN_EVENT_INFO, EVENT_COLUMN_INFO}});
}

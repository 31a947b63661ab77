/*
 * Builds the event list by giving the common logger list its traits: a column command base, a
 * margin, the four toolbar tips and a cell function. The cell function reads each record as an
 * event record and asks EventCellText for the column's text.
 */
#include "loggers/views/EventLoggerView.h"

CEventLoggerView::CEventLoggerView(CEventLoggerViewerDoc& document, CLoggerSource& source, QWidget* parent)
    : CLoggerListView(document, source,
                      {9650, QV_COLUMN_MARGIN_LOGGER,
                       {"Empty Event History", "Empty list contol (only the screen will be deleted but not the history)",
                        "Refresh the list of events from history and NORV", "Disable the refresh of the list of events"},
                       [](const CInfoContainer& record, std::int32_t column) {
                           return EventCellText(static_cast<const CEventInfoContainer&>(record), column);
                       }},
                      parent) {}

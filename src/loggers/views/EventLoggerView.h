#pragma once
// The event logger's list: every sound event the game triggers, newest on top.

#include "loggers/EventLogger.h"
#include "loggers/views/LoggerListView.h"

class CEventLoggerView final : public CLoggerListView {
    Q_OBJECT
public:
    CEventLoggerView(CEventLoggerViewerDoc& document, CLoggerSource& source, QWidget* parent = nullptr);
};

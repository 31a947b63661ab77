#pragma once
// The three loggers' lists: every sound event, every resource started and every
// atomic loading operation the engine reports, newest on top. They differ only in
// their documents, their numbers and their cells.

#include "loggers/AtomicLoadingLogger.h"
#include "loggers/EventLogger.h"
#include "loggers/ResourceLogger.h"
#include "loggers/views/LoggerListView.h"

class CEventLoggerView final : public CLoggerListView {
    Q_OBJECT
public:
    CEventLoggerView(CEventLoggerViewerDoc& document, CLoggerSource& source, QWidget* parent = nullptr);
};

class CResourceLoggerView final : public CLoggerListView {
    Q_OBJECT
public:
    CResourceLoggerView(CResourceLoggerViewerDoc& document, CLoggerSource& source, QWidget* parent = nullptr);
};

class CAtomicLoadingLoggerView final : public CLoggerListView {
    Q_OBJECT
public:
    CAtomicLoadingLoggerView(CAtomicLoadingLoggerViewerDoc& document, CLoggerSource& source,
                             QWidget* parent = nullptr);
};

#pragma once
// The filter panes of the loggers and of the atomic loading viewer: the common
// pane with each one's criterion rows.

#include "loggers/AtomicLoadingLogger.h"
#include "loggers/EventLogger.h"
#include "loggers/ResourceLogger.h"
#include "viewers/views/CriteriaFilterView.h"

class CEventLoggerFilterView final : public TCriteriaFilterView<CEventFilterDescriptor> {
    Q_OBJECT
public:
    CEventLoggerFilterView(CFilteredViewerDoc& document, IPrompt& prompt, QWidget* parent = nullptr);
};

class CResourceLoggerFilterView final : public TCriteriaFilterView<CResourceFilterDescriptor> {
    Q_OBJECT
public:
    CResourceLoggerFilterView(CFilteredViewerDoc& document, IPrompt& prompt, QWidget* parent = nullptr);
};

class CAtomicLoadingLoggerFilterView final : public TCriteriaFilterView<CAtomicLoadingFilterDescriptor> {
    Q_OBJECT
public:
    CAtomicLoadingLoggerFilterView(CFilteredViewerDoc& document, IPrompt& prompt, QWidget* parent = nullptr);
};

class CAtomicLoadingViewerFilterView final : public TCriteriaFilterView<CAtomicLoadingFilterDescriptor> {
    Q_OBJECT
public:
    CAtomicLoadingViewerFilterView(CFilteredViewerDoc& document, IPrompt& prompt, QWidget* parent = nullptr);
};

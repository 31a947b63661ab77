#pragma once
// The filter panes of the loggers and of the atomic loading viewer: the common
// pane with each one's criterion rows.

#include <vector>

#include "loggers/AtomicLoadingLogger.h"
#include "loggers/EventLogger.h"
#include "loggers/ResourceLogger.h"
#include "viewers/views/CriteriaFilterView.h"

const std::vector<TCriterionRow<CEventFilterDescriptor>>& EventFilterRows();
const std::vector<TCriterionRow<CResourceFilterDescriptor>>& ResourceFilterRows();
const std::vector<TCriterionRow<CAtomicLoadingFilterDescriptor>>& AtomicLoadingLoggerFilterRows();
const std::vector<TCriterionRow<CAtomicLoadingFilterDescriptor>>& AtomicLoadingViewerFilterRows();

using CEventLoggerFilterView = TTableFilterView<CEventFilterDescriptor, EventFilterRows>;
using CResourceLoggerFilterView = TTableFilterView<CResourceFilterDescriptor, ResourceFilterRows>;
using CAtomicLoadingLoggerFilterView = TTableFilterView<CAtomicLoadingFilterDescriptor, AtomicLoadingLoggerFilterRows>;
using CAtomicLoadingViewerFilterView = TTableFilterView<CAtomicLoadingFilterDescriptor, AtomicLoadingViewerFilterRows>;

/*
 * Holds a fixed table of modules, one row for each viewer kind listed, with its view class name or
 * nullptr, a string id, a source, a commander and a navigator place. Modules exposes the whole
 * table. FindModule and FindModuleByViewClass scan it in order and return a pointer into the
 * static array, which stays valid for the whole run, or nullptr when no row matches.
 */
#include "base/ModuleCatalogue.h"

#include "base/StringTable.h"
#include "base/ViewerTabs.h"

namespace {

constexpr SModule kModules[] = {
    {VIEWER_EVENT_LOGGER, "CEventLoggerView", IDS_EVENT_LOGGER, SOURCE_EVENTS, COMMANDER_NONE, NAV_SOURCE},
    {VIEWER_RESOURCE_LOGGER, "CResourceLoggerView", IDS_RESOURCE_LOGGER, SOURCE_RESOURCES, COMMANDER_NONE,
     NAV_SOURCE},
    {VIEWER_PERFORMANCE, nullptr, IDS_PERFORMANCE_VIEWER, SOURCE_PERFORMANCE, COMMANDER_NONE, NAV_SOURCE},
    {VIEWER_RESOURCE_MIXER, "CResourceMixerView", IDS_RESOURCE_MIXER, SOURCE_MIXER, COMMANDER_MIXER, NAV_TOOL},
    {VIEWER_PROPAGATION, "CPROPViewer", IDS_PROP_VIEWER, SOURCE_SCENE, COMMANDER_NONE, NAV_SOURCE},
    {VIEWER_OUTPUT, QV_OUTPUT_VIEW_CLASS, IDS_OUTPUT, SOURCE_NONE, COMMANDER_NONE, NAV_NONE},
    {VIEWER_ATOMIC_LOADING_LOGGER, "CAtomicLoadingLoggerView", IDS_ATOMIC_LOADING_LOGGER, SOURCE_ATOMIC_LOADING,
     COMMANDER_NONE, NAV_SOURCE},
    {VIEWER_ATOMIC_LOADING_VIEWER, "CAtomicLoadingViewer", IDS_ATOMIC_LOADING_VIEWER, SOURCE_NONE,
     COMMANDER_ATOMIC_LOADING, NAV_VIEWER},
    {VIEWER_OBJECTS, "CObjectViewer", IDS_OBJECT_VIEWER, SOURCE_NONE, COMMANDER_OBJECTS, NAV_COMMANDER},
    {VIEWER_VOICE_LIST, "CVoiceListView", IDS_VOICE_LIST, SOURCE_NONE, COMMANDER_VOICES, NAV_COMMANDER},
    // Reads the project's summary of the session, not a logger source.
    {VIEWER_SESSION_TIMELINE, "CSessionTimelineView", IDS_SESSION_TIMELINE, SOURCE_NONE, COMMANDER_NONE, NAV_VIEWER},
    // Shown in the navigator bar's "Connections" tab, not as a viewer.
    {VIEWER_CONNECTION_RECORDS, nullptr, 0, SOURCE_NONE, COMMANDER_NONE, NAV_NONE},
};

}  // namespace

std::span<const SModule> Modules() { return kModules; }

const SModule* FindModule(int kind) {
    // The first row with the kind is the one returned.
    for (const SModule& module : kModules)
        if (module.eKind == kind) return &module;
    return nullptr;
}

const SModule* FindModuleByViewClass(std::string_view viewClass) {
    for (const SModule& module : kModules)
        if (module.pszViewClass && viewClass == module.pszViewClass) return &module;
    return nullptr;
}

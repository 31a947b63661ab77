#pragma once
// The one place where the project's numberings meet: every viewer of the program
// is one row, naming its viewer kind (the key of its document in the project and
// of its navigator item), the logger source slot its document reads, the commander
// that polls or drives the engine for it, the class and title of its tab, and how
// the navigator shows it. Whoever maps one of these numbers to another looks the
// row up here; a new viewer is one more row.
//
// Listener kinds are not here: they are values of the engine's interface, and each
// logger source names its own.

#include <span>
#include <string_view>

enum EViewerKind : int {
    VIEWER_OUTPUT = 0,  // the Output viewer: a tab without a viewer document
    VIEWER_EVENT_LOGGER = 1,
    VIEWER_RESOURCE_LOGGER = 2,
    VIEWER_PERFORMANCE = 3,
    VIEWER_RESOURCE_MIXER = 5,
    VIEWER_PROPAGATION = 6,
    VIEWER_ATOMIC_LOADING_LOGGER = 7,
    VIEWER_ATOMIC_LOADING_VIEWER = 8,
    VIEWER_CONNECTION_RECORDS = 9,
    VIEWER_OBJECTS = 10,
    VIEWER_VOICE_LIST = 11,
    VIEWER_SESSION_TIMELINE = 12,
};

// The project document's logger sources by slot.
enum ESourceSlot : int {
    SOURCE_NONE = 0,
    SOURCE_EVENTS = 1,
    SOURCE_RESOURCES = 2,
    SOURCE_PERFORMANCE = 3,  // named by the navigator; no such source is made
    SOURCE_SCENE = 4,
    SOURCE_MIXER = 5,
    SOURCE_ATOMIC_LOADING = 6,
};

// The project document's commanders by key.
enum ECommanderKey : int {
    COMMANDER_NONE = 0,
    COMMANDER_MIXER = 1,
    COMMANDER_ATOMIC_LOADING = 2,
    COMMANDER_OBJECTS = 3,
    COMMANDER_VOICES = 4,
};

// How the navigator shows a viewer's item, and what a right click on it switches.
enum ENavigatorItem : int {
    NAV_NONE,       // no item
    NAV_TOOL,       // under "Tools", always shown, switches nothing
    NAV_VIEWER,     // under "Viewers", always shown with the viewer image, switches nothing
    NAV_SOURCE,     // under "Viewers" while its source exists; shows and switches the source
    NAV_COMMANDER,  // under "Viewers" while its commander exists; shows and switches the commander
};

struct SModule {
    EViewerKind eKind;
    const char* pszViewClass;  // the class of its tab's view; none when it has no tab
    int nTitle;                // string id of its tab and navigator item; 0 for none
    ESourceSlot eSource;       // the source its document reads (`SourceKind`)
    ECommanderKey eCommander;  // the commander that works for it
    ENavigatorItem eNavigator;
};

// Every row, in the order of the main view's viewer table.
std::span<const SModule> Modules();
// The row of a viewer kind, or none.
const SModule* FindModule(int kind);
// The row whose tab has this view class, or none.
const SModule* FindModuleByViewClass(std::string_view viewClass);

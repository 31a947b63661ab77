/*
 * Maps each viewer kind to a newly made document that no project holds yet. The key store, the
 * prompt and the mixer host go only to the kinds whose constructors take them; every other kind is
 * built with no arguments.
 */
#include "shell/ViewerDocFactory.h"

#include "connection/ConnectionViewDoc.h"
#include "live/ObjectViewerDoc.h"
#include "live/VoiceListViewDoc.h"
#include "loggers/AtomicLoadingLogger.h"
#include "loggers/AtomicLoadingViewerDoc.h"
#include "loggers/EventLogger.h"
#include "loggers/ResourceLogger.h"
#include "mixer/ResourceMixerViewerDoc.h"
#include "propagation/PropViewerDoc.h"
#include "timeline/SessionTimelineDoc.h"

std::unique_ptr<CViewerDoc> MakeViewerDoc(EViewerKind kind, CKeyStore& store, IPrompt* prompt, IMixerHost* mixerHost) {
    // VIEWER_OUTPUT and VIEWER_PERFORMANCE, and any value the switch does not list, fall through
    // to the null return, so callers must check the result.
    switch (kind) {
        case VIEWER_CONNECTION_RECORDS: return std::make_unique<CConnectionViewDoc>(store, prompt);
        case VIEWER_EVENT_LOGGER: return std::make_unique<CEventLoggerViewerDoc>();
        case VIEWER_RESOURCE_LOGGER: return std::make_unique<CResourceLoggerViewerDoc>();
        // The mixer gets the store's address and the host exactly as passed, which is null when
        // the caller relies on the header's default.
        case VIEWER_RESOURCE_MIXER: return std::make_unique<CResourceMixerViewerDoc>(mixerHost, &store);
        case VIEWER_ATOMIC_LOADING_LOGGER: return std::make_unique<CAtomicLoadingLoggerViewerDoc>();
        case VIEWER_ATOMIC_LOADING_VIEWER: return std::make_unique<CAtomicLoadingViewerDoc>();
        case VIEWER_OBJECTS: return std::make_unique<CObjectViewerDoc>();
        case VIEWER_VOICE_LIST: return std::make_unique<CVoiceListViewDoc>();
        case VIEWER_PROPAGATION: return std::make_unique<CPROPViewerDoc>();
        case VIEWER_SESSION_TIMELINE: return std::make_unique<CSessionTimelineDoc>();
        case VIEWER_OUTPUT:
        case VIEWER_PERFORMANCE: break;
    }
    return nullptr;
}

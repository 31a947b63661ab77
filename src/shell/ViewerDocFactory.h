#pragma once
// Makes the viewer documents of a project, one kind at a time.

#include <memory>

#include "base/KeyStore.h"
#include "base/Prompt.h"
#include "base/ViewerDoc.h"
#include "mixer/MixerHost.h"

// Every kind with a viewer document, in the order a project creates them: the order
// decides the order of the documents in a saved project (the project's table gives
// them back last made first). The session timeline, made first, comes last; its
// element is written after everything an earlier Quorvel reads anyway.
inline constexpr EViewerKind kViewerDocKinds[] = {
    VIEWER_SESSION_TIMELINE,
    VIEWER_CONNECTION_RECORDS,    VIEWER_EVENT_LOGGER,          VIEWER_RESOURCE_LOGGER,
    VIEWER_RESOURCE_MIXER,        VIEWER_ATOMIC_LOADING_LOGGER, VIEWER_ATOMIC_LOADING_VIEWER,
    VIEWER_OBJECTS,               VIEWER_VOICE_LIST,            VIEWER_PROPAGATION,
};

// A new, detached document of the kind; null for a kind without one. The connection
// records keep themselves in the store and ask through the prompt; the mixer
// reaches the engine and the Output viewer through its host.
std::unique_ptr<CViewerDoc> MakeViewerDoc(EViewerKind kind, CKeyStore& store, IPrompt* prompt,
                                          IMixerHost* mixerHost = nullptr);

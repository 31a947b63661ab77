#pragma once
// The resource mixer's document.

#include "viewers/PendingViewerDoc.h"

inline constexpr char kResourceMixerViewerDocName[] = "CResourceMixerViewerDoc";
class CResourceMixerViewerDoc final : public TPendingViewerDoc<VIEWER_RESOURCE_MIXER, kResourceMixerViewerDocName> {};

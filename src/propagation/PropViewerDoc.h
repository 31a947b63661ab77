#pragma once
// The sound propagation viewer's document.

#include "viewers/PendingViewerDoc.h"

inline constexpr char kPropViewerDocName[] = "CPROPViewerDoc";
class CPROPViewerDoc final : public TPendingViewerDoc<VIEWER_PROPAGATION, kPropViewerDocName> {};

#pragma once
// The widgets of every viewer the main view can show in a tab, by viewer kind: how
// its view and its context panes are made. Its view class and tab title are the
// module catalogue's.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "base/ModuleCatalogue.h"
#include "base/Prompt.h"
#include "shell/QuorvelDoc.h"

struct SViewerWidgets {
    using Factory = std::function<QWidget*(CQuorvelDoc&, IPrompt&, QWidget* parent)>;
    // A pane is made for the viewer's view, which may own what the pane changes.
    using PaneFactory = std::function<QWidget*(CQuorvelDoc&, IPrompt&, QWidget* parent, QWidget* view)>;
    EViewerKind eKind;
    // The view, or none when this viewer cannot be shown yet.
    Factory createView;
    // The context panes with their titles; the first ones replace the bar's panes.
    struct Pane {
        int nTitle;
        bool bReplaces;
        PaneFactory create;
    };
    std::vector<Pane> panes;
    // Why the view cannot be shown here (empty when it can), for the status line.
    std::function<std::string()> whyUnavailable;
};

// The widgets of a viewer kind; none for a viewer without a view yet.
const SViewerWidgets* FindViewerWidgets(EViewerKind kind);

// The scene source is switched on for as long as the view lives: at once when the
// project is connected, and again at each connection. The propagation viewer's
// pictures come from it.
void KeepSceneSourceOn(CQuorvelDoc& document, QObject* view);

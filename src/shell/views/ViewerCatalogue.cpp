#include "shell/views/ViewerCatalogue.h"

#include "base/StringTable.h"
#include "loggers/views/EventLoggerFilterView.h"
#include "loggers/views/EventLoggerView.h"
#include "shell/views/OutputView.h"

namespace {

// A logger's list over its viewer document and the source that document reads.
template <class View, class Doc, EViewerKind Kind>
QWidget* MakeLoggerView(CQuorvelDoc& document, IPrompt&, QWidget* parent) {
    auto* doc = document.ViewerDoc<Doc>(Kind);
    CLoggerSource* source = doc ? document.GetLoggerSource(doc->SourceKind()) : nullptr;
    if (!source) return nullptr;
    auto* view = new View(*doc, *source, parent);
    view->SetSwitchOn([&document] {
        const RpcResult result = document.SwitchModule(Kind, true);
        document.UpdateViews(0);  // the navigator shows the new state
        return result;
    });
    return view;
}

// A filter pane over the viewer's document, showing its filters from the start (a
// pane cannot fill itself while it is being built: its rows are its subclass's).
template <class Pane, EViewerKind Kind>
QWidget* MakeFilterPane(CQuorvelDoc& document, IPrompt& prompt, QWidget* parent) {
    auto* doc = document.ViewerDoc<CFilteredViewerDoc>(Kind);
    if (!doc) return nullptr;
    auto* pane = new Pane(*doc, prompt, parent);
    pane->Refresh();
    return pane;
}

const std::vector<SViewerWidgets>& Widgets() {
    static const std::vector<SViewerWidgets> widgets = {
        {VIEWER_EVENT_LOGGER, MakeLoggerView<CEventLoggerView, CEventLoggerViewerDoc, VIEWER_EVENT_LOGGER>,
         {{IDS_VIEWLOGGER_FILTER, true, MakeFilterPane<CEventLoggerFilterView, VIEWER_EVENT_LOGGER>}}},
        {VIEWER_OUTPUT, [](CQuorvelDoc&, IPrompt&, QWidget* parent) -> QWidget* { return new COutputView(parent); },
         {}},
    };
    return widgets;
}

}  // namespace

const SViewerWidgets* FindViewerWidgets(EViewerKind kind) {
    for (const SViewerWidgets& entry : Widgets())
        if (entry.eKind == kind) return &entry;
    return nullptr;
}

#include "shell/views/ViewerCatalogue.h"

#include <QGuiApplication>

#include "base/StringTable.h"
#include "loggers/views/LoggerFilterViews.h"
#include "loggers/views/LoggerViews.h"
#include "propagation/views/PropViewer.h"
#include "propagation/views/ZonePickerView.h"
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
QWidget* MakeFilterPane(CQuorvelDoc& document, IPrompt& prompt, QWidget* parent, QWidget*) {
    auto* doc = document.ViewerDoc<CFilteredViewerDoc>(Kind);
    if (!doc) return nullptr;
    auto* pane = new Pane(*doc, prompt, parent);
    pane->Refresh();
    return pane;
}

QWidget* MakePropViewer(CQuorvelDoc& document, IPrompt&, QWidget* parent) {
    auto* doc = document.ViewerDoc<CPROPViewerDoc>(VIEWER_PROPAGATION);
    if (!doc) return nullptr;
    return new CPROPViewer(*doc, dynamic_cast<CPROPSceneSource*>(document.GetLoggerSource(SOURCE_SCENE)), parent);
}

// The zone picker changes the zone sets of the viewer it is shown for.
QWidget* MakeZonePicker(CQuorvelDoc&, IPrompt&, QWidget* parent, QWidget* view) {
    auto* viewer = qobject_cast<CPROPViewer*>(view);
    if (!viewer || !viewer->Source()) return nullptr;
    return new CZonePickerView(*viewer->Source(), viewer->SharedZoneSets(), parent);
}

// Qt's offscreen platform has no OpenGL surface to show.
std::string WhyNoGlView() {
    if (QGuiApplication::platformName() != "offscreen") return {};
    return std::string(QvString(IDS_PROP_VIEWER)) + " needs an OpenGL display; it cannot be shown on this one";
}

const std::vector<SViewerWidgets>& Widgets() {
    static const std::vector<SViewerWidgets> widgets = {
        {VIEWER_EVENT_LOGGER, MakeLoggerView<CEventLoggerView, CEventLoggerViewerDoc, VIEWER_EVENT_LOGGER>,
         {{IDS_VIEWLOGGER_FILTER, true, MakeFilterPane<CEventLoggerFilterView, VIEWER_EVENT_LOGGER>}},
         {}},
        {VIEWER_OUTPUT, [](CQuorvelDoc&, IPrompt&, QWidget* parent) -> QWidget* { return new COutputView(parent); },
         {},
         {}},
        {VIEWER_PROPAGATION, MakePropViewer, {{IDS_ZONE_PICKER, true, MakeZonePicker}}, WhyNoGlView},
    };
    return widgets;
}

}  // namespace

const SViewerWidgets* FindViewerWidgets(EViewerKind kind) {
    for (const SViewerWidgets& entry : Widgets())
        if (entry.eKind == kind) return &entry;
    return nullptr;
}

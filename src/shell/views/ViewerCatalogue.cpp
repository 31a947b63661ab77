#include "shell/views/ViewerCatalogue.h"

#include <QGuiApplication>
#include <QTimer>
#include <functional>

#include "base/StringTable.h"
#include "live/views/AtomicLoadingViewer.h"
#include "live/views/ObjectViewer.h"
#include "live/views/VoiceListView.h"
#include "loggers/views/LoggerFilterViews.h"
#include "loggers/views/LoggerViews.h"
#include "mixer/views/CueforgeResourceView.h"
#include "mixer/views/ResMixerPresetView.h"
#include "mixer/views/ResourceMixerView.h"
#include "mixer/views/SendToMixerMenuView.h"
#include "propagation/views/PropViewer.h"
#include "propagation/views/ZonePickerView.h"
#include "shell/views/OutputView.h"
#include "timeline/views/SessionTimelineView.h"

namespace {

// A logger's list over its viewer document and the source that document reads,
// following the project's time link.
template <class View, class Doc, EViewerKind Kind>
QWidget* MakeLoggerView(CQuorvelDoc& document, IPrompt&, QWidget* parent) {
    auto* doc = document.ViewerDoc<Doc>(Kind);
    CLoggerSource* source = doc ? document.GetLoggerSource(doc->SourceKind()) : nullptr;
    if (!source) return nullptr;
    auto* view = new View(*doc, *source, parent);
    view->SetTimeLink(&document.TimeLink());
    view->SetSwitchOn([&document] {
        const RpcResult result = document.SwitchModule(Kind, true);
        document.UpdateViews(0);  // the navigator shows the new state
        return result;
    });
    return view;
}

// The resource logger's rows go to the mixer's lines.
QWidget* MakeResourceLoggerView(CQuorvelDoc& document, IPrompt& prompt, QWidget* parent) {
    QWidget* widget =
        MakeLoggerView<CResourceLoggerView, CResourceLoggerViewerDoc, VIEWER_RESOURCE_LOGGER>(document, prompt, parent);
    auto* view = static_cast<CResourceLoggerView*>(widget);
    if (!view) return nullptr;
    view->SetRowMenu([&document, view](QMenu& menu, const std::vector<const CInfoContainer*>& selected) {
        auto* mixer = document.ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
        AddSendToMixerMenu(menu, mixer, !selected.empty(), [view, mixer](CResourceMixerPreset& preset, CMixerLineDoc& line) {
            // The rows selected when the line is chosen.
            std::vector<SMixerResource> resources;
            for (const TInfoPtr<CInfoContainer>& record : view->SelectedRecords())
                if (auto* resource = dynamic_cast<const CResourceInfoContainer*>(record.get()))
                    resources.push_back(SMixerResource::FromRecord(*resource));
            SendResourcesToMixer(*mixer, preset, line, resources);
        });
    });
    return view;
}

// Hears the project's updates for as long as the widget it belongs to exists, and
// runs what it was given on each one and, if given, when the widget goes.
class CDocumentHook final : public QObject, public IDocumentView {
public:
    CDocumentHook(CQuorvelDoc& document, QObject* widget, std::function<void(int hint)> update,
                  std::function<void()> gone = {})
        : QObject(widget), m_document(document), m_update(std::move(update)), m_gone(std::move(gone)) {
        m_document.AddView(this);
    }
    ~CDocumentHook() override {
        m_document.RemoveView(this);
        if (m_gone) m_gone();
    }
    void OnUpdate(int hint) override { m_update(hint); }

private:
    CQuorvelDoc& m_document;
    std::function<void(int)> m_update;
    std::function<void()> m_gone;
};

// The navigator's mark follows a module switched on or off away from the navigator.
void WatchSwitch(CQuorvelDoc& document, const IEngineModule& module, QObject* view) {
    auto* watch = new QTimer(view);
    QObject::connect(watch, &QTimer::timeout, view, [&document, &module, wasOn = false]() mutable {
        if (module.IsEnabled() == wasOn) return;
        wasOn = !wasOn;
        document.UpdateViews(0);
    });
    watch->start(250);
}

// A viewer over a polled commander switches it on when it opens (the view asks)
// and again whenever the project connects, as long as the view is open. Those
// switches happen on the engine-call thread; the navigator's mark follows them.
template <class Commander>
void FollowConnections(CQuorvelDoc& document, Commander& commander, QWidget* view) {
    IPolledCommander& polled = commander;
    new CDocumentHook(document, view, [&polled](int hint) {
        if (hint == HINT_CONNECTION_ESTABLISHED) polled.RequestEnable(true);
    });
    WatchSwitch(document, commander, view);
}

// The listener is added on this thread, as the navigator's switch and the mixer's
// desk add theirs: the project's engine object answers only the thread that made it.
void SwitchSceneOn(CQuorvelDoc& document, CLoggerSource& scene) {
    if (document.ConnectionState() == CONNECTION_ESTABLISHED && !scene.IsEnabled()) scene.Enable(true);
}

// A viewer over a polled commander; its bar switches the commander on as the navigator would.
template <class View, class Doc, class Commander, EViewerKind Kind, ECommanderKey Key>
QWidget* MakeCommanderView(CQuorvelDoc& document, IPrompt&, QWidget* parent) {
    auto* doc = document.ViewerDoc<Doc>(Kind);
    auto* commander = document.GetCommanderOf<Commander>(Key);
    if (!doc || !commander) return nullptr;
    auto* view = new View(*doc, *commander, parent);
    FollowConnections(document, *commander, view);
    view->SourceOffBar()->SetSwitchOn([&document] {
        const RpcResult result = document.SwitchModule(Kind, true);
        document.UpdateViews(0);
        return result;
    });
    return view;
}

// The mixer's desk switches the mixer source (its resource events) and the mixer's
// engine object on while it is open, and again at each connection. The engine
// object stays when the desk closes: the mix it put into the engine leaves through
// it at the disconnection.
void SwitchMixerOn(CQuorvelDoc& document, bool on) {
    if (on && document.ConnectionState() != CONNECTION_ESTABLISHED) return;
    if (CLoggerSource* source = document.GetLoggerSource(SOURCE_MIXER)) source->Enable(on);
    if (CEngineCommander* commander = document.GetCommander(COMMANDER_MIXER); commander && on) commander->Enable(on);
}

QWidget* MakeMixerView(CQuorvelDoc& document, IPrompt& prompt, QWidget* parent) {
    auto* doc = document.ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
    if (!doc) return nullptr;
    auto* view = new CResourceMixerView(*doc, dynamic_cast<CResMixerSource*>(document.GetLoggerSource(SOURCE_MIXER)),
                                        prompt, [&document] { document.ClearOutput(); }, parent);
    // Each strip shows its resource's voices: the voice list's commander is polled
    // while the desk is open, and switched on with it.
    auto* voices = document.GetCommanderOf<CVoiceListCommander>(COMMANDER_VOICES);
    view->SetVoiceCommander(voices);
    const auto switchOn = [&document, voices] {
        SwitchMixerOn(document, true);
        if (voices && document.ConnectionState() == CONNECTION_ESTABLISHED) voices->RequestEnable(true);
    };
    switchOn();
    new CDocumentHook(
        document, view,
        [view, switchOn](int hint) {
            if (hint != HINT_CONNECTION_ESTABLISHED) return;
            switchOn();
            view->EngineConnected();  // the desk's mix, into the new link
        },
        [&document] { SwitchMixerOn(document, false); });
    return view;
}

QWidget* MakePresetPane(CQuorvelDoc& document, IPrompt& prompt, QWidget* parent, QWidget*) {
    auto* doc = document.ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
    return doc ? new CResMixerPresetView(*doc, prompt, parent) : nullptr;
}

QWidget* MakeResourceTree(CQuorvelDoc& document, IPrompt&, QWidget* parent, QWidget*) {
    CCueforgeResourceView::SHooks hooks;
    hooks.groups = [&document]() -> const EditorGroupTree& { return document.EditorGroups(); };
    hooks.mixer = [&document] { return document.ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER); };
    hooks.editor = [&document] {
        return SEditorSource{document.EditorLink(), document.ReadsFromEditor() ? document.NameResolver() : nullptr};
    };
    auto* tree = new CCueforgeResourceView(std::move(hooks), parent);
    // The tree follows the project's group tree at each update.
    new CDocumentHook(document, tree, [tree](int) { tree->Refresh(); });
    return tree;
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
    auto* view =
        new CPROPViewer(*doc, dynamic_cast<CPROPSceneSource*>(document.GetLoggerSource(SOURCE_SCENE)), parent);
    KeepSceneSourceOn(document, view);
    return view;
}

// The zone picker changes the zone sets of the viewer it is shown for.
QWidget* MakeZonePicker(CQuorvelDoc&, IPrompt&, QWidget* parent, QWidget* view) {
    auto* viewer = qobject_cast<CPROPViewer*>(view);
    if (!viewer || !viewer->Source()) return nullptr;
    return new CZonePickerView(*viewer->Source(), viewer->SharedZoneSets(), parent);
}

// The session timeline over the project's summary of the session. The session's
// polls are held while it is open, so its voice, object and loaded lanes grow even
// with their lists closed; the time under its cursor goes to the lists while a
// capture is open.
QWidget* MakeTimelineView(CQuorvelDoc& document, IPrompt&, QWidget* parent) {
    auto* doc = document.ViewerDoc<CSessionTimelineDoc>(VIEWER_SESSION_TIMELINE);
    if (!doc) return nullptr;
    auto* view = new CSessionTimelineView(document.Timeline(), *doc, document.TimeLink(), parent);
    document.HoldSessionPolls(true);
    view->KeepWhileOpen(std::shared_ptr<void>(nullptr, [&document](void*) { document.HoldSessionPolls(false); }));
    view->SetCursorFollowed([&document] { return document.Capture() != nullptr; });
    return view;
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
        {VIEWER_RESOURCE_LOGGER, MakeResourceLoggerView,
         {{IDS_VIEWLOGGER_FILTER, true, MakeFilterPane<CResourceLoggerFilterView, VIEWER_RESOURCE_LOGGER>}},
         {}},
        {VIEWER_ATOMIC_LOADING_LOGGER,
         MakeLoggerView<CAtomicLoadingLoggerView, CAtomicLoadingLoggerViewerDoc, VIEWER_ATOMIC_LOADING_LOGGER>,
         {{IDS_VIEWLOGGER_FILTER, true, MakeFilterPane<CAtomicLoadingLoggerFilterView, VIEWER_ATOMIC_LOADING_LOGGER>}},
         {}},
        {VIEWER_ATOMIC_LOADING_VIEWER,
         MakeCommanderView<CAtomicLoadingViewer, CAtomicLoadingViewerDoc, CAtomicLoadingCommander,
                           VIEWER_ATOMIC_LOADING_VIEWER, COMMANDER_ATOMIC_LOADING>,
         {{IDS_VIEWLOGGER_FILTER, true, MakeFilterPane<CAtomicLoadingViewerFilterView, VIEWER_ATOMIC_LOADING_VIEWER>}},
         {}},
        {VIEWER_OBJECTS,
         MakeCommanderView<CObjectViewer, CObjectViewerDoc, CObjectCommander, VIEWER_OBJECTS, COMMANDER_OBJECTS>,
         {},
         {}},
        {VIEWER_VOICE_LIST,
         MakeCommanderView<CVoiceListView, CVoiceListViewDoc, CVoiceListCommander, VIEWER_VOICE_LIST, COMMANDER_VOICES>,
         {},
         {}},
        {VIEWER_RESOURCE_MIXER, MakeMixerView,
         {{IDS_MIXER_PRESETS, true, MakePresetPane}, {IDS_CUEFORGE_RESOURCES, false, MakeResourceTree}},
         {}},
        {VIEWER_OUTPUT, [](CQuorvelDoc&, IPrompt&, QWidget* parent) -> QWidget* { return new COutputView(parent); },
         {},
         {}},
        {VIEWER_PROPAGATION, MakePropViewer, {{IDS_ZONE_PICKER, true, MakeZonePicker}}, WhyNoGlView},
        {VIEWER_SESSION_TIMELINE, MakeTimelineView, {}, {}},
    };
    return widgets;
}

}  // namespace

const SViewerWidgets* FindViewerWidgets(EViewerKind kind) {
    for (const SViewerWidgets& entry : Widgets())
        if (entry.eKind == kind) return &entry;
    return nullptr;
}

void KeepSceneSourceOn(CQuorvelDoc& document, QObject* view) {
    CLoggerSource* scene = document.GetLoggerSource(SOURCE_SCENE);
    if (!scene) return;
    SwitchSceneOn(document, *scene);
    new CDocumentHook(document, view, [&document, scene](int hint) {
        if (hint == HINT_CONNECTION_ESTABLISHED) SwitchSceneOn(document, *scene);
    });
    WatchSwitch(document, *scene, view);
}

// Takes the README's pictures: Quorvel connected to norvsim with one viewer open
// (the event logger unless a view class is given), its source switched on and
// filling, saved as a PNG. Run it under xvfb-run with norvsim listening
// (scripts/screenshot does both).
//
// Usage: quorvel-screenshot PORT|- FILE.png [VIEW_CLASS] [--project FILE.qvl] [--pane TITLE]
//                           [--record FILE.qvc] [--capture FILE.qvc]
//
// --pane shows that pane of the context bar (a tree pane with its groups open).
// --record records the session into a capture while the picture is taken;
// --capture opens a capture instead of connecting (PORT is then -).
// The mixer's desk shows the project's current preset; when that holds nothing,
// presets are made from the editor's groups first (by type, the largest shown, its
// strips in the mixer zone). The session timeline switches the event, resource and
// loading sources on and off in bursts of their own rhythms and shows the session
// from its start to its newest second after 24 s.

#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QTreeView>

#include "connection/views/ConnectionView.h"
#include "live/views/AtomicLoadingViewer.h"
#include "mixer/EditorResources.h"
#include "mixer/views/ResourceMixerView.h"
#include "propagation/views/PropViewer.h"
#include "propagation/views/PropGlFormat.h"
#include "shell/views/QuorvelApp.h"
#include "timeline/views/SessionTimelineView.h"

namespace {

// Nothing may stop the picture: questions are answered Yes, messages dropped.
struct CSilentPrompt final : IPrompt {
    void Show(EPromptKind, const std::string&) override {}
    bool AskYesNo(const std::string&) override { return true; }
    EPromptAnswer AskYesNoCancel(const std::string&) override { return ANSWER_NO; }
};

// The propagation viewer's plan cameras start a metre across at the origin;
// norvsim's rooms span 40 m from there. Zoom out and centre the three plan views
// on them, as a user would with the wheel and a drag.
void FrameNorvsimScene(CPROPViewer& viewer) {
    for (int kind = 0; kind < 3; ++kind) {
        IPropCamera& camera = viewer.Viewport(kind)->Camera();
        // The top view's zoom is its scale; the front and side views' is their distance.
        const int notches = kind == 0 ? 20 : 36;
        for (int i = 0; i < notches; ++i) camera.Wheel({0, 0, 0, 0, 0, 120});
        auto* plan = dynamic_cast<CPropPlanCamera*>(&camera);
        if (!plan) continue;
        // One pixel of drag pans 0.02 x zoom display units; the scene's middle is at (20, 20) m.
        const float perPixel = 0.02f * plan->Zoom();
        const int toX = static_cast<int>(20.0f / perPixel), toY = static_cast<int>((kind == 0 ? 20.0f : 2.0f) / perPixel);
        camera.ButtonDown({PROP_BUTTON_LEFT, 0, 0, 0, 0, 0});
        camera.MouseMove({PROP_BUTTON_LEFT, toX, -toY, toX, -toY, 0});
        camera.ButtonUp({0, toX, -toY, toX, -toY, 0});
    }
}

// The desk of the project's current preset; a project whose current preset holds
// nothing gets presets made from the editor's groups by type, as the resource
// tree's menu makes them, and shows the largest.
void ShowMixerDesk(CQuorvelDoc& document, CMainFrame& frame) {
    auto* mixer = document.ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
    if (!mixer || (mixer->CurrentPreset() && mixer->CurrentPreset()->ModuleCount() > 0)) return;
    const SEditorSource source{document.EditorLink(), document.ReadsFromEditor() ? document.NameResolver() : nullptr};
    CResourceMixerPreset* largest = nullptr;
    for (CResourceMixerPreset* preset :
         CreateMixersAutomatically(*mixer, document.EditorGroups(), AUTO_MIXERS_BY_TYPE, source))
        if (!largest || preset->ModuleCount() > largest->ModuleCount()) largest = preset;
    if (!largest) return;
    mixer->SetCurrentPreset(largest);
    if (!mixer->MixerZoneChecked()) mixer->ToggleMixerZone();  // the sliders, as a sound designer rides them
    if (IMessageTarget* desk = mixer->Window()) desk->PostMessage(WM_MIXER_PRESET_CHANGED, largest->Id(), 0);
    // The panes show the new presets.
    frame.View().OpenViewer("CResourceMixerView");
}

// Each source is on for a stretch of its own cycle, so the lanes rise and fall apart.
void BurstSources(CQuorvelDoc& document, qint64 elapsedMs) {
    struct SBurst {
        ESourceSlot eSource;
        qint64 llCycleMs, llFromMs, llToMs;
    };
    for (const SBurst& burst : {SBurst{SOURCE_EVENTS, 4000, 500, 2000}, SBurst{SOURCE_RESOURCES, 5000, 1500, 3000},
                                SBurst{SOURCE_ATOMIC_LOADING, 3000, 0, 900}}) {
        CLoggerSource* source = document.GetLoggerSource(burst.eSource);
        const qint64 phase = elapsedMs % burst.llCycleMs;
        const bool on = phase >= burst.llFromMs && phase < burst.llToMs;
        if (source && source->IsEnabled() != on) source->Enable(on);
    }
}

// Whether the viewer's lists have rows to show (a view without lists always has).
bool ShowsContent(QWidget* view) {
    if (!view) return true;
    const QList<QAbstractItemView*> lists = view->findChildren<QAbstractItemView*>();
    if (lists.isEmpty()) return true;
    for (const QAbstractItemView* list : lists)
        if (!list->model() || list->model()->rowCount() == 0) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    PropRequestGlFormat();
    QApplication application(argc, argv);
    std::vector<std::string> positional;
    QString project;
    QString pane;  // the context bar's pane to show, by its title
    QString record, capture;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--project" && i + 1 < argc) project = QString::fromLocal8Bit(argv[++i]);
        else if (std::string(argv[i]) == "--pane" && i + 1 < argc) pane = QString::fromLocal8Bit(argv[++i]);
        else if (std::string(argv[i]) == "--record" && i + 1 < argc) record = QString::fromLocal8Bit(argv[++i]);
        else if (std::string(argv[i]) == "--capture" && i + 1 < argc) capture = QString::fromLocal8Bit(argv[++i]);
        else positional.emplace_back(argv[i]);
    }
    const std::string viewClass = positional.size() == 3 ? positional[2] : "CEventLoggerView";
    const SModule* module = FindModuleByViewClass(viewClass);
    if (positional.size() < 2 || positional.size() > 3 || !module) {
        std::fprintf(stderr, "Usage: quorvel-screenshot PORT|- FILE.png [VIEW_CLASS] [--project FILE.qvl] [--pane TITLE]\n"
                             "                          [--record FILE.qvc] [--capture FILE.qvc]\n");
        return 2;
    }
    QTemporaryDir dir;
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    CKeyStore store(dir.filePath("registry.xml").toStdString());
    CSilentPrompt prompt;
    CQuorvelApp app(prompt, store);
    SStartOptions options;
    options.bSplash = false;
    options.csProject = project;
    if (!app.Start(options)) return 1;
    CMainFrame& frame = *app.Frame();
    frame.resize(1280, 720);
    app.Document()->Settings().SetLocalPort(0);
    if (!capture.isEmpty()) {
        if (!frame.OpenCapture(capture)) return 1;
    } else {
        frame.ConnectAtStart(QString("127.0.0.1:%1").arg(QString::fromStdString(positional[0])));
        if (!record.isEmpty() && !frame.Captures().StartRecording(record)) return 1;
    }
    frame.View().OpenViewer(viewClass);
    if (auto* viewer = qobject_cast<CPROPViewer*>(frame.View().FindViewerWidget(viewClass))) FrameNorvsimScene(*viewer);
    // A source goes on, unless the project switched it on already (the navigator's
    // command toggles); a commander's viewer switches its commander on itself.
    CModuleView& navigator = frame.Navigator();
    const IEngineModule* engineModule = app.Document()->EngineModuleOf(module->eKind);
    if (capture.isEmpty() && module->eNavigator == NAV_SOURCE && (!engineModule || !engineModule->IsEnabled()))
        navigator.Switch(navigator.FindItem(module->eKind));
    if (auto* tabs = frame.findChild<QTabWidget*>("navigatorTabs")) tabs->setCurrentIndex(0);
    QWidget* view = frame.View().FindViewerWidget(viewClass);
    if (qobject_cast<CResourceMixerView*>(view)) ShowMixerDesk(*app.Document(), frame);
    auto* loaded = qobject_cast<CAtomicLoadingViewer*>(view);
    auto* timeline = qobject_cast<CSessionTimelineView*>(view);
    const qint64 earliestMs = timeline ? 24000 : 4000;
    const QString file = QString::fromStdString(positional[1]);
    // The picture is taken once the viewer shows a screenful (or after 15 s), and
    // never before 4 s (24 s for the timeline), so that there is a history to show.
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (loaded && clock.elapsed() > 2000) loaded->RunCommand(ID_LOADED_REFRESH);  // asked for on demand
        if (timeline && capture.isEmpty()) BurstSources(*app.Document(), clock.elapsed());
        const bool full = ShowsContent(view);
        if (clock.elapsed() < earliestMs || (!full && clock.elapsed() < 15000)) return;
        poll.stop();
        if (timeline) {
            // The session from its first second to its newest, without the margins.
            const STimelineExtent extent = app.Document()->Timeline().Extent();
            if (!extent.bEmpty) timeline->SetSpan({extent.llFirstMs - 500, TimelineLiveEdge(extent), false});
        }
        CContextBar& bar = frame.ContextBar();
        for (int i = 0; i < bar.count(); ++i) {
            if (bar.tabText(i) != pane) continue;
            bar.setCurrentIndex(i);
            if (auto* tree = qobject_cast<QTreeView*>(bar.widget(i))) tree->expandAll();
        }
        QApplication::processEvents();
        // What the display shows, GL surfaces composited as the user sees them.
        frame.screen()->grabWindow(frame.winId()).save(file);
        frame.Captures().StopRecording();
        app.Document()->SetModifiedFlag(false);
        QApplication::quit();
    });
    poll.start(timeline ? 100 : 500);
    return QApplication::exec();
}

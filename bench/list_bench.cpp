// The list viewers at scale, on a real display (run it under xvfb-run):
//  1. The atomic loading viewer over a loaded set of 100 000 objects (served by
//     the test engine): the user's thread's part of a refresh (the tree brought in
//     line and repainted) when nothing changed and when 1 % changed.
//  2. The object viewer and the voice list with 10 000 objects and 10 000 voices
//     (norvsim) at their 500 ms timer: how late a 10 ms timer on the user's thread
//     fires.
//  3. Every list open on norvsim, which is then stopped with SIGSTOP as a game at
//     a breakpoint: the same lateness while the polls wait on the engine.
//
// Usage: xvfb-run -a build/release/bench/list_bench [--seconds N] [--objects N]

#include <QApplication>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchConnect.h"
#include "BenchLateness.h"
#include "live/views/AtomicLoadingViewer.h"
#include "live/views/ObjectViewer.h"
#include "live/views/VoiceListView.h"
#include "remote/QuorvelFactories.h"
#include "shell/views/MainFrame.h"
#include "shell/views/QuorvelView.h"
#include "support/FakeEngine.h"
#include "support/FakeEngineHost.h"
#include "support/ServingPeer.h"
#include "support/TestProject.h"

namespace {

double MsSince(BenchClock::time_point start) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// The loaded set: object i of 100 000, a tenth of them unloaded.
std::vector<CNorvLoadedObjectRecord> LoadedSet(std::uint32_t count) {
    std::vector<CNorvLoadedObjectRecord> set;
    set.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        set.push_back({0x20000000u | (i + 1), 0x20000000, 1 + i % 5, i % 3, i % 10 ? 1u : 0u, 4096 + i % 70000});
    return set;
}

void LoadedSetRefresh(std::uint32_t objects) {
    ServingPeer engine{FactoryList{CreateFakeEngineFactory()}};
    CallingPeer caller{FactoryList{CreateQuorvelFactory()}};
    CEngineCallThread callThread;
    FakeEngineHost host;
    host.pInstance = caller.Instance();
    host.lPort = engine.Port();
    host.pCallThread = &callThread;
    CTestProject owner;
    CAtomicLoadingViewerDoc document;
    document.Initialise(&owner);
    CAtomicLoadingCommander commander(&host);
    CAtomicLoadingViewer viewer(document, commander);
    viewer.resize(1000, 700);
    viewer.show();
    commander.Enable(true);

    std::vector<CNorvLoadedObjectRecord> set = LoadedSet(objects);
    // Times the user's thread's part: the refresh and the repaint that follows.
    const auto refresh = [&](const char* what, const char* target) {
        FakeEngineLog::Get().SetLoaded(set);
        commander.Poll();  // on the engine-call thread; not the user's thread's time
        const auto start = BenchClock::now();
        viewer.Refresh(false);
        const double refreshMs = MsSince(start);
        // The tree lays itself out again and paints in the turns of the event loop that follow.
        QCoreApplication::processEvents();
        viewer.repaint();
        const double totalMs = MsSince(start);
        std::printf("loaded set of %u, %s: refresh %.1f ms, with the layout and repaint %.1f ms (%s), %d lines\n", objects, what,
                    refreshMs, totalMs, target, viewer.Model()->rowCount());
    };
    refresh("first fill", "no target");
    refresh("nothing changed", "target 50 ms");
    refresh("nothing changed", "target 50 ms");
    // 1 %: a third with new counts, a third unloaded, a third gone and replaced by new objects.
    for (std::uint32_t i = 0; i < objects / 100; ++i) {
        CNorvLoadedObjectRecord& r = set[static_cast<std::size_t>(i) * 97 % set.size()];
        if (i % 3 == 0) r.m_ulLoadCount += 1;
        else if (i % 3 == 1) r.m_ulUnloadedFlag = 0;
        else r.m_ulObjectId = 0x21000000u | i;
    }
    refresh("1 % changed", "target 100 ms");
    refresh("nothing changed", "target 50 ms");
}

void LiveListsLateness(std::uint32_t scale, double seconds) {
    SimOptions options = RunningSimulator::Defaults();
    options.scale.ulObjects = scale;
    options.scale.ulVoices = scale;
    RunningSimulator engine(options);
    SBenchProject project;
    CMainFrame frame(project.document, project.prompt, project.store);
    frame.resize(1280, 720);
    frame.show();
    if (!ConnectBenchProject(project.document, engine, project.prompt)) return;
    for (const char* view : {"CObjectViewer", "CVoiceListView"}) {
        frame.View().OpenViewer(view);
        Pump(std::chrono::milliseconds(1500));  // filled, and shown (the last one opened is in front)
        CLatenessProbe probe;
        probe.Start();
        Pump(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
        probe.Stop();
        int rows = 0;
        if (auto* objects = qobject_cast<CObjectViewer*>(frame.View().FindViewerWidget(view)))
            rows = objects->ObjectList()->Model()->rowCount();
        if (auto* voices = qobject_cast<CVoiceListView*>(frame.View().FindViewerWidget(view)))
            rows = voices->List()->Model()->rowCount();
        const std::string what = std::string(view) + " with " + std::to_string(rows) + " rows at 500 ms";
        probe.Print(what.c_str(), 50);
    }
    project.document.Disconnect();
    project.document.StopLink();
}

void PausedEngineLateness(const char* norvsim, double seconds) {
    const int port = 12979;
    QProcess engine;
    engine.start(norvsim, {"--port", QString::number(port), "--event-rate", "50", "--loaded", "2000", "--voices", "200"});
    if (!engine.waitForStarted(5000)) {
        std::printf("cannot start %s\n", norvsim);
        return;
    }
    Pump(std::chrono::milliseconds(500));
    SBenchProject project;
    CMainFrame frame(project.document, project.prompt, project.store);
    frame.resize(1280, 720);
    frame.show();
    if (!ConnectBenchProject(project.document, std::to_string(port), project.prompt)) return;
    for (int kind : {VIEWER_EVENT_LOGGER, VIEWER_RESOURCE_LOGGER, VIEWER_ATOMIC_LOADING_LOGGER})
        project.document.SwitchModule(kind, true);
    for (const char* view : {"CEventLoggerView", "CResourceLoggerView", "CAtomicLoadingLoggerView",
                             "CAtomicLoadingViewer", "CObjectViewer", "CVoiceListView"})
        frame.View().OpenViewer(view);
    auto* loaded = qobject_cast<CAtomicLoadingViewer*>(frame.View().FindViewerWidget("CAtomicLoadingViewer"));
    loaded->IntervalSpin()->setValue(1);
    loaded->AutoRefreshBox()->click();
    Pump(std::chrono::milliseconds(2000));

    ::kill(static_cast<pid_t>(engine.processId()), SIGSTOP);
    CLatenessProbe probe;
    probe.Start();
    Pump(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    probe.Stop();
    probe.Print("every list open, engine stopped (SIGSTOP)", 100);
    auto start = BenchClock::now();
    project.document.Disconnect();
    std::printf("disconnect while the engine is stopped: %.0f ms on the user's thread\n", MsSince(start));
    ::kill(static_cast<pid_t>(engine.processId()), SIGCONT);
    start = BenchClock::now();
    project.document.StopLink();
    std::printf("then, the engine running again, the link stopped in %.0f ms\n", MsSince(start));
    engine.terminate();
    engine.waitForFinished(5000);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    double seconds = 10;
    std::uint32_t objects = 100000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--seconds") seconds = std::atof(argv[i + 1]);
        else if (a == "--objects") objects = static_cast<std::uint32_t>(std::atol(argv[i + 1]));
    }
    LoadedSetRefresh(objects);
    LiveListsLateness(10000, seconds);
    PausedEngineLateness(QUORVEL_NORVSIM, seconds);
    return 0;
}

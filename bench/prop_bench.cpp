// The propagation viewer under a large scene, on a real display (run it under
// xvfb-run; Mesa draws in software): norvsim serves a scene of 1 000 zones with
// 200 objects updated five times a second, the viewer shows it in its four
// viewports at their 64 ms timer, and a 10 ms timer on the user's thread measures
// how late it fires. Reports frames per second per viewport and the lateness
// (median, 99th percentile, worst); then, with the engine paused, the frames an
// unchanged scene costs.
//
// Usage: xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bench/prop_bench [--seconds N] [--zones N]

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchConnect.h"
#include "BenchLateness.h"
#include "propagation/views/PropGlFormat.h"
#include "propagation/views/PropViewer.h"
#include "shell/QuorvelDoc.h"
#include "support/RecordingPrompt.h"
#include "support/RunningSimulator.h"

namespace {

using Clock = BenchClock;

std::array<std::uint64_t, 4> Frames(const CPROPViewer& viewer) {
    std::array<std::uint64_t, 4> frames{};
    for (int kind = 0; kind < 4; ++kind) frames[static_cast<std::size_t>(kind)] = viewer.Viewport(kind)->Frames();
    return frames;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    std::uint32_t zones = 1000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--seconds") seconds = std::atof(argv[i + 1]);
        else if (a == "--zones") zones = static_cast<std::uint32_t>(std::atol(argv[i + 1]));
    }
    PropRequestGlFormat();
    QApplication application(argc, argv);

    SimOptions options = RunningSimulator::Defaults();
    options.rEventRate = 0;
    options.scale.ulSceneSize = zones;
    RunningSimulator engine(options);
    SBenchProject project;
    CQuorvelDoc& document = project.document;
    CRecordingPrompt& prompt = project.prompt;
    if (!ConnectBenchProject(document, engine, prompt)) return 1;
    auto* source = dynamic_cast<CPROPSceneSource*>(document.GetLoggerSource(SOURCE_SCENE));
    if (!source || RpcFailed(source->Enable(true))) {
        std::printf("the engine refused the scene listener\n");
        return 1;
    }
    CPROPViewer viewer(*document.ViewerDoc<CPROPViewerDoc>(VIEWER_PROPAGATION), source);
    viewer.resize(1200, 900);
    viewer.show();
    // Everything in sight: the plan views zoomed out over the rooms, the 3D view as it starts.
    for (int kind = 0; kind < 3; ++kind)
        for (int i = 0; i < 30; ++i) viewer.Viewport(kind)->Camera().Wheel({0, 0, 0, 0, 0, 120});
    for (int i = 0; i < 200 && source->TakeSnapshot().Zones().size() < zones + 1; ++i) Pump(std::chrono::milliseconds(50));
    const CPROPSceneSnapshot scene = source->TakeSnapshot();
    std::printf("scene: %zu zones, %zu portals, %zu objects\n", scene.Zones().size(), scene.Portals().size(),
                scene.Objects().size());

    CLatenessProbe probe;
    probe.Start();
    const auto before = Frames(viewer);
    Pump(std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    const auto after = Frames(viewer);
    probe.Stop();
    std::printf("live scene, %.0f s: frames per second per viewport (top, front, side, 3D):", seconds);
    for (std::size_t k = 0; k < 4; ++k) std::printf(" %.1f", static_cast<double>(after[k] - before[k]) / seconds);
    std::printf("\nmilliseconds a frame (top, front, side, 3D):");
    for (int k = 0; k < 4; ++k) {
        const auto frames = after[static_cast<std::size_t>(k)];
        std::printf(" %.1f", frames ? viewer.Viewport(k)->PaintMs() / static_cast<double>(frames) : 0.0);
    }
    std::printf("\n");
    probe.Print("scene at 5 Hz", 100);

    // The engine pauses (a breakpoint in the game): nothing that shows changes.
    engine.Stop();
    Pump(std::chrono::milliseconds(500));
    const auto paused = Frames(viewer);
    Pump(std::chrono::milliseconds(3000));
    const auto still = Frames(viewer);
    std::uint64_t redrawn = 0;
    for (std::size_t k = 0; k < 4; ++k) redrawn += still[k] - paused[k];
    std::printf("unchanged scene, 3 s: %llu frames drawn in all four viewports\n", static_cast<unsigned long long>(redrawn));
    source->ForgetEngine();
    document.Disconnect();
    document.StopLink();
    return 0;
}

// Pushing a mixer preset of many modules to the engine: norvsim serves a generated
// project from a thread of this process, a project connects to it over loopback the
// way the application does, and one preset of every resource is sent. Reports the
// calls, modules per second and the total time, best of a few runs.
//
// Usage: mixer_push_bench [--modules N] [--runs N]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchHeadless.h"
#include "live/ResMixerCommander.h"
#include "mixer/ResourceMixerViewerDoc.h"
#include "sim/SimProject.h"

int main(int argc, char** argv) {
    std::uint32_t modules = 10000;
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--modules") modules = static_cast<std::uint32_t>(std::atol(argv[i + 1]));
        else if (a == "--runs") runs = std::atoi(argv[i + 1]);
    }
    std::string error;
    const std::uint32_t groups = std::max(1u, modules / 100);
    if (modules == 0 || !SimUseGeneratedProject(groups, modules, &error)) {
        std::fprintf(stderr, "mixer_push_bench: %s\n", error.empty() ? "no modules" : error.c_str());
        return 2;
    }
    SimOptions options = RunningSimulator::Defaults();
    options.rEventRate = 0;  // only the mixer's traffic
    RunningSimulator simulator(options);

    {
        CHeadlessBenchProject project("mixer_push_bench");
        CQuorvelDoc& document = project.document;
        if (!project.Connect(simulator)) return 1;
        if (RpcFailed(document.GetCommanderOf<CResMixerCommander>(COMMANDER_MIXER)->Enable(true))) {
            std::fprintf(stderr, "mixer_push_bench: the engine refused the mixer\n");
            return 1;
        }
        auto* mixer = document.ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
        CResourceMixerPreset& preset = *mixer->CurrentPreset();
        for (const SimGroup& group : SimSampleProject())
            for (const SimResource& r : group.resources) {
                SMixerResource resource;
                resource.ulResourceId = r.ulId;
                resource.rResourceVolume = r.lVolume;
                preset.AddResource(preset.LineAt(0), resource);
            }

        double best = 1e9;
        bool all = true;
        for (int run = 0; run < runs; ++run) {
            // Each run changes every module, as a user riding a line would.
            for (std::size_t i = 0; i < preset.ModuleCount(); ++i)
                preset.ModuleAt(i)->SetMute(run % 2 == 0);
            const auto start = std::chrono::steady_clock::now();
            all = preset.SendToEngine() && all;
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        std::printf("mixer push: %zu modules, %zu engine calls a send, best of %d: %.3f s, %.0f modules/s, %.0f calls/s%s\n",
                    preset.ModuleCount(), preset.ModuleCount() * 4, runs, best, preset.ModuleCount() / best,
                    preset.ModuleCount() * 4 / best, all ? "" : " (some calls failed)");
        mixer->DeleteAllPresets();
        mixer->FlushPushes();
        document.Disconnect();
        document.StopLink();
    }
    return 0;
}

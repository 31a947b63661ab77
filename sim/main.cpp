// norvsim: a simulated Norv engine for Quorvel to connect to.

#include <csignal>
#include <cstdio>

#include "sim/SimOptions.h"
#include "sim/SimProject.h"
#include "sim/Simulator.h"

namespace {
// Set from a signal handler and read by Run on each pass of its loop, so a stop takes effect once
// the current wait for messages ends.
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }
}  // namespace

int main(int argc, char** argv) {
    SimOptions options;
    bool help = false;
    std::string error;
    if (!SimParseOptions(argc, argv, &options, &help, &error)) {
        std::fprintf(stderr, "norvsim: %s\n\n%s", error.c_str(), SimUsage());
        return 2;
    }
    if (help) {
        std::fputs(SimUsage(), stdout);
        return 0;
    }
    // A nonzero group count replaces the project with a generated one; a failure exits with 2, as
    // a bad option does.
    if (options.ulGroups && !SimUseGeneratedProject(options.ulGroups, options.ulResources, &error)) {
        std::fprintf(stderr, "norvsim: %s\n", error.c_str());
        return 2;
    }
    if (!SimCheckSilences(options.silences, &error)) {
        std::fprintf(stderr, "norvsim: %s\n", error.c_str());
        return 2;
    }
    // Writing the editor project is a run of its own: it exits without ever starting the
    // simulator.
    if (!options.csEditorProject.empty()) {
        if (!SimWriteEditorProject(options.csEditorProject, &error)) {
            std::fprintf(stderr, "norvsim: %s\n", error.c_str());
            return 1;
        }
        std::printf("norvsim: wrote the editor project to %s\n", options.csEditorProject.c_str());
        return 0;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // A write to a client link that has closed would otherwise end the process through SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    CSimulator simulator(options);
    const RpcResult r = simulator.Start();
    if (RpcFailed(r)) {
        std::fprintf(stderr, "norvsim: cannot listen on port %d (0x%08X)\n", options.lPort, static_cast<unsigned>(r));
        return 1;
    }
    std::printf("norvsim: listening on port %d (version %s, seed %u%s)\n", simulator.Port(), options.csVersion.c_str(),
                options.ulSeed, options.bLoad ? ", load mode" : "");
    std::fflush(stdout);
    simulator.Run(g_stop);
    // The summary is printed after Run returns, whether a signal or the duration ended it.
    std::printf("%s\n", simulator.Summary().c_str());
    return 0;
}

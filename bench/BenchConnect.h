#pragma once
// Connects a benchmark's project to norvsim the way the application does: the
// connect procedure off the user's thread while the user's thread keeps serving
// its events, then the version check. False (with a line on stdout) when it fails.

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>

#include "connection/ConnectProcedure.h"
#include "support/RecordingPrompt.h"
#include "support/RunningSimulator.h"

inline bool ConnectBenchProject(IConnectionDocument& document, const RunningSimulator& engine, IPrompt& prompt) {
    std::atomic<bool> cancel{false};
    auto outcome = std::async(std::launch::async, [&] {
        return RunConnectProcedure(document, {"bench", "127.0.0.1", "", engine.PortText()}, cancel);
    });
    while (outcome.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) QCoreApplication::processEvents();
    if (outcome.get().lResult != 0 || !CompleteConnection(document, prompt)) {
        std::printf("cannot connect to norvsim\n");
        return false;
    }
    return true;
}

#pragma once
// A benchmark's project, with a key store of its own, and its connection to
// norvsim made the way the application makes it: the connect procedure off the
// user's thread while the user's thread keeps serving its events, then the
// version check.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>

#include "connection/ConnectProcedure.h"
#include "shell/QuorvelDoc.h"
#include "support/RecordingPrompt.h"
#include "support/RunningSimulator.h"

// A new project that listens on a free local port.
struct SBenchProject {
    SBenchProject() {
        document.OnNewDocument();
        document.Settings().SetLocalPort(0);
    }
    QTemporaryDir dir;
    CKeyStore store{dir.filePath("registry.xml").toStdString()};
    CRecordingPrompt prompt;
    CQuorvelDoc document{store, &prompt};
};

// False (with a line on stdout) when the connection cannot be made.
inline bool ConnectBenchProject(IConnectionDocument& document, const std::string& port, IPrompt& prompt) {
    std::atomic<bool> cancel{false};
    auto outcome = std::async(std::launch::async, [&] {
        return RunConnectProcedure(document, {"bench", "127.0.0.1", "", port}, cancel);
    });
    while (outcome.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) QCoreApplication::processEvents();
    if (outcome.get().lResult != 0 || !CompleteConnection(document, prompt)) {
        std::printf("cannot connect to norvsim\n");
        return false;
    }
    return true;
}

inline bool ConnectBenchProject(IConnectionDocument& document, const RunningSimulator& engine, IPrompt& prompt) {
    return ConnectBenchProject(document, engine.PortText(), prompt);
}

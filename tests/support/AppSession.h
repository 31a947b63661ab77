#pragma once
// The desktop application in a test: one run with its own settings, runtime
// directory and prompt, connected to a running norvsim as the status dialog would.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>

#include "connection/ConnectProcedure.h"
#include "shell/views/QuorvelApp.h"
#include "support/RecordingPrompt.h"
#include "support/RunningSimulator.h"

// One run of the application with its own settings, runtime directory and prompt.
struct Session {
    Session() : store(dir.filePath("registry.xml").toStdString()) {
        qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
        app = std::make_unique<CQuorvelApp>(prompt, store);
    }
    bool Start(const QString& project = {}) {
        SStartOptions options;
        options.bSplash = false;
        options.csProject = project;
        if (!app->Start(options)) return false;
        Document().Settings().SetLocalPort(0);  // the system picks a free port
        return true;
    }
    CQuorvelDoc& Document() { return *app->Document(); }
    CMainFrame& Frame() { return *app->Frame(); }
    // The status dialog's procedure and what follows it, with the user's thread
    // serving the document's messages meanwhile.
    // engine: a RunningSimulator or a NorvsimProcess (anything with PortText).
    template <class Engine>
    bool Connect(const Engine& engine) {
        std::atomic<bool> cancel{false};
        auto outcome = std::async(std::launch::async, [&] {
            return RunConnectProcedure(Document(), {"Test engine", "127.0.0.1", "", engine.PortText()}, cancel);
        });
        while (outcome.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents();
        if (outcome.get().lResult != 0) return false;
        const bool completed = CompleteConnection(Document(), prompt);
        Frame().OnUpdate(HINT_CONNECTION_ESTABLISHED);
        return completed;
    }
    // The viewer's widget, opened in its tab if it was not.
    template <class View>
    View* Open(const char* viewClass) {
        Frame().View().OpenViewer(viewClass);
        return qobject_cast<View*>(Frame().View().FindViewerWidget(viewClass));
    }

    QTemporaryDir dir;
    CKeyStore store;
    CRecordingPrompt prompt;
    std::unique_ptr<CQuorvelApp> app;
};


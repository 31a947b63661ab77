#pragma once
// A headless benchmark's project (no Qt): a key store of its own in the temporary
// folder, removed at the end, and its connection to norvsim made the way
// quorvel-cli makes it.

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/KeyStore.h"
#include "connection/ConnectProcedure.h"
#include "shell/QuorvelDoc.h"
#include "support/RecordingPrompt.h"
#include "support/RunningSimulator.h"

// The loggers that norvsim's load fills.
inline constexpr int kLoadLoggers[] = {SOURCE_EVENTS, SOURCE_RESOURCES, SOURCE_ATOMIC_LOADING};

class CHeadlessBenchProject {
public:
    explicit CHeadlessBenchProject(const std::string& bench)
        : m_store(std::filesystem::temp_directory_path() / (bench + "-" + std::to_string(::getpid()) + ".xml")),
          m_bench(bench) {
        document.OnNewDocument();
        document.Settings().SetLocalPort(0);
    }

    // False, said on stderr, when the connection cannot be made.
    bool Connect(const RunningSimulator& engine) {
        const std::atomic<bool> cancel{false};
        const ConnectOutcome outcome = RunConnectProcedure(document, {"bench", "127.0.0.1", "", engine.PortText()}, cancel);
        if (outcome.nErrorText == 0 && CompleteConnection(document, prompt)) return true;
        std::fprintf(stderr, "%s: cannot connect to norvsim: %s\n", m_bench.c_str(), outcome.ErrorMessage().c_str());
        return false;
    }

    // The event, resource and loading loggers listening, each history kept small so
    // that its own cost is the same in every run, and half a second for the load to
    // come up to speed. False, said on stderr, when the engine refuses a listener.
    bool ListenToLoad() {
        for (int key : kLoadLoggers) {
            CLoggerSource* source = document.GetLoggerSource(key);
            source->SetHistoryLimit(1000);
            if (RpcFailed(source->Enable(true))) {
                std::fprintf(stderr, "%s: the engine refused a listener\n", m_bench.c_str());
                return false;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        return true;
    }

private:
    // Goes last, after the document that may still write it.
    struct Removed {
        std::filesystem::path path;
        ~Removed() { std::filesystem::remove(path); }
    } m_store;
    std::string m_bench;
    CKeyStore m_keys{m_store.path.string()};

public:
    CRecordingPrompt prompt;
    CQuorvelDoc document{m_keys, &prompt};
};

// The middle of the runs' figures.
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

/*
 * Gives each session test a fresh project document over a key store in a per-process temp
 * directory, plus helpers the tests share. SetUp makes the store, then the document with the store
 * and the recording prompt, starts a new document and sets its local port to 0. TearDown deletes
 * the contents and frees the document before removing the directory. History and Read set every
 * record's time to 0, so a source's history and a file's records of one kind can be compared with
 * ==.
 */
#pragma once
// A project document on loopback with norvsim, for the tests of what a session
// records: connecting as the status dialog does, a source's history and a capture's
// records of a kind as capture records (times left out), and waiting for a state.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "capture/CaptureReader.h"
#include "connection/ConnectProcedure.h"
#include "shell/CaptureRecords.h"
#include "shell/QuorvelDoc.h"
#include "support/RecordingPrompt.h"
#include "support/RunningSimulator.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct CaptureSession : ::testing::Test {
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("capture-session-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        store = std::make_unique<CKeyStore>((dir / "store.xml").string());
        // The store is made before the document that is given it, and document is the last member,
        // so it is destroyed before prompt and store.
        document = std::make_unique<CQuorvelDoc>(*store, &prompt);
        document->OnNewDocument();
        document->Settings().SetLocalPort(0);
    }
    void TearDown() override {
        document->DeleteContents();
        document.reset();
        fs::remove_all(dir);
    }
    bool Connect(const RunningSimulator& engine) {
        std::atomic<bool> cancel{false};
        // get() blocks until the procedure returns, so the lambda's captures by reference stay
        // valid; cancel is never set.
        const ConnectOutcome outcome = std::async(std::launch::async, [&] {
            return RunConnectProcedure(*document, {"sim", "127.0.0.1", "", engine.PortText()}, cancel);
        }).get();
        // CompleteConnection runs only when lResult is zero, on the test thread, after the
        // procedure has returned.
        return outcome.lResult == 0 && CompleteConnection(*document, prompt);
    }
    CLoggerSource& Source(int key) { return *document->GetLoggerSource(key); }
    // The source's history, oldest first, as capture records (times left out).
    std::vector<SCaptureRecord> History(int key) {
        struct Collector final : IMessageTarget {
            void PostMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
            void SendMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
        } window;
        // The queue comes back already holding the history, oldest first; the loop pops it until
        // Pop gives null and releases each record once it is converted.
        std::shared_ptr<CInfoQueue> queue = Source(key).AddQueueWithHistory(&window, WM_INFO_QUEUE);
        std::vector<SCaptureRecord> records;
        while (CInfoContainer* record = queue->Pop()) {
            SCaptureRecord c = CaptureOf(*record, WallClockMs());
            c.llTimeMs = 0;
            records.push_back(c);
            record->Release();
        }
        Source(key).RemoveQueue(&window);
        return records;
    }
    static std::vector<SCaptureRecord> Read(const fs::path& path, ECaptureKind kind, std::string* loss = nullptr) {
        std::ifstream in(path, std::ios::binary);
        CCaptureReader reader;
        std::string error;
        EXPECT_TRUE(reader.Open(in, &error)) << error;
        std::vector<SCaptureRecord> records;
        SCaptureRecord r;
        while (reader.Next(&r))
            if (r.eKind == kind) {
                r.llTimeMs = 0;
                records.push_back(r);
            }
        if (loss) *loss = reader.LossText();
        return records;
    }
    template <class Predicate>
    static bool WaitFor(Predicate done, std::chrono::milliseconds limit = 15s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    fs::path dir;
    std::unique_ptr<CKeyStore> store;
    CRecordingPrompt prompt;
    std::unique_ptr<CQuorvelDoc> document;
};

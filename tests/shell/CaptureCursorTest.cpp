// An open capture's polled lists at a moment: the commanders get the tables as they
// stood then, read from the loader's sync points, onwards and backwards; the moments
// asked for quickly on the engine-call thread end on the last one; a commander
// told of a capture tells its viewer as a poll would; closing forgets them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "shell/CaptureCursor.h"
#include "support/CursorCapture.h"
#include "support/FakeEngineHost.h"

namespace {

constexpr std::int64_t kStart = kCursorCaptureStart;
constexpr int kSeconds = 150;

struct CaptureCursor : ::testing::Test {
    void SetUp() override {
        dir = std::filesystem::path(::testing::TempDir()) / ("cursor-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "c.qvc").string();
        ASSERT_EQ(WriteCursorCapture(path, kSeconds), "");
        std::string error;
        loader = CCaptureLoader::Open(path, &error);
        ASSERT_TRUE(loader) << error;
        loader->Start([](ECaptureKind) { return nullptr; }, {}, nullptr, 0);
        for (int i = 0; i < 1000 && !loader->Finished(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(loader->Finished());
        ASSERT_GE(loader->SyncPoints().size(), 3u);
        host.eState = CONNECTION_NONE;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::unique_ptr<CCaptureCursor> Cursor(CEngineCallThread* thread) {
        return std::make_unique<CCaptureCursor>(
            path, [this] { return loader->SyncPoints(); },
            CCaptureCursor::SLists{&voices, &objects, &loaded, [] { return nullptr; }}, thread, link);
    }
    // Whether the commanders hold the tables of second s (none: the empty tables before the first poll).
    ::testing::AssertionResult HoldSecond(int s) const {
        const auto ids = [](const CLoadedSet& set) {
            std::vector<CNorvLoadedObjectRecord> records;
            for (const auto& [id, record] : set) records.push_back({id, 1, 1, 1, 0, 100});
            return records;
        };
        const bool none = s < 0;
        std::vector<std::int32_t> voiceIds, expectedIds;
        for (const CNorvVoiceRecord& voice : voices.CopyVoiceList()) voiceIds.push_back(voice.m_lVoiceId);
        if (!none)
            for (const CNorvVoiceRecord& voice : CursorVoices(s)) expectedIds.push_back(voice.m_lVoiceId);
        if (voiceIds != expectedIds) return ::testing::AssertionFailure() << "voices of another moment";
        if (objects.CopyObjectList() != (none ? std::vector<CNorvObjectRecord>() : CursorObjects(s)))
            return ::testing::AssertionFailure() << "objects of another moment";
        if (objects.CopyMicroList() != (none ? std::vector<CNorvMicro>() : CursorMicros(s)))
            return ::testing::AssertionFailure() << "microphones of another moment";
        if (ids(*loaded.Loaded()) != (none ? std::vector<CNorvLoadedObjectRecord>() : CursorLoaded(s)))
            return ::testing::AssertionFailure() << "loaded set of another moment";
        return ::testing::AssertionSuccess();
    }

    std::filesystem::path dir;
    std::string path;
    std::unique_ptr<CCaptureLoader> loader;
    FakeEngineHost host;
    CTimeLink link;
    CVoiceListCommander voices{&host};
    CObjectCommander objects{&host};
    CAtomicLoadingCommander loaded{&host};
};

TEST_F(CaptureCursor, TheListsHoldTheTablesAsTheyStoodAtTheCursorOnwardsAndBackwards) {
    const auto cursor = Cursor(nullptr);
    struct Case {
        std::int64_t ms;
        int second;
    } const cases[] = {
        {kStart + 3'500, 3},     {kStart + 3'999, 3},   {kStart + 4'000, 4},     {kStart + 70'250, 70},
        {kStart + 20'000, 20},   {kStart + 149'999, 149}, {kStart - 1, -1},      {kStart + 600'000, 149},
        {kStart + 101'000, 101}, {kStart + 100'999, 100},
    };
    for (const Case& c : cases) {
        link.SetCursorTime(c.ms);
        EXPECT_TRUE(HoldSecond(c.second)) << "at " << c.ms - kStart << " ms";
        EXPECT_TRUE(voices.ShowsCapture());
    }
}

// A window that counts the commanders' "polled" messages.
struct Window final : IMessageTarget {
    void PostMessage(std::uint32_t message, std::uintptr_t, std::intptr_t) override {
        std::lock_guard guard(lock);
        if (message == UM_COMMANDER_POLLED) ++polled;
    }
    void SendMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
    int Polled() {
        std::lock_guard guard(lock);
        return polled;
    }
    std::mutex lock;
    int polled = 0;
};

TEST_F(CaptureCursor, MomentsAskedForQuicklyEndOnTheLastAndTheViewerHearsAsOfAPoll) {
    CEngineCallThread thread;
    Window window;
    voices.SetPollListener(&window, UM_COMMANDER_POLLED);
    {
        auto cursor = Cursor(&thread);
        // The thread busy while the moments are asked for: only the last is read.
        std::promise<void> busy;
        thread.Post([done = busy.get_future().share()] { done.wait(); });
        for (int s = 0; s < kSeconds; s += 3) cursor->ShowAt(kStart + s * 1000 + 500);
        cursor->ShowAt(kStart + 42'100);
        busy.set_value();
        thread.Drain();
        EXPECT_TRUE(HoldSecond(42));
        EXPECT_EQ(window.Polled(), 1) << "the moments between were skipped";
        // And once idle, each moment is read and shown.
        cursor->ShowAt(kStart + 7'000);
        thread.Drain();
        EXPECT_TRUE(HoldSecond(7));
        EXPECT_EQ(window.Polled(), 2);
        // Closed: the capture's state goes, and the viewer hears of it.
        cursor.reset();
        EXPECT_FALSE(voices.ShowsCapture());
        EXPECT_TRUE(HoldSecond(-1));
        EXPECT_EQ(window.Polled(), 3);
    }
    link.SetCursorTime(kStart + 5'000);
    thread.Drain();
    EXPECT_TRUE(HoldSecond(-1)) << "no longer following the cursor";
    voices.SetPollListener(nullptr, 0);
}

}  // namespace

// An open capture's polled lists at a moment: the commanders get the tables as they
// stood then, read from the loader's sync points, onwards and backwards; the moments
// asked for quickly on the engine-call thread end on the last one; a commander
// told of a capture tells its viewer as a poll would; closing forgets them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "capture/CaptureWriter.h"
#include "shell/CaptureCursor.h"
#include "shell/PolledRows.h"
#include "support/FakeEngineHost.h"

namespace {

constexpr std::int64_t kStart = 1'765'000'000'000;
constexpr int kSeconds = 150;

// What the tables hold in second s of the session: voices s*10 .. s*10+s%3, one
// object whose id is s+1, microphone 1 with its first float s, and the loaded
// objects 1 to s%4.
std::vector<CNorvVoiceRecord> VoicesOf(int s) {
    std::vector<CNorvVoiceRecord> voices;
    for (int k = 0; k <= s % 3; ++k) {
        CNorvVoiceRecord voice;
        voice.m_lVoiceId = s * 10 + k;
        voice.m_lResourceId = 7;
        voices.push_back(voice);
    }
    return voices;
}
std::vector<CNorvObjectRecord> ObjectsOf(int s) {
    CNorvObjectRecord object;
    object.m_ulObjectId = static_cast<std::uint32_t>(s + 1);
    object.m_rValue1 = static_cast<float>(s);
    return {object};
}
std::vector<CNorvMicro> MicrosOf(int s) {
    CNorvMicro micro;
    micro.m_ulMicroId = 1;
    micro.m_record.m_position.x = static_cast<float>(s);
    return {micro};
}
std::vector<CNorvLoadedObjectRecord> LoadedOf(int s) {
    std::vector<CNorvLoadedObjectRecord> loaded;
    for (std::uint32_t id = 1; id <= static_cast<std::uint32_t>(s % 4); ++id) loaded.push_back({id, 1, 1, 1, 0, 100});
    return loaded;
}

struct CaptureCursor : ::testing::Test {
    void SetUp() override {
        dir = std::filesystem::path(::testing::TempDir()) / ("cursor-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "c.qvc").string();
        std::string error;
        auto writer = CCaptureWriter::Create(path, {kStart, "22.2.1", "127.0.0.1", 12987, "0.9"}, &error);
        ASSERT_TRUE(writer) << error;
        for (int s = 0; s < kSeconds; ++s) {
            const std::int64_t t = kStart + s * 1000;
            writer->AddTable(CAPTURE_TABLE_VOICES, t, RowsOf(VoicesOf(s)));
            writer->AddTable(CAPTURE_TABLE_OBJECTS, t, RowsOf(ObjectsOf(s)));
            writer->AddTable(CAPTURE_TABLE_MICROPHONES, t, RowsOf(MicrosOf(s)));
            writer->AddTable(CAPTURE_TABLE_LOADED, t, RowsOf(LoadedOf(s)));
            for (int e = 0; e < 20; ++e) {
                SCaptureRecord event;
                event.llTimeMs = t + 10 + e * 40;
                event.values = {0x10001, 1, 5, s, 1};
                writer->Add(event);
            }
        }
        writer->Flush();
        ASSERT_FALSE(writer->Failed());
        writer.reset();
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
            for (const CNorvVoiceRecord& voice : VoicesOf(s)) expectedIds.push_back(voice.m_lVoiceId);
        if (voiceIds != expectedIds) return ::testing::AssertionFailure() << "voices of another moment";
        if (objects.CopyObjectList() != (none ? std::vector<CNorvObjectRecord>() : ObjectsOf(s)))
            return ::testing::AssertionFailure() << "objects of another moment";
        if (objects.CopyMicroList() != (none ? std::vector<CNorvMicro>() : MicrosOf(s)))
            return ::testing::AssertionFailure() << "microphones of another moment";
        if (ids(*loaded.Loaded()) != (none ? std::vector<CNorvLoadedObjectRecord>() : LoadedOf(s)))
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

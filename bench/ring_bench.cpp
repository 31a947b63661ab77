// What the capture ring costs: the intake of norvsim in load mode (as fast as the
// link takes notifications, events, resources and loading on) with and without
// the ring fed, runs alternating, medians compared; both runs make each record a
// capture record as the session does, so that the difference is the ring's. Then
// the ring's bytes a record for a session of mostly events with the lists polled
// every second, against a capture file of the same session.
//
// Usage: ring_bench [--seconds S] [--runs N] [--events-per-second E] [--minutes M]

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchHeadless.h"
#include "capture/CaptureRing.h"
#include "capture/CaptureWriter.h"
#include "shell/CaptureRecords.h"

namespace {

// Taps the load loggers. Every record becomes a capture record in both kinds of run, but it is
// added to the ring only when ring is set, so the gap between the runs is the ring's own cost.
// Mixer and scene notices are only counted.
struct RingTap final : INotificationTap {
    void OnRecord(const CInfoContainer& record) override {
        const SCaptureRecord captured = CaptureOf(record, WallClockMs());
        if (ring) ring->Add(captured);
        count.fetch_add(1, std::memory_order_relaxed);
    }
    void OnMixerNotice(std::uint32_t, std::uint32_t) override { count.fetch_add(1, std::memory_order_relaxed); }
    void OnSceneNotice(std::uint8_t, const std::string&) override { count.fetch_add(1, std::memory_order_relaxed); }
    CCaptureRing* ring = nullptr;
    // Relaxed increments are enough, because only the total is read, and only after the taps are
    // removed.
    std::atomic<std::uint64_t> count{0};
};

int Intake(double seconds, int runs) {
    SimOptions options = RunningSimulator::Defaults();
    options.bLoad = true;
    RunningSimulator simulator(options);
    CHeadlessBenchProject project("ring_bench");
    CQuorvelDoc& document = project.document;
    if (!project.Connect(simulator)) return 1;
    if (!project.ListenToLoad()) return 1;
    std::vector<double> plain, ringed;
    std::uint64_t kept = 0, bytes = 0;
    // Runs alternate between plain on even turns and ringed on odd ones, so any drift of the
    // engine or the machine falls on both series alike: runs = 3 makes six runs, three of each.
    for (int run = 0; run < 2 * runs; ++run) {
        const bool withRing = run % 2 == 1;
        // A new ring for each run, built with 5 * 60'000, the value Memory passes for a
        // five-minute ring.
        CCaptureRing ring(5 * 60'000);
        RingTap tap;
        tap.ring = withRing ? &ring : nullptr;
        // The tap lives on this iteration's stack, so it is removed from every logger before the
        // iteration ends and is never referenced once it is destroyed.
        for (int key : kLoadLoggers) document.GetLoggerSource(key)->SetTap(&tap);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        for (int key : kLoadLoggers) document.GetLoggerSource(key)->SetTap(nullptr);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        (withRing ? ringed : plain).push_back(static_cast<double>(tap.count) / elapsed);
        // Summed over all ringed runs, so the bytes a record printed below is an average across
        // them.
        if (withRing) kept += ring.Records(), bytes += ring.Bytes();
    }
    for (int key : kLoadLoggers) document.GetLoggerSource(key)->Enable(false);
    document.Disconnect();
    document.StopLink();
    // Cost is (off - on) / off: 100 000 records/s without the ring and 97 000 with it give 3 %.
    const double off = Median(plain), on = Median(ringed);
    std::printf("intake without the ring: %.0f records/s (median of %d runs of %.1f s)\n", off, runs, seconds);
    std::printf("intake with the ring:    %.0f records/s\n", on);
    std::printf("cost of the ring:        %.1f %%\n", off > 0 ? 100.0 * (off - on) / off : 0.0);
    std::printf("ring under load:         %.2f bytes/record (%llu records)\n",
                kept ? static_cast<double>(bytes) / static_cast<double>(kept) : 0.0, static_cast<unsigned long long>(kept));
    return 0;
}

// A session of mostly events: E events a second over 60 event ids (some starting a
// resource), and every second the polls of a few voices, five walking objects, the
// microphone and a loaded set of 30 objects.
void Session(int seconds, int eventsPerSecond, const std::function<void(const SCaptureRecord&)>& add,
             const std::function<void(std::uint8_t, std::int64_t, std::vector<SCaptureRow>)>& addTable) {
    // The fixed seed makes both Session passes in Memory produce identical records, so the ring
    // and the file hold the same session.
    std::mt19937 random(1);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const std::int64_t start = 1'765'000'000'000;
    float x[5] = {3, 9, 15, 21, 27}, y[5] = {5, 10, 15, 20, 25};
    for (int second = 0; second < seconds; ++second) {
        const std::int64_t base = start + second * 1000LL;
        for (int i = 0; i < eventsPerSecond; ++i) {
            SCaptureRecord event;
            event.eKind = CAPTURE_EVENT;
            // Events are spread evenly over their second: at 200 a second, event i falls at base +
            // i * 5 ms.
            event.llTimeMs = base + i * 1000LL / eventsPerSecond;
            const int id = pick(0, 59);
            // The id from 0 to 59 gives a group id / 15 + 1 in the upper 16 bits and id % 15 in
            // the lower: id 47 gives group 4, number 2.
            event.values = {(id / 15 + 1) << 16 | id % 15, id % 3 == 0 ? 1 : 4, pick(0, 3), pick(1, 5), 1};
            add(event);
            // Only ids divisible by 3 add a resource record, one event in three on average.
            if (id % 3 != 0) continue;
            SCaptureRecord resource;
            resource.eKind = CAPTURE_RESOURCE;
            resource.llTimeMs = event.llTimeMs;
            resource.values = {(id / 15 + 1) << 16 | (id % 15 + 1), 1, -3 * 65536};
            add(resource);
        }
        std::vector<SCaptureRow> voices, objects, loaded;
        for (int v = 0; v < 4; ++v) {
            SCaptureRow row;
            // Voice keys change every three seconds: seconds 0 to 2 use keys 0 to 3, and seconds 3
            // to 5 use keys 4 to 7.
            row.llKey = second / 3 * 4 + v;
            row.fields = {1, 0, 0, 2, 1, static_cast<std::uint32_t>(row.llKey), 0x10001, 1, 0xFFFFFFFD, 1, 0x140000};
            row.text = "Voice " + std::to_string(row.llKey);
            voices.push_back(row);
        }
        for (int o = 0; o < 5; ++o) {
            // Each object moves 1.2 in x and -0.7 in y a second. The floats are stored bit for bit
            // into the unsigned fields by bit_cast.
            x[o] += 1.2f, y[o] -= 0.7f;
            SCaptureRow row;
            row.llKey = o + 1;
            row.fields = {static_cast<std::uint32_t>(o + 1), 1, std::bit_cast<std::uint32_t>(x[o]), std::bit_cast<std::uint32_t>(y[o]),
                          std::bit_cast<std::uint32_t>(1.f), std::bit_cast<std::uint32_t>(1.2f), std::bit_cast<std::uint32_t>(-0.7f)};
            objects.push_back(row);
        }
        for (int l = 0; l < 30; ++l) {
            SCaptureRow row;
            // The first ten rows carry 0x20000000 and the rest 0x10000000, with l / 6 + 1 from bit
            // 16 and l % 6 below it: l = 13 gives 0x10000000 | 3 << 16 | 1.
            row.llKey = (l < 10 ? 0x20000000 : 0x10000000) | (l / 6 + 1) << 16 | l % 6;
            // The second field is the key's top bits, key >> 28, so it is 2 for the first ten rows
            // and 1 for the rest.
            row.fields = {static_cast<std::uint32_t>(row.llKey), static_cast<std::uint32_t>(row.llKey >> 28), 1, 1, 0, 4096};
            loaded.push_back(row);
        }
        SCaptureRow microphone;
        microphone.llKey = 1;
        microphone.fields = {1, std::bit_cast<std::uint32_t>(20.f + static_cast<float>(second % 60) / 10.f), std::bit_cast<std::uint32_t>(20.f)};
        // All four tables are stamped at base + 999, the last millisecond of their second, after
        // that second's events.
        addTable(CAPTURE_TABLE_VOICES, base + 999, voices);
        addTable(CAPTURE_TABLE_OBJECTS, base + 999, objects);
        addTable(CAPTURE_TABLE_MICROPHONES, base + 999, {microphone});
        addTable(CAPTURE_TABLE_LOADED, base + 999, loaded);
    }
}

void Memory(int eventsPerSecond, int minutes) {
    // Twice the ring's length fed, so that it has dropped as it does for good.
    const int seconds = 2 * minutes * 60;
    // Fed for 2 * minutes * 60 seconds, a five-minute ring sees 600 s of records and holds only
    // about the last 300 s.
    CCaptureRing ring(minutes * 60'000LL);
    Session(seconds, eventsPerSecond, [&](const SCaptureRecord& r) { ring.Add(r); },
            [&](std::uint8_t t, std::int64_t ms, std::vector<SCaptureRow> rows) { ring.AddTable(t, ms, std::move(rows)); });
    // The whole session as a capture file writes it.
    const SCaptureSpan span = ring.Span();
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("ring-bench-" + std::to_string(::getpid()) + ".qvc");
    std::string error;
    // Returns null and fills error when the file cannot be created.
    auto writer = CCaptureWriter::Create(file.string(), {1'765'000'000'000, "", "", 0, ""}, &error);
    if (!writer) {
        std::fprintf(stderr, "ring_bench: %s\n", error.c_str());
        return;
    }
    Session(seconds, eventsPerSecond, [&](const SCaptureRecord& r) { writer->Add(r); },
            [&](std::uint8_t t, std::int64_t ms, std::vector<SCaptureRow> rows) { writer->AddTable(t, ms, std::move(rows)); });
    // Flushed before its counts are read, so buffered records are included in the byte count.
    writer->Flush();
    const std::uint64_t fileRecords = writer->Records();
    const std::uint64_t fileBytes = writer->BytesWritten();
    // The writer is released, which closes the file before it is removed.
    writer.reset();
    std::filesystem::remove(file);
    const double perRecord = static_cast<double>(ring.Bytes()) / static_cast<double>(ring.Records());
    // The span runs from the first record the ring still keeps to the last, which shows how much
    // time the ring holds after dropping.
    std::printf("%d events/s, lists polled every second, %d-minute ring fed %d min: %llu records kept in %llu bytes, "
                "%.2f bytes/record (span %.0f s)\n",
                eventsPerSecond, minutes, 2 * minutes, static_cast<unsigned long long>(ring.Records()),
                static_cast<unsigned long long>(ring.Bytes()), perRecord, static_cast<double>(span.llLastMs - span.llFirstMs) / 1000);
    std::printf("  a capture file of the whole session: %.2f bytes/record (%llu records)\n",
                static_cast<double>(fileBytes) / static_cast<double>(fileRecords), static_cast<unsigned long long>(fileRecords));
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 3;
    // An eventsPerSecond of 0 means no rate was given, and the memory measure then sweeps four
    // rates.
    int runs = 5, eventsPerSecond = 0, minutes = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--seconds") seconds = std::atof(argv[i + 1]);
        else if (a == "--runs") runs = std::atoi(argv[i + 1]);
        else if (a == "--events-per-second") eventsPerSecond = std::atoi(argv[i + 1]);
        else if (a == "--minutes") minutes = std::atoi(argv[i + 1]);
    }
    // With no rate given, Memory runs at 5, 50, 200 and 1000 events a second in turn, all before
    // the intake measure.
    for (const int rate : eventsPerSecond ? std::vector<int>{eventsPerSecond} : std::vector<int>{5, 50, 200, 1000})
        Memory(rate, minutes);
    // A runs of 0 or less skips the intake measure and returns 0.
    return runs > 0 ? Intake(seconds, runs) : 0;
}

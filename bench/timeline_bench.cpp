// The session timeline at scale: twenty million records over one simulated hour,
// as norvsim's game makes them (events of types 1, 2, 3 and 10, the resources they
// start, loads and unloads) with the polls of its lists every second. Reports the
// nanoseconds a record costs the timeline, the summary's bytes and their share of
// what the event history takes for the same records (built here the way
// history_bench builds it), the geometry's time per frame at zooms from the whole
// hour down to 10 ms, and the history's intake with and without the timeline fed,
// runs alternated.
//
// Usage: timeline_bench [--records N] [--intake-records N] [--runs N] [--no-history]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchHistory.h"
#include "timeline/SessionTimeline.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t kStart = 1'765'000'000'000;
constexpr std::int64_t kHourMs = 3'600'000;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The i-th of n records over the hour: of every ten, five events, three resources
// started and two loading records.
void MakeRecord(std::size_t i, std::size_t n, SCaptureRecord* r) {
    static constexpr std::int64_t kTypes[] = {1, 1, 2, 3, 10};
    static constexpr std::int64_t kLoading[] = {4, 5, 0, 4};
    r->llTimeMs = kStart + static_cast<std::int64_t>(static_cast<double>(i) * kHourMs / static_cast<double>(n));
    const std::size_t k = i % 10;
    if (k < 5) {
        r->eKind = CAPTURE_EVENT;
        r->values = {static_cast<std::int64_t>(0x10000 | (i & 0xFF)), kTypes[k], static_cast<std::int64_t>(i % 100), 3, 1};
    } else if (k < 8) {
        r->eKind = CAPTURE_RESOURCE;
        r->values = {static_cast<std::int64_t>(0x20000 | (i & 0xFF)), 1, -6 * 65536, 0, 0};
    } else {
        r->eKind = CAPTURE_LOADING;
        r->values = {static_cast<std::int64_t>(0x20000000 | (i & 0xFF)), kLoading[(i / 10) % 4], 0x20000000, 0, 0};
    }
}

// A second's polls: a dozen voices, five objects, a microphone, thirty loaded objects.
struct SPolls {
    std::vector<SCaptureRow> voices, objects, microphones, loaded;
    explicit SPolls(std::mt19937& random) : objects(5), microphones(1), loaded(30) {
        for (int v = 0; v < 12; ++v) {
            SCaptureRow row;
            row.llKey = v;
            row.fields[7] = 1 + random() % 2;
            row.fields[2] = random() % 4 == 0;
            voices.push_back(row);
        }
        for (std::size_t i = 0; i < loaded.size(); ++i) {
            loaded[i].llKey = static_cast<std::int64_t>(i);
            loaded[i].fields[5] = 65536u * static_cast<std::uint32_t>(i + 1);
            loaded[i].fields[4] = random() % 5 == 0;
        }
    }
    void Feed(CSessionTimeline& timeline, std::int64_t ms) const {
        timeline.AddTable(CAPTURE_TABLE_VOICES, ms, voices);
        timeline.AddTable(CAPTURE_TABLE_OBJECTS, ms, objects);
        timeline.AddTable(CAPTURE_TABLE_MICROPHONES, ms, microphones);
        timeline.AddTable(CAPTURE_TABLE_LOADED, ms, loaded);
    }
};

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// The history's intake of n events (records a second), with each also fed to a
// timeline when asked, as the recorder's tap would on the same thread.
double HistoryIntake(std::size_t n, bool withTimeline) {
    CSessionTimeline timeline;
    CBenchHistory history;
    SCaptureRecord record;
    record.eKind = CAPTURE_EVENT;
    const auto start = Clock::now();
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t id = 0x00010000u | (i & 0xFF);
        history.Source().OnEvent(id, 1, static_cast<std::int32_t>(i % 100), 3, 1);
        if (withTimeline) {
            record.llTimeMs = kStart + static_cast<std::int64_t>(i / 5);
            record.values = {id, 1, static_cast<std::int64_t>(i % 100), 3, 1};
            timeline.Add(record);
        }
    }
    const double seconds = Seconds(start);
    history.WaitShown(n);
    return static_cast<double>(n) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t records = 20'000'000, intakeRecords = 1'000'000;
    int runs = 5;
    bool history = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--no-history") history = false;
        if (i + 1 >= argc) continue;
        if (a == "--records") records = std::strtoull(argv[i + 1], nullptr, 10);
        if (a == "--intake-records") intakeRecords = std::strtoull(argv[i + 1], nullptr, 10);
        if (a == "--runs") runs = std::atoi(argv[i + 1]);
    }
    std::printf("Session timeline: %zu records over one hour, polls every second\n\n", records);

    // 1. Intake: the generator alone, then generating and feeding.
    SCaptureRecord record;
    auto start = Clock::now();
    std::int64_t sink = 0;
    for (std::size_t i = 0; i < records; ++i) {
        MakeRecord(i, records, &record);
        sink += record.llTimeMs;
    }
    const double generating = Seconds(start);
    std::mt19937 random(1);
    const SPolls polls(random);
    CSessionTimeline timeline;
    const std::size_t residentBefore = ResidentBytes();
    std::int64_t nextPoll = kStart;
    double pollSeconds = 0;
    std::size_t pollCount = 0;
    start = Clock::now();
    for (std::size_t i = 0; i < records; ++i) {
        MakeRecord(i, records, &record);
        timeline.Add(record);
        if (record.llTimeMs >= nextPoll) {
            const auto pollStart = Clock::now();
            polls.Feed(timeline, record.llTimeMs);
            pollSeconds += Seconds(pollStart);
            ++pollCount;
            nextPoll += 1000;
        }
    }
    const double feeding = Seconds(start) - pollSeconds;
    const std::size_t summaryBytes = timeline.MemoryBytes();
    const std::size_t residentSummary = ResidentBytes() - residentBefore;
    std::printf("intake: %.1f ns per record fed (generating a record alone: %.1f ns); %.2f us per second's four polls\n",
                (feeding - generating) * 1e9 / static_cast<double>(records), generating * 1e9 / static_cast<double>(records),
                pollSeconds * 1e6 / static_cast<double>(pollCount));
    std::printf("summary: %.2f MB counted (%.2f MB resident growth), %.2f bytes per record%s\n", summaryBytes / 1e6,
                static_cast<double>(residentSummary) / 1e6, static_cast<double>(summaryBytes) / static_cast<double>(records),
                sink == 42 ? " " : "");

    // 2. The history of the same number of records, as history_bench builds it.
    if (history) {
        const std::size_t before = ResidentBytes();
        CBenchHistory events;
        for (std::size_t i = 0; i < records; ++i)
            events.Source().OnEvent(0x00010000u | (i & 0xFF), 1, static_cast<std::int32_t>(i % 100), 3, 1);
        events.WaitShown(records);
        const double historyBytes = static_cast<double>(ResidentBytes() - before);
        std::printf("history: %.0f MB resident, %.1f bytes per record; the summary is %.3f %% of it (goal at most 2 %%)\n",
                    historyBytes / 1e6, historyBytes / static_cast<double>(records),
                    100.0 * static_cast<double>(summaryBytes) / historyBytes);
    }

    // 3. Geometry: frames of 1600 pixels, every lane, at random places in the hour.
    std::printf("\ngeometry per frame, 1600 px, six lanes (median / p99):\n");
    STimelineView view;
    view.rect = {0, 0, 1600, 6 * 64};
    STimelineGeometry g;  // kept from frame to frame, as the widget keeps it
    for (const std::int64_t span : std::vector<std::int64_t>{kHourMs, kHourMs / 6, 60'000, 10'000, 1'000, 100, 10}) {
        std::vector<double> frames;
        std::size_t parts = 0;
        for (int f = 0; f < 200; ++f) {
            const std::int64_t from = kStart + static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(kHourMs - span + 1));
            view.span = {from, from + span, false};
            const auto frameStart = Clock::now();
            timeline.Geometry(view, g);
            frames.push_back(Seconds(frameStart) * 1e6);
            for (const STimelineLaneGeometry& lane : g.lanes) parts += lane.bars.size() + lane.markers.size();
        }
        std::printf("  span %8lld ms: %8.1f us / %8.1f us  (%zu bars a frame)\n", static_cast<long long>(span),
                    Percentile(frames, 0.5), Percentile(frames, 0.99), parts / frames.size());
    }

    // 4. The history's intake alone and with the timeline fed, alternated.
    std::printf("\nhistory intake of %zu events, alone and with the timeline fed, alternated:\n", intakeRecords);
    std::vector<double> alone, fed;
    for (int run = 0; run < runs; ++run) {
        const bool timelineFirst = run % 2 == 1;
        for (int half = 0; half < 2; ++half) {
            const bool withTimeline = (half == 0) == timelineFirst;
            const double rate = HistoryIntake(intakeRecords, withTimeline);
            (withTimeline ? fed : alone).push_back(rate);
            std::printf("  run %d %-14s %.0f records/s\n", run + 1, withTimeline ? "with timeline:" : "alone:", rate);
        }
    }
    const double a = Percentile(alone, 0.5), t = Percentile(fed, 0.5);
    // Each run's pair ran back to back: the median of their ratios is the least
    // moved by other work on the machine.
    std::vector<double> slower;
    for (std::size_t i = 0; i < alone.size(); ++i) slower.push_back(100.0 * (alone[i] - fed[i]) / alone[i]);
    std::printf("median: alone %.0f records/s, with the timeline %.0f records/s: %.1f %% slower; median of the runs' "
                "pairs: %.1f %% slower (goal at most 5 %%)\n",
                a, t, 100.0 * (a - t) / a, Percentile(slower, 0.5));
    return 0;
}

// The session timeline's widget over a session of an hour and twenty million
// records, on a real display (run it under xvfb-run): the records are fed into the
// timeline as the project's threads would, then the widget is repainted at zooms
// from the whole hour down to 10 ms and back up, each zoom panned a little between
// repaints so that every repaint computes its geometry again as a growing session
// or a dragging user makes it. Reports the feeding rate, the timeline's memory, and
// the median and 99th percentile of a repaint, overall and per zoom.
//
// Usage: xvfb-run -a build/release/bench/timeline_view_bench [--records N] [--repaints N]

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchLateness.h"
#include "timeline/views/SessionTimelineView.h"

namespace {

constexpr std::int64_t kStartMs = 1700000000000;
constexpr std::int64_t kHourMs = 3600 * 1000;

// A game's hour: events of ten types (three of them most), resources started,
// loads and unloads, the levels every second, a mixer change a minute and a lost
// and found connection in the middle. The records' density swells and ebbs over
// the hour, with bursts.
void Feed(CSessionTimeline& timeline, std::uint64_t records) {
    SCaptureRecord record;
    std::uint64_t seed = 12345;
    const auto random = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(seed >> 33);
    };
    for (std::uint64_t i = 0; i < records; ++i) {
        // Time runs faster through the quiet stretches: a sine over the hour.
        const double at = static_cast<double>(i) / static_cast<double>(records);
        const double warped = at + 0.03 * std::sin(at * 40.0);
        record.llTimeMs = kStartMs + static_cast<std::int64_t>(std::clamp(warped, 0.0, 0.999999) * kHourMs);
        const std::uint32_t pick = random() % 100;
        if (pick < 70) {
            record.eKind = CAPTURE_EVENT;
            record.values[1] = pick < 30 ? 1 : pick < 50 ? 2 : pick < 60 ? 3 : 4 + random() % 7;
        } else if (pick < 85) {
            record.eKind = CAPTURE_RESOURCE;
            record.values[1] = 3;
        } else {
            record.eKind = CAPTURE_LOADING;
            record.values[1] = pick < 93 ? QV_LOADING_EVENT_LOAD : QV_LOADING_EVENT_UNLOAD;
        }
        timeline.Add(record);
    }
    for (std::int64_t s = 0; s < kHourMs / 1000; ++s) {
        STimelineLevels levels;
        levels.Set(TIMELINE_VOICES_AUDIBLE, 20 + (s * 7) % 40);
        levels.Set(TIMELINE_VOICES_VIRTUAL, 60 - (s * 3) % 50);
        levels.Set(TIMELINE_VOICES_STREAMING, (s / 10) % 6);
        levels.Set(TIMELINE_OBJECTS, 100 + (s % 300));
        levels.Set(TIMELINE_MICROPHONES, 1 + (s / 600) % 2);
        levels.Set(TIMELINE_LOADED_BYTES, (std::int64_t{500} + (s % 900)) << 20);
        timeline.AddLevels(kStartMs + s * 1000, levels);
        if (s % 60 == 30) {
            SCaptureRecord change;
            change.eKind = CAPTURE_MIXER_CHANGE;
            change.llTimeMs = kStartMs + s * 1000 + 250;
            change.values = {CAPTURE_MIXER_MUTE, 0x10002 + s, 1, 0, 0};
            timeline.Add(change);
        }
    }
    for (auto [ms, marker] : {std::pair{kStartMs + kHourMs / 2, CAPTURE_LOST}, {kStartMs + kHourMs / 2 + 20000, CAPTURE_RECONNECTED}}) {
        SCaptureRecord connection;
        connection.eKind = CAPTURE_CONNECTION;
        connection.llTimeMs = ms;
        connection.values[0] = marker;
        timeline.Add(connection);
    }
}

double Milliseconds(BenchClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::uint64_t records = 20'000'000;
    int repaints = 30;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--records")) records = std::strtoull(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--repaints")) repaints = std::atoi(argv[++i]);
    }

    CSessionTimeline timeline;
    const auto fedFrom = BenchClock::now();
    Feed(timeline, records);
    const double feedSeconds = Milliseconds(BenchClock::now() - fedFrom) / 1000.0;
    std::printf("fed %llu records over an hour in %.2f s (%.1f million records/s); the timeline holds %.1f MiB\n",
                static_cast<unsigned long long>(records), feedSeconds, static_cast<double>(records) / feedSeconds / 1e6,
                static_cast<double>(timeline.MemoryBytes()) / (1024.0 * 1024.0));

    CSessionTimelineDoc doc;
    CTimeLink link;
    CSessionTimelineView view(timeline, doc, link);
    view.resize(1280, 720);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        std::fprintf(stderr, "timeline_view_bench: the window was never shown (run it under xvfb-run)\n");
        return 1;
    }
    view.RunCommand(ID_TIMELINE_WHOLE_SESSION);
    const int width = view.LanesRect().width();

    // Down from the whole hour by halves to 10 ms about the middle of the hour, then
    // back up by doubles.
    std::vector<double> factors;
    for (std::int64_t w = view.Span().Width(); w > QV_TIMELINE_MIN_SPAN_MS; w /= 2) factors.push_back(0.5);
    const std::size_t down = factors.size();
    for (std::size_t i = 0; i < down; ++i) factors.push_back(2.0);

    std::vector<double> all;
    std::printf("%14s %10s %10s\n", "span", "median ms", "p99 ms");
    for (std::size_t step = 0; step <= factors.size(); ++step) {
        std::vector<double> times;
        const STimelineSpan at = view.Span();
        // A pixel's time at a time: every repaint computes the geometry again.
        const std::int64_t shift = std::max<std::int64_t>(1, at.Width() / width);
        for (int r = 0; r < repaints; ++r) {
            STimelineSpan panned = at;
            panned.llFromMs += (r % 2 ? shift : 0);
            panned.llToMs += (r % 2 ? shift : 0);
            view.SetSpan(panned);
            const auto from = BenchClock::now();
            view.repaint();
            times.push_back(Milliseconds(BenchClock::now() - from));
        }
        view.SetSpan(at);
        all.insert(all.end(), times.begin(), times.end());
        std::printf("%12lld ms %10.2f %10.2f\n", static_cast<long long>(at.Width()), Percentile(times, 0.5),
                    Percentile(times, 0.99));
        if (step == factors.size()) break;
        // About the middle of the hour, where the data is.
        STimelineSpan next = ZoomTimeline(at, timeline.Extent(), kStartMs + kHourMs / 2, factors[step]);
        view.SetSpan(next);
    }
    std::printf("repaint over %zu repaints: median %.2f ms, p99 %.2f ms, worst %.2f ms (goal: median <= 8 ms, p99 <= 16 ms)\n",
                all.size(), Percentile(all, 0.5), Percentile(all, 0.99), Percentile(all, 1.0));
    return 0;
}

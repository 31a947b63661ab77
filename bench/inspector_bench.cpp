// The sound inspector over a big session: the loggers' histories hold a million
// records over one hour (of every ten, five events, three resources started and two
// loading records, as timeline_bench makes them), the voice poll ten thousand
// voices, the object poll five hundred objects and four microphones, the loaded set
// three thousand objects and the mixer's preset a thousand modules. Times the
// gathering of the facts and their judgement for a resource seen in the last
// second, one last seen an hour ago, one never seen and an event, the first and the
// last in a replayed capture at a moment half an hour before its end, then how long
// a notification waits for its source while inspections run back to back, and the
// sources' intake of records alone.
//
// Usage: inspector_bench [--records N] [--runs N] [--intake-only]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "inspector/SoundFacts.h"
#include "inspector/SoundVerdict.h"
#include "loggers/InfoRecords.h"
#include "loggers/LoggerSource.h"
#include "loggers/LoggerTimeRange.h"
#include "mixer/ResourceMixerViewerDoc.h"
#include "support/MixerHostStub.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int64_t kStart = 1'765'000'000'000;
constexpr std::int64_t kHourMs = 3'600'000;
constexpr std::int64_t kEnd = kStart + kHourMs;

constexpr std::uint32_t kEventIds = 2000, kResourceIds = 3000;
constexpr std::uint32_t kRecent = 0x00020001;   // started all along, last in the newest second
constexpr std::uint32_t kHourAgo = 0x00020000 | kResourceIds;  // started once, in the hour's first second
constexpr std::uint32_t kNever = 0x0002FFFF;
constexpr std::uint32_t kEvent = 0x00010001;    // fired all along, last in the newest second

double MsSince(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

template <class Record>
void Feed(CLoggerSource& source, Record* record, std::int64_t ms) {
    record->SetCreationTime(FormatTimeOfDay(static_cast<std::uint32_t>(LocalMsOfDay(ms) / 1000)));
    source.Replay(record);
}

struct SSession {
    CEventLoggerSource events{nullptr};
    CResourceLoggerSource resources{nullptr};
    CAtomicLoadingLoggerSource loading{nullptr};
    CLoadedSet loaded;
    SVoicePoll voices;
    SObjectPoll objects;
    MixerHostStub host;
    CResourceMixerViewerDoc mixer{&host};

    explicit SSession(std::size_t records) {
        std::mt19937 random(7);
        // Ids drawn with a skew: a few are played far more often than the rest.
        const auto skewed = [&](std::uint32_t count) {
            const double u = std::uniform_real_distribution<double>(0, 1)(random);
            return static_cast<std::uint32_t>(u * u * u * count);
        };
        static constexpr std::uint32_t kLoadingTypes[] = {4, 5, 0, 4, 1, 6};
        for (std::size_t i = 0; i < records; ++i) {
            const std::int64_t ms =
                kStart + static_cast<std::int64_t>(static_cast<double>(i) * kHourMs / static_cast<double>(records));
            const std::size_t k = i % 10;
            const bool last = i + 10 >= records;
            if (k < 5) {
                const std::uint32_t id = last ? kEvent : 0x00010000 | skewed(kEventIds);
                Feed(events, new CEventInfoContainer(id, 1 + k % 3, 0, static_cast<std::int32_t>(1 + random() % 500), 1),
                     ms);
            } else if (k < 8) {
                std::uint32_t id = last ? kRecent : 0x00020000 | skewed(kResourceIds);
                if (i < 10) id = kHourAgo;
                Feed(resources, new CResourceInfoContainer(id, 1, -6 * 65536), ms);
            } else {
                const std::uint32_t unit = random() % 2 ? 0x20020000 | skewed(kResourceIds) : 0x10010000 | skewed(kEventIds);
                Feed(loading, new CAtomicLoadingInfoContainer(unit, kLoadingTypes[random() % 6], unit & 0xF0000000u),
                     ms);
            }
        }
        for (CLoggerSource* source : {static_cast<CLoggerSource*>(&events), static_cast<CLoggerSource*>(&resources),
                                      static_cast<CLoggerSource*>(&loading)})
            source->SetReplaying(true);

        for (std::uint32_t i = 0; i < 3000; ++i) {
            const std::uint32_t unit = i % 2 ? 0x20020000 | i : 0x10010000 | i;
            loaded[unit] = TInfoPtr<CAtomicLoadingInfoContainer>(
                new CAtomicLoadingInfoContainer(unit, unit & 0xF0000000u, 1 + i % 3, 1, 0, 4096 * (1 + i % 7)));
        }
        voices.llPolledMs = kEnd - 300;
        voices.voices.resize(10000);
        for (std::size_t v = 0; v < voices.voices.size(); ++v) {
            CNorvVoiceRecord& voice = voices.voices[v];
            voice.m_lVoiceId = static_cast<std::int32_t>(v);
            voice.m_lResourceId = static_cast<std::int32_t>(v % 50 == 0 ? kRecent : 0x00020000 | skewed(kResourceIds));
            voice.m_ulStatus = 1 + random() % 2;
            voice.m_lPriority = static_cast<std::int32_t>(random() % 256);
        }
        objects.llPolledMs = kEnd - 500;
        for (std::uint32_t o = 1; o <= 500; ++o) {
            CNorvObjectRecord object;
            object.m_ulObjectId = o;
            object.m_position = {static_cast<float>(random() % 200), static_cast<float>(random() % 200), 0.0f};
            object.m_ulRollOffPresent = o % 3 != 0;
            object.m_rRollOffA = 40.0f;
            object.m_rRollOffB = -1.0f;
            object.m_rRollOffD = 5.0f;
            objects.objects.push_back(object);
        }
        for (int m = 0; m < 4; ++m) {
            CNorvMicro micro;
            micro.m_ulMicroId = static_cast<std::uint32_t>(m);
            micro.m_record.m_position = {50.0f * static_cast<float>(m), 50.0f, 0.0f};
            objects.micros.push_back(micro);
        }
        mixer.Initialise(&host);
        CResourceMixerPreset& preset = *mixer.CurrentPreset();
        for (int l = 1; l < 20; ++l) preset.AddLine();
        for (std::uint32_t r = 0; r < 1000; ++r) {
            SMixerResource resource;
            resource.ulResourceId = r == 0 ? kHourAgo : 0x00020000 | (r + 1);
            resource.csResourceName = "Resource " + std::to_string(r);
            preset.AddResource(preset.LineAt(r % 20), resource);
        }
    }
    SFactSources All() { return {&events, &resources, &loading, &loaded, &voices, &mixer, &objects}; }
};

// Median and p99 of runs of GatherFacts + Judge, in ms.
void TimeCase(const char* name, const SInspectSubject& subject, int runs, const SFactSources& sources,
              std::int64_t nowMs) {
    std::vector<double> times;
    std::size_t sink = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        const SInspection inspection = Judge(GatherFacts(subject, sources, nowMs));
        times.push_back(MsSince(start));
        sink += inspection.verdict.csReason.size();
    }
    std::printf("  %-34s median %8.3f ms   p99 %8.3f ms   (%zu)\n", name, Percentile(times, 0.5),
                Percentile(times, 0.99), sink / static_cast<std::size_t>(runs));
}

// How long notifications wait for the resource source while a thread inspects
// back to back: p99 and longest, in ms.
void TimeWaits(SSession& session, const SInspectSubject& subject) {
    std::atomic<bool> stop{false};
    std::thread inspector([&] {
        const SFactSources sources = session.All();
        while (!stop.load()) Judge(GatherFacts(subject, sources, kEnd));
    });
    std::vector<double> waits;
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < until) {
        auto* record = new CResourceInfoContainer(0x00020002, 1, 0);
        record->SetCreationTime(FormatTimeOfDay(static_cast<std::uint32_t>(LocalMsOfDay(kEnd) / 1000)));
        const auto start = Clock::now();
        session.resources.Replay(record);
        waits.push_back(MsSince(start));
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop = true;
    inspector.join();
    std::printf("  a notification's wait over %zu: p99 %.3f ms, longest %.3f ms\n", waits.size(),
                Percentile(waits, 0.99), Percentile(waits, 1.0));
}

// The three sources' intake alone (no view, no tap) as a session's histories grow:
// the records fed to the same sources in slices, in ns per record of a slice.
void TimeIntake(std::size_t records, int slices) {
    CEventLoggerSource events{nullptr};
    CResourceLoggerSource resources{nullptr};
    CAtomicLoadingLoggerSource loading{nullptr};
    std::vector<double> costs;
    const std::size_t slice = records / static_cast<std::size_t>(slices);
    for (std::size_t i = 0; i + slice <= records; i += slice) {
        const auto start = Clock::now();
        for (std::size_t n = i; n < i + slice; ++n) {
            const std::size_t k = n % 10;
            const auto id = static_cast<std::uint32_t>(n % 2000);
            if (k < 5)
                events.OnEvent(0x00010000 | id, 1, 0, static_cast<std::int32_t>(k), 1);
            else if (k < 8)
                resources.OnResource(0x00020000 | id, 1, 0);
            else
                loading.OnAtomicLoading(0x20020000 | id, 4, 0x20000000);
        }
        costs.push_back(MsSince(start) * 1e6 / static_cast<double>(slice));
    }
    std::printf("  sources' intake of %zu records in %d slices: median %.1f ns, best %.1f ns a record\n", records,
                slices, Percentile(costs, 0.5), Percentile(costs, 0.0));
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t records = 1'000'000;
    int runs = 200;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--intake-only") {
            // In a process no inspection has used, for comparing builds.
            TimeIntake(records, 10);
            return 0;
        }
        if (i + 1 >= argc) continue;
        if (a == "--records") records = std::strtoull(argv[i + 1], nullptr, 10);
        if (a == "--runs") runs = std::atoi(argv[i + 1]);
    }
    std::printf("Sound inspector: %zu records over one hour, 10000 voices, 500 objects, 1000 modules\n\n", records);
    auto start = Clock::now();
    SSession session(records);
    std::printf("  built in %.0f ms: %zu events, %zu resources, %zu loading records\n\n", MsSince(start),
                session.events.HistorySize(), session.resources.HistorySize(), session.loading.HistorySize());

    std::printf("GatherFacts + Judge at the history's end, %d runs each (goal at most 5 ms):\n", runs);
    const SFactSources sources = session.All();
    TimeCase("(a) resource seen in the last second", {kRecent, std::nullopt, ""}, runs, sources, kEnd);
    TimeCase("(b) resource last seen an hour ago", {kHourAgo, std::nullopt, ""}, runs, sources, kEnd);
    TimeCase("(c) resource never seen", {kNever, std::nullopt, ""}, runs, sources, kEnd);
    TimeCase("(d) event", {std::nullopt, kEvent, ""}, runs, sources, kEnd);

    std::printf("\nthe same in a replayed capture, at a moment half an hour before its last record:\n");
    SFactSources replayed = sources;
    replayed.historyEndMs = kEnd;
    const std::int64_t moment = kEnd - kHourMs / 2;
    TimeCase("(e) resource (a) at the moment", {kRecent, std::nullopt, ""}, runs, replayed, moment);
    TimeCase("(f) event (d) at the moment", {std::nullopt, kEvent, ""}, runs, replayed, moment);

    std::printf("\nwhile inspections of (c) run back to back:\n");
    TimeWaits(session, {kNever, std::nullopt, ""});
    std::printf("\nintake:\n");
    TimeIntake(records, 10);
    return 0;
}

// What recording a capture costs the intake: norvsim in load mode (as fast as the
// link takes notifications) serves a project connected over loopback, with the
// event, resource and atomic loading sources on. Runs alternate between
// recording into a capture file and not, each timed over the same span; the
// records taken in per second are compared (a run that does not record counts
// through a tap that only counts).
//
// Usage: capture_intake_bench [--seconds S] [--runs N] [--dir D]

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchHeadless.h"

namespace {

struct CountingTap final : INotificationTap {
    void OnRecord(const CInfoContainer&) override { count.fetch_add(1, std::memory_order_relaxed); }
    void OnMixerNotice(std::uint32_t, std::uint32_t) override { count.fetch_add(1, std::memory_order_relaxed); }
    void OnSceneNotice(std::uint8_t, const std::string&) override { count.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<std::uint64_t> count{0};
};

}  // namespace

int main(int argc, char** argv) {
    double seconds = 3;
    int runs = 5;
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--seconds") seconds = std::atof(argv[i + 1]);
        else if (a == "--runs") runs = std::atoi(argv[i + 1]);
        else if (a == "--dir") dir = argv[i + 1];
    }
    SimOptions options = RunningSimulator::Defaults();
    options.bLoad = true;
    RunningSimulator simulator(options);

    const std::filesystem::path capture = dir / ("intake-bench-" + std::to_string(::getpid()) + ".qvc");
    {
        CHeadlessBenchProject project("capture_intake_bench");
        CQuorvelDoc& document = project.document;
        if (!project.Connect(simulator)) return 1;
        if (!project.ListenToLoad()) return 1;

        std::vector<double> plain, recorded;
        std::uint64_t bytes = 0, records = 0, dropped = 0;
        for (int run = 0; run < 2 * runs; ++run) {
            const bool record = run % 2 == 1;
            CountingTap counter;
            std::string error;
            if (record) {
                if (!document.StartRecording(capture.string(), &error)) {
                    std::fprintf(stderr, "capture_intake_bench: %s\n", error.c_str());
                    return 1;
                }
            } else {
                for (int key : kLoadLoggers) document.GetLoggerSource(key)->SetTap(&counter);
            }
            const auto start = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            std::uint64_t taken = 0;
            if (record) {
                std::unique_ptr<CCaptureRecorder> recorder = document.StopRecording();
                taken = recorder->Records() + recorder->Dropped();
                records += recorder->Records();
                dropped += recorder->Dropped();
                bytes += recorder->Bytes();
            } else {
                for (int key : kLoadLoggers) document.GetLoggerSource(key)->SetTap(nullptr);
                taken = counter.count;
            }
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            (record ? recorded : plain).push_back(static_cast<double>(taken) / elapsed);
            std::filesystem::remove(capture);
        }
        for (int key : kLoadLoggers) document.GetLoggerSource(key)->Enable(false);
        document.Disconnect();
        document.StopLink();

        const double off = Median(plain), on = Median(recorded);
        std::printf("intake without recording: %.0f records/s (median of %d runs of %.1f s)\n", off, runs, seconds);
        std::printf("intake while recording:   %.0f records/s\n", on);
        std::printf("cost of recording:        %.1f %%\n", off > 0 ? 100.0 * (off - on) / off : 0.0);
        std::printf("on disk:                  %.2f bytes/record (%llu records, %llu dropped)\n",
                    records ? static_cast<double>(bytes) / static_cast<double>(records) : 0.0,
                    static_cast<unsigned long long>(records), static_cast<unsigned long long>(dropped));
    }
    return 0;
}

// An hour of a busy game: 72 million event notifications (20 000 a second for an
// hour) through the event history with an open logger's view taking them on another
// thread, as history_bench does, the resident memory sampled along the way. Also
// the memory after the list and the history are emptied.
//
// Usage: hour_bench [--records N] [--every N] [--quick]
//   --quick: 6 million records (the first 5 minutes), for a quick look; the full
//   hour by default.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchHistory.h"

namespace {

double MiB(std::size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace

int main(int argc, char** argv) {
    std::size_t records = 72'000'000;
    std::size_t every = 6'000'000;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--quick") {
            records = 6'000'000;
            every = 1'000'000;
        } else if (a == "--records" && i + 1 < argc) {
            records = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--every" && i + 1 < argc) {
            every = std::strtoull(argv[++i], nullptr, 10);
        }
    }
    if (records == 0 || every == 0) {
        std::fprintf(stderr, "hour_bench: --records and --every take a count above 0\n");
        return 2;
    }
    std::printf("An hour of a busy game: %zu event records, one logger view taking them on another thread\n\n",
                records);
    std::printf("%12s %10s %12s %12s %14s\n", "records", "seconds", "resident MiB", "bytes/record", "records/s");
    const std::size_t before = ResidentBytes();
    const auto start = std::chrono::steady_clock::now();
    double lastSeconds = 0;
    std::size_t lastCount = 0;
    {
        CBenchHistory history;
        for (std::size_t i = 0; i < records; ++i) {
            // 1 000 sounds of 40 groups, their objects and priorities varying as a game's do.
            history.Source().OnEvent(static_cast<std::uint32_t>((i % 40 + 1) << 16 | (i * 7 % 25)), 1 + i % 3,
                                     static_cast<std::int32_t>(i % 64), static_cast<std::int32_t>(i % 500), 1);
            if ((i + 1) % every == 0 || i + 1 == records) {
                history.WaitShown(i + 1);
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                const std::size_t resident = ResidentBytes();
                std::printf("%12zu %10.1f %12.0f %12.1f %14.0f\n", i + 1, seconds, MiB(resident),
                            static_cast<double>(resident - before) / static_cast<double>(i + 1),
                            static_cast<double>(i + 1 - lastCount) / (seconds - lastSeconds));
                std::fflush(stdout);
                lastSeconds = seconds;
                lastCount = i + 1;
            }
        }
        const std::size_t full = ResidentBytes();
        history.Source().EmptyHistory();
        std::printf("\nhistory emptied, the view still showing every row: %.0f MiB resident\n", MiB(ResidentBytes()));
        std::printf("(at the end: %.0f MiB, %.1f bytes a record)\n", MiB(full),
                    static_cast<double>(full - before) / static_cast<double>(records));
    }
    std::printf("view closed too: %.0f MiB resident (%.0f MiB before the first record)\n", MiB(ResidentBytes()),
                MiB(before));
    return 0;
}

// Event history intake: one million event notifications through the event source,
// with one registered view queue drained by the event logger's view-model on
// another thread, keeping every row, as an open event logger does. Reports the resident memory per
// record and the records taken in per second.
//
// Usage: history_bench [--records N] [--runs N]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchHistory.h"

int main(int argc, char** argv) {
    std::size_t records = 1000000;
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--records") records = std::strtoull(argv[i + 1], nullptr, 10);
        if (std::string(argv[i]) == "--runs") runs = std::atoi(argv[i + 1]);
    }
    std::printf("Event history intake: %zu records, one view queue drained on another thread\n\n", records);
    std::vector<double> rates, sizes;
    for (int run = 0; run < runs; ++run) {
        const std::size_t before = ResidentBytes();
        double seconds;
        {
            CBenchHistory history;
            const auto start = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < records; ++i)
                history.Source().OnEvent(0x00010000u | (i & 0xFF), 1, static_cast<std::int32_t>(i % 100), 3, 1);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            history.WaitShown(records);
            const std::size_t after = ResidentBytes();
            // Only the first run starts from a heap that has not held records yet.
            if (run == 0) sizes.push_back(static_cast<double>(after - before) / static_cast<double>(records));
            rates.push_back(static_cast<double>(records) / seconds);
        }
        std::printf("run %d: %.0f records/s\n", run + 1, rates.back());
    }
    std::sort(rates.begin(), rates.end());
    std::printf("\nmedian intake: %.0f records/s (target at least 5 000 000)\n", rates[rates.size() / 2]);
    std::printf("resident memory: %.1f bytes per record, history and view rows together (target at most 32)\n",
                sizes.front());
    return 0;
}

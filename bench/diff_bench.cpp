// Two captures compared: two files of N records each (norvsim's load mix of events,
// resources and loading records, the voice and loaded lists polled every 1,000
// records; the second with other rates and ids) are written, then each is read
// into its session profile and the profiles diffed, as `quorvel-cli capture diff`
// does. Reports the time of each step and the records read a second.
//
// Usage: build/release/bench/diff_bench [--records N] [--dir DIR]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "capture/CaptureWriter.h"
#include "guard/CaptureDiff.h"
#include "guard/SessionProfile.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::vector<SCaptureRow> Voices(std::uint64_t i, int count) {
    std::vector<SCaptureRow> rows(static_cast<std::size_t>(count));
    for (int v = 0; v < count; ++v) {
        SCaptureRow& row = rows[static_cast<std::size_t>(v)];
        row.llKey = 0x7000 + v;
        row.fields[0] = static_cast<std::uint32_t>(0x2000 + (i / 1000 + static_cast<std::uint64_t>(v)) % 5000);
        row.fields[QV_VOICE_WORD_STATUS] = (v + i / 1000) % 5 == 0 ? QV_VOICE_VIRTUAL : QV_VOICE_AUDIBLE;
        row.text = "voice " + std::to_string(v);
    }
    return rows;
}

std::vector<SCaptureRow> Loaded(std::uint64_t i, int count) {
    std::vector<SCaptureRow> rows(static_cast<std::size_t>(count));
    for (int o = 0; o < count; ++o) {
        SCaptureRow& row = rows[static_cast<std::size_t>(o)];
        row.llKey = 0x3000 + o;
        row.fields[QV_LOADED_WORD_UNLOADED] = (o + i / 1000) % 7 == 0;
        row.fields[QV_LOADED_WORD_SIZE] = static_cast<std::uint32_t>(4096 * (1 + o % 50));
    }
    return rows;
}

// Records 0.25 ms apart; `variant` shifts the ids and the mix so that the two
// sessions differ in most lines.
void WriteCapture(const std::string& path, std::uint64_t records, int variant) {
    std::string error;
    SCaptureHeader header;
    header.llStartMs = 1'700'000'000'000;
    std::unique_ptr<CCaptureWriter> writer = CCaptureWriter::Create(path, header, &error);
    if (!writer) {
        std::fprintf(stderr, "diff_bench: %s\n", error.c_str());
        std::exit(1);
    }
    const std::int64_t events = 4000 + 500 * variant;
    for (std::uint64_t i = 0; i < records; ++i) {
        const std::int64_t t = header.llStartMs + static_cast<std::int64_t>(i / 4);
        const auto n = static_cast<std::int64_t>(i);
        if (i % 1000 == 500) {
            writer->AddTable(CAPTURE_TABLE_VOICES, t, Voices(i, 24 + 8 * variant));
        } else if (i % 1000 == 999) {
            writer->AddTable(CAPTURE_TABLE_LOADED, t, Loaded(i, 200 + 20 * variant));
        } else if (i % 10 == 3) {
            writer->Add({CAPTURE_RESOURCE, t, {0x2000 + n % 5000, 1 + n % 3, -(n % 96) << 16}, {}});
        } else if (i % 10 == 7 + static_cast<std::uint64_t>(variant)) {
            writer->Add({CAPTURE_LOADING, t, {0x3000 + n % 800, n % 97 == 0 ? 9 : 1 + n % 4, n % 3}, {}});
        } else {
            writer->Add({CAPTURE_EVENT, t, {0x10000 + n % events, 1 + n % 6, n % 9 - 4, 100 + n % 300, 1 + n % 4}, {}});
        }
        if (i % 1'000'000 == 999'999) writer->Flush();
    }
    writer->Flush();
}

bool Profile(const std::string& path, SSessionProfile* profile) {
    std::ifstream in(path, std::ios::binary);
    std::string error;
    if (!ProfileCapture(in, profile, &error)) {
        std::fprintf(stderr, "diff_bench: %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t records = 10'000'000;
    std::string dir = std::filesystem::temp_directory_path().string();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--records") == 0) records = std::strtoull(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--dir") == 0) dir = argv[i + 1];
    }
    const std::string a = dir + "/diff_bench_a.qvc";
    const std::string b = dir + "/diff_bench_b.qvc";
    auto start = Clock::now();
    WriteCapture(a, records, 0);
    WriteCapture(b, records, 1);
    std::printf("wrote 2 x %llu records in %.2f s (%.1f MB and %.1f MB)\n", static_cast<unsigned long long>(records),
                Seconds(start), static_cast<double>(std::filesystem::file_size(a)) / 1e6,
                static_cast<double>(std::filesystem::file_size(b)) / 1e6);

    for (int run = 0; run < 3; ++run) {
        start = Clock::now();
        SSessionProfile pa, pb;
        if (!Profile(a, &pa) || !Profile(b, &pb)) return 1;
        const double read = Seconds(start);
        const auto diffStart = Clock::now();
        const std::vector<SDiffLine> lines = DiffSessions(pa, pb);
        const double diff = Seconds(diffStart);
        std::printf("run %d: profiles %.2f s (%.1f M records/s), diff %.3f s (%zu lines), total %.2f s\n", run + 1, read,
                    2.0 * static_cast<double>(records) / read / 1e6, diff, lines.size(), Seconds(start));
    }
    std::filesystem::remove(a);
    std::filesystem::remove(b);
    return 0;
}

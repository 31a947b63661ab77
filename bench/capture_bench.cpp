// Capture files at scale: ten million records of the four kinds written through
// the writer (records a second on the calling thread, bytes a record on disk),
// then read back (the first record's delay and records a second).
//
// Usage: build/release/bench/capture_bench [--records N] [--file PATH]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Records as norvsim sends them under load: mostly events, a millisecond or so apart.
SCaptureRecord Record(std::uint64_t i, std::int64_t startMs) {
    SCaptureRecord r;
    const std::uint64_t pick = i % 10;
    r.eKind = pick < 6 ? CAPTURE_EVENT : pick < 9 ? CAPTURE_RESOURCE : CAPTURE_LOADING;
    r.llTimeMs = startMs + static_cast<std::int64_t>(i / 3);
    const std::int64_t group = 1 + static_cast<std::int64_t>(i % 5), number = 1 + static_cast<std::int64_t>(i % 17);
    if (r.eKind == CAPTURE_EVENT) r.values = {group << 16 | number, static_cast<std::int64_t>(i % 12), 40, 1 + static_cast<std::int64_t>(i % 9), 1};
    else if (r.eKind == CAPTURE_RESOURCE) r.values = {group << 16 | number, 1 + static_cast<std::int64_t>(i % 7), -65536 * static_cast<std::int64_t>(i % 12)};
    else r.values = {0x20000000 | (group << 16 | number), 4, 0x20000000};
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t records = 10'000'000;
    std::string path = (std::filesystem::temp_directory_path() / "capture_bench.qvc").string();
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--records") records = std::strtoull(argv[i + 1], nullptr, 10);
        else if (a == "--file") path = argv[i + 1];
    }
    const SCaptureHeader header{1'765'000'000'000, "22.2.1", "127.0.0.1", 12987, "bench"};
    std::string error;
    auto writer = CCaptureWriter::Create(path, header, &error);
    if (!writer) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    auto start = Clock::now();
    for (std::uint64_t i = 0; i < records; ++i) writer->Add(Record(i, header.llStartMs));
    const double adding = SecondsSince(start);
    writer->Flush();
    const double written = SecondsSince(start);
    const std::uint64_t dropped = writer->Dropped();
    writer.reset();
    const auto bytes = std::filesystem::file_size(path);
    std::printf("write: %llu records added in %.2f s on the calling thread (%.0f records/s; target 1 000 000), "
                "on disk after %.2f s, %llu dropped\n",
                static_cast<unsigned long long>(records), adding, static_cast<double>(records) / adding, written,
                static_cast<unsigned long long>(dropped));
    std::printf("size: %.1f MB, %.2f bytes a record (target 32)\n", static_cast<double>(bytes) / 1e6,
                static_cast<double>(bytes) / static_cast<double>(records));

    start = Clock::now();
    std::ifstream in(path, std::ios::binary);
    CCaptureReader reader;
    if (!reader.Open(in, &error)) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    SCaptureRecord record;
    reader.Next(&record);
    const double first = SecondsSince(start);
    while (reader.Next(&record)) {
    }
    const double all = SecondsSince(start);
    std::printf("read: first record after %.3f ms, all %llu in %.2f s (%.0f records/s), %s\n", first * 1000.0,
                static_cast<unsigned long long>(reader.Records()), all, static_cast<double>(reader.Records()) / all,
                reader.LossText().c_str());
    std::filesystem::remove(path);
    return 0;
}

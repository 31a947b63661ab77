// Arbitrary bytes opened as a capture file, from memory, and read to their end:
// whatever the bytes, the reader must end, stay within its window and never read
// past what is there.
//
// QV_FUZZ_WRITE_SEEDS=DIR writes a small whole capture into DIR and exits.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "capture/CaptureReader.h"

namespace {

// A capture of every record kind with a sync point, encoded as the writer does.
std::string SeedCapture() {
    const SCaptureHeader header{1'765'000'000'000, "22.2.1", "127.0.0.1", 12987};
    std::string bytes = EncodeCaptureHeader(header);
    EncodeCaptureSync(bytes, header.llStartMs, 0);
    std::int64_t time = header.llStartMs;
    for (std::uint8_t kind = CAPTURE_EVENT; kind <= CAPTURE_MIXER; ++kind) {
        SCaptureRecord r;
        r.eKind = static_cast<ECaptureKind>(kind);
        r.llTimeMs = time + kind;
        r.values = {0x10001, 4, -2, 7, 1};
        EncodeCaptureRecord(bytes, r, time);
        time = r.llTimeMs;
    }
    EncodeCaptureSync(bytes, time, 4);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("QV_FUZZ_WRITE_SEEDS")) {
        std::ofstream(std::string(dir) + "/whole-capture", std::ios::binary) << SeedCapture();
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    CCaptureReader reader;
    std::string error;
    if (!reader.Open(in, &error)) return 0;
    SCaptureRecord record;
    std::uint64_t count = 0;
    while (reader.Next(&record)) {
        if (++count > size) std::abort();  // every record takes at least two bytes
    }
    (void)reader.LossText();
    return 0;
}

// Arbitrary bytes opened as a capture file, from memory, and read to their end:
// whatever the bytes, the reader must end, stay within its window and never read
// past what is there; a scene notice's bytes are decoded as a replay decodes them,
// and the polled tables after each record stay in key order, each key once,
// within their most rows.
//
// QV_FUZZ_WRITE_SEEDS=DIR writes a small whole capture of the notifications into
// DIR and exits; fuzz/make-seeds.py writes one with every kind of version 3.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "capture/CaptureReader.h"
#include "propagation/PropSceneNotices.h"

namespace {

// Takes whatever a replay decodes, and nothing more.
struct DiscardingScene final : ISceneSource {
    RpcResult UpdateScene(const TRpcArray<CPropSceneObjectRecord>&, const CVec3&, std::int32_t, const CVec2&,
                          const CVec2&) override { return 0; }
    RpcResult AddZone(const CPropZoneRecord&, std::int32_t) override { return 0; }
    RpcResult RemoveZone(std::int32_t) override { return 0; }
    RpcResult AddPortal(const CPropPortalRecord&, std::int32_t) override { return 0; }
    RpcResult RemovePortal(std::int32_t) override { return 0; }
    RpcResult SetOccluderValue(std::int32_t, std::int32_t, float) override { return 0; }
    RpcResult RenameOccluder(std::int32_t, std::int32_t) override { return 0; }
};

// The tables as the reader promises them.
void CheckTables(const CCaptureTables& tables) {
    for (const SCaptureTableShape& shape : kCaptureTableShapes) {
        const std::vector<SCaptureRow>& rows = tables.Rows(shape.eTable);
        if (rows.size() > QV_CAPTURE_MAX_ROWS) std::abort();
        if (std::adjacent_find(rows.begin(), rows.end(),
                               [](const SCaptureRow& a, const SCaptureRow& b) { return a.llKey >= b.llKey; }) != rows.end())
            std::abort();
        for (const SCaptureRow& row : rows)
            if (row.text.size() > QV_CAPTURE_MAX_ROW_TEXT || (!shape.bText && !row.text.empty())) std::abort();
    }
}

// A capture of every notification's kind with a sync point, encoded as the writer does.
std::string SeedCapture() {
    const SCaptureHeader header{1'765'000'000'000, "22.2.1", "127.0.0.1", 12987};
    std::string bytes = EncodeCaptureHeader(header);
    EncodeCaptureSync(bytes, header.llStartMs, 0);
    std::int64_t time = header.llStartMs;
    for (std::uint8_t kind = CAPTURE_EVENT; kind <= CAPTURE_SCENE; ++kind) {
        SCaptureRecord r;
        r.eKind = static_cast<ECaptureKind>(kind);
        r.llTimeMs = time + kind;
        r.values = {0x10001, 4, -2, 7, 1};
        if (kind == CAPTURE_SCENE) {
            r.values = {SCENE_NOTICE_OCCLUDER_VALUE};
            r.payload = EncodeSceneNotice(std::int32_t{3}, std::int32_t{31}, 0.5f);
        }
        EncodeCaptureRecord(bytes, r, time);
        time = r.llTimeMs;
    }
    EncodeCaptureSync(bytes, time, 5);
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
    DiscardingScene scene;
    while (reader.Next(&record)) {
        if (++count > size) std::abort();  // every record takes at least two bytes
        if (record.eKind == CAPTURE_SCENE) ReplaySceneNotice(scene, static_cast<std::uint8_t>(record.values[0]), record.payload);
        if (record.eKind == CAPTURE_TABLE) CheckTables(reader.Tables());
    }
    (void)reader.LossText();
    return 0;
}

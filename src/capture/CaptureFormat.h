#pragma once
// The capture file (*.qvc, docs/capture-file.md): a header, then records written
// as they arrived, with a sync point every QV_CAPTURE_SYNC_EVERY records so that a
// file cut or damaged anywhere still opens up to its last whole record and goes on
// after a damaged stretch. Numbers are little-endian or LEB128 varints; signed ones
// are zigzag-coded.

#include <array>
#include <cstdint>
#include <string>

inline constexpr char QV_CAPTURE_MAGIC[8] = {'Q', 'V', 'C', 'A', 'P', 'T', 'U', 'R'};
// Version 2 adds the writing Quorvel's version to the header; version 1 files
// are still read.
inline constexpr std::uint16_t QV_CAPTURE_VERSION = 2;
inline constexpr std::uint32_t QV_CAPTURE_SYNC_EVERY = 1024;
// A sync point starts with kind 0 and these four bytes.
inline constexpr char QV_CAPTURE_SYNC_MARK[4] = {'S', 'Y', 'N', 'C'};
// Texts of the header are at most this long; a longer one is a damaged header.
inline constexpr std::size_t QV_CAPTURE_MAX_TEXT = 4096;

enum ECaptureKind : std::uint8_t {
    CAPTURE_SYNC = 0,
    CAPTURE_EVENT = 1,     // event id, type, priority, object id, object type
    CAPTURE_RESOURCE = 2,  // resource id, type, volume (16.16 dB)
    CAPTURE_LOADING = 3,   // object id, event type, data type
    CAPTURE_MIXER = 4,     // notice code, resource id
    CAPTURE_SCENE = 5,     // the scene notice's number; its arguments as bytes
};
// How many values a record of the kind carries (0 for an unknown kind).
int CaptureValueCount(std::uint8_t kind);
// Whether a record of the kind carries bytes after its values.
inline bool CaptureHasPayload(std::uint8_t kind) { return kind == CAPTURE_SCENE; }
// A record's bytes are at most this long: a longer one is not written (it is
// counted as dropped), and one read as longer is damage.
inline constexpr std::size_t QV_CAPTURE_MAX_PAYLOAD = 1u << 20;

struct SCaptureRecord {
    ECaptureKind eKind = CAPTURE_EVENT;
    std::int64_t llTimeMs = 0;  // arrival, milliseconds since 1970 (wall clock)
    std::array<std::int64_t, 5> values{};
    std::string payload;  // a scene notice's arguments, as the link encodes them
    bool operator==(const SCaptureRecord&) const = default;
};

struct SCaptureHeader {
    std::int64_t llStartMs = 0;
    std::string csEngineVersion;
    std::string csEngineAddress;
    std::uint32_t ulEnginePort = 0;
    // The Quorvel that wrote the file (its writers give QUORVEL_VERSION); empty
    // in a version 1 file.
    std::string csWriterVersion;
    bool operator==(const SCaptureHeader&) const = default;
};

// Varints: append to text, or read from [*at, end) (false when cut or longer than 10 bytes).
void PutVarint(std::string& out, std::uint64_t value);
bool GetVarint(const unsigned char*& at, const unsigned char* end, std::uint64_t* value);
inline std::uint64_t Zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
inline std::int64_t Unzigzag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }

// The header's bytes; a record's bytes after the previous record's time; a sync point's.
std::string EncodeCaptureHeader(const SCaptureHeader& header);
void EncodeCaptureRecord(std::string& out, const SCaptureRecord& record, std::int64_t previousMs);
void EncodeCaptureSync(std::string& out, std::int64_t timeMs, std::uint64_t recordIndex);

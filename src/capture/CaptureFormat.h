#pragma once
// The capture file (*.qvc, docs/capture-file.md): a header, then records written
// as they arrived, with a sync point every QV_CAPTURE_SYNC_EVERY records so that a
// file cut or damaged anywhere still opens up to its last whole record and goes on
// after a damaged stretch. Numbers are little-endian or LEB128 varints; signed ones
// are zigzag-coded.

#include <array>
#include <cstdint>
#include <string>

#include "capture/CaptureRows.h"

inline constexpr char QV_CAPTURE_MAGIC[8] = {'Q', 'V', 'C', 'A', 'P', 'T', 'U', 'R'};
// Version 2 adds the writing Quorvel's version to the header; version 3 adds the
// polled tables, the user's mixer changes and the connection's markers. Versions 1
// and 2 are still read.
inline constexpr std::uint16_t QV_CAPTURE_VERSION = 3;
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
    // From version 3:
    CAPTURE_TABLE = 6,           // a poll: the table (ECaptureTable) and what changed in it
    CAPTURE_TABLE_SNAPSHOT = 7,  // a table whole, after a sync point; never handed out
    CAPTURE_MIXER_CHANGE = 8,    // action, resource id, value; the preset's name
    CAPTURE_CONNECTION = 9,      // marker, port; the engine's address and version
};
// What the user did to the mixer, in a CAPTURE_MIXER_CHANGE's first value.
enum ECaptureMixerAction : std::uint8_t {
    CAPTURE_MIXER_VOLUME = 1,  // value: the volume, 16.16 fixed-point dB
    CAPTURE_MIXER_MUTE = 2,    // value: 1 muted, 0 not
    CAPTURE_MIXER_SOLO = 3,    // value: 1 solo, 0 not
    CAPTURE_MIXER_PRESET = 4,  // the preset named in the text was sent; resource id and value 0
};
// What happened to the connection, in a CAPTURE_CONNECTION's first value.
enum ECaptureConnection : std::uint8_t {
    CAPTURE_CONNECTED = 1,
    CAPTURE_LOST = 2,
    CAPTURE_RECONNECTED = 3,
};
// Whether a file of the format version may hold records of the kind.
bool CaptureKindIn(std::uint8_t kind, std::uint16_t version);
// How many values a record of the kind carries (0 for an unknown kind).
int CaptureValueCount(std::uint8_t kind);
// How many short texts (at most QV_CAPTURE_MAX_TEXT bytes each) follow its values.
int CaptureTextCount(std::uint8_t kind);
// Whether a record of the kind carries bytes after its values.
inline bool CaptureHasPayload(std::uint8_t kind) { return kind == CAPTURE_SCENE; }
// A record's bytes are at most this long: a longer one is not written (it is
// counted as dropped), and one read as longer is damage.
inline constexpr std::size_t QV_CAPTURE_MAX_PAYLOAD = 1u << 20;

struct SCaptureRecord {
    ECaptureKind eKind = CAPTURE_EVENT;
    std::int64_t llTimeMs = 0;  // arrival, milliseconds since 1970 (wall clock)
    std::array<std::int64_t, 5> values{};
    // A scene notice's arguments, as the link encodes them; the text of a mixer
    // change (the preset's name) or of a connection marker (the engine's address).
    std::string payload;
    std::string csEngineVersion{};  // a connection marker's
    SCaptureTableChange table{};    // a poll's change; values[0] is its table
    bool operator==(const SCaptureRecord&) const = default;
};

struct SCaptureHeader {
    std::int64_t llStartMs = 0;
    std::string csEngineVersion;
    std::string csEngineAddress;
    std::uint32_t ulEnginePort = 0;
    // The Quorvel that wrote the file (its writers give QUORVEL_VERSION); empty
    // in a version 1 file.
    std::string csWriterVersion{};
    bool operator==(const SCaptureHeader&) const = default;
};

// Varints: append to text, or read from [*at, end) (false when cut or longer than 10 bytes).
void PutVarint(std::string& out, std::uint64_t value);
bool GetVarintLong(const unsigned char*& at, const unsigned char* end, std::uint64_t* value);
inline bool GetVarint(const unsigned char*& at, const unsigned char* end, std::uint64_t* value) {
    // Most of a record's numbers (its kind, its time's step, small values) take one
    // byte: read in place, a reader passes them without a call.
    if (at < end && *at < 0x80) {
        *value = *at++;
        return true;
    }
    return GetVarintLong(at, end, value);
}
inline std::uint64_t Zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
inline std::int64_t Unzigzag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }

// Zigzag on 32 bits, for a row's word against its previous value: any change of a
// word takes at most five bytes.
inline std::uint32_t Zigzag32(std::uint32_t delta) {
    const auto v = static_cast<std::int32_t>(delta);
    return (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31);
}
inline std::uint32_t Unzigzag32(std::uint32_t v) { return (v >> 1) ^ (0u - (v & 1)); }

// The header's bytes; a record's bytes after the previous record's time (not a
// table's: see CaptureTableCodec.h); a sync point's.
std::string EncodeCaptureHeader(const SCaptureHeader& header);
void EncodeCaptureRecord(std::string& out, const SCaptureRecord& record, std::int64_t previousMs);
void EncodeCaptureSync(std::string& out, std::int64_t timeMs, std::uint64_t recordIndex);
// A record's kind and time, as every record starts.
void EncodeCaptureRecordStart(std::string& out, std::uint8_t kind, std::int64_t timeMs, std::int64_t previousMs);
void PutCaptureText(std::string& out, const std::string& text, std::size_t longest);

/*
 * Encodes a capture's header, records and sync points into bytes and gives the per-kind layout the
 * reader shares: which kinds a format version allows, and how many zigzag varint values and short
 * texts each kind carries. Fixed-width numbers go little-endian byte by byte; varints go seven
 * bits at a time, with the high bit meaning more follow.
 */
#include "capture/CaptureFormat.h"

#include <cstring>

bool CaptureKindIn(std::uint8_t kind, std::uint16_t version) {
    if (kind >= CAPTURE_EVENT && kind <= CAPTURE_SCENE) return true;
    // Kinds 6 to 9 exist only from version 3, so the reader takes one of them in an older file as
    // damage.
    return version >= 3 && kind >= CAPTURE_TABLE && kind <= CAPTURE_CONNECTION;
}

int CaptureValueCount(std::uint8_t kind) {
    switch (kind) {
        case CAPTURE_EVENT: return 5;
        case CAPTURE_RESOURCE:
        case CAPTURE_LOADING:
        case CAPTURE_MIXER_CHANGE: return 3;
        case CAPTURE_MIXER:
        case CAPTURE_CONNECTION: return 2;
        case CAPTURE_SCENE:
        case CAPTURE_TABLE:
        case CAPTURE_TABLE_SNAPSHOT: return 1;
        default: return 0;
    }
}

int CaptureTextCount(std::uint8_t kind) {
    return kind == CAPTURE_CONNECTION ? 2 : kind == CAPTURE_MIXER_CHANGE ? 1 : 0;
}

void PutVarint(std::string& out, std::uint64_t value) {
    // Example: 300 is written as 0xAC 0x02, its low seven bits 0x2C with the continuation bit,
    // then 300 >> 7 = 2; the cast keeps only the low byte.
    while (value >= 0x80) {
        out.push_back(static_cast<char>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

bool GetVarintLong(const unsigned char*& at, const unsigned char* end, std::uint64_t* value) {
    std::uint64_t result = 0;
    // At most ten bytes are taken (shifts 0 to 63); running out of input, or a tenth byte that is
    // still continued, fails and leaves *value untouched, with at already past the bytes read.
    for (int shift = 0; shift < 70 && at < end; shift += 7) {
        const unsigned char byte = *at++;
        result |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (!(byte & 0x80)) {
            *value = result;
            return true;
        }
    }
    return false;
}

namespace {

void PutFixed(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, const std::string& text) { PutCaptureText(out, text, QV_CAPTURE_MAX_TEXT); }

}  // namespace

void PutCaptureText(std::string& out, const std::string& text, std::size_t longest) {
    // A longer text is cut to longest bytes, not refused, and the cut length is the one written.
    const std::size_t length = text.size() < longest ? text.size() : longest;
    PutVarint(out, length);
    out.append(text, 0, length);
}

std::string EncodeCaptureHeader(const SCaptureHeader& header) {
    std::string out(QV_CAPTURE_MAGIC, sizeof QV_CAPTURE_MAGIC);
    PutFixed(out, QV_CAPTURE_VERSION, 2);
    PutFixed(out, static_cast<std::uint64_t>(header.llStartMs), 8);
    PutText(out, header.csEngineVersion);
    PutText(out, header.csEngineAddress);
    PutFixed(out, header.ulEnginePort, 4);
    PutText(out, header.csWriterVersion);
    return out;
}

// The time is written as the zigzag step from previousMs, so close records take little room: 5 ms
// after the previous one is Zigzag(5) = 10, one byte.
void EncodeCaptureRecordStart(std::string& out, std::uint8_t kind, std::int64_t timeMs, std::int64_t previousMs) {
    out.push_back(static_cast<char>(kind));
    // Wrapping, not overflowing, for times far apart; the reader undoes it the same way.
    PutVarint(out, Zigzag(static_cast<std::int64_t>(static_cast<std::uint64_t>(timeMs) - static_cast<std::uint64_t>(previousMs))));
}

void EncodeCaptureRecord(std::string& out, const SCaptureRecord& record, std::int64_t previousMs) {
    EncodeCaptureRecordStart(out, record.eKind, record.llTimeMs, previousMs);
    for (int i = 0; i < CaptureValueCount(record.eKind); ++i) PutVarint(out, Zigzag(record.values[static_cast<std::size_t>(i)]));
    if (CaptureHasPayload(record.eKind)) {
        PutVarint(out, record.payload.size());
        out += record.payload;
    }
    // The first text comes from payload; no kind has both, since only scenes carry payload bytes
    // and scenes have no texts.
    if (CaptureTextCount(record.eKind) >= 1) PutText(out, record.payload);
    if (CaptureTextCount(record.eKind) >= 2) PutText(out, record.csEngineVersion);
}

void EncodeCaptureSync(std::string& out, std::int64_t timeMs, std::uint64_t recordIndex) {
    out.push_back(static_cast<char>(CAPTURE_SYNC));
    out.append(QV_CAPTURE_SYNC_MARK, sizeof QV_CAPTURE_SYNC_MARK);
    // A sync point's time is written whole, not as a step, so a reader that lands here after
    // damage knows the time again.
    PutFixed(out, static_cast<std::uint64_t>(timeMs), 8);
    PutVarint(out, recordIndex);
}

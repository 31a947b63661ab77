#pragma once
// The tables a capture keeps from the engine's polled lists, without knowing the
// lists' record types: a row is a key, a fixed number of 32-bit words for its
// table (a float kept as its bit pattern, a signed number as its two's complement,
// so that both come back bit-exact) and, for some tables, a short text.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum ECaptureTable : std::uint8_t {
    CAPTURE_TABLE_VOICES = 1,
    CAPTURE_TABLE_OBJECTS = 2,
    CAPTURE_TABLE_MICROPHONES = 3,
    CAPTURE_TABLE_LOADED = 4,
};

// The most words a row of any table has; a row keeps room for all of them.
inline constexpr int QV_CAPTURE_MAX_FIELDS = 16;
// A row's text (a voice's name) is at most this long; a longer one is cut there.
inline constexpr std::size_t QV_CAPTURE_MAX_ROW_TEXT = 128;
// A table holds at most this many rows: a poll's rows past it (in key order) are
// not kept, and a file that would make a table longer is damaged.
inline constexpr std::size_t QV_CAPTURE_MAX_ROWS = 65536;

struct SCaptureTableShape {
    ECaptureTable eTable;
    int nFields;
    bool bText;
    const char* pszName;
};

// Every table a capture knows, by kind. The words are the engine record's own, in
// its memory order: a voice's 15 words and its name, an object's 13 numbers (id,
// type, position x y z, three values, roll-off present, roll-offs A to D), a
// microphone's id and 12 floats, a loaded object's 6 words.
inline constexpr SCaptureTableShape kCaptureTableShapes[] = {
    {CAPTURE_TABLE_VOICES, 15, true, "voices"},
    {CAPTURE_TABLE_OBJECTS, 13, false, "objects"},
    {CAPTURE_TABLE_MICROPHONES, 13, false, "microphones"},
    {CAPTURE_TABLE_LOADED, 6, false, "loaded"},
};

// The words that readers of a capture's levels look at: a voice row's status (1
// audible, 2 virtual) and streaming flag, a loaded row's unloaded flag and size.
inline constexpr int QV_VOICE_WORD_STREAMING = 2;
inline constexpr int QV_VOICE_WORD_STATUS = 7;
inline constexpr std::uint32_t QV_VOICE_AUDIBLE = 1;
inline constexpr std::uint32_t QV_VOICE_VIRTUAL = 2;
inline constexpr int QV_LOADED_WORD_UNLOADED = 4;
inline constexpr int QV_LOADED_WORD_SIZE = 5;

// The shape of a table kind; null for one this version does not know.
const SCaptureTableShape* CaptureTableShape(std::uint64_t table);

struct SCaptureRow {
    std::int64_t llKey = 0;
    // The table's words; those past its field count are zero.
    std::array<std::uint32_t, QV_CAPTURE_MAX_FIELDS> fields{};
    std::string text{};
    bool operator==(const SCaptureRow&) const = default;
};

// What one poll changed in its table: the keys gone and the rows new or changed,
// whole, both in key order.
struct SCaptureTableChange {
    std::vector<std::int64_t> removed{};
    std::vector<SCaptureRow> rows{};
    bool operator==(const SCaptureTableChange&) const = default;
};

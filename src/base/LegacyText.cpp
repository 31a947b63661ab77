/*
 * Converts between Windows-1252 bytes, UTF-8 and UTF-16. The 32-entry kHigh table holds the
 * characters of bytes 0x80 to 0x9F and is used both ways: CharOf indexes it when decoding, and
 * Utf8ToWindows1252 searches it when encoding. Both Windows-1252 functions copy runs of ASCII
 * bytes whole. NextUtf8 is the one UTF-8 decoder, shared by both encoders.
 */
#include "base/LegacyText.h"

#include <cstdint>

namespace {

// The characters of bytes 0x80 to 0x9F; the others are their own code point.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t CharOf(std::uint8_t byte) { return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte; }

// Writes at most three bytes, which is enough for every value CharOf can return, since all of them
// are below 0x10000.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next code point of UTF-8 text, or none for a malformed sequence.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t* at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // Requires *at < text.size(). Lead bytes 0xC0, 0xC1, 0xF5 and up and stray continuation bytes
    // are refused at once. For "é" (C3 A9), c becomes 0x03 << 6 | 0x29 = 0xE9.
    const std::uint8_t first = byte(*at);
    int extra;
    char32_t c;
    if (first < 0x80) {
        extra = 0;
        c = first;
    } else if (first >= 0xC2 && first < 0xE0) {
        extra = 1;
        c = first & 0x1F;
    } else if (first >= 0xE0 && first < 0xF0) {
        extra = 2;
        c = first & 0x0F;
    } else if (first >= 0xF0 && first < 0xF5) {
        extra = 3;
        c = first & 0x07;
    } else {
        return std::nullopt;
    }
    // All continuation bytes must lie inside the text. *at moves only on success, so a caller that
    // gets nullopt decides how far to skip.
    if (*at + extra >= text.size()) return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
        const std::uint8_t next = byte(*at + i);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        c = c << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((extra == 2 && c < 0x800) || (extra == 3 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c < 0xE000))
        return std::nullopt;
    *at += 1 + extra;
    return c;
}

// The length of the run of ASCII bytes from at: the same in both encodings, copied whole.
std::size_t AsciiRun(std::string_view text, std::size_t at) {
    std::size_t end = at;
    while (end < text.size() && static_cast<std::uint8_t>(text[end]) < 0x80) ++end;
    return end - at;
}

}  // namespace

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t ascii = AsciiRun(bytes, at);
        out.append(bytes.substr(at, ascii));
        at += ascii;
        if (at < bytes.size()) AppendUtf8(out, CharOf(static_cast<std::uint8_t>(bytes[at++])));
    }
    return out;
}

std::optional<std::string> Utf8ToWindows1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t ascii = AsciiRun(text, at);
        out.append(text.substr(at, ascii));
        at += ascii;
        if (at == text.size()) break;
        const std::optional<char32_t> c = NextUtf8(text, &at);
        if (!c) return std::nullopt;
        // Code points below 0x80 and from 0xA0 to 0xFF are their own byte. Those from 0x80 to 0x9F
        // and above 0xFF must be found in kHigh, whose index gives the byte.
        if (*c < 0x80 || (*c >= 0xA0 && *c < 0x100)) {
            out += static_cast<char>(*c);
            continue;
        }
        std::size_t byte = 0;
        while (byte < 32 && kHigh[byte] != *c) ++byte;
        if (byte == 32) return std::nullopt;
        out += static_cast<char>(0x80 + byte);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        std::optional<char32_t> c = NextUtf8(text, &at);
        if (!c) {
            c = 0xFFFD;  // a byte that is no UTF-8
            // NextUtf8 leaves at unchanged on failure, so one byte is skipped here to keep the
            // loop moving.
            ++at;
        }
        if (*c < 0x10000) {
            out += static_cast<char16_t>(*c);
        } else {
            // Code points from U+10000 become a surrogate pair: U+1F600 gives D83D then DE00.
            out += static_cast<char16_t>(0xD800 + ((*c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((*c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

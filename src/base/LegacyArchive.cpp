/*
 * Reads and writes the archive's little-endian integers, counts and strings over a byte vector.
 * Every read goes through Take, which copies only when enough bytes remain and otherwise sets the
 * failed flag for good, so a caller can read a whole record and check Failed once. ReadString
 * decodes the prefix with ReadLength, then the characters as Windows-1252 or UTF-16. The writer
 * emits the same prefixes and picks the single-byte form whenever the text allows it.
 */
#include "base/LegacyArchive.h"

#include <cstring>

#include "base/LegacyText.h"

bool CLegacyArchiveReader::Take(void* out, std::size_t n) {
    if (m_bFailed || Remaining() < n) {
        m_bFailed = true;
        return false;
    }
    std::memcpy(out, m_bytes.data() + m_ulPos, n);
    m_ulPos += n;
    return true;
}

// Least significant byte first: bytes 01 02 00 00 give 0x201.
bool CLegacyArchiveReader::ReadUInt32(std::uint32_t* value) {
    std::uint8_t b[4];
    if (!Take(b, 4)) return false;
    *value = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    return true;
}

bool CLegacyArchiveReader::ReadInt32(std::int32_t* value) {
    std::uint32_t u;
    if (!ReadUInt32(&u)) return false;
    *value = static_cast<std::int32_t>(u);
    return true;
}

// The prefix is a byte below 0xFF, or else 0xFF and a 16-bit word. The word 0xFFFE marks UTF-16
// text, and the prefix starts again. The word 0xFFFF is followed by a 32-bit length, and any other
// word is the length. Bytes FF FE FF 05 thus read as wide text of length 5.
bool CLegacyArchiveReader::ReadLength(std::uint32_t* length, bool* wide) {
    std::uint8_t first;
    if (!Take(&first, 1)) return false;
    if (first < 0xFF) {
        *length = first;
        return true;
    }
    std::uint8_t b[2];
    if (!Take(b, 2)) return false;
    const std::uint16_t word = static_cast<std::uint16_t>(b[0] | b[1] << 8);
    if (word == 0xFFFE) {
        if (*wide) {  // one marker only
            m_bFailed = true;
            return false;
        }
        *wide = true;
        return ReadLength(length, wide);
    }
    if (word < 0xFFFF) {
        *length = word;
        return true;
    }
    return ReadUInt32(length);
}

bool CLegacyArchiveReader::ReadString(std::string* text) {
    std::uint32_t length = 0;
    bool wide = false;
    if (!ReadLength(&length, &wide)) return false;
    // The byte count is checked against what remains before the position moves, so a length larger
    // than the rest fails instead of reading past the end.
    const std::size_t bytes = std::size_t{length} * (wide ? 2 : 1);
    if (bytes > Remaining()) {
        m_bFailed = true;
        return false;
    }
    const std::uint8_t* p = m_bytes.data() + m_ulPos;
    m_ulPos += bytes;
    if (!wide) {
        *text = Windows1252ToUtf8(std::string_view(reinterpret_cast<const char*>(p), bytes));
        return true;
    }
    text->clear();
    for (std::uint32_t i = 0; i < length; ++i) {
        std::uint32_t c = p[2 * i] | p[2 * i + 1] << 8;
        // A high surrogate followed by a low one joins into one code point: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length) {
            const std::uint32_t low = p[2 * i + 2] | p[2 * i + 3] << 8;
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;  // a lone surrogate
        // Encodes the code point as one to four UTF-8 bytes; after the replacement above it is
        // never a surrogate.
        if (c < 0x80) {
            *text += static_cast<char>(c);
        } else if (c < 0x800) {
            *text += static_cast<char>(0xC0 | c >> 6);
            *text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *text += static_cast<char>(0xE0 | c >> 12);
            *text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *text += static_cast<char>(0xF0 | c >> 18);
            *text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

bool CLegacyArchiveReader::ReadCount(std::uint32_t* count) {
    std::uint8_t b[2];
    if (!Take(b, 2)) return false;
    const std::uint16_t word = static_cast<std::uint16_t>(b[0] | b[1] << 8);
    if (word < 0xFFFF) {
        *count = word;
        return true;
    }
    return ReadUInt32(count);
}

void CLegacyArchiveWriter::WriteUInt32(std::uint32_t v) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    m_bytes.insert(m_bytes.end(), bytes, bytes + 4);
}

// Mirrors ReadLength. The 16-bit form stops below 0xFFFE because the reader would take that word
// as the UTF-16 marker, so 0xFFFE and larger use FF FF FF and a 32-bit length.
void CLegacyArchiveWriter::WriteLength(std::size_t n) {
    if (n < 0xFF) {
        m_bytes.push_back(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        m_bytes.push_back(0xFF);
        m_bytes.push_back(static_cast<std::uint8_t>(n));
        m_bytes.push_back(static_cast<std::uint8_t>(n >> 8));
    } else {
        m_bytes.insert(m_bytes.end(), {0xFF, 0xFF, 0xFF});
        WriteUInt32(static_cast<std::uint32_t>(n));
    }
}

void CLegacyArchiveWriter::WriteString(const std::string& text) {
    // Single bytes in the files' code page where it has every character, UTF-16 otherwise.
    if (const std::optional<std::string> bytes = Utf8ToWindows1252(text)) {
        WriteLength(bytes->size());
        m_bytes.insert(m_bytes.end(), bytes->begin(), bytes->end());
        return;
    }
    const std::u16string wide = Utf8ToUtf16(text);
    // FF FE FF is the marker ReadLength recognises: 0xFF, then the word 0xFFFE. The length that
    // follows counts 16-bit units, not bytes.
    m_bytes.insert(m_bytes.end(), {0xFF, 0xFE, 0xFF});
    WriteLength(wide.size());
    for (char16_t unit : wide) {
        m_bytes.push_back(static_cast<std::uint8_t>(unit));
        m_bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
}

void CLegacyArchiveWriter::WriteCount(std::uint32_t count) {
    // 0xFFFF is the escape, so a count of exactly 0xFFFF is written as FF FF followed by the
    // 32-bit value.
    if (count < 0xFFFF) {
        m_bytes.push_back(static_cast<std::uint8_t>(count));
        m_bytes.push_back(static_cast<std::uint8_t>(count >> 8));
    } else {
        m_bytes.insert(m_bytes.end(), {0xFF, 0xFF});
        WriteUInt32(count);
    }
}

/*
 * Builds JSON text by hand: string literals escaped byte by byte, one-line objects from lists of
 * keys and literals, and a check that turns shown numbers into JSON numbers.
 */
#include "base/JsonText.h"

#include <cstdio>

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    // Bytes are taken unsigned so that UTF-8 bytes from 0x80 up pass through unescaped instead of
    // counting as control characters.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string JsonLine(const std::vector<std::string>& keys, const std::vector<std::string>& literals) {
    std::string line = "{";
    // Keys or literals beyond the length of the shorter list are dropped.
    for (std::size_t i = 0; i < keys.size() && i < literals.size(); ++i) {
        if (i) line += ',';
        line += JsonString(keys[i]);
        line += ':';
        line += literals[i];
    }
    return line + "}\n";
}

std::string JsonTextLine(const std::vector<std::string>& keys, const std::vector<std::string>& values) {
    std::vector<std::string> literals;
    literals.reserve(values.size());
    for (const std::string& value : values) literals.push_back(JsonString(value));
    return JsonLine(keys, literals);
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)? exactly, which JSON reads as the same number.
bool IsPlainDecimal(const std::string& text) {
    // Rejects leading zeros and empty parts: "0", "-0.50" and "12.5" pass, while "007", "1.", ".5"
    // and "+1" fail.
    std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    const std::size_t intStart = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    const std::size_t intDigits = i - intStart;
    if (intDigits == 0 || (intDigits > 1 && text[intStart] == '0')) return false;
    if (i == text.size()) return true;
    if (text[i] != '.') return false;
    const std::size_t fracStart = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i > fracStart && i == text.size();
}

}  // namespace

std::optional<std::string> JsonNumber(const std::string& shown) {
    if (IsPlainDecimal(shown)) return shown;
    if (shown.size() < 3 || shown[0] != '0' || (shown[1] != 'X' && shown[1] != 'x')) return std::nullopt;
    // Checking after each digit keeps value from overflowing and stops at 2^53 - 1, past which a
    // double cannot hold every integer: "0x1F" gives "31", while "0x20000000000000" gives nullopt.
    constexpr unsigned long long kExactLimit = (1ull << 53) - 1;
    unsigned long long value = 0;
    for (std::size_t i = 2; i < shown.size(); ++i) {
        const int digit = HexDigit(shown[i]);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
        if (value > kExactLimit) return std::nullopt;
    }
    return std::to_string(value);
}

/*
 * Parses JSON text into a tree of CJsonValue, rejecting anything outside the grammar with the line
 * and column of the first error. ParseJson runs one CJsonReader over the text, whose recursive
 * descent goes from Value into Object, Array, String or Number, each moving one cursor m_at and
 * its place m_place. Every failure goes through Fail, which records the error and returns false,
 * so each caller can return at once. Numbers keep a double and, for plain integers, a sign and
 * unsigned magnitude that Int64 and Uint64 convert with range checks.
 */
#include "base/JsonValue.h"

#include <charconv>
#include <limits>

// Only integers written without a fraction or exponent count. The magnitude is unsigned, so the
// most negative value needs its own case: "-9223372036854775808" has magnitude max + 1 and gives
// the int64 minimum, which negating cannot produce.
std::optional<int64_t> CJsonValue::Int64() const
{
    if (m_kind != EKind::Number || !m_integral)
        return std::nullopt;
    constexpr uint64_t maxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (!m_negative)
        return m_magnitude <= maxPositive ? std::optional<int64_t>(static_cast<int64_t>(m_magnitude)) : std::nullopt;
    if (m_magnitude == maxPositive + 1)
        return std::numeric_limits<int64_t>::min();
    return m_magnitude <= maxPositive ? std::optional<int64_t>(-static_cast<int64_t>(m_magnitude)) : std::nullopt;
}

std::optional<uint64_t> CJsonValue::Uint64() const
{
    // A minus sign is allowed only on zero, so "-0" gives 0 and "-1" gives nullopt.
    if (m_kind != EKind::Number || !m_integral || (m_negative && m_magnitude != 0))
        return std::nullopt;
    return m_magnitude;
}

const CJsonValue* CJsonValue::Find(std::string_view key) const
{
    // Linear, first match; the reader refuses a key twice in one object, so a parsed object has at
    // most one match.
    for (const SJsonMember& member : m_members)
        if (member.key == key)
            return &member.value;
    return nullptr;
}

std::string SJsonError::Text() const
{
    return std::to_string(place.line) + ":" + std::to_string(place.column) + ": " + expected + " expected";
}

namespace {

// Encodes a code point as one to four bytes chosen by its range: U+00E9 gives C3 A9 and U+1F600
// gives F0 9F 98 80.
void AppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at the start of text (no overlong
// forms, no surrogates, nothing past U+10FFFF), or 0.
size_t Utf8Length(std::string_view text)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // text must hold at least one byte; String calls this only before the end.
    const unsigned char lead = byte(0);
    size_t length = 0;
    // Narrowing the second byte's range rejects the bad forms: after E0 it must be A0 or more (no
    // overlong form), after ED at most 9F (no surrogates), after F0 at least 90, after F4 at most
    // 8F (nothing past U+10FFFF).
    unsigned char low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is malformed too.
    if (text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

}  // namespace

class CJsonReader {
public:
    explicit CJsonReader(std::string_view text) : m_text(text) {}

    bool Read(CJsonValue& value, SJsonError& error)
    {
        // A document is exactly one value with optional whitespace around it; "1 2" fails at the
        // 2, with "the end of the text" expected.
        SkipSpace();
        bool read = Value(value, 0);
        if (read) {
            SkipSpace();
            if (!AtEnd())
                read = Fail("the end of the text");
        }
        if (!read)
            error = m_error;
        return read;
    }

private:
    bool AtEnd() const { return m_at >= m_text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_text[m_at]; }

    // Steps over bytes, counting a column per character (UTF-8 continuation bytes
    // add none) and a line per newline.
    void Advance(size_t bytes = 1)
    {
        // Columns count characters, not bytes: "é" moves one column over its two bytes.
        for (size_t end = m_at + bytes; m_at < end; ++m_at) {
            const unsigned char c = static_cast<unsigned char>(m_text[m_at]);
            if (c == '\n') {
                ++m_place.line;
                m_place.column = 1;
            } else if ((c & 0xC0) != 0x80) {
                ++m_place.column;
            }
        }
    }

    // Both overloads return false so that a parse step can report and stop with return Fail(...).
    bool Fail(std::string expected) { return Fail(m_place, std::move(expected)); }
    bool Fail(SJsonPlace place, std::string expected)
    {
        m_error = SJsonError{place, std::move(expected)};
        return false;
    }

    void SkipSpace()
    {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            Advance();
    }

    bool Literal(std::string_view word)
    {
        // Compares the whole word at the cursor and moves only on a full match, so "tru" or "nul"
        // fail without consuming anything.
        if (m_text.substr(m_at, word.size()) != word)
            return false;
        Advance(word.size());
        return true;
    }

    bool Value(CJsonValue& value, int depth)
    {
        // The place is taken before parsing, so it is the value's first character.
        value.m_place = m_place;
        switch (Peek()) {
        case '{':
            return Object(value, depth + 1);
        case '[':
            return Array(value, depth + 1);
        case '"':
            value.m_kind = CJsonValue::EKind::String;
            return String(value.m_string);
        case 't':
        case 'f':
        case 'n':
            if (Literal("true") || Literal("false")) {
                value.m_kind = CJsonValue::EKind::Bool;
                // After "true" the byte two back is 'u'; after "false" it is 's'.
                value.m_bool = m_text[m_at - 2] == 'u';
                return true;
            }
            if (Literal("null"))
                return true;
            return Fail("a value");
        default:
            if (Peek() == '-' || (Peek() >= '0' && Peek() <= '9'))
                return Number(value);
            return Fail("a value");
        }
    }

    bool Array(CJsonValue& value, int depth)
    {
        // Only containers add a level: in "[[1]]" the outer array is depth 1 and the inner one
        // depth 2, while a scalar takes its container's depth.
        if (depth > kJsonMaxDepth)
            return Fail("at most " + std::to_string(kJsonMaxDepth) + " levels of nesting");
        value.m_kind = CJsonValue::EKind::Array;
        Advance();
        SkipSpace();
        if (Peek() == ']') {
            Advance();
            return true;
        }
        for (;;) {
            // The item is added before it is parsed so that it is filled in place; on failure
            // ParseJson throws the whole tree away.
            CJsonValue& item = value.m_items.emplace_back();
            if (!Value(item, depth))
                return false;
            SkipSpace();
            if (Peek() == ']') {
                Advance();
                return true;
            }
            // A trailing comma, as in [1,], fails in Value instead, since ']' begins no value.
            if (Peek() != ',')
                return Fail("',' or ']'");
            Advance();
            SkipSpace();
        }
    }

    bool Object(CJsonValue& value, int depth)
    {
        if (depth > kJsonMaxDepth)
            return Fail("at most " + std::to_string(kJsonMaxDepth) + " levels of nesting");
        value.m_kind = CJsonValue::EKind::Object;
        Advance();
        SkipSpace();
        if (Peek() == '}') {
            Advance();
            return true;
        }
        for (;;) {
            if (Peek() != '"')
                return Fail("a key in quotes");
            SJsonMember member;
            // The key's place is kept so that a repeated key is reported where it starts, not
            // after it.
            member.keyPlace = m_place;
            if (!String(member.key))
                return false;
            if (value.Find(member.key))
                return Fail(member.keyPlace, "a key not given before in this object");
            SkipSpace();
            if (Peek() != ':')
                return Fail("':'");
            Advance();
            SkipSpace();
            SJsonMember& added = value.m_members.emplace_back(std::move(member));
            if (!Value(added.value, depth))
                return false;
            SkipSpace();
            if (Peek() == '}') {
                Advance();
                return true;
            }
            if (Peek() != ',')
                return Fail("',' or '}'");
            Advance();
            SkipSpace();
        }
    }

    // Four hex digits after "\u"; their value, or nullopt with the error set.
    std::optional<uint32_t> Hex4()
    {
        uint32_t code = 0;
        // Builds the value most significant digit first, "00e9" giving 0xE9; the comma expression
        // stores the error and returns nullopt in one statement.
        for (int i = 0; i < 4; ++i) {
            const char c = Peek();
            uint32_t digit = 0;
            if (c >= '0' && c <= '9')
                digit = static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<uint32_t>(c - 'A' + 10);
            else
                return Fail("a hex digit"), std::nullopt;
            code = code * 16 + digit;
            Advance();
        }
        return code;
    }

    bool Escape(std::string& out)
    {
        const SJsonPlace escapePlace = m_place;
        Advance();  // the backslash
        const char c = Peek();
        // The two views are parallel: the escape letter at position i of from stands for the
        // character at i of to, so \n yields a newline.
        static constexpr std::string_view from = "\"\\/bfnrt", to = "\"\\/\b\f\n\r\t";
        // Peek gives '\0' at the end of the text, which must not count as an escape letter.
        if (const size_t i = from.find(c); c != '\0' && i != std::string_view::npos) {
            out += to[i];
            Advance();
            return true;
        }
        if (c != 'u')
            return Fail("an escape (one of \\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u)");
        Advance();
        std::optional<uint32_t> code = Hex4();
        if (!code)
            return false;
        // A low surrogate with no high one before it fails, reported at its backslash.
        if (*code >= 0xDC00 && *code <= 0xDFFF)
            return Fail(escapePlace, "a high surrogate before a low one");
        if (*code >= 0xD800 && *code <= 0xDBFF) {
            // Characters past U+FFFF come as a pair of escapes, high then low.
            if (!Literal("\\u"))
                return Fail("a low surrogate (\\uDC00 to \\uDFFF)");
            const SJsonPlace lowPlace = m_place;
            std::optional<uint32_t> low = Hex4();
            if (!low)
                return false;
            if (*low < 0xDC00 || *low > 0xDFFF)
                return Fail(lowPlace, "a low surrogate (\\uDC00 to \\uDFFF)");
            code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
        }
        AppendUtf8(out, *code);
        return true;
    }

    bool String(std::string& out)
    {
        Advance();  // the opening quote
        for (;;) {
            if (AtEnd())
                return Fail("'\"' to close the string");
            const unsigned char c = static_cast<unsigned char>(Peek());
            if (c == '"') {
                Advance();
                return true;
            }
            if (c == '\\') {
                if (!Escape(out))
                    return false;
                continue;
            }
            // Raw control characters are refused; they must be written as escapes.
            if (c < 0x20)
                return Fail("a character other than a control character (escape it)");
            // Other bytes are copied one whole UTF-8 character at a time, so malformed input fails
            // here rather than passing into the value.
            const size_t length = Utf8Length(m_text.substr(m_at));
            if (length == 0)
                return Fail("well-formed UTF-8");
            out.append(m_text.substr(m_at, length));
            Advance(length);
        }
    }

    bool Digits()
    {
        // At least one digit is required, so "1." and "1e" fail here.
        if (Peek() < '0' || Peek() > '9')
            return Fail("a digit");
        while (Peek() >= '0' && Peek() <= '9')
            Advance();
        return true;
    }

    bool Number(CJsonValue& value)
    {
        const size_t start = m_at;
        value.m_kind = CJsonValue::EKind::Number;
        value.m_negative = Peek() == '-';
        if (value.m_negative)
            Advance();
        const size_t digitsStart = m_at;
        // A leading 0 must stand alone: "0.5" is read, "012" fails.
        if (Peek() == '0') {
            Advance();
            if (Peek() >= '0' && Peek() <= '9')
                return Fail("'.', 'e' or the number's end (no leading zeros)");
        } else if (!Digits()) {
            return false;
        }
        // The digits of the integer part, without the sign, are kept for the magnitude below.
        const size_t digitsEnd = m_at;
        bool integral = true;
        if (Peek() == '.') {
            integral = false;
            Advance();
            if (!Digits())
                return false;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            integral = false;
            Advance();
            if (Peek() == '+' || Peek() == '-')
                Advance();
            if (!Digits())
                return false;
        }
        const char* first = m_text.data() + start;
        const char* last = m_text.data() + m_at;
        // from_chars reads the same way in any locale (the application's may write
        // decimals with a comma). Past a double's range is JSON all the same: the
        // largest double stands for too large, zero for too small.
        const auto [end, ec] = std::from_chars(first, last, value.m_number);
        // Out of range, from_chars leaves the double unset, so it is set here: "1e400" gives the
        // largest double, "1e-400" gives 0, and "-1e400" the negative largest.
        if (ec == std::errc::result_out_of_range) {
            const std::string_view written(first, static_cast<size_t>(last - first));
            const size_t exponent = written.find_first_of("eE");
            const bool tiny = exponent != std::string_view::npos && written.substr(exponent + 1, 1) == "-";
            value.m_number = tiny ? 0.0 : std::numeric_limits<double>::max();
            if (value.m_negative)
                value.m_number = -value.m_number;
        } else if (ec != std::errc() || end != last)
            return Fail(SJsonPlace{value.m_place}, "a number");
        // Only integers get a magnitude; one above 18446744073709551615 fails from_chars and
        // leaves m_integral false, so Int64 and Uint64 give nullopt while the double still holds
        // an approximation.
        if (integral) {
            const auto [digitsLast, intEc] =
                std::from_chars(m_text.data() + digitsStart, m_text.data() + digitsEnd, value.m_magnitude);
            value.m_integral = intEc == std::errc() && digitsLast == m_text.data() + digitsEnd;
        }
        return true;
    }

    std::string_view m_text;
    size_t m_at = 0;
    SJsonPlace m_place;
    SJsonError m_error;
};

bool ParseJson(std::string_view text, CJsonValue& value, SJsonError& error)
{
    // The value is reset before parsing and again after a failure, so a caller never sees a partly
    // built tree.
    value = CJsonValue();
    CJsonReader reader(text);
    if (reader.Read(value, error))
        return true;
    value = CJsonValue();
    return false;
}

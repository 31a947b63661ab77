/*
 * Checks that a text is exactly one JSON object, with at most white space around it. A single
 * cursor, m_at, walks the text: Value switches on the next character and recurses through objects
 * and arrays, and the small readers (Take, Word, Digits, Number, String) move the cursor only as
 * far as they match. On the first mismatch false goes straight back to IsObject, and nothing is
 * restored.
 */
#pragma once
// Whether a text is one JSON value and nothing else (RFC 8259): strict, so that a
// line a program could not parse is caught. Enough for the tests, not a parser.

#include <cctype>
#include <string_view>

class JsonCheck {
public:
    static bool IsObject(std::string_view text) {
        JsonCheck check(text);
        check.Space();
        // A top-level array or scalar is rejected here even when it is valid JSON.
        if (check.Peek() != '{' || !check.Value()) return false;
        check.Space();
        // Text left after the object, as in "{} x", stops the cursor at 3 of 4 and fails.
        return check.m_at == text.size();
    }

private:
    explicit JsonCheck(std::string_view text) : m_text(text) {}
    char Peek() const { return m_at < m_text.size() ? m_text[m_at] : '\0'; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++m_at;
        return true;
    }
    void Space() {
        while (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r') ++m_at;
    }
    bool Word(std::string_view word) {
        if (m_text.substr(m_at, word.size()) != word) return false;
        m_at += word.size();
        return true;
    }
    bool Digits() {
        const std::size_t from = m_at;
        while (std::isdigit(static_cast<unsigned char>(Peek()))) ++m_at;
        return m_at > from;
    }
    // A leading 0 is taken alone, so in "[01]" the 1 is left over and the closing bracket test
    // fails. "-", "1." and "1e" fail because a required run of digits is empty.
    bool Number() {
        Take('-');
        if (!Take('0') && !Digits()) return false;
        if (Take('.') && !Digits()) return false;
        if (Peek() == 'e' || Peek() == 'E') {
            ++m_at;
            if (!Take('+')) Take('-');
            if (!Digits()) return false;
        }
        return true;
    }
    bool String() {
        if (!Take('"')) return false;
        while (m_at < m_text.size()) {
            const unsigned char c = static_cast<unsigned char>(m_text[m_at++]);
            if (c == '"') return true;
            // Raw control characters must be escaped inside a string.
            if (c < 0x20) return false;
            if (c != '\\') continue;
            const char e = Peek();
            // A backslash as the last character leaves e as '\0'. That is no listed escape, so the
            // string fails.
            ++m_at;
            if (e == 'u') {
                for (int i = 0; i < 4; ++i)
                    if (!std::isxdigit(static_cast<unsigned char>(Peek()))) return false;
                    else ++m_at;
            } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                return false;
            }
        }
        // The text ended before a closing quote.
        return false;
    }
    bool Value() {
        Space();
        switch (Peek()) {
        case '{': {
            ++m_at;
            Space();
            if (Take('}')) return true;
            // A trailing comma, as in {"a":1,}, fails because String then sees '}'.
            do {
                Space();
                if (!String()) return false;
                Space();
                if (!Take(':') || !Value()) return false;
                Space();
            } while (Take(','));
            return Take('}');
        }
        case '[': {
            ++m_at;
            Space();
            if (Take(']')) return true;
            do {
                if (!Value()) return false;
                Space();
            } while (Take(','));
            return Take(']');
        }
        case '"': return String();
        case 't': return Word("true");
        case 'f': return Word("false");
        case 'n': return Word("null");
        // Anything else, the end of the text included, falls to Number, which fails when no digit
        // follows.
        default: return Number();
        }
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

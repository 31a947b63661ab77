#pragma once
// A JSON document read into a tree: null, true and false, numbers, UTF-8 strings,
// arrays and objects that keep their keys in the order written. Every value knows
// where it was written, so a reader of a settings file can name the place of a
// fault in it; a text that is not JSON gives the place and what was expected there.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Line and column, both from 1; columns count characters, not bytes.
struct SJsonPlace {
    int line = 1;
    int column = 1;
};

struct SJsonMember;

class CJsonValue {
public:
    enum class EKind { Null, Bool, Number, String, Array, Object };

    EKind Kind() const { return m_kind; }
    SJsonPlace Place() const { return m_place; }

    bool IsNull() const { return m_kind == EKind::Null; }
    bool IsBool() const { return m_kind == EKind::Bool; }
    bool IsNumber() const { return m_kind == EKind::Number; }
    bool IsString() const { return m_kind == EKind::String; }
    bool IsArray() const { return m_kind == EKind::Array; }
    bool IsObject() const { return m_kind == EKind::Object; }

    bool Bool() const { return m_bool; }
    // The number as the nearest double (what JSON promises every reader).
    double Number() const { return m_number; }
    // The number exactly, when it was written as a whole number (no fraction or
    // exponent) that fits the type; nullopt otherwise, also for non-numbers.
    std::optional<int64_t> Int64() const;
    std::optional<uint64_t> Uint64() const;
    const std::string& String() const { return m_string; }
    const std::vector<CJsonValue>& Items() const { return m_items; }
    const std::vector<SJsonMember>& Members() const { return m_members; }
    // The member of an object under the key, or nullptr.
    const CJsonValue* Find(std::string_view key) const;

private:
    friend class CJsonReader;

    EKind m_kind = EKind::Null;
    SJsonPlace m_place;
    bool m_bool = false;
    double m_number = 0;
    // Written as a whole number of at most 64 bits: its magnitude and sign.
    bool m_integral = false;
    bool m_negative = false;
    uint64_t m_magnitude = 0;
    std::string m_string;
    std::vector<CJsonValue> m_items;
    std::vector<SJsonMember> m_members;
};

struct SJsonMember {
    std::string key;
    SJsonPlace keyPlace;
    CJsonValue value;
};

struct SJsonError {
    SJsonPlace place;
    // What the text should have held there: "',' or '}'", "a value", ...
    std::string expected;
    // "3:5: ',' or '}' expected"
    std::string Text() const;
};

// Arrays and objects nest at most this deep; deeper text is refused, not read.
constexpr int kJsonMaxDepth = 64;

// Reads the whole text as one JSON value (white space around it allowed). An
// object that gives a key twice is refused: which one would count is a guess.
bool ParseJson(std::string_view text, CJsonValue& value, SJsonError& error);

// JSON read into a tree: every value of the grammar, the places of values and of
// faults, and texts that are not JSON refused with what was expected.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "base/JsonValue.h"

namespace {

CJsonValue Parsed(const std::string& text)
{
    CJsonValue value;
    SJsonError error;
    // A failed parse is reported with its error text, but the value is still returned so the
    // calling test keeps going.
    EXPECT_TRUE(ParseJson(text, value, error)) << text << ": " << error.Text();
    return value;
}

}  // namespace

TEST(JsonValue, StringsDecodeEveryEscapeAndKeepUtf8)
{
    struct Case {
        const char* text;
        std::string value;
    };
    for (const Case& c : {
             Case{R"("plain")", "plain"},
             Case{R"("")", ""},
             Case{R"("a\"b\\c\/d")", "a\"b\\c/d"},
             Case{R"("\b\f\n\r\t")", "\b\f\n\r\t"},
             Case{R"("\u0041\u00e9\u00E9")", "A\xC3\xA9\xC3\xA9"},
             Case{R"("\u0000")", std::string(1, '\0')},
             Case{R"("\u20ac")", "\xE2\x82\xAC"},
             Case{R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // a pair: U+1F600
             Case{R"("\uDBFF\uDFFF")", "\xF4\x8F\xBF\xBF"},  // U+10FFFF, the last
             Case{"\"Gr\xC3\xBCn \xE9\x9F\xB3 \xF0\x9F\x8E\xB5\"", "Gr\xC3\xBCn \xE9\x9F\xB3 \xF0\x9F\x8E\xB5"},
         }) {
        const CJsonValue value = Parsed(c.text);
        EXPECT_TRUE(value.IsString()) << c.text;
        EXPECT_EQ(value.String(), c.value) << c.text;
    }
}

TEST(JsonValue, NumbersAreDoublesAndWholeOnesAreExactTo64Bits)
{
    struct Case {
        const char* text;
        double number;
        std::optional<int64_t> int64;
        std::optional<uint64_t> uint64;
    };
    constexpr int64_t min64 = std::numeric_limits<int64_t>::min();
    constexpr int64_t max64 = std::numeric_limits<int64_t>::max();
    constexpr uint64_t maxU64 = std::numeric_limits<uint64_t>::max();
    for (const Case& c : {
             // Number() is always a double. Int64 and Uint64 are set only for whole numbers
             // written without a point or exponent that fit the type: "-0" gives 0 for both, "-7"
             // has no unsigned value, and 2^63 fits only Uint64. Exponents out of range clamp to
             // the largest double or to zero rather than becoming infinite.
             Case{"0", 0, 0, 0u},
             Case{"-0", 0, 0, 0u},
             Case{"42", 42, 42, 42u},
             Case{"-7", -7, -7, std::nullopt},
             Case{"3.25", 3.25, std::nullopt, std::nullopt},
             Case{"1e3", 1000, std::nullopt, std::nullopt},  // whole in value, not as written
             Case{"-2.5E-1", -0.25, std::nullopt, std::nullopt},
             Case{"9223372036854775807", 9223372036854775807.0, max64, static_cast<uint64_t>(max64)},
             Case{"9223372036854775808", 9223372036854775808.0, std::nullopt, uint64_t{1} << 63},
             Case{"-9223372036854775808", -9223372036854775808.0, min64, std::nullopt},
             Case{"-9223372036854775809", -9223372036854775809.0, std::nullopt, std::nullopt},
             Case{"18446744073709551615", 18446744073709551615.0, std::nullopt, maxU64},
             Case{"18446744073709551616", 18446744073709551616.0, std::nullopt, std::nullopt},
             Case{"1e400", std::numeric_limits<double>::max(), std::nullopt, std::nullopt},
             Case{"-1e400", -std::numeric_limits<double>::max(), std::nullopt, std::nullopt},
             Case{"1e-400", 0, std::nullopt, std::nullopt},
         }) {
        const CJsonValue value = Parsed(c.text);
        EXPECT_TRUE(value.IsNumber()) << c.text;
        EXPECT_EQ(value.Number(), c.number) << c.text;
        EXPECT_EQ(value.Int64(), c.int64) << c.text;
        EXPECT_EQ(value.Uint64(), c.uint64) << c.text;
    }
}

TEST(JsonValue, ObjectsKeepTheirKeysInOrderAndValuesTheirPlaces)
{
    const CJsonValue root = Parsed("{\"zeta\": [1, true, null],\n"
                                   "  \"alpha\": {\"\xC3\xA9t\xC3\xA9\": false, \"x\": \"y\"},\n"
                                   "\t\"mid\": {}, \"e\": []}");
    ASSERT_TRUE(root.IsObject());
    ASSERT_EQ(root.Members().size(), 4u);
    EXPECT_EQ(root.Members()[0].key, "zeta");
    EXPECT_EQ(root.Members()[1].key, "alpha");
    EXPECT_EQ(root.Members()[2].key, "mid");
    EXPECT_EQ(root.Members()[3].key, "e");
    const CJsonValue& zeta = root.Members()[0].value;
    ASSERT_TRUE(zeta.IsArray());
    ASSERT_EQ(zeta.Items().size(), 3u);
    EXPECT_TRUE(zeta.Items()[1].IsBool() && zeta.Items()[1].Bool());
    EXPECT_TRUE(zeta.Items()[2].IsNull());
    EXPECT_EQ(zeta.Items()[2].Place().line, 1);
    EXPECT_EQ(zeta.Items()[2].Place().column, 20);
    const CJsonValue* alpha = root.Find("alpha");
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->Place().line, 2);
    EXPECT_EQ(alpha->Place().column, 12);
    // Columns count characters: the key of two-byte letters is four wide.
    ASSERT_EQ(alpha->Members().size(), 2u);
    EXPECT_EQ(alpha->Members()[1].keyPlace.column, 27);
    EXPECT_TRUE(alpha->Members()[0].value.IsBool() && !alpha->Members()[0].value.Bool());
    EXPECT_EQ(root.Members()[2].keyPlace.line, 3);
    // The tab before "mid" counts as one column, so the key starts at column 2.
    EXPECT_EQ(root.Members()[2].keyPlace.column, 2);
    EXPECT_TRUE(root.Find("mid")->IsObject() && root.Find("mid")->Members().empty());
    EXPECT_TRUE(root.Find("e")->IsArray() && root.Find("e")->Items().empty());
    EXPECT_EQ(root.Find("missing"), nullptr);
    // Blank space around a lone value, CR LF included, is allowed on both sides.
    EXPECT_EQ(Parsed("  \n\r\n  7 \t\n").Number(), 7);
}

TEST(JsonValue, TextThatIsNotJsonGivesThePlaceAndWhatWasExpected)
{
    struct Case {
        std::string text;
        const char* error;
    };
    for (const Case& c : {
             // Errors read line:column followed by what was expected. The place is where reading
             // stopped: "   " fails at column 4 after three spaces, and "01" at the second digit.
             // A broken word like "tru" is reported at its start, while "nulls" gets to column 5
             // because null is complete.
             Case{"", "1:1: a value expected"},
             Case{"   ", "1:4: a value expected"},
             Case{"{\"a\": 1,}", "1:9: a key in quotes expected"},
             Case{"{\"a\" 1}", "1:6: ':' expected"},
             Case{"{\"a\": 1\n \"b\": 2}", "2:2: ',' or '}' expected"},
             Case{"[1, 2", "1:6: ',' or ']' expected"},
             Case{"[1,]", "1:4: a value expected"},
             Case{"{'a': 1}", "1:2: a key in quotes expected"},
             Case{"{\"a\": 1, \"a\": 2}", "1:10: a key not given before in this object expected"},
             Case{"tru", "1:1: a value expected"},
             Case{"nulls", "1:5: the end of the text expected"},
             Case{"1 2", "1:3: the end of the text expected"},
             Case{"01", "1:2: '.', 'e' or the number's end (no leading zeros) expected"},
             Case{"-", "1:2: a digit expected"},
             Case{"1.", "1:3: a digit expected"},
             Case{"1e+", "1:4: a digit expected"},
             Case{"+1", "1:1: a value expected"},
             Case{".5", "1:1: a value expected"},
             Case{"NaN", "1:1: a value expected"},
             Case{"\"open", "1:6: '\"' to close the string expected"},
             Case{"\"tab\there\"", "1:5: a character other than a control character (escape it) expected"},
             Case{"\"\\x\"", "1:3: an escape (one of \\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u) expected"},
             Case{"\"\\u12g4\"", "1:6: a hex digit expected"},
             Case{"\"\\ud83d\"", "1:8: a low surrogate (\\uDC00 to \\uDFFF) expected"},
             Case{"\"\\ud83d\\u0041\"", "1:10: a low surrogate (\\uDC00 to \\uDFFF) expected"},
             Case{"\"\\ude00\"", "1:2: a high surrogate before a low one expected"},
             Case{"\"\xC3\"", "1:2: well-formed UTF-8 expected"},
             Case{"\"\xC0\xAF\"", "1:2: well-formed UTF-8 expected"},          // overlong '/'
             Case{"\"\xED\xA0\x80\"", "1:2: well-formed UTF-8 expected"},      // a surrogate
             Case{"\"\xF4\x90\x80\x80\"", "1:2: well-formed UTF-8 expected"},  // past U+10FFFF
             Case{"\"\xC3\xA9\xFF\"", "1:3: well-formed UTF-8 expected"},
             Case{std::string("[1,\0 2]", 7), "1:4: a value expected"},
         }) {
        CJsonValue value;
        SJsonError error;
        EXPECT_FALSE(ParseJson(c.text, value, error)) << c.text;
        EXPECT_EQ(error.Text(), c.error) << c.text;
        EXPECT_TRUE(value.IsNull()) << "a refused text leaves nothing half read: " << c.text;
    }
}

TEST(JsonValue, NestingDeeperThanTheLimitIsRefusedNotRead)
{
    // Even levels open an array and odd levels an object with key k, so depth 3 gives [{"k":[0]}],
    // with the closers in reverse order.
    const auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += i % 2 ? "{\"k\":" : "[";
        text += "0";
        for (int i = depth - 1; i >= 0; --i)
            text += i % 2 ? "}" : "]";
        return text;
    };
    CJsonValue value;
    SJsonError error;
    // Exactly kJsonMaxDepth levels are accepted and one more is refused, with the limit of 64
    // named in the error.
    EXPECT_TRUE(ParseJson(nested(kJsonMaxDepth), value, error)) << error.Text();
    EXPECT_FALSE(ParseJson(nested(kJsonMaxDepth + 1), value, error));
    EXPECT_EQ(error.expected, "at most 64 levels of nesting");
    // Far past the limit the reader stops at the limit instead of running out of stack.
    EXPECT_FALSE(ParseJson(std::string(1000000, '['), value, error));
    // Each '[' is one column, so the refusal comes at column 65, the bracket that would open the
    // level past the limit, and not a million brackets in.
    EXPECT_EQ(error.place.column, kJsonMaxDepth + 1);
}

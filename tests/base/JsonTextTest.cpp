// JSON text of exported rows: string literals escaped as JSON requires, objects on one line.

#include <gtest/gtest.h>

#include "base/JsonText.h"

TEST(JsonText, StringsEscapeWhatJsonRequiresAndKeepTheRest) {
    struct Case {
        const char* text;
        const char* literal;
    };
    for (const Case& c : {Case{"Steps gravel", "\"Steps gravel\""}, Case{"", "\"\""}, Case{"say \"hi\"", "\"say \\\"hi\\\"\""},
                          Case{"C:\\sounds", "\"C:\\\\sounds\""}, Case{"two\nlines\ttab", "\"two\\u000alines\\u0009tab\""},
                          Case{"a,b", "\"a,b\""}, Case{"Gr\xC3\xBCn \xE9\x9F\xB3", "\"Gr\xC3\xBCn \xE9\x9F\xB3\""}})
        EXPECT_EQ(JsonString(c.text), c.literal) << c.text;
}

TEST(JsonText, ALineIsOneObjectKeyedByTheTitles) {
    EXPECT_EQ(JsonTextLine({"Time", "Event name"}, {"12:00:01", "Step \"wet\""}),
              "{\"Time\":\"12:00:01\",\"Event name\":\"Step \\\"wet\\\"\"}\n");
    EXPECT_EQ(JsonTextLine({}, {}), "{}\n");
    EXPECT_EQ(JsonTextLine({"a", "b"}, {"1"}), "{\"a\":\"1\"}\n") << "a title without a cell is left out";
}

TEST(JsonText, OnlyPlainDecimalsAndHexIdsAreNumbers) {
    struct Case {
        const char* shown;
        const char* number;  // nullptr: stays text
    };
    // Decimals take an optional minus, no leading zero before other digits, and digits on both
    // sides of a point; hex ids are rewritten in decimal. 0X1FFFFFFFFFFFFF is 2^53-1, the largest
    // value a double holds with every integer below it exact, so 0X20000000000000 stays text.
    for (const Case& c : {Case{"0", "0"}, Case{"42", "42"}, Case{"-7", "-7"}, Case{"3.25", "3.25"}, Case{"-0.5", "-0.5"},
                          Case{"0X1F", "31"}, Case{"0x1f", "31"}, Case{"0X10003", "65539"}, Case{"0X0", "0"},
                          Case{"0X1FFFFFFFFFFFFF", "9007199254740991"}, Case{"0X20000000000000", nullptr},
                          Case{"", nullptr}, Case{"007", nullptr}, Case{"+1", nullptr}, Case{"1.", nullptr},
                          Case{".5", nullptr}, Case{"1e3", nullptr}, Case{"1,234", nullptr}, Case{" 1", nullptr},
                          Case{"12:00:01", nullptr}, Case{"0X", nullptr}, Case{"0XG1", nullptr}, Case{"-", nullptr},
                          Case{"Steps gravel", nullptr}, Case{"NaN", nullptr}}) {
        const std::optional<std::string> number = JsonNumber(c.shown);
        if (c.number) {
            ASSERT_TRUE(number.has_value()) << c.shown;
            EXPECT_EQ(*number, c.number) << c.shown;
        } else {
            EXPECT_FALSE(number.has_value()) << c.shown << " -> " << number.value_or("");
        }
    }
}

TEST(JsonText, ALineOfLiteralsKeepsThemAsGiven) {
    // JsonLine pastes literals as given: the caller's "31" becomes a bare number, while
    // JsonString("12") keeps its quotes and stays text.
    EXPECT_EQ(JsonLine({"Id", "Name"}, {"31", JsonString("12")}), "{\"Id\":31,\"Name\":\"12\"}\n");
}

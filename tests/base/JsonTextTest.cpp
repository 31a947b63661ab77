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

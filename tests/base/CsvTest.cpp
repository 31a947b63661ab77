// CSV fields and rows as RFC 4180 writes them.

#include <gtest/gtest.h>

#include "base/Csv.h"

TEST(Csv, FieldsAreQuotedOnlyWhenTheyMustBe) {
    struct Case {
        const char* text;
        const char* field;
    };
    // Only a comma, a double quote, LF or CR forces quotes; inner quotes are doubled, and empty or
    // non-ASCII text is left bare.
    for (const Case& c : {Case{"Steps gravel", "Steps gravel"}, Case{"", ""}, Case{"a,b", "\"a,b\""},
                          Case{"say \"hi\"", "\"say \"\"hi\"\"\""}, Case{"two\nlines", "\"two\nlines\""},
                          Case{"cr\rhere", "\"cr\rhere\""}, Case{"Gr\xC3\xBCn \xE9\x9F\xB3", "Gr\xC3\xBCn \xE9\x9F\xB3"}})
        EXPECT_EQ(CsvField(c.text), c.field) << c.text;
    EXPECT_EQ(CsvRow({"Time", "Event name", "a,\"b\""}), "Time,Event name,\"a,\"\"b\"\"\"\r\n");
    // Every row ends in CRLF, so an empty row is only the line end.
    EXPECT_EQ(CsvRow({}), "\r\n");
}

// Texts of earlier project files: Windows-1252 bytes to UTF-8 and back, and UTF-16
// for what the code page cannot hold.

#include <gtest/gtest.h>

#include "base/LegacyText.h"

namespace {

TEST(LegacyText, Windows1252BytesAndTheirUtf8) {
    struct Case {
        const char* bytes;
        const char* utf8;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xE9", "caf\xC3\xA9"},                   // é
        {"\x80 \x9F", "\xE2\x82\xAC \xC5\xB8"},       // € and Ÿ from the 0x80 row
        {"\xFF\xA0", "\xC3\xBF\xC2\xA0"},             // ÿ and the no-break space
        {"\x81\x9D", "\xC2\x81\xC2\x9D"},             // undefined bytes: controls of that number
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Windows1252ToUtf8(c.bytes), c.utf8) << c.bytes;
        EXPECT_EQ(Utf8ToWindows1252(c.utf8), std::string(c.bytes)) << c.utf8;
    }
}

TEST(LegacyText, TextTheCodePageCannotHoldIsRefusedAndGoesToUtf16) {
    for (const char* text : {"\xE6\x97\xA5", "\xF0\x9F\x8E\xB5", "\xC3", "\xC0\xAF", "\xED\xA0\x80"})
        EXPECT_FALSE(Utf8ToWindows1252(text).has_value()) << text;
    EXPECT_EQ(Utf8ToUtf16("a\xE6\x97\xA5"), std::u16string(u"a\u65E5"));
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x8E\xB5"), std::u16string(u"\U0001F3B5")) << "a surrogate pair";
    EXPECT_EQ(Utf8ToUtf16("x\xFFy"), std::u16string(u"x\uFFFDy")) << "a byte that is no UTF-8";
}

}  // namespace

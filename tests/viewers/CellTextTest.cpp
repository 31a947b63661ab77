// The cell texts every list shares: ids in both widths, names of codes, roll-offs.

#include <gtest/gtest.h>

#include "viewers/CellText.h"

namespace {

// One row per id, holding the eight-digit text that HexCell must give and the shortest text that
// ShortHexCell must give.
struct HexCase {
    std::uint32_t value;
    const char* padded;
    const char* shortest;
};

TEST(CellText, IdsAreUpperCaseHexInEightDigitsOrAsFewAsNeeded) {
    const HexCase cases[] = {
        {0, "0X00000000", "0X0"},
        {0x2A, "0X0000002A", "0X2A"},
        {0xABCDEF01u, "0XABCDEF01", "0XABCDEF01"},
        {0xFFFFFFFFu, "0XFFFFFFFF", "0XFFFFFFFF"},  // an id of -1 reads as all ones, never with a sign
    };
    for (const HexCase& c : cases) {
        EXPECT_EQ(HexCell(c.value), c.padded) << c.value;
        EXPECT_EQ(ShortHexCell(c.value), c.shortest) << c.value;
    }
}

TEST(CellText, ACodePastTheEndOfItsNamesReadsNotAvailable) {
    EXPECT_EQ(NamedCell(0, {"Invalid", "Audible", "Virtual"}), "Invalid");
    EXPECT_EQ(NamedCell(2, {"Invalid", "Audible", "Virtual"}), "Virtual");
    // With three names, code 3 is one past the last index, so it reads N/A. The largest 32-bit
    // code reads N/A too, even with a single name.
    EXPECT_EQ(NamedCell(3, {"Invalid", "Audible", "Virtual"}), "N/A");
    EXPECT_EQ(NamedCell(0xFFFFFFFFu, {"Invalid"}), "N/A");
}

TEST(CellText, RollOffsShowTheirFourDistancesOrDefault) {
    struct Case {
        bool present;
        double first;
        std::optional<double> second, third, fourth;
        const char* text;
    };
    // With present false the text is default whatever the distances are. The first distance is
    // shown with two decimals and the rest with one, so 3.25 shows as 3.2. A nullopt distance,
    // FixedRollOff(-1) or FloatRollOff(-1.0f) each read dis., while FloatRollOff(-0.5f) is shown.
    // FixedRollOff(0x10000) reads 1.0, and 0x28000, which is two and a half times that, reads 2.5.
    const Case cases[] = {
        {false, 1.0, 2.0, 3.0, 4.0, "default"},
        {true, 1.0, 2.0, 3.0, 4.0, "1.00/2.0/3.0/4.0"},
        {true, 1.5, std::nullopt, 3.25, std::nullopt, "1.50/dis./3.2/dis."},
        {true, 0.0, FixedRollOff(-1), FixedRollOff(0x28000), FloatRollOff(-1.0f), "0.00/dis./2.5/dis."},
        {true, 2.0, FixedRollOff(0x10000), FloatRollOff(7.0f), FloatRollOff(-0.5f), "2.00/1.0/7.0/-0.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RollOffCell(c.present, c.first, c.second, c.third, c.fourth), c.text) << c.text;
}

TEST(CellText, FormatCellKeepsTheFirst255Characters) {
    EXPECT_EQ(FormatCell("%s-%d", "id", 7), "id-7");
    // A 400-character result is cut, so 145 characters are dropped.
    EXPECT_EQ(FormatCell("%s", std::string(400, 'x').c_str()), std::string(255, 'x'));
}

}  // namespace

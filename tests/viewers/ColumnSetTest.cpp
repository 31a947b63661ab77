// Column layouts: definition, what a view's layout save does, and both project-file forms.

#include <gtest/gtest.h>

#include <fstream>

#include "base/StringTable.h"
#include "support/SavedForms.h"
#include "viewers/ColumnSet.h"

namespace {

// Each definition pairs a string id, whose table text becomes the header, with the column key that
// Find looks up. The fourth definition uses 0 for its string.
std::vector<CColumnSet::Definition> Table() {
    return {{IDS_CANNOT_CONNECT, 0}, {IDS_NEW_CONNECTION_NAME, 1}, {IDS_NEW_CONNECTION_ADDRESS, 2}, {0, 3}};
}

TEST(ColumnSet, DefinedColumnsAreShownInDefinitionOrderAtTextWidth) {
    CColumnSet set;
    set.Define(Table());
    EXPECT_EQ(set.Count(), 4u);
    EXPECT_EQ(set.Order(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    ASSERT_NE(set.Find(1), nullptr);
    EXPECT_EQ(set.Find(1)->m_csHeader, "New connection");
    EXPECT_EQ(set.Find(1)->m_bIsVisible, 1);
    // Measures text at 7 units per character, so the expected widths can be worked out by hand.
    const auto width = [](const std::string& text) { return static_cast<int>(text.size()) * 7; };
    // With no width set, ShownWidth measures the header "New connection", 14 characters or 98
    // units, and adds the logger margin, which this expectation sets at 16.
    EXPECT_EQ(CColumnSet::ShownWidth(*set.Find(1), width, QV_COLUMN_MARGIN_LOGGER), 14 * 7 + 16);
    set.Find(1)->m_nWidth = 120;
    // Once m_nWidth is set, it is used as it is and no margin is added.
    EXPECT_EQ(CColumnSet::ShownWidth(*set.Find(1), width, QV_COLUMN_MARGIN_LIST), 120);
    EXPECT_EQ(set.Find(9), nullptr);
}

TEST(ColumnSet, SavingALayoutKeepsTheDisplayOrderWidthsAndMarksModified) {
    CColumnSet set;
    int modified = 0;
    set.SetModifiedHook([&] { ++modified; });
    set.Define(Table());
    // SaveLayout takes key and width pairs in display order. Columns left out become hidden with
    // display position -1, and the change reaches the modified hook.
    set.SaveLayout({{2, 80}, {0, 60}});
    EXPECT_GT(modified, 0);
    EXPECT_EQ(set.Order(), (std::vector<std::int32_t>{2, 0}));
    EXPECT_EQ(set.Find(2)->m_nWidth, 80);
    EXPECT_EQ(set.Find(2)->m_nDisplayPosition, 0);
    EXPECT_EQ(set.Find(1)->m_bIsVisible, 0);
    EXPECT_EQ(set.Find(1)->m_nDisplayPosition, -1);
}

TEST(ColumnSet, TheXmlFormRoundTripsAndFillsWhatIsMissing) {
    CColumnSet set;
    set.Define(Table());
    set.SaveLayout({{3, 33}, {1, 11}});
    CColumnSet loaded;
    loaded.Define(Table());
    // Each in the element a document gives it.
    const auto inElement = [](CColumnSet& columns) {
        return [&columns](CConfigArchive& a) {
            CConfigSection section(a, "CColumnViewerDoc");
            columns.SerializeXml(a);
            return 0;
        };
    };
    std::string text;
    ASSERT_TRUE(XmlRoundTrip("columns.qvl", inElement(set), inElement(loaded), &text));
    // The stored text holds the visible count and one order entry per position. Entry 1 is key 1,
    // the second column shown.
    EXPECT_NE(text.find("<visibleCount dt:dt=\"i4\">2</visibleCount>"), std::string::npos);
    EXPECT_NE(text.find("<m_columnOrder_1 dt:dt=\"i4\">1</m_columnOrder_1>"), std::string::npos);
    EXPECT_EQ(loaded.Order(), (std::vector<std::int32_t>{3, 1}));
    EXPECT_EQ(loaded.Find(3)->m_nWidth, 33);
    // Column 0 was not in the saved order, so it loads as hidden.
    EXPECT_EQ(loaded.Find(0)->m_bIsVisible, 0);

    // A file without column values: every column, in definition order, at text width.
    std::ofstream(SavedFormPath("empty.qvl")) << "<QUORVEL_CONFIG/>";
    CConfigArchive none(CConfigArchive::LOAD);
    ASSERT_TRUE(none.Load(SavedFormPath("empty.qvl")));
    CColumnSet fresh;
    fresh.Define(Table());
    fresh.SerializeXml(none);
    EXPECT_EQ(fresh.Order(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    // A file with no column values leaves the width that Define gave, which is 0.
    EXPECT_EQ(fresh.Find(2)->m_nWidth, 0);

    // A column that is mentioned without a width gets 40; an absurd count is capped.
    std::ofstream(SavedFormPath("partial.qvl")) << "<r><CLCColumnInfo><m_bIsVisible>1</m_bIsVisible></CLCColumnInfo>"
                                          "<visibleCount>100000</visibleCount></r>";
    CConfigArchive partial(CConfigArchive::LOAD);
    ASSERT_TRUE(partial.Load(SavedFormPath("partial.qvl")));
    CColumnSet capped;
    capped.Define(Table());
    capped.SerializeXml(partial);
    EXPECT_EQ(capped.Find(0)->m_nWidth, 40);
    // Order ends up with four entries, one for each defined column, against the 100000 stored.
    EXPECT_EQ(capped.Order().size(), 4u);
}

TEST(ColumnSet, HidingEverythingSavesAnEmptyOrder) {
    CColumnSet set;
    set.Define(Table());
    set.SaveLayout({});
    CConfigArchive store(CConfigArchive::STORE);
    set.SerializeXml(store);
    // The count is still written, as 0, when every column is hidden.
    EXPECT_NE(store.Text().find("<visibleCount dt:dt=\"i4\">0</visibleCount>"), std::string::npos);
}

TEST(ColumnSet, TheLegacyFormRoundTripsAndRefusesOtherVersions) {
    CColumnSet set;
    set.Define(Table());
    set.SaveLayout({{2, 70}});
    const BinaryStore store = [&](CLegacyArchiveWriter& w) { set.StoreLegacy(w); };
    CColumnSet loaded;
    EXPECT_TRUE(BinaryRoundTrip(store, [&](CLegacyArchiveReader& r) { return loaded.LoadLegacy(r); }));
    EXPECT_EQ(loaded.Count(), 4u);
    EXPECT_EQ(loaded.Order(), std::vector<std::int32_t>{2});
    EXPECT_EQ(loaded.Find(2)->m_nWidth, 70);
    // Define was never called on loaded, so its four columns and their headers come from the
    // legacy bytes alone.
    EXPECT_EQ(loaded.Find(0)->m_csHeader, "Cannot establish the connection!");

    const std::vector<std::uint8_t> written = BinaryOf(store);
    std::vector<std::uint8_t> bytes = written;
    // Setting the first byte to 2 makes LoadLegacy refuse the archive with code 2.
    bytes[0] = 2;
    CLegacyArchiveReader wrongVersion(bytes);
    EXPECT_EQ(CColumnSet().LoadLegacy(wrongVersion), 2);
    // Every prefix shorter than the whole, from the empty one up to one byte short, must fail with
    // code 3.
    for (std::size_t cut = 0; cut < written.size(); ++cut) {
        CLegacyArchiveReader shortened(std::vector<std::uint8_t>(written.begin(), written.begin() + cut));
        EXPECT_EQ(CColumnSet().LoadLegacy(shortened), 3) << "cut at " << cut;
    }
}

}  // namespace

// The propagation viewer's document: its twelve factors in the project file, the
// values it refuses, and the binary form, which keeps nothing for it.

#include <gtest/gtest.h>

#include <cmath>

#include "propagation/PropViewerDoc.h"

namespace {

// Records the last value passed to SetModifiedFlag, so a test can tell whether the document marked
// the project as changed.
struct Modified final : IModifiable {
    void SetModifiedFlag(bool modified) override { bModified = modified; }
    bool bModified = false;
};

// Stores the document into an archive in STORE mode and returns the archive's text, so tests can
// search it for element names or feed it back into a LOAD archive.
std::string Saved(CPROPViewerDoc& document) {
    CConfigArchive archive(CConfigArchive::STORE);
    document.SerializeXml(archive);
    return archive.Text();
}

TEST(PropViewerDoc, FactorsRoundTripAndRefusedValuesKeepTheirDefaults) {
    CPROPViewerDoc document;
    SPropFactors factors;
    // Both factors are moved off their defaults, so the reread can only match if each one was
    // written and read back.
    factors.values[PROP_ORTHO_WHEEL_NORMAL] = 0.002f;
    factors.values[PROP_PERSP_DRAG_FAST] = 8.0f;
    ASSERT_TRUE(document.SetFactors(factors));
    const std::string text = Saved(document);
    EXPECT_NE(text.find("m_orthoMoveScalerMouseWheelNormal"), std::string::npos) << text;

    CPROPViewerDoc reread;
    CConfigArchive in(CConfigArchive::LOAD);
    ASSERT_TRUE(in.LoadText(text.data(), text.size()));
    EXPECT_EQ(reread.SerializeXml(in), LOAD_OK);
    EXPECT_EQ(reread.Factors(), factors);

    // Each bad text takes the place of the '8' that follows the drag-fast key's '>', so only that
    // one factor is corrupted.
    for (const char* bad : {"0", "-1", "inf", "nan", "1e39", "x"}) {
        std::string hostile = text;
        const std::string key = "m_perspMoveScalerMouseDragFast";
        const std::size_t at = hostile.find(">8", hostile.find(key));
        ASSERT_NE(at, std::string::npos) << hostile;
        hostile.replace(at + 1, 1, bad);
        CPROPViewerDoc read;
        CConfigArchive hostileIn(CConfigArchive::LOAD);
        ASSERT_TRUE(hostileIn.LoadText(hostile.data(), hostile.size()));
        // The load result is not checked here; only the factor values that come out of the load
        // matter.
        read.SerializeXml(hostileIn);
        // The refused value leaves this factor at its default of 4.0, while the other factor still
        // loads its saved 0.002, so one bad field does not abort the rest of the load.
        EXPECT_EQ(read.Factors()[PROP_PERSP_DRAG_FAST], 4.0f) << bad;
        EXPECT_EQ(read.Factors()[PROP_ORTHO_WHEEL_NORMAL], 0.002f) << "the others are read";
    }
}

TEST(PropViewerDoc, SettingFactorsTakesOnlyUsableOnesAndMarksTheProjectOnChange) {
    CPROPViewerDoc document;
    Modified project;
    document.SetModifiedSink(&project);
    // The default factors equal the document's own, so SetFactors succeeds without setting the
    // modified flag.
    EXPECT_TRUE(document.SetFactors(SPropFactors()));
    EXPECT_FALSE(project.bModified) << "the same values change nothing";
    SPropFactors factors;
    factors.values[PROP_ORTHO_DRAG_SLOW] = 0.01f;
    factors.values[PROP_ORTHO_DRAG_FAST] = NAN;
    // One NaN makes SetFactors return false, yet the usable 0.01 is still taken and the project is
    // marked as modified.
    EXPECT_FALSE(document.SetFactors(factors));
    EXPECT_TRUE(project.bModified);
    EXPECT_EQ(document.Factors()[PROP_ORTHO_DRAG_SLOW], 0.01f);
    EXPECT_EQ(document.Factors()[PROP_ORTHO_DRAG_FAST], 0.8f);
    // At picks a speed's value within a group: asking the slow slot for the fast speed yields 0.8,
    // the drag-fast default kept above.
    EXPECT_EQ(document.Factors().At(PROP_ORTHO_DRAG_SLOW, PROP_SPEED_FAST), 0.8f);
    // Slow now holds 0.01 and fast holds 0.8, so the 0.02 returned for the unknown speed 7 is the
    // group's normal value.
    EXPECT_EQ(document.Factors().At(PROP_ORTHO_DRAG_SLOW, 7), 0.02f) << "an unknown speed is normal";
}

}  // namespace

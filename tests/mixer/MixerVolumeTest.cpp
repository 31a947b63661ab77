// The mixer's volume arithmetic against its tables.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mixer/MixerVolume.h"

namespace {

// Checks the mixer's pure volume helpers: mapping slider positions to and from FixedDb (decibels
// times 65536, as the cases write them), clamping to -96..0 dB, parsing typed decibel and
// line-delta texts, the line slider's delta steps, nudges and line increments, and saturation when
// storing. Each test calls the free functions directly with literal inputs, so no state is shared
// between them and their order does not matter.
TEST(MixerVolume, TheModuleSliderMapsItsEndsAndShowsVolumesWithoutChangingThem) {
    EXPECT_EQ(SliderPosToDb(1), -96 * 65536);
    EXPECT_EQ(SliderPosToDb(101), 0);
    // Position 50 sits near -14.63 dB, so the mapping is not linear across 1..101; a linear
    // mapping would give -96 + 49 * 0.96 = -48.96 dB.
    EXPECT_NEAR(FromFixedDb(SliderPosToDb(50)), -14.63f, 0.01f);
    struct Case {
        FixedDb volume;
        int position;
    };
    // Volumes past either end show at the ends: +10 dB shows at 100 and -200 dB at 1. 0 dB shows
    // at 100 even though position 101 produces it, which is the case the loop below allows.
    for (const Case& c : {Case{0, 100}, Case{-96 * 65536, 1}, Case{10 * 65536, 100}, Case{-200 * 65536, 1},
                          Case{SliderPosToDb(50), 50}}) {
        EXPECT_EQ(DbToSliderPos(c.volume), c.position) << c.volume;
    }
    // Every position's volume shows at that position or the one below (the slider's
    // own rounding), never further away.
    for (int position = 1; position <= 101; ++position) {
        const int shown = DbToSliderPos(SliderPosToDb(position));
        // For position 101 this is the 100 the table above already expects for 0 dB.
        EXPECT_TRUE(shown == position || shown == position - 1) << position << " shows " << shown;
    }
}

TEST(MixerVolume, ClampingKeepsTheMixersRange) {
    EXPECT_EQ(ClampDb(3.0f), 0.0f);
    EXPECT_EQ(ClampDb(-100.0f), -96.0f);
    EXPECT_EQ(ClampDb(-6.5f), -6.5f);
    EXPECT_EQ(ClampFixedDb(5 * 65536), 0);
    EXPECT_EQ(ClampFixedDb(-97 * 65536), -96 * 65536);
    // A value inside the range passes through with its raw units unrounded: six dB minus 7 units
    // stays exact.
    EXPECT_EQ(ClampFixedDb(-6 * 65536 - 7), -6 * 65536 - 7);
}

TEST(MixerVolume, TypedDecibelTexts) {
    struct Case {
        const char* text;
        bool valid;
        float value;
    };
    // Accepted texts may have leading spaces, one sign and a point with or without digits before
    // it. Trailing spaces, inner spaces, exponents, inf, nan, doubled signs and a value that
    // overflows to infinity are refused.
    const Case cases[] = {
        {"-6", true, -6.0f},     {"  -6.5", true, -6.5f}, {".5", true, 0.5f},     {"-.5", true, -0.5f},
        {"+3", true, 3.0f},      {"0", true, 0.0f},       {"-", false, 0},        {".", false, 0},
        {"-6 ", false, 0},       {"- 6", false, 0},       {"6-", false, 0},       {"1.2.3", false, 0},
        {"1e3", false, 0},       {"inf", false, 0},       {"nan", false, 0},      {"--1", false, 0},
        {"12a", false, 0},       {"-96.000", true, -96.0f},
        {"1000000000000000000000000000000000000000000000", false, 0},  // scans as infinity
    };
    for (const Case& c : cases) {
        // The sentinel is only checked for valid texts, so what a refused text leaves in value is
        // not tested.
        float value = 123.0f;
        EXPECT_EQ(ParseDecibelText(c.text, &value), c.valid) << c.text;
        if (c.valid) {
            EXPECT_FLOAT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(MixerVolume, TypedLineDeltasAreBoundedByTheRange) {
    float delta = 0;
    EXPECT_TRUE(ParseLineDeltaText("-96", &delta));
    EXPECT_TRUE(ParseLineDeltaText("4.5", &delta));
    EXPECT_FLOAT_EQ(delta, 4.5f);
    // -96 is accepted while 96.5 and -1000 are refused, so the delta is held within the mixer's 96
    // dB span.
    EXPECT_FALSE(ParseLineDeltaText("96.5", &delta));
    EXPECT_FALSE(ParseLineDeltaText("-1000", &delta));
}

TEST(MixerVolume, TheLineSliderStandsForDeltasInTenths) {
    struct Case {
        int position;
        const char* text;
    };
    // Positions 49 and 50 both read 0.00. Position 60 reads +0.80, the step the views test adds to
    // -10 dB to get -9.2 dB.
    for (const Case& c : {Case{1, "-3.90"}, Case{25, "-1.90"}, Case{49, "0.00"}, Case{50, "0.00"}, Case{51, "0.10"},
                          Case{60, "0.80"}, Case{75, "2.00"}, Case{100, "4.10"}, Case{101, "4.20"}})
        EXPECT_EQ(LineDeltaText(LineSliderDelta(c.position)), c.text) << c.position;
    // On the FixedDb grid.
    for (int position = 1; position <= 101; ++position) {
        const float delta = LineSliderDelta(position);
        // An integral delta * 65536 means the delta converts to FixedDb with no rounding.
        EXPECT_EQ(delta * 65536.0f, std::trunc(delta * 65536.0f)) << position;
    }
}

TEST(MixerVolume, NudgesAndLineIncrements) {
    EXPECT_EQ(NudgeVolume(0, true), 0);
    EXPECT_EQ(NudgeVolume(-96 * 65536, false), -96 * 65536);
    EXPECT_EQ(NudgeVolume(-6 * 65536, true), ToFixedDb(-6.0f + 0.1f));
    // +10 dB is first clamped to 0 and then nudged down 0.1 dB, so it does not end at 9.9 dB.
    EXPECT_EQ(NudgeVolume(10 * 65536, false), ToFixedDb(-0.1f)) << "clamped first";

    // With false the sum is clamped to the range (-1 + 2 gives 0 dB, -95 - 3 gives -96 dB). With
    // true it is not clamped (1 dB and -98 dB).
    EXPECT_EQ(ApplyLineIncrement(-1 * 65536, 2.0f, false), 0);
    EXPECT_EQ(ApplyLineIncrement(-1 * 65536, 2.0f, true), 1 * 65536);
    EXPECT_EQ(ApplyLineIncrement(-95 * 65536, -3.0f, false), -96 * 65536);
    EXPECT_EQ(ApplyLineIncrement(-95 * 65536, -3.0f, true), -98 * 65536);
}

TEST(MixerVolume, StoredVolumesSaturateInsteadOfOverflowing) {
    EXPECT_EQ(ToFixedDb(1e9f), std::numeric_limits<FixedDb>::max());
    EXPECT_EQ(ToFixedDb(-1e9f), std::numeric_limits<FixedDb>::min());
    EXPECT_EQ(ToFixedDb(std::numeric_limits<float>::quiet_NaN()), 0);
    // A linked line pushed far beyond the range keeps a value it can come back from.
    FixedDb v = -90 * 65536;
    // Each step adds about 4.2 * 65536 = 275251 units, so the int limit of about 2.1e9 is reached
    // after roughly 7800 of the 100000 steps. The rest must saturate rather than wrap negative.
    for (int i = 0; i < 100000; ++i) v = ApplyLineIncrement(v, 4.2f, true);
    EXPECT_EQ(v, std::numeric_limits<FixedDb>::max());
}

}  // namespace

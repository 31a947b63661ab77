// The mixer desk without widgets: strip and line widths, scroll sizes, what lies
// under a point, insertion indexes of a dragged strip, shortened titles, and the
// line slider's drag and the typed volumes and deltas.

#include <gtest/gtest.h>

#include "mixer/MixerDesk.h"
#include "mixer/MixerStripInput.h"
#include "mixer/MixerVolume.h"
#include "mixer/ResourceMixerViewerDoc.h"
#include "support/MixerHostStub.h"
#include "support/RecordingPrompt.h"

namespace {

struct Desk : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(document.Initialise(&host), 1);
        preset = document.CurrentPreset();
    }
    // n modules in a line, each in the given mode.
    CMixerLineDoc* LineOf(int n, EDisplayMode mode, CMixerLineDoc* line = nullptr) {
        if (!line) line = preset->AddLine();
        for (int i = 0; i < n; ++i) {
            SMixerResource r;
            r.ulResourceId = next++;
            preset->AddResource(line, r)->SetDisplayMode(mode);
        }
        return line;
    }
    MixerHostStub host;
    CResourceMixerViewerDoc document{&host};
    CResourceMixerPreset* preset = nullptr;
    std::uint32_t next = 0x10001;
};

TEST(DeskGeometry, StripWidthsByDisplayMode) {
    struct Case {
        EDisplayMode mode;
        int width;
    };
    for (const Case& c : {Case{DISPLAY_MODE_UNSET, 16}, Case{DISPLAY_MODE_PROPERTIES, 266}, Case{DISPLAY_MODE_MIXER, 93},
                          Case{DISPLAY_MODE_BOTH, 353}})
        EXPECT_EQ(ModuleStripWidth(c.mode), c.width) << c.mode;
}

TEST(DeskGeometry, ControlsStandWhereTheirZonesAre) {
    const SDeskRect strip{100, 1, 453, 202};  // both zones
    EXPECT_EQ(ModuleControlRect(strip, DISPLAY_MODE_BOTH, MODULE_VOLUME_SLIDER), (SDeskRect{393, 58, 411, 186}));
    EXPECT_EQ(ModuleControlRect(strip, DISPLAY_MODE_BOTH, MODULE_REMOVE), (SDeskRect{441, 4, 449, 12}));
    EXPECT_EQ(ModuleControlRect(strip, DISPLAY_MODE_BOTH, MODULE_PROPERTIES), (SDeskRect{108, 23, 358, 194}));
    const SDeskRect mixerOnly{100, 1, 193, 202};
    EXPECT_EQ(ModuleControlRect(mixerOnly, DISPLAY_MODE_MIXER, MODULE_VOLUME_EDIT), (SDeskRect{132, 31, 179, 51}));
    EXPECT_TRUE(ModuleControlRect(mixerOnly, DISPLAY_MODE_MIXER, MODULE_PROPERTIES).Empty());
    EXPECT_TRUE(ModuleControlRect({100, 1, 366, 202}, DISPLAY_MODE_PROPERTIES, MODULE_SOLO).Empty());
    EXPECT_EQ(LineControlRect({0, 1, 81, 202}, LINE_DELTA_SLIDER), (SDeskRect{18, 58, 36, 186}));
    EXPECT_EQ(LineControlRect({0, 1, 81, 202}, LINE_LINK), (SDeskRect{37, 89, 48, 100}));
}

TEST(DeskGeometry, ASliderThumbsMiddleIsWhereItsPositionIsTaken) {
    // A thumb taken by its middle and let go there keeps its position, at every position.
    for (const SDeskRect& slider : {SDeskRect{393, 58, 411, 186}, SDeskRect{18, 58, 36, 186}, SDeskRect{0, 0, 18, 300}})
        for (int position = QV_SLIDER_MIN; position <= QV_SLIDER_MAX; ++position) {
            const SDeskRect thumb = SliderThumbRect(slider, position);
            EXPECT_EQ(thumb.Height(), 9);
            EXPECT_EQ(SliderPositionAt(slider, thumb.nTop + 4), position) << slider.Height() << " " << position;
        }
}

TEST_F(Desk, LinesStackAndTheScrollAreaLeavesRoom) {
    LineOf(1, DISPLAY_MODE_BOTH);
    CMixerLineDoc* hidden = LineOf(3, DISPLAY_MODE_MIXER);
    LineOf(1, DISPLAY_MODE_MIXER);
    hidden->SetVisible(false);
    CMixerDesk desk;
    desk.Build(preset);
    // The preset's first line (empty), then two visible ones; the hidden one takes no room.
    ASSERT_EQ(desk.Lines().size(), 3u);
    EXPECT_EQ(desk.Lines()[1].rect, (SDeskRect{0, 203, 434, 404})) << "81 + 353";
    EXPECT_EQ(desk.Lines()[2].rect, (SDeskRect{0, 405, 174, 606})) << "81 + 93";
    EXPECT_EQ(desk.ScrollWidth(), 434 + 162);
    EXPECT_EQ(desk.ScrollHeight(), 3 * 202 + 202);

    for (std::size_t i = 0; i < preset->LineCount(); ++i) preset->LineAt(i)->SetVisible(false);
    desk.Build(preset);
    EXPECT_TRUE(desk.Lines().empty());
    EXPECT_EQ(desk.ScrollWidth(), 162);
    EXPECT_EQ(desk.ScrollHeight(), 202);
    desk.Build(nullptr);
    EXPECT_TRUE(desk.Lines().empty());
}

TEST_F(Desk, PointsFindTheirStripAndHeader) {
    CMixerLineDoc* line = LineOf(3, DISPLAY_MODE_MIXER, preset->LineAt(0));
    CMixerDesk desk;
    desk.Build(preset);
    EXPECT_EQ(desk.ModuleAt(81, 100)->pModule, line->Modules()[0]);
    EXPECT_EQ(desk.ModuleAt(81 + 93, 100)->pModule, line->Modules()[1]);
    EXPECT_EQ(desk.ModuleAt(80, 100), nullptr) << "the line's own part";
    EXPECT_EQ(desk.ModuleAt(81 + 3 * 93, 100), nullptr);
    EXPECT_EQ(desk.LineAt(5, 202), nullptr) << "the gap between bands";
    EXPECT_EQ(desk.HeaderAt(100, 15)->pModule, line->Modules()[0]);
    EXPECT_EQ(desk.HeaderAt(100, 16), nullptr);
    EXPECT_EQ(desk.ModuleOf(line->Modules()[2])->rect.nLeft, 81 + 2 * 93);
}

TEST_F(Desk, InsertionIndexes) {
    CMixerLineDoc* line = LineOf(3, DISPLAY_MODE_MIXER, preset->LineAt(0));  // strips at 81, 174, 267 (to 360)
    CMixerDesk desk;
    desk.Build(preset);
    const SLinePlace& place = desk.Lines()[0];
    CMixerModuleDoc* first = line->Modules()[0];
    CMixerModuleDoc* last = line->Modules()[2];
    struct Case {
        int x;
        const CMixerModuleDoc* dragged;
        int index;
    };
    for (const Case& c : {
             Case{40, nullptr, -1},         // the line's own part: first
             Case{81, nullptr, -1},         // its edge too
             Case{100, nullptr, -1},        // left half of the first strip
             Case{150, nullptr, 0},         // right half of the first
             Case{320, nullptr, 2},         // right half of the last: after it
             Case{400, nullptr, QV_DESK_APPEND},  // past the strips
             Case{100, first, -1},          // over itself: where it is
             Case{200, first, -1},          // left half of the second, the first not counted
             Case{240, first, 0},           // right half of the second
             Case{300, last, 1},            // over itself, the last
         }) {
        EXPECT_EQ(DeskInsertionIndex(place, c.x, c.dragged), c.index) << c.x;
    }
}

TEST(DeskTitles, ShortenedToLessThan154Pixels) {
    const auto sevenPerChar = [](const std::string& text) { return static_cast<int>(text.size()) * 7; };
    EXPECT_EQ(ShortenTitle("Steps gravel", sevenPerChar), "Steps gravel");
    const std::string shown = ShortenTitle(std::string(40, 'w'), sevenPerChar);
    EXPECT_LT(sevenPerChar(shown), 154);
    EXPECT_EQ(shown.substr(shown.size() - 3), "...");
    EXPECT_EQ(shown, std::string(18, 'w') + "...") << "two characters at a time";
    EXPECT_EQ(ShortenTitle("", sevenPerChar), "");
}

TEST_F(Desk, UnnamedResourcesAreTitledByTheirId) {
    CMixerLineDoc* line = LineOf(1, DISPLAY_MODE_MIXER, preset->LineAt(0));
    EXPECT_EQ(ModuleTitle(*line->Modules()[0]), "Res ID=0X10001");
    line->Modules()[0]->Resource().csResourceName = "Rain";
    EXPECT_EQ(ModuleTitle(*line->Modules()[0]), "Rain");
}

TEST_F(Desk, TheLineSliderMovesByWhatEachPositionAdds) {
    CMixerLineDoc* line = LineOf(2, DISPLAY_MODE_MIXER, preset->LineAt(0));
    line->Modules()[0]->SetVolume(ToFixedDb(-0.5f));
    line->Modules()[1]->SetVolume(ToFixedDb(-95.5f));
    const FixedDb first = line->Modules()[0]->Volume(), second = line->Modules()[1]->Volume();
    CLineSliderDrag slider;
    // Up to 60 and back to 50: every volume where it started, the line's link back.
    EXPECT_EQ(slider.Move(*line, CLineSliderDrag::MOVE_TRACK, 60).csText, "0.80");
    EXPECT_TRUE(line->Linked()) << "linked while dragged";
    EXPECT_GT(line->Modules()[0]->Volume(), 0) << "past 0 dB while linked";
    const CLineSliderDrag::SShown released = slider.Move(*line, CLineSliderDrag::MOVE_FINAL, 50);
    EXPECT_EQ(released.nPosition, QV_LINE_SLIDER_REST);
    EXPECT_EQ(released.csText, "0.00");
    EXPECT_FALSE(line->Linked());
    EXPECT_EQ(line->Modules()[0]->Volume(), first);
    EXPECT_EQ(line->Modules()[1]->Volume(), second);
    // Released at 60: the step stays, clamped for an unlinked line.
    slider.Move(*line, CLineSliderDrag::MOVE_FINAL, 60);
    EXPECT_EQ(line->Modules()[0]->Volume(), 0);
    EXPECT_EQ(line->Modules()[1]->Volume(), ApplyLineIncrement(second, LineSliderDelta(60), false));
    // Page clicks only put the slider back.
    const FixedDb before = line->Modules()[1]->Volume();
    EXPECT_EQ(slider.Move(*line, CLineSliderDrag::MOVE_OTHER, 80).nPosition, QV_LINE_SLIDER_REST);
    EXPECT_EQ(line->Modules()[1]->Volume(), before);
}

TEST_F(Desk, TypedVolumesAndDeltas) {
    CMixerLineDoc* line = LineOf(1, DISPLAY_MODE_MIXER, preset->LineAt(0));
    CMixerModuleDoc& module = *line->Modules()[0];
    CRecordingPrompt prompt;
    EXPECT_TRUE(ApplyTypedVolume(module, "-12.5", &prompt));
    EXPECT_EQ(module.Volume(), ToFixedDb(-12.5f));
    for (const char* bad : {"1", "-96.5", "abc", "", "-"}) {
        EXPECT_FALSE(ApplyTypedVolume(module, bad, &prompt)) << bad;
        EXPECT_EQ(prompt.Last(), "Invalid volume ! The volume must be between -96.000000 [dB] and 0.000000 [dB]");
    }
    EXPECT_EQ(module.Volume(), ToFixedDb(-12.5f));
    EXPECT_TRUE(ApplyTypedLineDelta(*line, "2", &prompt));
    EXPECT_EQ(module.Volume(), ToFixedDb(-10.5f));
    EXPECT_FALSE(ApplyTypedLineDelta(*line, "x", &prompt));
    EXPECT_EQ(module.Volume(), ToFixedDb(-10.5f));
}

}  // namespace

// The zone picker's set rules: checks hide, selections colour, a checked change
// carries the selection with it, the menu's commands, and a changed zone list that
// shows every zone again.

#include <gtest/gtest.h>

#include "propagation/PropSceneSource.h"
#include "propagation/ZonePickerModel.h"

namespace {

// Four zones with ids 1 to 4 fill the picker. The fixture owns the hidden and selected sets, so
// tests can read them directly. They are declared before the picker, which keeps references to
// them, so they are constructed first.
struct ZonePicker : ::testing::Test {
    void SetUp() override {
        for (std::int32_t id : {1, 2, 3, 4}) source.AddZone(CPropZoneRecord{}, id);
        picker.Fill(source.TakeSnapshot());
    }
    // Lists each item's check state in item order.
    std::vector<bool> Checks() const {
        std::vector<bool> checks;
        for (const SZonePickerItem& item : picker.Items()) checks.push_back(item.bChecked);
        return checks;
    }
    CPROPSceneSource source{nullptr};
    CPropZoneSet hidden, selected;
    CZonePickerModel picker{hidden, selected};
};

TEST_F(ZonePicker, AnEmptySceneListsNothingAndTheMenuSelectsNothing) {
    CPROPSceneSource empty(nullptr);
    picker.Fill(empty.TakeSnapshot());
    EXPECT_TRUE(picker.Items().empty());
    // With no items, both menu commands leave the selection empty.
    picker.SelectVisible();
    picker.SelectHidden();
    EXPECT_TRUE(selected.empty());
}

TEST_F(ZonePicker, UncheckingASelectedZoneHidesTheWholeSelection) {
    // Selection takes item indices and stores zone ids: indices 0 to 2 become zones 1 to 3.
    picker.SelectionChanged({0, 1, 2});
    EXPECT_EQ(selected, (CPropZoneSet{1, 2, 3}));
    // Unchecking selected item 1 hides all three selected zones. The result lists only the other
    // items whose check changed, 0 and 2, and leaves out the one clicked.
    EXPECT_EQ(picker.CheckChanged(1, false), (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(hidden, (CPropZoneSet{1, 2, 3}));
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false, true}));

    picker.SelectionChanged({0, 1, 2, 3});
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false, true})) << "selecting changes no check";
    picker.SelectionChanged({});
    // With nothing selected, unchecking item 3 hides zone 4 alone and reports no other item.
    EXPECT_TRUE(picker.CheckChanged(3, false).empty()) << "an unselected item goes alone";
    EXPECT_EQ(hidden, (CPropZoneSet{1, 2, 3, 4}));
}

TEST_F(ZonePicker, TheMenuAddsVisibleOrHiddenZonesToTheSelection) {
    picker.CheckChanged(1, false);
    picker.SelectionChanged({0});
    // Zone 2 is hidden, so SelectHidden adds it to the selected zone 1, giving {1, 2}.
    picker.SelectHidden();
    EXPECT_EQ(selected, (CPropZoneSet{1, 2}));
    picker.SelectionChanged({});
    // Once the selection is cleared, SelectVisible adds every zone still checked: 1, 3 and 4.
    picker.SelectVisible();
    EXPECT_EQ(selected, (CPropZoneSet{1, 3, 4}));
}

TEST_F(ZonePicker, ANewZoneShowsEveryZoneAgainAndReopeningKeepsTheSets) {
    picker.CheckChanged(0, false);
    picker.SelectionChanged({2});
    // A second model over the same sets rebuilds its items from them: zone 1 comes back unchecked,
    // and zone 3 comes back checked and selected.
    CZonePickerModel reopened(hidden, selected);
    reopened.Fill(source.TakeSnapshot());
    EXPECT_EQ(reopened.Items()[0], (SZonePickerItem{1, false, false}));
    EXPECT_EQ(reopened.Items()[2], (SZonePickerItem{3, true, true}));

    source.AddZone(CPropZoneRecord{}, 5);
    // A changed zone list empties the hidden set and checks all five items, but it leaves the
    // selected set alone.
    picker.ZonesChanged(source.TakeSnapshot());
    EXPECT_TRUE(hidden.empty());
    EXPECT_EQ(Checks(), (std::vector<bool>(5, true)));
    EXPECT_EQ(selected, (CPropZoneSet{3})) << "the selection stays";
    // The id is printed as it stands, sign included.
    EXPECT_EQ(CZonePickerModel::ItemText(-7), "Zone #-7");
}

}  // namespace

#pragma once
// The zone picker's rules, apart from its list widget: one item per zone of the
// scene, checked when shown and selected when in the selection, and what the
// user's changes do to the viewer's hidden and selected zone sets.

#include <cstdint>
#include <string>
#include <vector>

#include "propagation/PropRenderer.h"

struct SZonePickerItem {
    std::int32_t lZoneId = 0;
    bool bChecked = true;
    bool bSelected = false;
    friend bool operator==(const SZonePickerItem&, const SZonePickerItem&) = default;
};

class CZonePickerModel {
public:
    // The viewer window's sets, which outlive the picker.
    CZonePickerModel(CPropZoneSet& hidden, CPropZoneSet& selected) : m_hidden(hidden), m_selected(selected) {}

    // The items of the scene's zones, in its order; the sets are left as they are.
    void Fill(const CPROPSceneSnapshot& scene);
    // The scene's zone list changed: every zone is shown again, then the list refills.
    void ZonesChanged(const CPROPSceneSnapshot& scene);

    // The user selected these items (all that are selected now).
    void SelectionChanged(const std::vector<std::size_t>& selectedItems);
    // The user (un)checked an item: a selected item takes every other selected item
    // with it. The items whose check state changed as well, for the widget.
    std::vector<std::size_t> CheckChanged(std::size_t item, bool checked);
    // The menu's commands: add every shown (hidden) zone to the selection.
    void SelectVisible() { SelectWhere(true); }
    void SelectHidden() { SelectWhere(false); }

    const std::vector<SZonePickerItem>& Items() const { return m_items; }
    static std::string ItemText(std::int32_t zoneId);

private:
    void SelectWhere(bool checked);
    void CollectSelected();
    void CollectHidden();

    CPropZoneSet& m_hidden;
    CPropZoneSet& m_selected;
    std::vector<SZonePickerItem> m_items;
};

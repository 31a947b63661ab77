/*
 * Mirrors the viewer's hidden and selected zone sets as a list of items, one per scene zone. A
 * user change edits the items first. CollectHidden or CollectSelected then clears the matching set
 * and refills it from the items, so after a collect that set holds exactly the listed zones with
 * that flag.
 */
#include "propagation/ZonePickerModel.h"

void CZonePickerModel::Fill(const CPROPSceneSnapshot& scene) {
    m_items.clear();
    m_items.reserve(scene.Zones().size());
    // A zone is checked unless its id is in the hidden set, and selected when its id is in the
    // selected set.
    for (const auto& zone : scene.Zones())
        m_items.push_back({zone->lZoneId, !m_hidden.count(zone->lZoneId), m_selected.count(zone->lZoneId) > 0});
}

void CZonePickerModel::ZonesChanged(const CPROPSceneSnapshot& scene) {
    m_hidden.clear();
    Fill(scene);
}

void CZonePickerModel::SelectionChanged(const std::vector<std::size_t>& selectedItems) {
    // The given indices replace the whole selection; an index past the end is ignored.
    for (SZonePickerItem& item : m_items) item.bSelected = false;
    for (std::size_t i : selectedItems)
        if (i < m_items.size()) m_items[i].bSelected = true;
    CollectSelected();
}

std::vector<std::size_t> CZonePickerModel::CheckChanged(std::size_t item, bool checked) {
    std::vector<std::size_t> alsoChanged;
    if (item >= m_items.size()) return alsoChanged;
    m_items[item].bChecked = checked;
    // Example: with items 1, 3 and 4 selected, unchecking 3 also unchecks 1 and 4 if they were
    // checked and returns {1, 4}; unchecking an unselected item 2 changes only item 2.
    if (m_items[item].bSelected)
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (i != item && m_items[i].bSelected && m_items[i].bChecked != checked) {
                m_items[i].bChecked = checked;
                alsoChanged.push_back(i);
            }
    // Hidden is rebuilt from every item, so the items changed along with the selection are covered
    // too.
    CollectHidden();
    return alsoChanged;
}

void CZonePickerModel::SelectWhere(bool checked) {
    for (SZonePickerItem& item : m_items)
        if (item.bChecked == checked) item.bSelected = true;
    CollectSelected();
}

void CZonePickerModel::CollectSelected() {
    m_selected.clear();
    for (const SZonePickerItem& item : m_items)
        if (item.bSelected) m_selected.insert(item.lZoneId);
}

void CZonePickerModel::CollectHidden() {
    m_hidden.clear();
    for (const SZonePickerItem& item : m_items)
        if (!item.bChecked) m_hidden.insert(item.lZoneId);
}

std::string CZonePickerModel::ItemText(std::int32_t zoneId) { return "Zone #" + std::to_string(zoneId); }

/*
 * Turns an editor's group and resource tree into mixer modules. Tree order sorts groups, and each
 * group's resources as index lists, by name ignoring case; SendTreeSelection adds chosen resources
 * to one line of a preset, and CreateMixersAutomatically makes one preset per group and spreads
 * its resources over lines by name or by type. Both go through AddEditorResource, which reads a
 * resource over the editor link, builds a record, resolves missing names and adds it unless the
 * preset already has that resource id.
 */
#include "mixer/EditorResources.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "loggers/InfoRecords.h"
#include "loggers/ResourceLogger.h"
#include "mixer/MixerMessages.h"

namespace {

constexpr std::uint32_t kSampleType = 1;

// "%s (%d)", "%s - %d": a name and a number.
std::string Numbered(const char* format, const std::string& text, int number) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, text.c_str(), number);
    return buffer;
}

// The group's name, or the first "%s (%d)" from 2 on that no other preset has.
std::string FreePresetName(const CResourceMixerViewerDoc& document, const CResourceMixerPreset& self,
                           const std::string& name) {
    // The preset being named is skipped, so its own name never counts as taken.
    const auto taken = [&](const std::string& candidate) {
        for (std::size_t i = 0; i < document.PresetCount(); ++i)
            if (document.PresetAt(i) != &self && document.PresetAt(i)->Name() == candidate) return true;
        return false;
    };
    if (!taken(name)) return name;
    // With "Drums" and "Drums (2)" taken, this returns "Drums (3)".
    for (int n = 2;; ++n) {
        std::string candidate = Numbered("%s (%d)", name, n);
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Each char goes through unsigned char, since tolower on a negative char is undefined.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

std::vector<std::size_t> ResourcesInTreeOrder(const SEditorGroupRecord& group) {
    std::vector<std::size_t> order(group.resources.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Stable, so resources whose names differ only in case keep the editor's order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return LessIgnoringCase(group.resources[a].csName, group.resources[b].csName);
    });
    return order;
}

std::vector<STreeGroup> EditorTreeOrder(const EditorGroupTree& groups) {
    std::vector<STreeGroup> tree;
    tree.reserve(groups.size());
    for (const auto& group : groups)
        if (group) tree.push_back({group.get(), ResourcesInTreeOrder(*group)});
    std::stable_sort(tree.begin(), tree.end(), [](const STreeGroup& a, const STreeGroup& b) {
        return LessIgnoringCase(a.pGroup->csName, b.pGroup->csName);
    });
    return tree;
}

bool AddEditorResource(CResourceMixerPreset& preset, CMixerLineDoc& line, const SEditorGroupRecord& group,
                       const SEditorResourceRecord& resource, const SEditorSource& source) {
    const std::uint32_t id = group.ResourceId(resource);
    // Duplicates are refused: a resource id the preset already has adds nothing and returns false.
    if (preset.FindModuleByResourceId(id)) return false;
    std::int32_t type = 0, volume = 0;
    std::string name;
    // An editor that fails on the way leaves what was read before.
    const bool found = source.pLink && source.pLink->ReadResource(id, &type, &volume, &name);
    // Without a link no read happens, so the record gets type 0, volume 0 and an empty name; the
    // group name is added only after a successful read.
    TInfoPtr<CResourceInfoContainer> record(
        new CResourceInfoContainer(id, static_cast<std::uint32_t>(type), volume));
    record->SetName(name);
    if (found) record->SetGroupName(group.csName);
    // Names the editor left empty come from the project's look-ups.
    record->ResolveNames(source.pResolver);
    return preset.AddResource(&line, SMixerResource::FromRecord(*record)) != nullptr;
}

std::size_t SendTreeSelection(CResourceMixerViewerDoc& document, CResourceMixerPreset& preset, CMixerLineDoc& line,
                              const std::vector<STreeSelection>& selection, const SEditorSource& source) {
    std::size_t added = 0;
    for (const STreeSelection& item : selection) {
        // Items without a group are skipped; an item with a resource adds just that one, otherwise
        // all the group's resources go in tree order.
        if (!item.pGroup) continue;
        if (item.pResource) {
            added += AddEditorResource(preset, line, *item.pGroup, *item.pResource, source) ? 1 : 0;
            continue;
        }
        for (std::size_t index : ResourcesInTreeOrder(*item.pGroup))
            added += AddEditorResource(preset, line, *item.pGroup, item.pGroup->resources[index], source) ? 1 : 0;
    }
    CResourceMixerPreset* current = document.CurrentPreset();
    // The line-changed message is posted only when something was added, a preset is current and
    // the document has a window.
    if (added && current && document.Window())
        document.Window()->PostMessage(WM_MIXER_LINE_CHANGED, line.Id(), MIXER_LINE_MODULES_APPENDED);
    return added;
}

std::vector<CResourceMixerPreset*> CreateMixersAutomatically(CResourceMixerViewerDoc& document,
                                                             const EditorGroupTree& groups, EAutoMixers how,
                                                             const SEditorSource& source) {
    std::vector<CResourceMixerPreset*> created;
    for (const STreeGroup& entry : EditorTreeOrder(groups)) {
        const SEditorGroupRecord& group = *entry.pGroup;
        CResourceMixerPreset* preset = document.NewPreset();
        preset->SetName(FreePresetName(document, *preset, group.csName));
        created.push_back(preset);
        std::vector<const SEditorResourceRecord*> resources;
        for (const SEditorResourceRecord& r : group.resources) resources.push_back(&r);
        if (how == AUTO_MIXERS_BY_NAME) {
            std::stable_sort(resources.begin(), resources.end(),
                             [](auto* a, auto* b) { return LessIgnoringCase(a->csName, b->csName); });
            CMixerLineDoc* line = preset->AddLine();
            line->SetName("0");
            std::size_t placed = 0;
            int number = 0;
            for (const SEditorResourceRecord* r : resources) {
                // A new line starts once QV_AUTO_LINE_SIZE resources were placed on one, named
                // "1", "2" and so on after the first "0".
                if (placed == QV_AUTO_LINE_SIZE) {
                    line = preset->AddLine();
                    line->SetName(std::to_string(++number));
                    placed = 0;
                }
                AddEditorResource(*preset, *line, group, *r, source);
                ++placed;  // counts whether or not the preset took it
            }
            continue;
        }
        // An empty group keeps its preset but gets no line here, while the by-name mode always
        // adds line "0".
        if (resources.empty()) continue;
        // Sorted by descending type, so each type forms one run and gets its own lines.
        std::stable_sort(resources.begin(), resources.end(), [](auto* a, auto* b) { return a->lType > b->lType; });
        std::int32_t type = resources.front()->lType;
        CMixerLineDoc* line = preset->AddLine();
        line->SetName(Numbered("%s - %d", ResourceTypeName(static_cast<std::uint32_t>(type)), 0));
        std::size_t placed = 0;
        int number = 0;
        for (const SEditorResourceRecord* r : resources) {
            // Under AUTO_MIXERS_BY_TYPE_NO_SAMPLES, resources of kSampleType are skipped and take
            // no place on a line.
            if (how == AUTO_MIXERS_BY_TYPE_NO_SAMPLES && static_cast<std::uint32_t>(r->lType) == kSampleType) continue;
            // A new type restarts the numbering: lines read "<type name> - 0", then "<type name> -
            // 1" when that type overflows a line.
            if (r->lType != type) {
                type = r->lType;
                number = 0;
                line = preset->AddLine();
                line->SetName(Numbered("%s - %d", ResourceTypeName(static_cast<std::uint32_t>(type)), 0));
                placed = 0;
            } else if (placed == QV_AUTO_LINE_SIZE) {
                line = preset->AddLine();
                line->SetName(Numbered("%s - %d", ResourceTypeName(static_cast<std::uint32_t>(type)), ++number));
                placed = 0;
            }
            AddEditorResource(*preset, *line, group, *r, source);
            ++placed;
        }
    }
    // The project is marked modified even when no group existed.
    document.MarkProjectModified();
    return created;
}

std::string CreatedPresetsText(std::size_t count) {
    if (count == 0) return "No mixer preset created: the editor's project has no groups.";
    return "Created " + std::to_string(count) + (count == 1 ? " mixer preset." : " mixer presets.");
}

// The editor's resources as the mixer's resource tree offers them: the tree's
// order, presets made automatically, a selection sent to a line, and what a
// resource takes from the editor's project.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "mixer/EditorResources.h"
#include "mixer/MixerMessages.h"
#include "support/MixerHostStub.h"
#include "support/PostedMessages.h"

namespace {

// A group of resources named and typed as given; numbers from 1.
std::shared_ptr<const SEditorGroupRecord> Group(const std::string& name, std::int32_t number,
                                                 const std::vector<std::pair<std::string, std::int32_t>>& resources) {
    // Resources are numbered from 1 in the order given, not by name.
    auto group = std::make_shared<SEditorGroupRecord>();
    group->csName = name;
    group->lNumber = number;
    std::int32_t n = 1;
    for (const auto& [resource, type] : resources) group->resources.push_back({resource, n++, type});
    return group;
}

std::vector<std::pair<std::string, std::int32_t>> Named(int count, std::int32_t type = 1) {
    std::vector<std::pair<std::string, std::int32_t>> list;
    // Names are listed from the highest down, r20 to r01, zero-padded below 10, so a result that
    // starts with r01 shows the code sorted them.
    for (int i = count; i >= 1; --i) list.emplace_back("r" + std::string(i < 10 ? "0" : "") + std::to_string(i), type);
    return list;
}

struct EditorResources : ::testing::Test {
    void SetUp() override {
        ASSERT_EQ(document.Initialise(&host), 1);
        // window is declared after document and so is destroyed first; TearDown clears the
        // document's pointer to it before that happens.
        document.SetWindow(&window);
    }
    void TearDown() override { document.SetWindow(nullptr); }
    // Each line's name and its modules' resource names.
    static std::vector<std::pair<std::string, std::vector<std::string>>> Lines(const CResourceMixerPreset& preset) {
        std::vector<std::pair<std::string, std::vector<std::string>>> lines;
        for (std::size_t i = 0; i < preset.LineCount(); ++i) {
            std::vector<std::string> names;
            // Names come from each module's resource, so a module added without a name gives an
            // empty string.
            for (const CMixerModuleDoc* m : preset.LineAt(i)->Modules()) names.push_back(m->Resource().csResourceName);
            lines.emplace_back(preset.LineAt(i)->Name(), names);
        }
        return lines;
    }
    static std::vector<std::size_t> Sizes(const CResourceMixerPreset& preset) {
        std::vector<std::size_t> sizes;
        for (std::size_t i = 0; i < preset.LineCount(); ++i) sizes.push_back(preset.LineAt(i)->Modules().size());
        return sizes;
    }
    // Resource names come from a resolver standing in for the editor's look-ups.
    struct Names final : INameResolver {
        // Every look-up reports success; ResourceName overwrites the name only when an id in the
        // tree matches and leaves it unchanged otherwise.
        explicit Names(const EditorGroupTree& groups) : tree(groups) {}
        bool EventName(std::uint32_t, std::string*) override { return true; }
        bool GroupName(std::uint32_t, std::string*) override { return true; }
        bool AtomicObjectName(std::uint32_t, std::string*) override { return true; }
        bool ResourceName(std::uint32_t id, std::string* name) override {
            for (const auto& g : tree)
                for (const auto& r : g->resources)
                    if (g->ResourceId(r) == id) *name = r.csName;
            return true;
        }
        const EditorGroupTree& tree;
    };

    MixerHostStub host;
    CResourceMixerViewerDoc document{&host};
    PostedMessages window;
};

TEST_F(EditorResources, TheTreeSortsGroupsAndResourcesIgnoringCase) {
    // Alpha comes before beta although it is listed second, and A sorts before b and c, so
    // capitals do not change the order.
    const EditorGroupTree groups{Group("beta", 2, {{"b", 1}, {"A", 1}, {"c", 1}}), Group("Alpha", 1, {})};
    const std::vector<STreeGroup> tree = EditorTreeOrder(groups);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].pGroup->csName, "Alpha");
    std::vector<std::string> names;
    // The tree keeps indexes into the group's resources, so names are read back through pGroup.
    for (std::size_t i : tree[1].resources) names.push_back(tree[1].pGroup->resources[i].csName);
    EXPECT_EQ(names, std::vector<std::string>({"A", "b", "c"}));
}

TEST_F(EditorResources, AlphabeticalPresetsHaveLinesOfNine) {
    const EditorGroupTree groups{Group("Steps", 1, Named(20))};
    Names names(groups);
    // The second member of the options is the name resolver, and the first is the editor link,
    // which later tests pass as {&link, nullptr}.
    const auto presets = CreateMixersAutomatically(document, groups, AUTO_MIXERS_BY_NAME, {nullptr, &names});
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0]->Name(), "Steps");
    // Twenty resources in lines of nine give 9, 9 and 2; the lines are named by index from "0".
    EXPECT_EQ(Sizes(*presets[0]), std::vector<std::size_t>({9, 9, 2}));
    const auto lines = Lines(*presets[0]);
    EXPECT_EQ(lines[0].first, "0");
    EXPECT_EQ(lines[2].first, "2");
    EXPECT_EQ(lines[0].second.front(), "r01");
    EXPECT_EQ(lines[2].second.back(), "r20");
    EXPECT_TRUE(host.bModified);
    EXPECT_EQ(document.CurrentPreset()->Name(), "New Mixer") << "the new presets do not become current";
}

TEST_F(EditorResources, PresetsByTypeHighestFirst) {
    struct Case {
        EAutoMixers how;
        std::vector<std::pair<std::string, std::int32_t>> resources;
        std::vector<std::string> lines;
        std::vector<std::size_t> sizes;
    };
    // The expected line names show that type 4 is RES_RANDOM, 1 is RES_SAMPLE and 5 is RES_THEME,
    // and that higher types come first; 11 themes split 9 and 2.
    const std::vector<Case> cases = {
        {AUTO_MIXERS_BY_TYPE, {{"s1", 1}, {"r1", 4}, {"s2", 1}, {"r2", 4}, {"r3", 4}},
         {"RES_RANDOM - 0", "RES_SAMPLE - 0"}, {3, 2}},
        {AUTO_MIXERS_BY_TYPE_NO_SAMPLES, {{"s1", 1}, {"r1", 4}, {"s2", 1}, {"r2", 4}, {"r3", 4}},
         {"RES_RANDOM - 0"}, {3}},
        {AUTO_MIXERS_BY_TYPE_NO_SAMPLES, {{"s1", 1}, {"s2", 1}}, {"RES_SAMPLE - 0"}, {0}},
        {AUTO_MIXERS_BY_TYPE, Named(11, 5), {"RES_THEME - 0", "RES_THEME - 1"}, {9, 2}},
        {AUTO_MIXERS_BY_TYPE, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // The presets are deleted before each case, so names from earlier cases do not clash.
        document.DeleteAllPresets();
        const EditorGroupTree groups{Group("G", 1, c.resources)};
        const auto presets = CreateMixersAutomatically(document, groups, c.how, {});
        ASSERT_EQ(presets.size(), 1u);
        std::vector<std::string> lines;
        for (const auto& line : Lines(*presets[0])) lines.push_back(line.first);
        EXPECT_EQ(lines, c.lines) << c.how << " " << c.resources.size();
        EXPECT_EQ(Sizes(*presets[0]), c.sizes);
    }
}

TEST_F(EditorResources, APresetNamedAfterAGroupNeverTakesAnotherPresetsName) {
    const EditorGroupTree groups{Group("Steps", 1, Named(2)), Group("steps", 2, Named(2))};
    CreateMixersAutomatically(document, groups, AUTO_MIXERS_BY_NAME, {});
    // The first run took "Steps" and "steps"; the second finds both taken and adds " (2)", and
    // "Steps" is still at index 1, after the "New Mixer" preset at 0.
    const auto again = CreateMixersAutomatically(document, groups, AUTO_MIXERS_BY_NAME, {});
    EXPECT_EQ(again[0]->Name(), "Steps (2)");
    EXPECT_EQ(again[1]->Name(), "steps (2)");
    EXPECT_EQ(document.FindPresetIndex("Steps"), 1);
}

TEST_F(EditorResources, SendingAGroupSkipsWhatThePresetHolds) {
    const EditorGroupTree groups{Group("G", 3, {{"b", 1}, {"a", 1}, {"c", 1}})};
    Names names(groups);
    CResourceMixerPreset& preset = *document.CurrentPreset();
    CMixerLineDoc* other = preset.AddLine();
    // resources[2] is "c", since the group lists b, a, c; it goes on a second line, and adding it
    // again fails because the preset already holds it.
    ASSERT_TRUE(AddEditorResource(preset, *other, *groups[0], groups[0]->resources[2], {nullptr, &names}));
    EXPECT_FALSE(AddEditorResource(preset, *other, *groups[0], groups[0]->resources[2], {nullptr, &names}));
    window.posted.clear();
    CMixerLineDoc& line = *preset.LineAt(0);
    EXPECT_EQ(SendTreeSelection(document, preset, line, {{groups[0].get(), nullptr}}, {nullptr, &names}), 2u);
    EXPECT_EQ(Lines(preset)[0].second, std::vector<std::string>({"a", "b"}));
    ASSERT_EQ(window.posted.size(), 1u);
    EXPECT_EQ(window.posted[0].message, WM_MIXER_LINE_CHANGED);
    EXPECT_EQ(window.posted[0].wParam, line.Id());
    EXPECT_EQ(window.posted[0].lParam, 2);
    // Sending resources[0], "b", again adds nothing, and the return value and the posted count
    // both stay unchanged.
    EXPECT_EQ(SendTreeSelection(document, preset, line, {{groups[0].get(), &groups[0]->resources[0]}}, {}), 0u);
    EXPECT_EQ(window.posted.size(), 1u) << "nothing added, nothing posted";
}

TEST_F(EditorResources, AResourceTakesItsTypeVolumeAndNameFromTheEditor) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / ("editor-res-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "p.lcb").string();
    std::ofstream(path) << R"(<CueforgeProject formatVersion="1">
  <Group number="2" name="Steps">
    <Resource number="5" name="Steps gravel" volume="-196608" type="4"/>
  </Group>
</CueforgeProject>
)";
    CEditorLink link;
    ASSERT_EQ(link.Open(path), 0);
    const EditorGroupTree groups{Group("Steps", 2, {})};
    SEditorResourceRecord known{"Steps gravel", 5, 4};
    SEditorResourceRecord unknown{"missing", 6, 1};
    CResourceMixerPreset& preset = *document.CurrentPreset();
    // known matches resource 5 of group 2 in the file; unknown, number 6, is not in the file.
    ASSERT_TRUE(AddEditorResource(preset, *preset.LineAt(0), *groups[0], known, {&link, nullptr}));
    ASSERT_TRUE(AddEditorResource(preset, *preset.LineAt(0), *groups[0], unknown, {&link, nullptr}));
    const SMixerResource& r = preset.LineAt(0)->Modules()[0]->Resource();
    // 0x20005 is group 2 above the low 16 bits and resource 5 below; the name, type and volume −3
    // dB (-196608) come from the file, and the group name from the group record.
    EXPECT_EQ(r.ulResourceId, 0x20005u);
    EXPECT_EQ(r.csResourceName, "Steps gravel");
    EXPECT_EQ(r.csResourceGroupName, "Steps");
    EXPECT_EQ(r.ulResourceType, 4u);
    EXPECT_EQ(r.rResourceVolume, -196608);
    EXPECT_FALSE(r.csCreationTime.empty());
    const SMixerResource& missing = preset.LineAt(0)->Modules()[1]->Resource();
    // With a link but no resolver and no entry in the file, the resource gets only its id, and its
    // name stays empty.
    EXPECT_EQ(missing.ulResourceId, 0x20006u) << "added with its id and nothing else";
    EXPECT_TRUE(missing.csResourceName.empty());
    // The link is closed before the directory is removed, since the project file lies inside it.
    link.Close();
    std::filesystem::remove_all(dir);
}

}  // namespace

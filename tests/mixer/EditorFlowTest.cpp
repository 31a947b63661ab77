// The mixer's save and restore flows with the editor's project: their report lines,
// their refusals, and a file written once with every volume or not at all.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/StringTable.h"
#include "editor/EditorLink.h"
#include "mixer/ResourceMixerViewerDoc.h"
#include "support/MixerHostStub.h"
#include "support/RecordingPrompt.h"

namespace {

namespace fs = std::filesystem;

// Group 1 holds resources 1 to 3, all at volume 0, so any other volume found in the file was
// written by the mixer.
constexpr const char* kProject = R"(<CueforgeProject formatVersion="1">
  <Group number="1" name="A">
    <Resource number="1" name="one" volume="0"/>
    <Resource number="2" name="two" volume="0"/>
    <Resource number="3" name="three" volume="0"/>
  </Group>
</CueforgeProject>
)";

struct EditorFlows : ::testing::Test {
    void SetUp() override {
        // The directory name carries the process id, so test processes running side by side do not
        // share a project file.
        dir = fs::path(::testing::TempDir()) / ("flows-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        path = (dir / "p.lcb").string();
        // The temporary ofstream is flushed and closed at the end of this statement, before
        // link.Open reads the file.
        std::ofstream(path) << kProject;
        // Open returns 0 on success, and host must point at the link before Initialise, which
        // returns 1 on success.
        ASSERT_EQ(link.Open(path), 0);
        host.pLink = &link;
        ASSERT_EQ(document.Initialise(&host), 1);
        preset = document.CurrentPreset();
        // The ids put the group number above the low 16 bits and the resource number below them,
        // so 0x10001 to 0x10003 match resources 1 to 3 of group 1; their volumes are −1, −2 and −3
        // dB, all in the first line.
        for (std::uint32_t number = 1; number <= 3; ++number) {
            SMixerResource resource;
            resource.ulResourceId = 0x10000 | number;
            resource.csResourceName = "res" + std::to_string(number);
            resource.rResourceVolume = ToFixedDb(-1.0f * static_cast<float>(number));
            preset->AddResource(preset->LineAt(0), resource);
        }
        // Output from setting up is cleared so each test compares only its own report lines.
        host.output.clear();
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string File() const {
        // The file is read in binary so comparisons see the bytes exactly as written, line endings
        // included.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir;
    std::string path;
    CEditorLink link;
    MixerHostStub host;
    CResourceMixerViewerDoc document{&host};
    CResourceMixerPreset* preset = nullptr;
};

TEST_F(EditorFlows, APresetIsSavedWithEveryVolumeInOneWrite) {
    ASSERT_TRUE(preset->SaveInEditor());
    // "New Mixer" is the name of the preset Initialise creates, and each report line ends in \r\n.
    EXPECT_EQ(host.output, "Save Preset (New Mixer) in Cueforge ... DONE\r\n");
    const std::string file = File();
    for (int number = 1; number <= 3; ++number)
        EXPECT_NE(file.find("volume=\"" + std::to_string(-65536 * number) + "\""), std::string::npos) << file;

    // Every module is set to 0 before the restore, so the −2 dB checked below can only have come
    // from the file.
    for (std::size_t i = 0; i < preset->ModuleCount(); ++i) preset->ModuleAt(i)->SetVolume(0);
    host.output.clear();
    ASSERT_TRUE(preset->RestoreFromEditor());
    EXPECT_EQ(host.output, "Restore Preset (New Mixer) from Cueforge ... DONE\r\n");
    EXPECT_EQ(preset->FindModuleByResourceId(0x10002)->Volume(), -2 * 65536);
}

TEST_F(EditorFlows, RefusalsSayWhyAndLeaveTheFile) {
    const std::string before = File();
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool save;
        int stringId;
    };
    const std::vector<Case> cases = {
        {"closed link", [&] { link.Close(); }, true, IDS_EDITOR_NO_DOCUMENT},
        {"no write access", [&] { host.bWrite = false; }, true, IDS_EDITOR_NO_WRITE_ACCESS},
        {"no read access", [&] { host.bRead = false; }, false, IDS_EDITOR_NO_READ_ACCESS},
    };
    // Each case opens the link again and grants both accesses before its arrange step breaks one
    // thing, so no case inherits the previous case's refusal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(link.Open(path), 0);
        host.bRead = host.bWrite = true;
        host.output.clear();
        host.status.clear();
        c.arrange();
        EXPECT_FALSE(c.save ? preset->SaveInEditor() : preset->RestoreFromEditor());
        const std::string start = c.save ? "Save Preset (New Mixer) in Cueforge ... "
                                         : "Restore Preset (New Mixer) from Cueforge ... ";
        // A refusal writes the report line's start, ERROR!, then the reason from the string table,
        // each part ending in \r\n.
        EXPECT_EQ(host.output, start + "ERROR!\r\n" + QvString(c.stringId) + "\r\n");
        EXPECT_EQ(host.status, "Operation failed!");
        // The file must match the copy read before the loop byte for byte, so no refused save
        // wrote anything.
        EXPECT_EQ(File(), before);
    }
}

TEST_F(EditorFlows, AModuleTheEditorDoesNotKnowIsNamedAndNothingIsWritten) {
    const std::string before = File();
    SMixerResource stranger;
    // 0x90001 names group 9, which the project does not have.
    stranger.ulResourceId = 0x90001;
    stranger.csResourceName = "Stranger";
    preset->AddResource(preset->LineAt(0), stranger);
    EXPECT_FALSE(preset->SaveInEditor());
    EXPECT_NE(host.output.find(QvString(IDS_EDITOR_CANNOT_COMPLETE)), std::string::npos);
    // The unknown module is listed by name and hex id under a heading, and the file stays
    // unchanged, so the three known volumes are not written either.
    EXPECT_NE(host.output.find("Not in the LCB file:\r\n  Stranger (0X90001)\r\n"), std::string::npos) << host.output;
    EXPECT_EQ(File(), before);
    // The volumes put before the failure are forgotten: a later save of another
    // preset does not carry them into the file.
    CResourceMixerPreset* other = document.NewPreset();
    SMixerResource one;
    one.ulResourceId = 0x10001;
    one.rResourceVolume = ToFixedDb(-5.0f);
    other->AddResource(other->AddLine(), one);
    // The other preset holds only resource 1 at −5 dB (-327680); resource 2 still at 0 afterwards
    // shows the −2 dB from the failed save was not kept.
    ASSERT_TRUE(other->SaveInEditor());
    const std::string after = File();
    EXPECT_NE(after.find("number=\"1\" name=\"one\" volume=\"-327680\""), std::string::npos) << after;
    EXPECT_NE(after.find("number=\"2\" name=\"two\" volume=\"0\""), std::string::npos) << after;
}

TEST_F(EditorFlows, RestoringStopsAtTheFirstModuleTheEditorDoesNotKnow) {
    CResourceMixerPreset* other = document.NewPreset();
    CMixerLineDoc* line = other->AddLine();
    // The modules are read in line order, so "one" comes before the stranger and "three" after it.
    for (const auto& [id, name] : {std::pair{0x10001u, "one"}, {0x90001u, "Stranger"}, {0x10003u, "three"}}) {
        SMixerResource resource;
        resource.ulResourceId = id;
        resource.csResourceName = name;
        resource.rResourceVolume = ToFixedDb(-7.0f);
        other->AddResource(line, resource);
    }
    host.output.clear();
    EXPECT_FALSE(other->RestoreFromEditor());
    // "one" was set to the file's 0 before the stranger stopped the read, while "three" keeps its
    // −7 dB.
    EXPECT_EQ(other->FindModuleByResourceId(0x10001)->Volume(), 0) << "read before the failure";
    EXPECT_EQ(other->FindModuleByResourceId(0x10003)->Volume(), ToFixedDb(-7.0f)) << "not read after it";
    // The report names the preset through Name(), since this second preset is not the "New Mixer"
    // one.
    EXPECT_EQ(host.output, "Restore Preset (" + other->Name() + ") from Cueforge ... ERROR!\r\n" +
                               QvString(IDS_EDITOR_CANNOT_COMPLETE) + "\r\nNot in the LCB file:\r\n  Stranger (0X90001)\r\n");
    EXPECT_EQ(host.status, "Operation failed!");
}

TEST_F(EditorFlows, SavingAllChecksCoherenceFirst) {
    ASSERT_TRUE(document.SaveAllInEditor());
    // rfind from position 0 can only match at the start, so the output must begin with the
    // coherence check.
    EXPECT_EQ(host.output.rfind("------ Check coherence started", 0), 0u);
    EXPECT_NE(host.output.find("Save Preset (New Mixer) in Cueforge ... DONE\r\n"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(EditorFlows, AStripsButtonsSaveAndRestoreOneVolume) {
    CRecordingPrompt prompt;
    CMixerModuleDoc& two = *preset->FindModuleByResourceId(0x10002);
    // The strip is at −2 dB and the file holds 0, and the buttons are enabled because the two
    // differ.
    EXPECT_TRUE(two.EditorButtonsEnabled()) << "-2 dB here, 0 dB in the file";
    ASSERT_TRUE(two.SaveVolumeInEditor(prompt));
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(host.status, "Update LCB file (Res => 0X10002)");
    // Only resource 2's volume changes in the file; resource 1 still reads 0 right after the save.
    EXPECT_NE(File().find("number=\"2\" name=\"two\" volume=\"-131072\""), std::string::npos) << "saved at once";
    EXPECT_NE(File().find("number=\"1\" name=\"one\" volume=\"0\""), std::string::npos) << "and only that volume";
    EXPECT_FALSE(two.EditorButtonsEnabled()) << "the file now holds the same volume";

    CMixerModuleDoc& three = *preset->FindModuleByResourceId(0x10003);
    ASSERT_TRUE(three.RestoreVolumeFromEditor(prompt));
    EXPECT_EQ(three.Volume(), 0);
    EXPECT_EQ(host.status, "Restore volume of resource (0X10003) from LCB file");
    // The restored 0 dB is queued as one pending push for the engine.
    EXPECT_EQ(document.PendingPushes(), 1u) << "the restored volume goes to the engine";
}

TEST_F(EditorFlows, AStripsButtonsAreRefusedWithTheReason) {
    struct Case {
        const char* name;
        bool open, read, write, saving;
        int text;
    };
    const Case cases[] = {
        {"no project", false, true, true, true, IDS_EDITOR_NO_DOCUMENT},
        {"no write access", true, true, false, true, IDS_EDITOR_NO_WRITE_ACCESS},
        {"no read access", true, false, true, false, IDS_EDITOR_NO_READ_ACCESS},
    };
    const std::string before = File();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingPrompt prompt;
        // A null pLink stands for no open project; the expected button state is derived from open
        // and read alone, so write access does not change it.
        host.pLink = c.open ? &link : nullptr;
        host.bRead = c.read;
        host.bWrite = c.write;
        host.status.clear();
        CMixerModuleDoc& one = *preset->FindModuleByResourceId(0x10001);
        EXPECT_FALSE(c.saving ? one.SaveVolumeInEditor(prompt) : one.RestoreVolumeFromEditor(prompt));
        EXPECT_EQ(prompt.Last(), QvString(c.text));
        EXPECT_EQ(host.status, "Operation failed!");
        EXPECT_EQ(one.EditorButtonsEnabled(), c.open && c.read) << "the buttons follow the link and read access";
    }
    EXPECT_EQ(File(), before);

    host.pLink = &link;
    host.bRead = host.bWrite = true;
    CRecordingPrompt prompt;
    SMixerResource stranger;
    stranger.ulResourceId = 0x90001;
    // AddResource returns the new module; the stranger has an id in group 9 and nothing else, so
    // its save is refused.
    CMixerModuleDoc& unknown = *preset->AddResource(preset->LineAt(0), stranger);
    EXPECT_FALSE(unknown.SaveVolumeInEditor(prompt));
    EXPECT_EQ(prompt.Last(), QvString(IDS_EDITOR_CANNOT_COMPLETE));
    EXPECT_EQ(File(), before);
}

}  // namespace

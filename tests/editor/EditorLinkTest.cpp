// The editor link over an LCB file: look-ups and names, the group tree, refused
// files with their reasons, and an editor that fails at any call.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "editor/EditorLink.h"
#include "editor/LcbProject.h"

namespace {

namespace fs = std::filesystem;

// The project the fixture writes. Resource ids put the group number in the high 16 bits and the
// item number in the low 16, so group 2, resource 1 is 0x20001. The second event writes that same
// kind of id as decimal 131073, and the first as hex.
constexpr const char* kProject = R"(<?xml version="1.0" encoding="UTF-8"?>
<CueforgeProject formatVersion="1" name="test">
  <!-- a comment the bridge does not know -->
  <Group number="1" name="Ambience">
    <Resource number="1" name="Rain loop" type="1" volume="-393216"/>
    <Resource number="2" name="Wind gusts" type="4" volume="-589824"/>
    <Event id="0x00010001" name="Ambience start" type="1" resource="0x00010001"/>
  </Group>
  <Group number="2" name="Footsteps">
    <Resource number="1" name="Steps gravel" type="4" volume="-196608"/>
    <Event id="131073" name="Step gravel" type="1"/>
  </Group>
  <SoundData id="0x30000001" name="Sound bank 1"/>
  <Settings id="0x40000001" name="Engine settings"/>
</CueforgeProject>
)";

// Each test gets its own directory holding project.lcb, and TearDown removes the whole directory.
// Files that a test adds through Write go with it.
struct EditorFiles : ::testing::Test {
    void SetUp() override {
        // The process id keeps two runs of the test binary from sharing a directory.
        dir = fs::path(::testing::TempDir()) / ("lcb-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        path = Write("project.lcb", kProject);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path file = dir / name;
        // Binary mode writes the text byte for byte, so the save test can compare exact bytes,
        // line ends included. The temporary stream closes at the end of the statement, before the
        // path is returned.
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }
    fs::path dir;
    std::string path;
};

TEST_F(EditorFiles, EventsAreReadWithWhatTheyDo) {
    CEditorLink link;
    ASSERT_EQ(link.Open(path), 0) << link.LastError();
    const std::vector<SEditorEventRecord> events = link.ReadEvents();
    ASSERT_EQ(events.size(), 2u);
    // The file's 0x00010001, read as hex.
    EXPECT_EQ(events[0].ulId, 0x10001u);
    EXPECT_EQ(events[0].csName, "Ambience start");
    EXPECT_EQ(events[0].lType, QV_EDITOR_EVENT_PLAY);
    // The event's resource attribute is also hex, 0x00010001.
    EXPECT_EQ(events[0].ulResourceId, 0x10001u);
    EXPECT_EQ(events[1].ulId, 0x20001u);
    EXPECT_EQ(events[1].ulResourceId, 0u) << "no resource attribute";
    EXPECT_TRUE(link.IsOpen());

    // A resource that does not read as an id is none, as it always was: the file opens.
    CEditorLink odd;
    ASSERT_EQ(odd.Open(Write("odd.lcb", R"(<?xml version="1.0"?>
<CueforgeProject formatVersion="1"><Group number="1" name="G">
  <Event id="0x00010001" name="E" type="1" resource="-1"/>
</Group></CueforgeProject>)")),
              0)
        << odd.LastError();
    // ReadEvents is called twice on purpose: reading does not use the events up.
    ASSERT_EQ(odd.ReadEvents().size(), 1u);
    EXPECT_EQ(odd.ReadEvents()[0].ulResourceId, 0u);
}

TEST_F(EditorFiles, NamesComeFromTheProjectThroughItsIndexes) {
    CEditorLink link;
    ASSERT_EQ(link.Open(path), 0) << link.LastError();
    EXPECT_TRUE(link.IsOpen());
    std::string name;
    EXPECT_TRUE(link.EventName(0x10001, &name));
    EXPECT_EQ(name, "Ambience start");
    EXPECT_TRUE(link.EventName(0x20001, &name));
    EXPECT_EQ(name, "Step gravel") << "a decimal id";
    EXPECT_TRUE(link.ResourceName(0x10002, &name));
    EXPECT_EQ(name, "Wind gusts");
    EXPECT_TRUE(link.GroupName(2, &name));
    EXPECT_EQ(name, "Footsteps");
    // The top nibble picks the kind. 0x2 with 0x20001 names the resource in group 2, slot 1, and
    // 0x1 with 0x10001 names the event. Sound data and settings are found by their whole id.
    EXPECT_TRUE(link.AtomicObjectName(0x20000000 | 0x20001, &name));
    EXPECT_EQ(name, "Steps gravel");
    EXPECT_TRUE(link.AtomicObjectName(0x10000000 | 0x10001, &name));
    EXPECT_EQ(name, "Ambience start");
    EXPECT_TRUE(link.AtomicObjectName(0x30000001, &name));
    EXPECT_EQ(name, "Sound bank 1");
    EXPECT_TRUE(link.AtomicObjectName(0x40000001, &name));
    EXPECT_EQ(name, "Engine settings");
    // An unknown sound data id still succeeds, with an empty name.
    EXPECT_TRUE(link.AtomicObjectName(0x30000009, &name));
    EXPECT_EQ(name, "");
    // And the other way, from the name: a resource's object with its kind, sound data, settings.
    EXPECT_EQ(link.LoadingObjectId("Steps gravel"), 0x20020001u);
    EXPECT_EQ(link.LoadingObjectId("Sound bank 1"), 0x30000001u);
    EXPECT_EQ(link.LoadingObjectId("Engine settings"), 0x40000001u);
    EXPECT_EQ(link.LoadingObjectId("Steps grave"), 0u);
    EXPECT_EQ(link.LoadingObjectId("Step gravel"), 0u) << "an event's name is no loaded object's";
    // Unknown ids, and ids whose group does not exist: no name, no error.
    for (std::uint32_t id : {0x10009u, 0x90001u}) {
        name = "old";
        EXPECT_TRUE(link.ResourceName(id, &name));
        EXPECT_EQ(name, "");
        EXPECT_EQ(link.GetResource(id), 0u);
    }
    std::int32_t volume = 0;
    // ReadVolume hands back the raw attribute value, with no conversion.
    EXPECT_EQ(link.ReadVolume(0x10001, &volume), 0);
    EXPECT_EQ(volume, -393216);
    EXPECT_TRUE(link.VolumeDiffers(0x10001, 0));
    EXPECT_FALSE(link.VolumeDiffers(0x10001, -393216));
    // Unlike ResourceName, ReadVolume fails for an id whose group does not exist.
    EXPECT_EQ(link.ReadVolume(0x90001, &volume), QV_EDITOR_FAILED);

    link.Close();
    // Once closed, look-ups return false instead of an empty name.
    EXPECT_FALSE(link.ResourceName(0x10001, &name)) << "no names without a link";
}

TEST_F(EditorFiles, TheGroupTreeIsReadWithItsProgressLines) {
    CEditorLink link;
    ASSERT_EQ(link.Open(path), 0);
    std::string output;
    // With true, ReadGroups sends each progress line to the callback, ended with CRLF. The bool
    // the callback receives is ignored here.
    const EditorGroupTree tree = link.ReadGroups(true, [&](const std::string& text, bool) { output += text; });
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0]->csName, "Ambience");
    ASSERT_EQ(tree[0]->resources.size(), 2u);
    EXPECT_EQ(tree[0]->resources[1].csName, "Wind gusts");
    EXPECT_EQ(tree[0]->resources[1].lType, 4);
    // ResourceId joins the group's number with the resource's: group 1, resource 2 gives 0x10002.
    EXPECT_EQ(tree[0]->ResourceId(tree[0]->resources[1]), 0x10002u);
    EXPECT_EQ(output,
              "-------- Reading groups from Cueforge --------\r\nResource Group : Ambience\r\n"
              "Resource Group : Footsteps\r\n---------------------- Done ----------------------\r\n\r\n");
    // With false, nothing is read and the tree is empty.
    EXPECT_TRUE(link.ReadGroups(false, [](const std::string&, bool) {}).empty()) << "read access off";
}

TEST_F(EditorFiles, FilesThatAreNoProjectAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        std::string file;
        const char* reason;
    };
    // A case passes when Open fails, the link stays closed, and the reason appears somewhere in
    // LastError. In the duplicate case, 65537 is 0x10001: group 1, resource 1.
    const std::vector<Case> cases = {
        {"missing", (dir / "none.lcb").string(), "No such file"},
        {"not XML", Write("text.lcb", "hello"), "not an XML file"},
        {"another root", Write("other.lcb", "<Something/>"), "not an LCB file"},
        {"version 2", Write("v2.lcb", "<CueforgeProject formatVersion=\"2\"/>"), "version 2 is not supported"},
        {"two resources with one id",
         Write("dup.lcb", "<CueforgeProject formatVersion=\"1\"><Group number=\"1\"><Resource number=\"1\"/>"
                          "<Resource number=\"1\"/></Group></CueforgeProject>"),
         "resource id 65537 appears twice"},
        {"two groups with one number",
         Write("dupg.lcb", "<CueforgeProject formatVersion=\"1\"><Group number=\"1\"/><Group number=\"1\"/>"
                           "</CueforgeProject>"),
         "group number 1 appears twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CEditorLink link;
        EXPECT_EQ(link.Open(c.file), QV_EDITOR_FAILED);
        EXPECT_FALSE(link.IsOpen());
        EXPECT_NE(link.LastError().find(c.reason), std::string::npos) << link.LastError();
    }
}

TEST_F(EditorFiles, SavingChangesOnlyTheVolumesThatChanged) {
    // Odd spacing, single quotes, unknown attributes, a comment, a nested unknown element, and a
    // name that contains volume='5'. The saved file must differ only in the one changed value and
    // the one added attribute.
    const std::string original =
        "<?xml version=\"1.0\"?>\n<!-- kept -->\n<CueforgeProject formatVersion=\"1\" extra='x'>\n"
        "  <Group number=\"1\" name=\"A\">\n"
        "    <Resource   number=\"1\" volume = '-65536' name=\"one\" future=\"yes\"/>\n"
        "    <Resource number=\"2\" name=\"two (volume='5')\"/>\n"
        "    <Resource number=\"3\" name=\"three\" volume=\"-131072\"><Unknown/></Resource>\n"
        "  </Group>\n</CueforgeProject>\n";
    const std::string file = Write("keep.lcb", original);
    // An unusual mode, so the test can check that saving keeps it.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string link = (dir / "link.lcb").string();
    // The project is opened through a symlink, so the save must write the target and leave the
    // link in place.
    fs::create_symlink(file, link);

    CEditorLink editor;
    ASSERT_EQ(editor.Open(link), 0) << editor.LastError();
    // With false, the value is held in the link and not yet written. The save at the third call
    // writes all three.
    ASSERT_EQ(editor.WriteVolume(0x10001, -196608, false), 0);
    ASSERT_EQ(editor.WriteVolume(0x10002, -65536, false), 0);  // no attribute yet: one is added
    ASSERT_EQ(editor.WriteVolume(0x10003, -131072, true), 0);   // unchanged, and saves
    std::ifstream in(file, std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string expected = original;
    // The first -65536 in the text is resource 1's volume, six characters long.
    expected.replace(expected.find("-65536"), 6, "-196608");
    // "<Resource" is 9 characters, so the new attribute goes straight after the element name,
    // before number.
    expected.insert(expected.find("<Resource number=\"2\"") + 9, " volume=\"-65536\"");
    EXPECT_EQ(saved, expected);
    EXPECT_TRUE(fs::is_symlink(link)) << "written through the link, which stays";
    // Masking with perms::all keeps only the permission bits.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::int32_t volume = 0;
    ASSERT_EQ(editor.ReadVolume(0x10002, &volume), 0);
    EXPECT_EQ(volume, -65536);

    // Another program's change since the file was opened is not overwritten.
    std::ofstream(file, std::ios::app) << "<!-- theirs -->\n";
    // The file no longer matches what the link holds, so the save fails and writes nothing.
    EXPECT_EQ(editor.WriteVolume(0x10001, 0, true), QV_EDITOR_FAILED);
    std::ifstream again(file, std::ios::binary);
    const std::string after{std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>()};
    EXPECT_EQ(after, expected + "<!-- theirs -->\n");
}

// The LCB automation, failing with an automation error at one call (counted from 1).
class FailingAutomation final : public IEditorAutomation {
public:
    // With failAt 0 no call fails, because calls is at least 1 when compared.
    explicit FailingAutomation(int failAt) : m_failAt(failAt) {}
    // Counts every forwarded call, the failing one included.
    int calls = 0;

// Each method counts the call and returns false on the failAt-th one. Every other call goes on to
// a real CLcbProject, so the link sees a working editor up to the failure.
#define QV_FORWARD(Member, Params, Args)           \
    bool Member Params override {                   \
        if (++calls == m_failAt) return false;      \
        return m_lcb.Member Args;                   \
    }
    QV_FORWARD(OpenDocument, (const std::string& p, bool* o), (p, o))
    QV_FORWARD(SaveDocument, (const std::string& p, bool* s), (p, s))
    QV_FORWARD(RegisterClient, (std::int32_t id), (id))
    QV_FORWARD(UnregisterClient, (std::int32_t id), (id))
    QV_FORWARD(Groups, (EditorObject * g), (g))
    QV_FORWARD(LoadingObjects, (EditorObject * o), (o))
    QV_FORWARD(LoadingObjectName, (EditorObject o, std::uint32_t id, std::string* n), (o, id, n))
    QV_FORWARD(GroupCount, (EditorObject g, std::int32_t* n), (g, n))
    QV_FORWARD(GroupAt, (EditorObject g, std::int32_t i, EditorObject* o), (g, i, o))
    QV_FORWARD(GroupByNumber, (EditorObject g, std::int32_t n, EditorObject* o), (g, n, o))
    QV_FORWARD(GroupNumber, (EditorObject g, std::int32_t* n), (g, n))
    QV_FORWARD(GroupName, (EditorObject g, std::string* n), (g, n))
    QV_FORWARD(GroupResources, (EditorObject g, EditorObject* o), (g, o))
    QV_FORWARD(GroupEvents, (EditorObject g, EditorObject* o), (g, o))
    QV_FORWARD(ResourceCount, (EditorObject r, std::int32_t* n), (r, n))
    QV_FORWARD(ResourceAt, (EditorObject r, std::int32_t i, EditorObject* o), (r, i, o))
    QV_FORWARD(ResourceById, (EditorObject r, std::uint32_t id, EditorObject* o), (r, id, o))
    QV_FORWARD(ResourceName, (EditorObject r, std::string* n), (r, n))
    QV_FORWARD(ResourceVolume, (EditorObject r, std::int32_t* v), (r, v))
    QV_FORWARD(PutResourceVolume, (EditorObject r, std::int32_t v), (r, v))
    QV_FORWARD(ResourceType, (EditorObject r, std::int32_t* t), (r, t))
    QV_FORWARD(ResourceNumber, (EditorObject r, std::int32_t* n), (r, n))
    QV_FORWARD(EventById, (EditorObject e, std::uint32_t id, EditorObject* o), (e, id, o))
    QV_FORWARD(EventName, (EditorObject e, std::string* n), (e, n))
#undef QV_FORWARD

private:
    // The file-backed project that all calls are passed to.
    CLcbProject m_lcb;
    int m_failAt;
};

// A first run counts the calls a clean Open and ReadGroups make. Then each of those calls is made
// to fail once in turn.
TEST_F(EditorFiles, AnEditorErrorAtAnyCallLeavesNoTreeAndAClosedLink) {
    // Open takes three calls; reading the groups of the project takes the rest.
    int total = 0;
    {
        auto automation = std::make_unique<FailingAutomation>(0);
        // A raw pointer is kept to read the count, and it is read while the link that owns the
        // automation is still alive.
        FailingAutomation* counter = automation.get();
        CEditorLink link(std::move(automation));
        ASSERT_EQ(link.Open(path), 0);
        ASSERT_EQ(link.ReadGroups(true, [](const std::string&, bool) {}).size(), 2u);
        total = counter->calls;
    }
    for (int failAt = 1; failAt <= total; ++failAt) {
        SCOPED_TRACE(failAt);
        CEditorLink link(std::make_unique<FailingAutomation>(failAt));
        // The failure fell inside Open; the link must stay closed.
        if (link.Open(path) != 0) {
            EXPECT_FALSE(link.IsOpen());
            continue;
        }
        std::string output;
        const EditorGroupTree tree = link.ReadGroups(true, [&](const std::string& text, bool) { output += text; });
        EXPECT_TRUE(tree.empty());
        EXPECT_FALSE(link.IsOpen());
        // A failed read must stop before the closing "Done" line.
        EXPECT_EQ(output.find("Done"), std::string::npos);
        std::string name;
        EXPECT_FALSE(link.ResourceName(0x10001, &name));
    }
}

}  // namespace

// The project document beside its file: settings changed through the settings mark
// the project modified, and the output text reaches an open Output viewer a line at
// a time.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "mixer/ResourceMixerViewerDoc.h"
#include "shell/QuorvelDoc.h"

namespace {

namespace fs = std::filesystem;

// Tabs that hold the Output viewer's text as a view would, and count what they were handed.
struct CountingTabs final : IViewerTabs {
    // Holds a reference to the document so that OpenViewer can read its whole output text. The
    // document must outlive these tabs, so the test detaches them with SetTabs(nullptr) before the
    // fixture resets the document.
    explicit CountingTabs(const CQuorvelDoc& document) : document(document) {}
    // A viewer counts as loaded exactly when OpenViewer has put its class in the set; no tab is
    // ever reported active.
    std::int32_t LoadedFlag(const std::string& viewClass) const override { return open.count(viewClass) ? 1 : 0; }
    bool IsActive(const std::string&) const override { return false; }
    // insert().second is true only the first time a class is opened, so reopening an open Output
    // view neither resets shown nor adds to handed.
    void OpenViewer(const std::string& viewClass) override {
        // A new Output view starts with the document's whole text.
        if (open.insert(viewClass).second && viewClass == QV_OUTPUT_VIEW_CLASS) ShowOutput(document.OutputText());
    }
    // Opening behind behaves like opening in front here, since IsActive never tells them apart.
    void OpenViewerBehind(const std::string& viewClass) override { OpenViewer(viewClass); }
    void SelectViewer(const std::string&) override {}
    void CloseAll() override { open.clear(); }
    bool StoreScreenState(int) override { return true; }
    // ShowOutput replaces the text and AppendOutput adds to it; both add their length to handed,
    // which is the quantity the test bounds.
    void ShowOutput(const std::string& text) override {
        shown = text;
        handed += text.size();
    }
    void AppendOutput(const std::string& text) override {
        shown += text;
        handed += text.size();
    }

    const CQuorvelDoc& document;
    std::set<std::string> open;
    // The text as a view would hold it after every call so far, compared with the document's own
    // output text.
    std::string shown;
    // Total characters passed in over all calls. A viewer that was re-sent the whole text on every
    // line would make this grow with the square of the line count.
    std::size_t handed = 0;
};

// Each test gets its own temporary folder, named by process id so that parallel runs do not
// collide, holding the key store file the document is built on.
struct Document : ::testing::Test {
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("document-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The store is created and declared before the document. Members are destroyed in reverse
        // order, so the document always goes first, and TearDown resets it explicitly before
        // removing the folder.
        store = std::make_unique<CKeyStore>((dir / "store.xml").string());
        document = std::make_unique<CQuorvelDoc>(*store);
        // Each test starts from a fresh new project, which the first test asserts is unmodified.
        document->OnNewDocument();
    }
    void TearDown() override {
        document.reset();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::unique_ptr<CKeyStore> store;
    std::unique_ptr<CQuorvelDoc> document;
};

TEST_F(Document, ChangedSettingsMarkTheProjectModifiedAndUnchangedOnesDoNot) {
    CProjectSettings& settings = document->Settings();
    ASSERT_FALSE(document->IsModified());
    struct Change {
        const char* what;
        std::function<void()> same;
        std::function<void()> changed;
    };
    // Each entry pairs a setter call that writes back the current value with one that writes a new
    // value. The "same" calls use "" and 0, so they rely on a new project having an empty LCB
    // file, an empty language and both read and write flags off.
    const Change changes[] = {
        {"port", [&] { settings.SetLocalPort(settings.LocalPort()); }, [&] { settings.SetLocalPort(13000); }},
        {"editor project", [&] { settings.SetLCBProjectFile(""); }, [&] { settings.SetLCBProjectFile("/p/rain.lcb"); }},
        {"language", [&] { settings.SetProjectLanguage(""); }, [&] { settings.SetProjectLanguage("fr"); }},
        {"read flag", [&] { settings.SetReadFromCueforge(0); }, [&] { settings.SetReadFromCueforge(1); }},
        {"write flag", [&] { settings.SetWriteToCueforge(0); }, [&] { settings.SetWriteToCueforge(1); }},
    };
    for (const Change& c : changes) {
        // Clearing the flag before each entry isolates it, so a change left by the previous
        // entry's "changed" call cannot satisfy this entry's expectations.
        document->SetModifiedFlag(false);
        c.same();
        EXPECT_FALSE(document->IsModified()) << c.what << " set to what it was";
        c.changed();
        EXPECT_TRUE(document->IsModified()) << c.what << " changed";
    }

    // A save and reopen checks that the new values survive a round trip and that reading them is
    // no modification. The test relies on the reference from Settings() staying valid across
    // OnOpenDocument.
    const std::string path = (dir / "saved.qvl").string();
    ASSERT_TRUE(document->OnSaveDocument(path));
    ASSERT_TRUE(document->OnOpenDocument(path));
    EXPECT_FALSE(document->IsModified()) << "settings read from a file are no change";
    EXPECT_EQ(settings.LocalPort(), 13000);
    EXPECT_EQ(settings.ProjectLanguage(), "fr");
}

// Who besides the engine may call back is kept with the project; a project file
// written before the setting existed opens with it off, and so does a new project.
TEST_F(Document, WhoMayCallBackIsKeptWithTheProjectAndOffUnlessSet) {
    CProjectSettings& settings = document->Settings();
    // A new project starts with an empty value, which the test treats as off.
    EXPECT_EQ(settings.AcceptCallbacksFrom(), "");
    const std::string before = (dir / "before.qvl").string();
    // before.qvl is saved while the setting is unset, and it is reused below as a file that lacks
    // the element.
    ASSERT_TRUE(document->OnSaveDocument(before));
    {
        std::ifstream in(before);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(text.find("AcceptCallbacksFrom"), std::string::npos) << "a project that never set it is written as before";
    }
    // Each refused value must leave the setting empty and the project unmodified, so a rejected
    // call has no side effect. "any" with a leading space being refused shows that input is
    // matched exactly, without trimming.
    for (const char* refused : {"10.1.2", "nobody", "0.0.0.0", " any"}) {
        document->SetModifiedFlag(false);
        EXPECT_FALSE(settings.SetAcceptCallbacksFrom(refused)) << refused;
        EXPECT_EQ(settings.AcceptCallbacksFrom(), "") << refused;
        EXPECT_FALSE(document->IsModified()) << refused;
    }
    // Each accepted value is saved to widened.qvl. before.qvl is then opened to show that a file
    // without the element resets the value to empty, and widened.qvl is opened to bring it back.
    for (const char* kept : {"any", "192.168.5.9"}) {
        ASSERT_TRUE(settings.SetAcceptCallbacksFrom(kept));
        EXPECT_TRUE(document->IsModified());
        const std::string path = (dir / "widened.qvl").string();
        ASSERT_TRUE(document->OnSaveDocument(path));
        ASSERT_TRUE(document->OnOpenDocument(before));
        EXPECT_EQ(settings.AcceptCallbacksFrom(), "") << "absent from the file: off";
        ASSERT_TRUE(document->OnOpenDocument(path));
        EXPECT_EQ(settings.AcceptCallbacksFrom(), kept);
    }
    // A new project clears the setting even though the previous project held a value.
    ASSERT_TRUE(document->OnNewDocument());
    EXPECT_EQ(settings.AcceptCallbacksFrom(), "") << "a new project is closed to others again";
}

// The demo project is opened from the source tree. Its LCB path resolves to the sample under sim,
// and the pane text marks read-only access with "(R)".
TEST_F(Document, TheDemoProjectReadsItsEditorProjectBesideIt) {
    ASSERT_TRUE(document->OnOpenDocument(QUORVEL_SOURCE_DIR "/demo/first-session.qvl"));
    ASSERT_TRUE(document->EditorLink()->IsOpen()) << document->EditorLink()->LastError();
    EXPECT_EQ(document->LcbPath(), QUORVEL_SOURCE_DIR "/sim/sample.lcb");
    EXPECT_EQ(document->EditorGroups().size(), 5u);
    EXPECT_EQ(document->EditorPaneText(), QUORVEL_SOURCE_DIR "/sim/sample.lcb (R)");
    ASSERT_TRUE(document->NameResolver());
    std::string name;
    EXPECT_TRUE(document->NameResolver()->EventName(0x20001, &name));
    EXPECT_EQ(name, "Step gravel");
    // The demo project switches on only the event logger, and that viewer's tab is loaded.
    EXPECT_EQ(document->SwitchedOn(), std::set<int>({VIEWER_EVENT_LOGGER}));
    EXPECT_EQ(document->Tabs().LoadedFlag("CEventLoggerView"), 1);

    // Settings applied with read access off close the link; on again, it opens with its log lines.
    document->Settings().SetWriteToCueforge(1);
    // Setting the write flag alone updates the pane text to "(RW)" without ApplyProjectSettings,
    // while opening or closing the link waits for ApplyProjectSettings.
    EXPECT_EQ(document->EditorPaneText(), QUORVEL_SOURCE_DIR "/sim/sample.lcb (RW)");
    document->Settings().SetWriteToCueforge(0);
    document->Settings().SetReadFromCueforge(0);
    document->ApplyProjectSettings();
    EXPECT_FALSE(document->EditorLink()->IsOpen());
    // With the link closed, the pane reads LCB NOT OPEN and the name resolver is null, so callers
    // of NameResolver() must check for null.
    EXPECT_EQ(document->EditorPaneText(), "LCB NOT OPEN");
    EXPECT_EQ(document->NameResolver(), nullptr);
    // Clearing the output first lets the rfind(…, 0) below act as a prefix test: with position 0
    // it only matches text that starts at the beginning.
    document->ClearOutput();
    document->Settings().SetReadFromCueforge(1);
    document->ApplyProjectSettings();
    EXPECT_TRUE(document->EditorLink()->IsOpen());
    EXPECT_EQ(document->OutputText().rfind("-------- Open Document With Cueforge  --------\r\n"
                                           "---------------------- Done ----------------------\r\n\r\n"
                                           "-------- Reading groups from Cueforge --------\r\n"
                                           "Resource Group : Ambience\r\n",
                                           0),
              0u)
        << document->OutputText();

    // A named LCB file that is not one says why.
    document->Settings().SetLCBProjectFile(QUORVEL_SOURCE_DIR "/README.md");
    // Pointing the LCB setting at a file that is not XML leaves the link closed, and the output
    // gets a line naming the file and the reason.
    document->ApplyProjectSettings();
    EXPECT_FALSE(document->EditorLink()->IsOpen());
    EXPECT_NE(document->OutputText().find("Cannot open the LCB file: " QUORVEL_SOURCE_DIR "/README.md: not an XML file"),
              std::string::npos)
        << document->OutputText();
}

// The display mode a strip added to the mixer now takes.
static EDisplayMode NewStripMode(CQuorvelDoc& document) {
    // Adds a preset with one line holding one resource to the mixer viewer document and returns
    // that resource's starting mode. The mode reflects the mixer zone state the current project
    // holds.
    auto* mixer = document.ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER);
    CResourceMixerPreset* preset = mixer->NewPreset();
    SMixerResource resource;
    resource.ulResourceId = 0x10001;
    return preset->AddResource(preset->AddLine(), resource)->DisplayMode();
}

TEST_F(Document, NewAndDemoMixersShowTheFaderAndASavedProjectKeepsItsZones) {
    EXPECT_EQ(NewStripMode(*document), DISPLAY_MODE_BOTH) << "a new project";
    ASSERT_TRUE(document->OnOpenDocument(QUORVEL_SOURCE_DIR "/demo/first-session.qvl"));
    EXPECT_EQ(NewStripMode(*document), DISPLAY_MODE_BOTH) << "the demo project";

    // A project saved with the fader hidden opens with it hidden; the next new one shows it.
    ASSERT_TRUE(document->OnNewDocument());
    // Toggling the mixer zone once in a new project hides the fader. A project saved in that state
    // must reopen with new strips in DISPLAY_MODE_PROPERTIES, while a new project in between must
    // not inherit it.
    document->ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER)->ToggleMixerZone();
    const std::string path = (dir / "cards-only.qvl").string();
    ASSERT_TRUE(document->OnSaveDocument(path));
    ASSERT_TRUE(document->OnNewDocument());
    EXPECT_EQ(NewStripMode(*document), DISPLAY_MODE_BOTH) << "a new project after one without the fader";
    ASSERT_TRUE(document->OnOpenDocument(path));
    EXPECT_EQ(NewStripMode(*document), DISPLAY_MODE_PROPERTIES) << "a saved project";
}

TEST_F(Document, AnOpenOutputViewerIsHandedEachLineOnce) {
    CountingTabs tabs(*document);
    document->SetTabs(&tabs);
    // Each line is 81 characters. The second AppendOutput argument is true on every hundredth
    // line, 20 times in all, so both forms of the call are exercised.
    const std::string line = std::string(80, 'x') + "\n";
    constexpr int kLines = 2000;
    for (int i = 0; i < kLines; ++i) document->AppendOutput(line, i % 100 == 0);
    // 2000 lines × 81 characters = 162000 characters held by the document.
    EXPECT_EQ(document->OutputText().size(), kLines * line.size());
    EXPECT_EQ(tabs.shown, document->OutputText()) << "the viewer shows the whole text";
    // The bound is twice the text, 324000. Re-handing the whole text after each line would total
    // 81 × 2000 × 2001 / 2 = 162081000.
    EXPECT_LE(tabs.handed, 2 * kLines * line.size()) << "what the viewer is handed grows with the text, not its square";
    // Clearing the document must reach the open viewer too, leaving shown empty.
    document->ClearOutput();
    EXPECT_EQ(tabs.shown, "");
    // Detaches the tabs before they leave scope, so the document is never left pointing at a
    // destroyed object when the fixture resets it.
    document->SetTabs(nullptr);
}

}  // namespace

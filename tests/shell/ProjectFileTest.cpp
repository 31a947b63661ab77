// The project document's file: what a new project's file holds and in which order,
// reading it back in either form, the messages for files it cannot use, viewer
// tabs, and saving that never destroys the previous file.

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "live/ObjectViewerDoc.h"
#include "live/VoiceListViewDoc.h"
#include "loggers/AtomicLoadingViewerDoc.h"
#include "loggers/EventLogger.h"
#include "loggers/ResourceLogger.h"
#include "shell/QuorvelDoc.h"
#include "support/RecordingPrompt.h"
#include "timeline/SessionTimelineDoc.h"

namespace {

namespace fs = std::filesystem;

// Unlike the Document fixture, the document also gets a CRecordingPrompt, whose shown list tells
// tests which messages the user would see and how many. SetUp does not start a project, so each
// test begins one or opens a file itself.
struct ProjectFile : ::testing::Test {
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("project-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        store = std::make_unique<CKeyStore>((dir / "store.xml").string());
        document = std::make_unique<CQuorvelDoc>(*store, &prompt);
    }
    void TearDown() override {
        document.reset();
        fs::remove_all(dir);
    }
    // Paths are joined under the per-test folder. Read and Write move whole files as raw bytes, so
    // binary files and deliberate truncations are kept exactly.
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Write(const std::string& path, const std::string& bytes) {
        // The temporary ofstream closes at the end of the statement, so the file is complete
        // before any later open.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A project whose every viewer document differs from a new one's.
    void MakeRichProject() {
        // Every setting and the touched viewer documents get non-default values, including
        // non-ASCII names, so a round trip that drops or mis-encodes any of them changes
        // SavedText.
        ASSERT_TRUE(document->OnNewDocument());
        document->Settings().SetLocalPort(13001);
        document->Settings().SetLCBProjectFile("/projects/rain.lcb");
        document->Settings().SetProjectLanguage("Français");
        document->Settings().SetReadFromCueforge(1);
        auto* events = document->ViewerDoc<CEventLoggerViewerDoc>(1);
        events->Columns().SaveLayout({{EVENT_COLUMN_TYPE, 90}, {EVENT_COLUMN_TIME, 61}});
        CFilter* filter = events->AddNewFilter();
        filter->SetName("Brücke");
        filter->SetDisplayOnlyFirstOccurrence(true);
        auto* descriptor = static_cast<CEventFilterDescriptor*>(filter->AddNewDescriptor());
        descriptor->SetName("plays");
        descriptor->SetType(FILTER_EXCLUDE);
        descriptor->m_eventType.Choose(1);
        events->SetCurrentFilter(filter);
        events->SetRefreshList(false);
        document->ViewerDoc<CResourceLoggerViewerDoc>(2)->Columns().SaveLayout({{2, 50}});
        auto* loaded = document->ViewerDoc<CAtomicLoadingViewerDoc>(8);
        loaded->SetAutoRefresh(true);
        loaded->SetRefreshInterval(3);
        loaded->AddNewFilter()->SetName("banks");
        document->ViewerDoc<CObjectViewerDoc>(10)->ObjectColumns().SaveLayout({{8, 200}, {0, 90}});
        document->ViewerDoc<CVoiceListViewDoc>(11)->Columns().SaveLayout({{9, 120}, {5, 80}, {0, 80}});
        // Two tabs are opened and the event logger is selected, so both the loaded and the active
        // flags differ from a new project's.
        document->Tabs().OpenViewer("CEventLoggerView");
        document->Tabs().OpenViewer("CObjectViewer");
        document->Tabs().SelectViewer("CEventLoggerView");
    }
    // The document as its XML file would hold it now.
    std::string SavedText() {
        // Each call overwrites snapshot.qvl with the document's current state.
        const std::string path = Path("snapshot.qvl");
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void. A failed save still returns whatever the file holds.
        EXPECT_TRUE(document->OnSaveDocument(path));
        return Read(path);
    }
    // The binary form of earlier versions, written from the document's current state.
    std::string LegacyBytes(const std::vector<int>& kinds, std::int32_t version = 1,
                            const std::string& magic = QV_LEGACY_MAGIC) {
        // Writes magic, version, settings, a count, then each kind followed by its viewer
        // document's archive, then loaded and active pairs for nine views. Magic and version are
        // parameters, so the refusal cases can corrupt just those.
        CLegacyArchiveWriter w;
        w.WriteString(magic);
        w.WriteInt32(version);
        w.WriteUInt32(static_cast<std::uint32_t>(document->Settings().LocalPort()));
        w.WriteString(document->Settings().LCBProjectFile());
        w.WriteString(document->Settings().ProjectLanguage());
        w.WriteInt32(document->Settings().ReadFromCueforge());
        w.WriteInt32(document->Settings().WriteToCueforge());
        w.WriteInt32(static_cast<std::int32_t>(kinds.size()));
        for (int kind : kinds) {
            w.WriteInt32(kind);
            // A kind that has no viewer document writes only its number. The "unknown kind" case
            // relies on this by passing kind 3, which is absent from a new project's kinds.
            if (CViewerDoc* doc = document->GetViewerDoc(kind)) doc->StoreArchive(w);
        }
        for (const char* view : {"CAtomicLoadingLoggerView", "CAtomicLoadingViewer", "CEventLoggerView",
                                 "CResourceLoggerView", "CResourceMixerView", "CPROPViewer", "CQuorvelLoggerView",
                                 "CObjectViewer", "CVoiceListView"}) {
            w.WriteInt32(document->Tabs().LoadedFlag(view));
            w.WriteInt32(document->Tabs().IsActive(view) ? 1 : 0);
        }
        // The bytes are returned as written, zero bytes included, ready for Write.
        return std::string(w.Bytes().begin(), w.Bytes().end());
    }
    // Recognises the state left after a failed open: the ten kinds of a new project in their
    // order, not modified, no LCB file, commander 4 and logger source 1 present, and at least one
    // connection record.
    bool IsFreshProject() const {
        return document->ViewerDocKinds() == std::vector<int>({6, 11, 10, 8, 7, 5, 2, 1, 9, 12}) &&
               !document->IsModified() && document->Settings().LCBProjectFile().empty() && document->GetCommander(4) &&
               document->GetLoggerSource(1) && document->Connections()->Count() >= 1;
    }

    fs::path dir;
    CRecordingPrompt prompt;
    std::unique_ptr<CKeyStore> store;
    std::unique_ptr<CQuorvelDoc> document;
};

TEST_F(ProjectFile, ANewProjectsFileHoldsMainThenTheViewerDocumentsThenTheTabFlags) {
    ASSERT_TRUE(document->OnNewDocument());
    EXPECT_EQ(document->ViewerDocKinds(), std::vector<int>({6, 11, 10, 8, 7, 5, 2, 1, 9, 12}));
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(SavedText().c_str()));
    const pugi::xml_node root = xml.document_element();
    EXPECT_STREQ(root.name(), "QUORVEL_CONFIG");
    std::vector<std::string> children;
    for (pugi::xml_node child : root.children()) children.push_back(child.name());
    // Main, an empty ViewerDocs, then one element per viewer document. The session timeline's
    // document is held back to the end, so a reader that predates it meets everything it knows
    // first.
    std::vector<std::string> expected = {"Main",
                                         "ViewerDocs",
                                         "CPROPViewerDoc",
                                         "CVoiceListViewDoc",
                                         "CObjectViewerDoc",
                                         "CAtomicLoadingViewerDoc",
                                         "CAtomicLoadingLoggerViewerDoc",
                                         "CResourceMixerViewerDoc",
                                         "CResourceLoggerViewerDoc",
                                         "CEventLoggerViewerDoc"};
    // The XML writes the tab pairs in a different view order from the binary form in LegacyBytes,
    // with CQuorvelLoggerView before CObjectViewer and CPROPViewer last.
    for (const char* view : {"CAtomicLoadingLoggerView", "CAtomicLoadingViewer", "CEventLoggerView",
                             "CResourceLoggerView", "CResourceMixerView", "CQuorvelLoggerView", "CObjectViewer",
                             "CVoiceListView", "CPROPViewer"}) {
        expected.push_back(std::string("loaded_") + view);
        expected.push_back(std::string("active_") + view);
    }
    expected.push_back("QuorvelSwitchedOn");  // ours, after everything an earlier reader knows
    // The session timeline's document and tab, after everything a Quorvel before it knows.
    for (const char* later : {"CSessionTimelineDoc", "loaded_CSessionTimelineView", "active_CSessionTimelineView"})
        expected.push_back(later);
    EXPECT_EQ(children, expected);
    std::vector<std::string> switchable;
    // Only these six views can be switched on, and each is written as "0" in a new project.
    for (pugi::xml_node value : root.child("QuorvelSwitchedOn").children()) {
        switchable.push_back(value.name());
        EXPECT_STREQ(value.text().as_string(), "0");
    }
    EXPECT_EQ(switchable, std::vector<std::string>({"CEventLoggerView", "CResourceLoggerView", "CPROPViewer",
                                                    "CAtomicLoadingLoggerView", "CObjectViewer", "CVoiceListView"}));
    std::vector<std::string> main;
    for (pugi::xml_node value : root.child("Main").children()) main.push_back(value.name());
    EXPECT_EQ(main, std::vector<std::string>({"m_lLocalQuorvelTCPPort", "m_csLCBProjectFile", "m_csProjectLanguage",
                                              "m_bReadFromCueforge", "m_bWriteToCueforge"}));
    // Each value carries a dt:dt type attribute; the port is written as i4.
    EXPECT_STREQ(root.child("Main").child("m_lLocalQuorvelTCPPort").attribute("dt:dt").value(), "i4");
    // ViewerDocs is written but left empty; the viewer documents are its siblings, not its
    // children.
    EXPECT_TRUE(root.child("ViewerDocs") && !root.child("ViewerDocs").first_child());
    // The nested sections must sit inside their viewer document, and the object viewer writes
    // MicroColumns before ObjectColumns.
    EXPECT_TRUE(root.child("CEventLoggerViewerDoc").child("CColumnViewerDoc").child("CFilteredViewerDoc"));
    EXPECT_TRUE(root.child("CObjectViewerDoc").child("MicroColumns").next_sibling("ObjectColumns"));
    EXPECT_TRUE(root.child("CVoiceListViewDoc").child("visibleCount"));
    // Saving leaves the project unmodified.
    EXPECT_FALSE(document->IsModified());
}

TEST_F(ProjectFile, BothFormsGiveBackEveryViewersState) {
    MakeRichProject();
    const std::string saved = SavedText();
    // Built from the rich state before anything is reopened, listing the seven kinds that
    // MakeRichProject can change.
    const std::string legacy = LegacyBytes({1, 2, 7, 8, 10, 11, 9});
    ASSERT_TRUE(document->OnOpenDocument(Path("snapshot.qvl")));
    // Opening the XML and saving it again reproduces the file byte for byte, so reading restores
    // every value the writer emits.
    EXPECT_EQ(SavedText(), saved);
    EXPECT_EQ(document->Settings().ProjectLanguage(), "Français");
    EXPECT_NE(saved.find("Fran\xC3\xA7" "ais"), std::string::npos) << "stored as UTF-8";
    auto* events = document->ViewerDoc<CEventLoggerViewerDoc>(1);
    ASSERT_TRUE(events->GetCurrentFilter());
    EXPECT_EQ(events->GetCurrentFilter()->GetName(), "Brücke");
    EXPECT_FALSE(events->RefreshList());

    // The binary form must restore the same state, down to the identical XML. This works because
    // the kinds left out of the list start as in a new project, and MakeRichProject changed none
    // of them.
    Write(Path("old.qvl"), legacy);
    ASSERT_TRUE(document->OnOpenDocument(Path("old.qvl"))) << prompt.Last();
    EXPECT_EQ(document->Settings().LocalPort(), 13001);
    EXPECT_EQ(SavedText(), saved);
    // Opening an earlier binary file shows no dialog.
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(ProjectFile, WhatAFileLacksTakesItsDefaultAndNamesMatchInAnyCase) {
    // A port other than the expected 12988 is set first, so the result shows that a file without a
    // port gets that value rather than keeping the current one.
    document->Settings().SetLocalPort(13000);
    // The root name is unknown, element names vary in case, one flag is not a number, one loaded
    // flag is negative and two active flags are set; each tests one rule of the reader.
    Write(Path("sparse.qvl"),
          "<anything><main><M_CSPROJECTLANGUAGE dt:dt='string' xmlns:dt='urn:schemas-microsoft-com:datatypes'>de"
          "</M_CSPROJECTLANGUAGE><m_bReadFromCueforge>seven</m_bReadFromCueforge></main>"
          "<loaded_CEventLoggerView>1</loaded_CEventLoggerView><active_CEventLoggerView>1</active_CEventLoggerView>"
          "<loaded_CVoiceListView>-5</loaded_CVoiceListView><ACTIVE_CVOICELISTVIEW>1</ACTIVE_CVOICELISTVIEW>"
          "<quorvelswitchedon><CVoiceListView>1</CVoiceListView><CEventLoggerView>0</CEventLoggerView>"
          "</quorvelswitchedon></anything>");
    ASSERT_TRUE(document->OnOpenDocument(Path("sparse.qvl")));
    EXPECT_EQ(document->Settings().LocalPort(), 12988);
    EXPECT_EQ(document->Settings().ProjectLanguage(), "de");
    EXPECT_EQ(document->Settings().ReadFromCueforge(), 0) << "not a number: the default";
    EXPECT_TRUE(document->Tabs().LoadedFlag("CEventLoggerView"));
    // A loaded value of -5 still counts as loaded.
    EXPECT_TRUE(document->Tabs().LoadedFlag("CVoiceListView"));
    EXPECT_TRUE(document->Tabs().IsActive("CVoiceListView")) << "the last active flag read wins";
    auto* events = document->ViewerDoc<CEventLoggerViewerDoc>(1);
    EXPECT_EQ(events->Columns().Order().size(), 9u) << "a missing element leaves the new project's columns";
    // Only the view whose value is 1 is switched on, found inside a container whose name differs
    // in case.
    EXPECT_EQ(document->SwitchedOn(), std::set<int>({VIEWER_VOICE_LIST}));
    EXPECT_FALSE(document->IsModified());
}

TEST_F(ProjectFile, TheTimelinesLanesAndZoomComeBackAndFilesWrittenBeforeItOpenWithItsDefaults) {
    MakeRichProject();
    // Taken before the timeline changes, and compared again after them to show the binary form
    // does not carry the timeline.
    const std::string legacy = LegacyBytes({1, 2, 7, 8, 10, 11, 9});
    auto* timeline = document->ViewerDoc<CSessionTimelineDoc>(VIEWER_SESSION_TIMELINE);
    ASSERT_TRUE(timeline);
    timeline->SetLaneVisible(TIMELINE_LANE_OBJECTS, false);
    timeline->MoveLane(TIMELINE_LANE_MARKERS, 0);
    // The span's ends are 2500 ms apart, with the live flag off; FromMs, SpanMs and Live report
    // these after reopening.
    timeline->SetSpan({1700000000000, 1700000002500, false});
    EXPECT_EQ(LegacyBytes({1, 2, 7, 8, 10, 11, 9}), legacy) << "the binary form has no place for the timeline";
    // Opened after the other tabs, the timeline becomes the active one, which IsActive confirms
    // after reopening.
    document->Tabs().OpenViewer("CSessionTimelineView");
    const std::vector<STimelineLaneSetting> lanes = timeline->Lanes();
    const std::string saved = SavedText();
    // A new document in between ensures every value below comes from the file, not from state left
    // behind.
    ASSERT_TRUE(document->OnNewDocument());
    ASSERT_TRUE(document->OnOpenDocument(Path("snapshot.qvl")));
    timeline = document->ViewerDoc<CSessionTimelineDoc>(VIEWER_SESSION_TIMELINE);
    EXPECT_EQ(timeline->Lanes(), lanes);
    EXPECT_EQ(timeline->SpanMs(), 2500);
    EXPECT_EQ(timeline->FromMs(), 1700000000000);
    EXPECT_FALSE(timeline->Live());
    EXPECT_TRUE(document->Tabs().LoadedFlag("CSessionTimelineView"));
    EXPECT_TRUE(document->Tabs().IsActive("CSessionTimelineView"));
    EXPECT_EQ(SavedText(), saved);

    // Files written before the timeline: the same file without its three elements,
    // the demo project and the binary form.
    pugi::xml_document xml;
    // Removing the three later elements makes the file a reader from before the timeline would
    // have written.
    ASSERT_TRUE(xml.load_string(saved.c_str()));
    for (const char* later : {"CSessionTimelineDoc", "loaded_CSessionTimelineView", "active_CSessionTimelineView"})
        ASSERT_TRUE(xml.document_element().remove_child(later));
    std::ostringstream before;
    xml.save(before);
    Write(Path("before.qvl"), before.str());
    Write(Path("old.qvl"), legacy);
    // Each older form must open without a prompt, with default lanes, live, an empty span, the
    // timeline tab closed and the project unmodified.
    for (const std::string& file : {Path("before.qvl"), std::string(QUORVEL_SOURCE_DIR "/demo/first-session.qvl"), Path("old.qvl")}) {
        SCOPED_TRACE(file);
        prompt.shown.clear();
        ASSERT_TRUE(document->OnOpenDocument(file)) << prompt.Last();
        EXPECT_TRUE(prompt.shown.empty());
        // The pointer is fetched again after each open rather than kept across opens.
        timeline = document->ViewerDoc<CSessionTimelineDoc>(VIEWER_SESSION_TIMELINE);
        ASSERT_TRUE(timeline);
        EXPECT_EQ(timeline->Lanes(), DefaultTimelineLanes());
        EXPECT_TRUE(timeline->Live());
        EXPECT_EQ(timeline->SpanMs(), QV_TIMELINE_EMPTY_SPAN_MS);
        EXPECT_FALSE(document->Tabs().LoadedFlag("CSessionTimelineView"));
        EXPECT_FALSE(document->IsModified());
    }
}

// What a Quorvel of before does with a later one's file: its reader finds the
// elements it knows by name and passes over the others, wherever they stand.
TEST_F(ProjectFile, ElementsTheReaderDoesNotKnowArePassedOver) {
    MakeRichProject();
    const std::string saved = SavedText();
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_string(saved.c_str()));
    pugi::xml_node root = xml.document_element();
    // Unknown elements are placed first in Main, before ViewerDocs, first inside a viewer
    // document, after a known column entry, among the tab flags and at the very end, so skipping
    // is checked wherever they stand.
    root.child("Main").prepend_child("m_lLaterSetting").text() = "5";
    pugi::xml_node later = root.insert_child_before("CLaterViewerDoc", root.child("ViewerDocs"));
    later.append_child("Lane").append_child("m_csName").text() = "later";
    root.child("CEventLoggerViewerDoc").prepend_child("m_nLater").text() = "7";
    pugi::xml_node voices = root.child("CVoiceListViewDoc");
    voices.insert_child_after("CLCLaterInfo", voices.child("CLCColumnInfo")).append_child("m_bIsVisible").text() = "0";
    root.insert_child_before("loaded_CLaterView", root.child("loaded_CEventLoggerView")).text() = "1";
    root.append_child("active_CLaterView").text() = "1";
    std::ostringstream text;
    xml.save(text);
    Write(Path("later.qvl"), text.str());
    ASSERT_TRUE(document->OnOpenDocument(Path("later.qvl"))) << prompt.Last();
    EXPECT_TRUE(prompt.shown.empty());
    // The event logger is still active, so the trailing unknown active_CLaterView did not take the
    // active flag, though the last active flag read otherwise wins.
    EXPECT_TRUE(document->Tabs().IsActive("CEventLoggerView"));
    EXPECT_EQ(SavedText(), saved) << "everything it knows, as it was; nothing else";
}

TEST_F(ProjectFile, ANewProjectKeepsThePortOfThePreviousOne) {
    ASSERT_TRUE(document->OnNewDocument());
    // A new project keeps the previous port, while the write flag returns to 0.
    document->Settings().SetLocalPort(13000);
    document->Settings().SetWriteToCueforge(1);
    ASSERT_TRUE(document->OnNewDocument());
    EXPECT_EQ(document->Settings().LocalPort(), 13000);
    EXPECT_EQ(document->Settings().WriteToCueforge(), 0);
}

TEST_F(ProjectFile, AFileThatIsNoProjectIsRefusedBeforeTheOpenProjectIsTouched) {
    MakeRichProject();
    const std::string kept = Path("kept.qvl");
    // kept.qvl is saved, then SavedText writes snapshot.qvl, then kept.qvl is saved again, so the
    // document's path is kept.qvl when the cases start.
    ASSERT_TRUE(document->OnSaveDocument(kept));
    const std::string before = SavedText();
    ASSERT_TRUE(document->OnSaveDocument(kept));
    // A folder bearing a project file's name gives the "is a folder" case.
    fs::create_directories(Path("folder.qvl"));
    struct Case {
        const char* what;
        std::string path;
        std::optional<std::string> bytes;  // none: the path is left as it is
        std::string message;
    };
    // Two binary files change only their magic or version, two files are neither form, and two
    // paths are missing or a folder. Each must produce exactly one message.
    const std::vector<Case> cases = {
        {"wrong magic", Path("bad.qvl"), LegacyBytes({1}, 1, "SOMEONE ELSE'S FILE"),
         "Invalid Quorvel file. This file was not created by Quorvel and cannot be used."},
        {"version 2", Path("bad.qvl"), LegacyBytes({1}, 2), "Don't support this Quorvel file version."},
        {"empty file", Path("bad.qvl"), "", "Invalid Quorvel file."},
        {"text", Path("bad.qvl"), "hello, world", "Invalid Quorvel file."},
        {"missing", Path("gone.qvl"), std::nullopt, "File not found: " + Path("gone.qvl")},
        {"a folder", Path("folder.qvl"), std::nullopt, Path("folder.qvl") + ": is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases without bytes write nothing, so the missing file stays missing and the folder
        // stays a folder.
        if (c.bytes) Write(c.path, *c.bytes);
        prompt.shown.clear();
        EXPECT_FALSE(document->OnOpenDocument(c.path));
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_NE(prompt.Last().find(c.message), std::string::npos) << prompt.Last();
        // After each refusal, the path, the open tabs and the saved text are those of kept.qvl, so
        // the refused file changed nothing.
        EXPECT_EQ(document->PathName(), kept);
        EXPECT_EQ(document->Tabs().LoadedFlag("CObjectViewer"), 1);
        EXPECT_EQ(SavedText(), before) << "the open project is unchanged";
        // Saving to kept.qvl again before the next case keeps PathName equal to it, whatever
        // SavedText did to the path.
        ASSERT_TRUE(document->OnSaveDocument(kept));
    }
}

TEST_F(ProjectFile, AFileThatFailsPartWayLeavesANewProjectWithThePortBefore) {
    ASSERT_TRUE(document->OnNewDocument());
    document->Settings().SetLocalPort(14000);  // written into the bad files below
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // With no kinds, the count is followed only by nine tab pairs of two four-byte words, 72
    // bytes, so the count occupies the 4 bytes that start 76 bytes from the end.
    std::string absurd = LegacyBytes({});
    absurd.replace(absurd.size() - 72 - 4, 4, std::string("\xFF\xFF\xFF\x7F", 4));  // the count of viewer blocks
    // Each file passes the header and then fails: kind 3 has no viewer document, the 90-byte cut
    // ends before the data does, and the count is rejected as damaged.
    const std::vector<Case> cases = {
        {"unknown kind", LegacyBytes({3}), "Unknown error. Cannot load the file."},
        {"cut short", LegacyBytes({1, 2}).substr(0, 90), "damaged or incomplete"},
        {"absurd count", absurd, "damaged or incomplete"},
    };
    // Set back after the files were written with 14000, so the check shows a failed open leaves
    // the port of the project before, not the file's.
    document->Settings().SetLocalPort(12988);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(Path("bad.qvl"), c.bytes);
        // The language change marks the project modified, so IsFreshProject's unmodified check
        // shows the failed open replaced it with a new project.
        document->Settings().SetProjectLanguage("left over");
        prompt.shown.clear();
        EXPECT_FALSE(document->OnOpenDocument(Path("bad.qvl")));
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_NE(prompt.Last().find(c.message), std::string::npos) << prompt.Last();
        EXPECT_TRUE(IsFreshProject());
        EXPECT_TRUE(document->PathName().empty());
        EXPECT_EQ(document->Settings().LocalPort(), 12988) << "the port of the project before, not the file's";
    }
}

TEST_F(ProjectFile, EveryPrefixOfAValidFileOpensOrIsRefusedCleanly) {
    MakeRichProject();
    const std::string xml = SavedText();
    const std::string legacy = LegacyBytes({1, 2, 7, 8, 10, 11, 9});
    // Holds the path the document should have; it is updated after every open, successful or not,
    // so each refusal is checked against the state just before it.
    std::string opened = document->PathName();
    for (const std::string* file : {&legacy, &xml}) {
        // Every prefix of the binary file; the XML file every 7 bytes and its last 64 one by one.
        for (std::size_t n = 0; n < file->size(); n += (file == &xml && n + 64 < file->size()) ? 7 : 1) {
            Write(Path("prefix.qvl"), file->substr(0, n));
            prompt.shown.clear();
            if (document->OnOpenDocument(Path("prefix.qvl"))) {
                opened = document->PathName();
            } else {
                // Refused before the open project was touched, or part-way with a new one left.
                ASSERT_TRUE(document->PathName() == opened || IsFreshProject()) << n;
                ASSERT_EQ(prompt.shown.size(), 1u) << n;
                opened = document->PathName();
            }
        }
    }
}

TEST_F(ProjectFile, AFailedSaveKeepsThePreviousFileAndTheModifiedFlag) {
    MakeRichProject();
    const std::string path = Path("kept.qvl");
    ASSERT_TRUE(document->OnSaveDocument(path));
    const std::string before = Read(path);
    // The changed language and the modified flag must both survive the failed save.
    document->Settings().SetProjectLanguage("changed");
    document->SetModifiedFlag();
    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    // The current limits are kept so they can be restored right after the save, leaving later
    // writes by the test and by gtest unlimited.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 256;  // the file system refuses anything longer
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool ok = document->OnSaveDocument(path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(ok);
    // The file is byte for byte what it was before the save, and no file named path + ".tmp" is
    // left beside it.
    EXPECT_EQ(Read(path), before);
    EXPECT_TRUE(document->IsModified());
    EXPECT_FALSE(prompt.Last().empty()) << "the user is told why";
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(ProjectFile, StatusAndOutputTexts) {
    ASSERT_TRUE(document->OnNewDocument());
    EXPECT_EQ(document->StatusText(), "Ready");
    // An empty message stamps the time onto "Ready", and a non-empty one stamps it onto the
    // message, as <hh:mm:ss>.
    document->SetStatusMessage("");
    EXPECT_TRUE(std::regex_match(document->StatusText(), std::regex("<\\d\\d:\\d\\d:\\d\\d> Ready")));
    document->SetStatusMessage("Saved");
    EXPECT_TRUE(std::regex_match(document->StatusText(), std::regex("<\\d\\d:\\d\\d:\\d\\d> Saved")));
    document->Tabs().OpenViewer("CEventLoggerView");
    // Appending output opens the Output tab when it is not open; once it is open, later appends
    // leave the selected tab alone.
    document->AppendOutput("one\r\n", false);
    EXPECT_TRUE(document->Tabs().LoadedFlag(QV_OUTPUT_VIEW_CLASS)) << "opened when not open";
    document->Tabs().SelectViewer("CEventLoggerView");
    document->AppendOutput("two\r\n", false);
    EXPECT_TRUE(document->Tabs().IsActive("CEventLoggerView")) << "an open Output tab is left alone";
    EXPECT_EQ(document->OutputText(), "one\r\ntwo\r\n");
    document->ClearOutput();
    EXPECT_EQ(document->OutputText(), "");
}

TEST_F(ProjectFile, AnArchiveWithoutTheRecordsKindOpensTheStoresListWithoutTheDefault) {
    ASSERT_TRUE(document->OnNewDocument());
    const std::string legacy = Path("no-records.qvl");
    // A binary file carrying only the event logger kind, so the connections kind is absent.
    Write(legacy, LegacyBytes({VIEWER_EVENT_LOGGER}));
    // The user removed every record: the store keeps an empty list when the project goes.
    CConnectionViewDoc* records = document->Connections();
    while (records->Count() > 0) records->RemoveRecord(0);
    // With the store's list emptied, opening a file that lacks the connections kind keeps the list
    // empty instead of adding a default record.
    ASSERT_TRUE(document->OnOpenDocument(legacy)) << prompt.Last();
    EXPECT_EQ(document->Connections()->Count(), 0u) << "an opened project adds no default record";

    // A record added to the store survives the next open, so the list comes from the store, not
    // from the file.
    document->Connections()->AppendRecord({"Studio", "10.0.0.5", "", "12987"});
    ASSERT_TRUE(document->OnOpenDocument(legacy)) << prompt.Last();
    ASSERT_EQ(document->Connections()->Count(), 1u);
    EXPECT_EQ(document->Connections()->GetRecord(0)->csName, "Studio");
    EXPECT_EQ(document->ViewerDoc<CResourceLoggerViewerDoc>(VIEWER_RESOURCE_LOGGER)->Columns().Order().size(),
              document->ViewerDoc<CResourceLoggerViewerDoc>(VIEWER_RESOURCE_LOGGER)->Columns().Count())
        << "the other kinds it lacks start as in a new project";
}

TEST_F(ProjectFile, SingleByteTextsOfEarlierFilesAreWindows1252) {
    ASSERT_TRUE(document->OnNewDocument());
    document->Settings().SetProjectLanguage("Fran\xC3\xA7" "ais \xE2\x82\xAC");  // "Français €" in UTF-8
    document->Settings().SetLCBProjectFile("/home/\xE6\x97\xA5\xE6\x9C\xAC/p.lcb");  // not in the code page
    const std::string bytes = LegacyBytes({});
    EXPECT_NE(bytes.find("Fran\xE7" "ais \x80"), std::string::npos) << "one byte a character, as the old files hold it";
    const std::string legacy = Path("old.qvl");
    Write(legacy, bytes);
    // Both settings are cleared, so the values read back can only come from the file.
    document->Settings().SetProjectLanguage("");
    document->Settings().SetLCBProjectFile("");

    // Reading back gives the original UTF-8 for both strings, including the path whose characters
    // the code page lacks.
    ASSERT_TRUE(document->OnOpenDocument(legacy));
    EXPECT_EQ(document->Settings().ProjectLanguage(), "Fran\xC3\xA7" "ais \xE2\x82\xAC");
    EXPECT_EQ(document->Settings().LCBProjectFile(), "/home/\xE6\x97\xA5\xE6\x9C\xAC/p.lcb");
    const std::string xml = Path("new.qvl");
    // Saved again as XML, the same text must appear as UTF-8 between element tags and reread
    // unchanged.
    ASSERT_TRUE(document->OnSaveDocument(xml));
    EXPECT_NE(Read(xml).find(">Fran\xC3\xA7" "ais \xE2\x82\xAC<"), std::string::npos) << "valid UTF-8 in the XML";
    ASSERT_TRUE(document->OnOpenDocument(xml));
    EXPECT_EQ(document->Settings().ProjectLanguage(), "Fran\xC3\xA7" "ais \xE2\x82\xAC");
}

TEST_F(ProjectFile, AProjectSavedWithNoColumnShownReopensWithNone) {
    ASSERT_TRUE(document->OnNewDocument());
    auto* events = document->ViewerDoc<CEventLoggerViewerDoc>(VIEWER_EVENT_LOGGER);
    const std::size_t defined = events->Columns().Count();
    ASSERT_GT(defined, 0u);
    // An empty layout leaves every column hidden.
    events->Columns().SaveLayout({});  // every column hidden
    const std::string path = Path("blank.qvl");
    ASSERT_TRUE(document->OnSaveDocument(path));
    const std::string legacy = Path("blank-old.qvl");
    Write(legacy, LegacyBytes({VIEWER_EVENT_LOGGER}));
    // Both forms must reopen with no visible column while every defined column still exists with
    // visibility 0, rather than falling back to the default layout as a file lacking the element
    // does.
    for (const std::string& file : {path, legacy}) {
        ASSERT_TRUE(document->OnOpenDocument(file)) << file;
        events = document->ViewerDoc<CEventLoggerViewerDoc>(VIEWER_EVENT_LOGGER);
        EXPECT_TRUE(events->Columns().Order().empty()) << file << ": the file's choice is kept";
        EXPECT_EQ(events->Columns().Count(), defined) << file << ": every column can still be shown";
        for (std::int32_t id = 0; id < static_cast<std::int32_t>(defined); ++id)
            EXPECT_EQ(events->Columns().Find(id)->m_bIsVisible, 0) << file << ", column " << id;
        EXPECT_FALSE(document->IsModified());
    }
}

// The budget is a later entry of Main, written only when set: a file of before opens
// without one, and one with it reads it from beside the project and says its faults.
TEST_F(ProjectFile, TheBudgetFileComesBackAndFilesWrittenBeforeItHaveNone) {
    ASSERT_TRUE(document->OnNewDocument());
    // Kept and later written as plain.qvl, a file with no budget entry.
    const std::string plain = SavedText();
    EXPECT_EQ(plain.find("m_csBudgetFile"), std::string::npos) << "a project without a budget is written as before";
    fs::create_directories(dir / "budgets");
    Write(Path("budgets/game.json"), "{\"version\": 1, \"maxVoicesAudible\": 4, \"forbiddenEvents\": [\"0x10\"]}");
    document->SetModifiedFlag(false);
    // A relative path, resolved against the folder of the project file when it is opened, as
    // BudgetPath shows below.
    document->Settings().SetBudgetFile("budgets/game.json");
    EXPECT_TRUE(document->IsModified());
    const std::string project = Path("with-budget.qvl");
    ASSERT_TRUE(document->OnSaveDocument(project));
    ASSERT_TRUE(document->OnNewDocument());
    EXPECT_EQ(document->Settings().BudgetFile(), "") << "a new project has none";
    EXPECT_EQ(document->Budget(), nullptr);

    ASSERT_TRUE(document->OnOpenDocument(project));
    EXPECT_EQ(document->Settings().BudgetFile(), "budgets/game.json");
    EXPECT_EQ(document->BudgetPath(), (dir / "budgets/game.json").lexically_normal().string())
        << "taken from the project's folder";
    // On failure the output text is printed, because faults in loading the budget are written
    // there.
    ASSERT_NE(document->Budget(), nullptr) << document->OutputText();
    EXPECT_EQ(document->Budget()->maxVoicesAudible, 4u);
    ASSERT_EQ(document->Budget()->forbiddenEvents.size(), 1u);
    EXPECT_EQ(document->Budget()->forbiddenEvents[0].id, 0x10u);
    // Loading the budget while opening does not mark the project modified.
    EXPECT_FALSE(document->IsModified());

    // Faults of form and names the editor project lacks (none is open) are said with
    // their place, and nothing is checked; the project opens all the same.
    struct Case {
        const char* text;
        const char* fault;
    };
    for (const Case& c : {Case{"{\"version\": 1, \"maxVoices\": 4}", "game.json:1:16: unknown key \"maxVoices\""},
                          Case{"{\"version\": 1,\n \"forbiddenEvents\": [\"Debug beep\"]}",
                               "game.json:2:22: no event \"Debug beep\" in the editor project"}}) {
        SCOPED_TRACE(c.text);
        Write(Path("budgets/game.json"), c.text);
        // Output and prompts are cleared each round, so the checks see only this open's messages.
        document->ClearOutput();
        prompt.shown.clear();
        ASSERT_TRUE(document->OnOpenDocument(project));
        EXPECT_EQ(document->Budget(), nullptr);
        EXPECT_NE(document->OutputText().find(c.fault), std::string::npos) << document->OutputText();
        EXPECT_NE(document->StatusText().find(c.fault), std::string::npos) << document->StatusText();
        EXPECT_TRUE(prompt.shown.empty()) << "no dialog stops a session for it";
    }
    // A file gone is a fault too, named.
    fs::remove(Path("budgets/game.json"));
    // A missing budget file is also reported by name in the output, and no budget is loaded.
    ASSERT_TRUE(document->OnOpenDocument(project));
    EXPECT_EQ(document->Budget(), nullptr);
    EXPECT_NE(document->OutputText().find("game.json"), std::string::npos);

    // The demo project and the earlier save without a budget both open with no budget file and no
    // budget; plain.qvl is written just before it is opened.
    for (const std::string& file : {std::string(QUORVEL_SOURCE_DIR "/demo/first-session.qvl"), Path("plain.qvl")}) {
        if (file == Path("plain.qvl")) Write(file, plain);
        ASSERT_TRUE(document->OnOpenDocument(file)) << file;
        EXPECT_EQ(document->Settings().BudgetFile(), "") << file;
        EXPECT_EQ(document->Budget(), nullptr) << file;
    }
}

}  // namespace

// The documents of the object viewer, the voice list and the atomic loading viewer:
// their cells, their layouts and the atomic loading viewer's refresh.

#include <gtest/gtest.h>

#include <map>

#include "live/ObjectViewerDoc.h"
#include "live/VoiceListViewDoc.h"
#include "loggers/AtomicLoadingViewerDoc.h"
#include "support/SavedForms.h"
#include "support/TestProject.h"

namespace {

// Column 0 shows the id as 0X plus eight uppercase hex digits, column 1 the signed type, and
// column 3 the position's second coordinate (-2.0). Numbers are shown with six decimals. Column 8
// shows "default" while m_ulRollOffPresent is 0, and any unknown column shows "N/A".
TEST(ObjectViewer, CellsAndRollOffTexts) {
    CNorvObjectRecord o;
    o.m_ulObjectId = 0x2A;
    o.m_lObjectType = -3;
    o.m_position = {1.5f, -2.0f, 0.25f};
    o.m_rValue2 = 4.0f;
    EXPECT_EQ(ObjectCellText(o, 0), "0X0000002A");
    EXPECT_EQ(ObjectCellText(o, 1), "-3");
    EXPECT_EQ(ObjectCellText(o, 3), "-2.000000");
    EXPECT_EQ(ObjectCellText(o, 6), "4.000000");
    EXPECT_EQ(ObjectCellText(o, 8), "default");
    EXPECT_EQ(ObjectCellText(o, 42), "N/A");
    o.m_ulRollOffPresent = 1;
    // The comma operator sets all four roll-off fields in one statement. In the text, C (65536)
    // shows as 1.00, D as 10.0, B (-1) as "dis." and A as 50.0.
    o.m_rRollOffA = 50.0f, o.m_rRollOffB = -1.0f, o.m_rRollOffC = 65536.0f, o.m_rRollOffD = 10.0f;
    EXPECT_EQ(ObjectCellText(o, 8), "1.00/10.0/dis./50.0");

    // m_second is set to 9s so that reading it by mistake in a checked column would fail. Columns
    // 1 to 3 are the position, column 5 is the front vector's y, and column 9 is the top vector's
    // z.
    CNorvMicro m;
    m.m_ulMicroId = 7;
    m.m_record.m_position = {1, 2, 3};
    m.m_record.m_second = {9, 9, 9};
    m.m_record.m_front = {0, 1, 0};
    m.m_record.m_top = {0, 0, 1};
    EXPECT_EQ(MicroCellText(m, 0), "0X00000007");
    EXPECT_EQ(MicroCellText(m, 3), "3.000000");
    EXPECT_EQ(MicroCellText(m, 5), "1.000000") << "Ny is the front vector's";
    EXPECT_EQ(MicroCellText(m, 9), "1.000000") << "Tz is the top vector's";
    EXPECT_EQ(MicroCellText(m, 10), "N/A");
}

// A fresh document has 10 micro columns and 9 object columns. Hiding every object column leaves
// the micro layout intact and marks the project modified. The XML form nests MicroColumns before
// ObjectColumns inside the document's element.
TEST(ObjectViewer, TheTwoLayoutsAreSeparateAndSavedInBothForms) {
    CTestProject project;
    CObjectViewerDoc doc;
    ASSERT_EQ(doc.Initialise(&project), 1);
    EXPECT_EQ(doc.MicroColumns().Order().size(), 10u);
    EXPECT_EQ(doc.ObjectColumns().Order().size(), 9u);
    doc.ObjectColumns().SaveLayout({});  // hide all object columns
    EXPECT_TRUE(doc.ObjectColumns().Order().empty());
    EXPECT_EQ(doc.MicroColumns().Order().size(), 10u);
    EXPECT_GT(project.nModified, 0);

    CObjectViewerDoc fromXml;
    fromXml.SetOwner(&project);
    std::string text;
    EXPECT_TRUE(DocXmlRoundTrip("objects.xml", doc, fromXml, &text));
    EXPECT_LT(text.find("<CObjectViewerDoc>"), text.find("<MicroColumns>"));
    EXPECT_LT(text.find("</MicroColumns>"), text.find("<ObjectColumns>"));
    EXPECT_LT(text.find("</ObjectColumns>"), text.find("</CObjectViewerDoc>"));
    EXPECT_TRUE(fromXml.ObjectColumns().Order().empty());
    EXPECT_EQ(fromXml.MicroColumns().Order().size(), 10u);
    CObjectViewerDoc fromBinary;
    EXPECT_TRUE(DocBinaryRoundTrip(doc, fromBinary, &project));
    EXPECT_TRUE(fromBinary.ObjectColumns().Order().empty());
    // The stored bytes are read twice. Truncated to 20 bytes, and in full with no owner, both give
    // the same result code 3.
    const std::vector<std::uint8_t> bytes = BinaryOf([&](CLegacyArchiveWriter& w) { doc.StoreArchive(w); });
    CLegacyArchiveReader shortReader(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 20));
    EXPECT_EQ(CObjectViewerDoc().LoadArchive(&project, shortReader), 3);
    CLegacyArchiveReader reader(bytes);
    EXPECT_EQ(CObjectViewerDoc().LoadArchive(nullptr, reader), 3);
}

// Builds a voice whose type and status vary while the ids, priority, instance and name stay fixed.
// The name length is set by hand to match the four characters of "rain".
CNorvVoiceRecord Voice(std::uint32_t type, std::uint32_t status) {
    CNorvVoiceRecord v;
    v.m_ulType = type;
    v.m_ulStatus = status;
    v.m_lVoiceId = 0x11;
    v.m_lPriority = 0x80;
    v.m_lInstance = 2;
    v.m_lResourceId = 0x20001;
    std::snprintf(v.m_szName, sizeof v.m_szName, "rain");
    v.m_ulNameLength = 4;
    return v;
}

// Type 1 shows as "Looping" and status 2 as "Virtual". Type 7 and status 3 have no text and show
// "N/A". Columns 0, 1 and 5 are hex ids, column 2 is decimal, and column 7 shows "False" here.
TEST(VoiceList, CellsRollOffAndResourceNames) {
    CNorvVoiceRecord v = Voice(1, 2);
    EXPECT_EQ(VoiceCellText(v, 0), "0X00000011");
    EXPECT_EQ(VoiceCellText(v, 1), "0X00000080");
    EXPECT_EQ(VoiceCellText(v, 2), "2");
    EXPECT_EQ(VoiceCellText(v, 3), "Looping");
    EXPECT_EQ(VoiceCellText(v, 4), "Virtual");
    EXPECT_EQ(VoiceCellText(v, 5), "0X00020001");
    EXPECT_EQ(VoiceCellText(v, 6), "default");
    EXPECT_EQ(VoiceCellText(v, 7), "False");
    EXPECT_EQ(VoiceCellText(v, 9), "rain");
    EXPECT_EQ(VoiceCellText(v, 10), "N/A");
    EXPECT_EQ(VoiceCellText(Voice(7, 3), 3), "N/A");
    EXPECT_EQ(VoiceCellText(Voice(7, 3), 4), "N/A");
    // In the roll-off text, 131072 shows as 2.00, 655360 as 10.0, -1 as "dis." and 3276800 as
    // 50.0, in the order RollOff1 to RollOff4.
    v.m_ulRollOffPresent = 1;
    v.m_lRollOff1 = 131072;   // word 10
    v.m_lRollOff2 = 655360;   // word 12
    v.m_lRollOff3 = -1;       // word 13
    v.m_lRollOff4 = 3276800;  // word 11
    EXPECT_EQ(VoiceCellText(v, 6), "2.00/10.0/dis./50.0");

    struct Names final : INameResolver {
        bool EventName(std::uint32_t, std::string*) override { return true; }
        // Only id 0x20001 gets a name. Any other id keeps the caller's string.
        bool ResourceName(std::uint32_t id, std::string* name) override {
            if (id == 0x20001) *name = "Rain loop";
            return true;
        }
        bool GroupName(std::uint32_t, std::string*) override { return true; }
        bool AtomicObjectName(std::uint32_t, std::string*) override { return true; }
    } names;
    CTestProject project;
    project.pResolver = &names;
    CVoiceListViewDoc doc;
    doc.Initialise(&project);
    // Ten identical rows are loaded. The resource name column stays empty until the project reads
    // from the editor.
    doc.SetVoices(std::vector<CNorvVoiceRecord>(10, v));
    EXPECT_EQ(doc.CellText(0, VOICE_COLUMN_RESOURCE_NAME), "") << "the project does not read from the editor";
    project.bReadsFromEditor = true;
    EXPECT_EQ(doc.CellText(0, VOICE_COLUMN_RESOURCE_NAME), "Rain loop");
    // SetVoices replaces the rows instead of appending: 3 remain. A row index past the end gives
    // an empty cell.
    doc.SetVoices(std::vector<CNorvVoiceRecord>(3, Voice(0, 1)));
    EXPECT_EQ(doc.Voices().size(), 3u);
    EXPECT_EQ(doc.CellText(5, 0), "") << "past the last row";
}

// The voice list has a single layout of 10 columns. Saving {6:120, 0:80} leaves the order 6 then
// 0, with width 120 for column 6, in both the XML and the binary form.
TEST(VoiceList, TheLayoutIsSavedInBothFormsAndResetForgetsTheVoices) {
    CTestProject project;
    CVoiceListViewDoc doc;
    ASSERT_EQ(doc.Initialise(&project), 1);
    EXPECT_EQ(doc.Columns().Order().size(), 10u);
    doc.Columns().SaveLayout({{6, 120}, {0, 80}});
    EXPECT_GT(project.nModified, 0);

    CVoiceListViewDoc fromXml;
    fromXml.SetOwner(&project);
    std::string text;
    EXPECT_TRUE(DocXmlRoundTrip("voices.xml", doc, fromXml, &text));
    EXPECT_NE(text.find("<CVoiceListViewDoc>"), std::string::npos);
    EXPECT_EQ(text.find("Columns>"), std::string::npos) << "the one layout is in the document's own element";
    CVoiceListViewDoc fromBinary;
    EXPECT_TRUE(DocBinaryRoundTrip(doc, fromBinary, &project));
    for (CVoiceListViewDoc* loaded : {&fromXml, &fromBinary}) {
        EXPECT_EQ(loaded->Columns().Order(), (std::vector<std::int32_t>{6, 0}));
        EXPECT_EQ(loaded->Columns().Find(6)->m_nWidth, 120);
    }
    const std::vector<std::uint8_t> bytes = BinaryOf([&](CLegacyArchiveWriter& w) { doc.StoreArchive(w); });
    CLegacyArchiveReader reader(bytes);
    // With no owner, loading the stored bytes gives result code 3.
    EXPECT_EQ(CVoiceListViewDoc().LoadArchive(nullptr, reader), 3) << "no owner";

    doc.SetVoices(std::vector<CNorvVoiceRecord>(2, Voice(0, 1)));
    // Reset clears the voices and the column layout alike.
    doc.Reset();
    EXPECT_TRUE(doc.Voices().empty());
    EXPECT_EQ(doc.Columns().Count(), 0u);
}

// The view's tree, as lines keyed by object id with their cells.
struct Tree final : ILoadedObjectTree {
    // Inserting an id that is already shown, updating one that is not, or deleting an absent one
    // fails the test. This checks that the refresh keeps tree and set in step.
    void InsertItem(CAtomicLoadingInfoContainer& r) override {
        ASSERT_FALSE(lines.count(r.ObjectId()));
        lines[r.ObjectId()] = LoadedObjectCellText(r, LOADED_COLUMN_OBJECT_NAME);
        ++inserts;
    }
    void UpdateItem(CAtomicLoadingInfoContainer& r) override {
        ASSERT_TRUE(lines.count(r.ObjectId()));
        ++updates;
    }
    void DeleteItem(std::uint32_t id) override { ASSERT_EQ(lines.erase(id), 1u); }
    // redrawOff is true only while redraw is switched off. The tests check that it is back on
    // after a refresh.
    void SetRedraw(bool on) override { redrawOff = !on; }
    std::map<std::uint32_t, std::string> lines;
    int inserts = 0, updates = 0;
    bool redrawOff = false;
};

// Each record gets data type 2 and 1 for each of the three counts, with only the id and size
// varying.
CLoadedSet Loaded(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> sizes) {
    CLoadedSet set;
    for (auto [id, size] : sizes)
        set[id].reset(new CAtomicLoadingInfoContainer(id, 2, 1, 1, 1, size));
    return set;
}

// Only id 2 passes the filter, so the unfiltered total is 100+200+300 = 600 and the filtered total
// is 200. The tree shows only id 2, named by its id because it has no name.
TEST(AtomicLoadingViewer, TotalsCountEveryObjectAndTheFilteredOnes) {
    CTestProject project;
    CAtomicLoadingViewerDoc doc;
    ASSERT_EQ(doc.Initialise(&project), 1);
    CFilter* filter = doc.AddNewFilter();
    auto* only = static_cast<CAtomicLoadingFilterDescriptor*>(filter->AddNewDescriptor());
    ASSERT_TRUE(only->SetObjectIdText("0X2"));
    doc.SetCurrentFilter(filter);

    CAtomicLoadingRefresh refresh;
    Tree tree;
    CLoadedSet set = Loaded({{1, 100}, {2, 200}, {3, 300}});
    refresh.Refresh(&set, doc.GetCurrentFilter(), tree);
    EXPECT_EQ(refresh.TotalText(), "Total Memory Usage (Bytes): 600");
    EXPECT_EQ(refresh.FilteredTotalText(), "Filtered Memory Usage (Bytes): 200");
    EXPECT_EQ(tree.lines, (std::map<std::uint32_t, std::string>{{2, "0X00000002"}})) << "unnamed: the id as name";
    EXPECT_FALSE(tree.redrawOff);

    // With no filter, ids 1 and 3 are inserted and id 2, already shown, is updated once.
    refresh.Refresh(&set, nullptr, tree);
    EXPECT_EQ(tree.lines.size(), 3u);
    EXPECT_EQ(tree.updates, 1) << "the line already shown is refilled";
    // Id 1 is removed from the set, so the next refresh deletes its line and the total drops to
    // 200+300 = 500.
    set.erase(1);
    refresh.Refresh(&set, nullptr, tree);
    EXPECT_FALSE(tree.lines.count(1)) << "gone from the engine's answer, gone from the tree";
    EXPECT_EQ(refresh.Total(), 500u);

    // Passing no set resets the totals to 0 but leaves the tree's lines in place.
    refresh.Refresh(nullptr, nullptr, tree);  // the commander is off
    EXPECT_EQ(tree.lines.size(), 2u);
    EXPECT_EQ(refresh.TotalText(), "Total Memory Usage (Bytes): 0");
}

// With first occurrence only, ids seen at the first refresh are hidden at the second. They still
// count in the total (10+20 = 30) but not in the filtered total.
TEST(AtomicLoadingViewer, FirstOccurrenceHoldsAcrossRefreshes) {
    CTestProject project;
    CAtomicLoadingViewerDoc doc;
    doc.Initialise(&project);
    CFilter* filter = doc.AddNewFilter();
    filter->SetDisplayOnlyFirstOccurrence(true);
    doc.SetCurrentFilter(filter);
    CAtomicLoadingRefresh refresh;
    Tree tree;
    CLoadedSet set = Loaded({{1, 10}, {2, 20}});
    refresh.Refresh(&set, filter, tree);
    EXPECT_EQ(tree.lines.size(), 2u);
    refresh.Refresh(&set, filter, tree);
    EXPECT_TRUE(tree.lines.empty()) << "seen at the first refresh, hidden at the next";
    EXPECT_EQ(refresh.Total(), 30u);
    EXPECT_EQ(refresh.FilteredTotal(), 0u);
}

TEST(AtomicLoadingViewer, CellsAndSavedForms) {
    // The constructor's third argument shows as the reference count (4) and its fourth as the load
    // count (2). This order differs from the wire order used elsewhere.
    CAtomicLoadingInfoContainer* r = new CAtomicLoadingInfoContainer(0x30000002, 0x30000000, 4, 2, 1, 4096);
    r->SetObjectName("Forest bank");
    EXPECT_EQ(LoadedObjectCellText(*r, LOADED_COLUMN_OBJECT_NAME), "Forest bank");
    EXPECT_EQ(LoadedObjectCellText(*r, LOADED_COLUMN_OBJECT_ID), "0X30000002");
    EXPECT_EQ(LoadedObjectCellText(*r, LOADED_COLUMN_DATA), "Sound Data");
    EXPECT_EQ(LoadedObjectCellText(*r, LOADED_COLUMN_REFERENCE_COUNT), "4");
    EXPECT_EQ(LoadedObjectCellText(*r, LOADED_COLUMN_LOAD_COUNT), "2");
    EXPECT_EQ(LoadedObjectCellText(*r, LOADED_COLUMN_MEMORY), "4096");
    EXPECT_EQ(LoadedObjectCellText(*r, 9), "N/A");
    r->Release();
    // 3 GiB: a signed format would show a negative size.
    r = new CAtomicLoadingInfoContainer(0x30000003, 0x30000000, 1, 1, 1, 0xC0000000u);
    EXPECT_EQ(LoadedObjectCellText(*r, LOADED_COLUMN_MEMORY), "3221225472");
    EXPECT_EQ(LoadedObjectCellText(*r, LOADED_COLUMN_TOTAL_MEMORY), "3221225472");
    r->Release();

    CTestProject project;
    CAtomicLoadingViewerDoc doc;
    doc.Initialise(&project);
    // Column 4 comes first in a fresh document's default order.
    EXPECT_EQ(doc.Columns().Order(), std::vector<std::int32_t>({4, 0, 1, 2, 3, 5, 6}));
    doc.SetAutoRefresh(true);
    // The refresh interval is clamped to 1..10: 0 and -5 become 1, 11 becomes 10, and 5 is kept.
    for (auto [asked, kept] : {std::pair{0, 1}, {11, 10}, {-5, 1}, {5, 5}}) {
        doc.SetRefreshInterval(asked);
        EXPECT_EQ(doc.RefreshInterval(), kept) << asked;
    }
    CAtomicLoadingViewerDoc back;
    EXPECT_TRUE(DocBinaryRoundTrip(doc, back, &project));
    EXPECT_TRUE(back.AutoRefresh());
    EXPECT_EQ(back.RefreshInterval(), 5);
    std::vector<std::uint8_t> other = BinaryOf([&](CLegacyArchiveWriter& w) { doc.StoreArchive(w); });
    // The byte 12 from the end is overwritten with 2. Loading then gives 2 instead of the 3 seen
    // elsewhere.
    other[other.size() - 12] = 2;  // the block's own version
    CLegacyArchiveReader otherReader(other);
    EXPECT_EQ(CAtomicLoadingViewerDoc().LoadArchive(&project, otherReader), 2);
}

}  // namespace

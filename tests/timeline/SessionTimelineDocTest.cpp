// The timeline's viewer document in the project file: its section written and read
// back, a project written before it (no section) and a section with nonsense, the
// lanes kept whole, the binary form unchanged, and when the project counts as changed.

#include <gtest/gtest.h>

#include "timeline/SessionTimelineDoc.h"

namespace {

// Counts only the calls that pass true: adding the bool adds 1 for true and 0 for false, so a call
// that clears the flag leaves nTimes unchanged.
struct Modified final : IModifiable {
    void SetModifiedFlag(bool modified) override { nTimes += modified; }
    int nTimes = 0;
};

// Writes another viewer's section ahead of the timeline's, so a read must find its own section
// among others. The inner braces end that section object before the document writes its own.
std::string Saved(CSessionTimelineDoc& document) {
    CConfigArchive archive(CConfigArchive::STORE);
    {
        CConfigSection other(archive, "CPROPViewerDoc");
        archive.WriteR4("m_orthoMoveScalerMouseWheelNormal", 0.5f);
    }
    document.SerializeXml(archive);
    return archive.Text();
}

// A parse failure is reported with EXPECT rather than ASSERT, so the document's own load result is
// still returned for the caller to compare with LOAD_OK.
int Read(const std::string& text, CSessionTimelineDoc* document) {
    CConfigArchive in(CConfigArchive::LOAD);
    EXPECT_TRUE(in.LoadText(text.data(), text.size()));
    return document->SerializeXml(in);
}

TEST(SessionTimelineDoc, LanesSpanAndLiveRoundTripThroughTheProjectsXml) {
    CSessionTimelineDoc document;
    // Changes every kind of setting away from the defaults: the voices lane is moved to the front,
    // the loading lane is hidden, and the second lane is 120 high.
    document.MoveLane(TIMELINE_LANE_VOICES, 0);
    document.SetLaneVisible(TIMELINE_LANE_LOADING, false);
    std::vector<STimelineLaneSetting> lanes = document.Lanes();
    lanes[1].nHeight = 120;
    document.SetLanes(lanes);
    // The span is 4000 ms wide and starts at a millisecond time that does not fit in 32 bits, so a
    // narrowing on save or load would show up below.
    document.SetSpan({1'765'000'000'000, 1'765'000'004'000, false});
    ASSERT_EQ(document.Lanes()[0].eLane, TIMELINE_LANE_VOICES);

    const std::string text = Saved(document);
    EXPECT_NE(text.find("CSessionTimelineDoc"), std::string::npos) << text;
    CSessionTimelineDoc reread;
    EXPECT_EQ(Read(text, &reread), LOAD_OK);
    EXPECT_EQ(reread.Lanes(), document.Lanes());
    EXPECT_EQ(reread.SpanMs(), 4000);
    EXPECT_EQ(reread.FromMs(), 1'765'000'000'000) << "past 32 bits";
    EXPECT_FALSE(reread.Live());
    // A saved view that is not live comes back exactly as stored, whatever session extent is
    // passed in; here the session is 100 s long and the span stays 4000 ms.
    const STimelineSpan span = reread.Span({1'765'000'000'000, 1'765'000'100'000, false});
    EXPECT_EQ(span, (STimelineSpan{1'765'000'000'000, 1'765'000'004'000, false}));

    // Live: the width alone is kept; the view starts at the session's newest second.
    document.SetSpan({5, 2005, true});
    CSessionTimelineDoc live;
    ASSERT_EQ(Read(Saved(document), &live), LOAD_OK);
    EXPECT_TRUE(live.Live());
    // Worked example: the saved live width is 2005 − 5 = 2000 ms, and the session's newest time is
    // 9500. Its second ends at 10000, so the span is 10000 − 2000 = 8000 to 10000, live.
    EXPECT_EQ(live.Span({1000, 9500, false}), (STimelineSpan{8000, 10000, true}));
}

TEST(SessionTimelineDoc, AProjectWithoutTheSectionOrWithNonsenseInItOpensWithWholeLanes) {
    // A project written before the timeline: other viewers' sections only.
    const std::string before =
        "<?xml version=\"1.0\"?><Quorvel><CPROPViewerDoc><m_orthoMoveScalerMouseWheelNormal dt:dt=\"r4\">0.5"
        "</m_orthoMoveScalerMouseWheelNormal></CPROPViewerDoc></Quorvel>";
    CSessionTimelineDoc document;
    // The events lane is hidden before the read, so the check below shows that a project without
    // the section puts the defaults back rather than keeping old state.
    document.SetLaneVisible(TIMELINE_LANE_EVENTS, false);
    EXPECT_EQ(Read(before, &document), LOAD_OK);
    EXPECT_EQ(document.Lanes(), DefaultTimelineLanes()) << "what the document held before is gone";
    EXPECT_TRUE(document.Live());
    EXPECT_EQ(document.SpanMs(), QV_TIMELINE_EMPTY_SPAN_MS);

    // Unknown and repeated lanes, a height out of range, a span that is no number.
    const std::string hostile =
        "<Quorvel><CSessionTimelineDoc><m_csSpanMs dt:dt=\"string\">12x</m_csSpanMs>"
        "<m_bLive dt:dt=\"i4\">0</m_bLive><m_nLanes dt:dt=\"i4\">4</m_nLanes>"
        "<Lane><m_csName dt:dt=\"string\">markers</m_csName><m_nHeight dt:dt=\"i4\">99999</m_nHeight></Lane>"
        "<Lane><m_csName dt:dt=\"string\">sonar</m_csName></Lane>"
        "<Lane><m_csName dt:dt=\"string\">markers</m_csName><m_bVisible dt:dt=\"i4\">0</m_bVisible></Lane>"
        "<Lane><m_csName dt:dt=\"string\">objects</m_csName><m_bVisible dt:dt=\"i4\">0</m_bVisible></Lane>"
        "</CSessionTimelineDoc></Quorvel>";
    // Expected outcome: the span "12x" is rejected and the empty span is used, while m_bLive 0 is
    // kept. The first markers lane is kept with its height clamped to the maximum. The unknown
    // sonar lane and the second markers lane are dropped, so that lane's hidden flag is ignored.
    // The hidden objects lane is kept. m_nLanes says 4, but only two lanes survive.
    CSessionTimelineDoc read;
    ASSERT_EQ(Read(hostile, &read), LOAD_OK);
    const std::vector<STimelineLaneSetting>& lanes = read.Lanes();
    ASSERT_EQ(lanes.size(), static_cast<std::size_t>(TIMELINE_LANE_COUNT)) << "each lane once";
    EXPECT_EQ(lanes[0], (STimelineLaneSetting{TIMELINE_LANE_MARKERS, true, QV_TIMELINE_LANE_MAX_HEIGHT}));
    EXPECT_EQ(lanes[1], (STimelineLaneSetting{TIMELINE_LANE_OBJECTS, false}));
    // Lanes that the section leaves out are added after the ones it lists, in default order and
    // shown; events comes first among them.
    EXPECT_EQ(lanes[2].eLane, TIMELINE_LANE_EVENTS) << "the missing ones follow, shown";
    EXPECT_TRUE(lanes[2].bVisible);
    EXPECT_EQ(read.SpanMs(), QV_TIMELINE_EMPTY_SPAN_MS);
    EXPECT_FALSE(read.Live());
}

TEST(SessionTimelineDoc, TheBinaryFormKeepsNothingAndOnlyRealChangesMarkTheProject) {
    CSessionTimelineDoc document;
    CLegacyArchiveWriter writer;
    document.StoreArchive(writer);
    // The binary archive gets no bytes at all, so the timeline's settings live only in the XML
    // section.
    EXPECT_TRUE(writer.Bytes().empty());

    Modified project;
    document.SetModifiedSink(&project);
    // Each of these three calls puts the document into the state it already has: the default
    // lanes, events already visible and events already first. None of them may reach the sink.
    document.SetLanes(DefaultTimelineLanes());
    document.SetLaneVisible(TIMELINE_LANE_EVENTS, true);
    document.MoveLane(TIMELINE_LANE_EVENTS, 0);
    EXPECT_EQ(project.nTimes, 0) << "nothing changed";
    document.MoveLane(TIMELINE_LANE_MARKERS, 0);
    EXPECT_EQ(project.nTimes, 1);
    document.SetSpan({1000, 61000, true});
    // Both live spans are 60000 ms wide. Only the start moves, and that does not count as a
    // change. The third span is 2000 ms wide, and that change to the width is what marks the
    // project.
    document.SetSpan({2000, 62000, true});
    EXPECT_EQ(project.nTimes, 1) << "a live view moving with the session is no change";
    document.SetSpan({2000, 4000, true});
    EXPECT_EQ(project.nTimes, 2) << "a zoom is";
}

}  // namespace

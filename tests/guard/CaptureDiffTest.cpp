/*
 * Builds scripted capture sessions, profiles each in a single read, and diffs two profiles.
 * CSessionScript collects events, resources, mixer changes, voice polls, loaded sets and a closing
 * lost connection. Profile writes the script into the fixture's folder and reads back an
 * SSessionProfile. DiffSessions then compares two profiles into SDiffLine entries, with ids seen
 * in one session only first and the rest ordered by change. Counted kinds are compared as rates
 * per minute of each session's own length.
 */
#include "guard/CaptureDiff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

#include "SessionCaptures.h"

namespace {

// A minute in milliseconds, used both as a session length and as the span records are spread over.
constexpr std::int64_t kMinute = 60000;

// A minute of a session: two events at one a second, a rarer one, a resource every
// other second, one mixer change, two voice polls and a loaded set peaking early.
CSessionScript SessionA() {
    CSessionScript s;
    s.Spread(CAPTURE_EVENT, 10, 60, kMinute).Spread(CAPTURE_EVENT, 11, 60, kMinute).Spread(CAPTURE_EVENT, 12, 5, kMinute);
    s.Spread(CAPTURE_RESOURCE, 100, 30, kMinute);
    s.Record(CAPTURE_MIXER_CHANGE, 0, {});
    // Two polls give audible 2 and 4, so the peak is 4 and the mean (2+4)/2 = 3; virtual 0 and 1
    // give a mean of 0.5.
    s.Voices(10000, 2, 0).Voices(50000, 4, 1);
    // 5000 ms holds 150 bytes. At 20000 ms object 5 is marked unloaded and adds nothing, so the
    // peak stays at 150, first reached at 5000 ms.
    s.Loaded(5000, {{1, 100}, {2, 50}}).Loaded(20000, {{1, 100}, {2, 50}, {5, 10, true}}).Loaded(40000, {{1, 100}});
    // The lost connection at kMinute ends the session, so its length is 60000 ms.
    s.Record(CAPTURE_CONNECTION, kMinute, {CAPTURE_LOST, 12987});
    return s;
}

// Two minutes of the same game changed: event 10, the resource and the mixer at the
// same pace, event 11 three times as often, 12 gone, 13 new, more voices, a bigger
// loaded set and an object failing to load twice.
CSessionScript SessionB() {
    CSessionScript s;
    s.Spread(CAPTURE_EVENT, 10, 120, 2 * kMinute).Spread(CAPTURE_EVENT, 11, 360, 2 * kMinute);
    s.Spread(CAPTURE_EVENT, 13, 4, 2 * kMinute);
    s.Spread(CAPTURE_RESOURCE, 100, 60, 2 * kMinute);
    s.Record(CAPTURE_MIXER_CHANGE, 0, {}).Record(CAPTURE_MIXER_CHANGE, kMinute, {});
    // Audible 6, 2 and 1 give a peak of 6 and a mean of 3; virtual is 3 at every poll.
    s.Voices(10000, 6, 3).Voices(50000, 2, 3).Voices(90000, 1, 3);
    // 5000 ms holds 400 bytes, and 30000 ms adds only an unloaded object. The peak is therefore
    // 400, made of objects 3 (300) and 1 (100).
    s.Loaded(5000, {{1, 100}, {3, 300}}).Loaded(30000, {{1, 100}, {3, 300}, {4, 500, true}}).Loaded(60000, {{1, 200}});
    s.Spread(CAPTURE_LOADING, 7, 2, 2 * kMinute, QV_LOADING_EVENT_LOAD_FAILED);
    s.Spread(CAPTURE_LOADING, 8, 3, 2 * kMinute, 4);  // loads that worked
    s.Record(CAPTURE_CONNECTION, 2 * kMinute, {CAPTURE_LOST, 12987});
    return s;
}

// One expected diff line: raw values a and b, per-minute rates only for rated kinds, and the
// change.
struct SExpected {
    EDiffWhat what;
    std::int64_t id;
    double a, b;
    std::optional<double> rateA, rateB;
    double change;
};

// Linear search by kind and id, returning null when no line matches.
const SDiffLine* Find(const std::vector<SDiffLine>& lines, EDiffWhat what, std::int64_t id) {
    for (const SDiffLine& line : lines)
        if (line.eWhat == what && line.llId == id) return &line;
    return nullptr;
}

using SessionProfileTest = GuardCaptureFolder;
using CaptureDiffTest = GuardCaptureFolder;

}  // namespace

TEST_F(SessionProfileTest, OnePassGivesLengthCountsLevelsAndThePeakLoadedSet) {
    CSessionScript scriptA = SessionA(), scriptB = SessionB();
    const SSessionProfile a = Profile(scriptA, "a.qvc");
    const SSessionProfile b = Profile(scriptB, "b.qvc");

    EXPECT_EQ(a.llFirstMs, CSessionScript::kStartMs);
    EXPECT_EQ(a.LengthMs(), kMinute);
    EXPECT_EQ(b.LengthMs(), 2 * kMinute);
    // Counts are totals over the whole capture, not rates.
    EXPECT_EQ(a.events, (std::unordered_map<std::int64_t, std::uint64_t>{{10, 60}, {11, 60}, {12, 5}}));
    EXPECT_EQ(b.resources, (std::unordered_map<std::int64_t, std::uint64_t>{{100, 60}}));
    EXPECT_EQ(a.ullMixerChanges, 1u);
    EXPECT_EQ(b.ullMixerChanges, 2u);
    // Only failed loads count, per object.
    EXPECT_TRUE(a.loadFailures.empty());
    EXPECT_EQ(b.loadFailures, (std::unordered_map<std::int64_t, std::uint64_t>{{7, 2}}));

    EXPECT_EQ(a.ullVoicePolls, 2u);
    EXPECT_EQ(a.llPeakAudible, 4);
    EXPECT_DOUBLE_EQ(a.MeanAudible(), 3.0);
    EXPECT_EQ(a.llPeakVirtual, 1);
    EXPECT_DOUBLE_EQ(a.MeanVirtual(), 0.5);
    EXPECT_EQ(b.llPeakAudible, 6);
    EXPECT_DOUBLE_EQ(b.MeanAudible(), 3.0);
    EXPECT_DOUBLE_EQ(b.MeanVirtual(), 3.0);

    // An unloaded object holds no bytes; the peak is when it was first reached.
    EXPECT_EQ(a.llPeakLoadedBytes, 150);
    // The peak time is the first poll that reached the peak, not a later equal one.
    EXPECT_EQ(a.llPeakLoadedMs, CSessionScript::kStartMs + 5000);
    EXPECT_EQ(a.peakObjects, (std::vector<SProfileObject>{{1, 100}, {2, 50}}));
    EXPECT_EQ(b.llPeakLoadedBytes, 400);
    EXPECT_EQ(b.peakObjects, (std::vector<SProfileObject>{{3, 300}, {1, 100}}));
}

TEST_F(SessionProfileTest, ThePeakKeepsTheBiggestObjectsBiggestFirst) {
    CSessionScript script;
    std::vector<CSessionScript::SLoaded> objects;
    // Sizes in no order, two of one size at the cut (the lower id stays), and an
    // unloaded giant that holds nothing.
    for (std::int64_t id = 1; id <= 12; ++id)
        objects.push_back({id, static_cast<std::uint32_t>((id * 7) % 13) * 10});
    objects.push_back({13, 50});
    objects.push_back({14, 100000, true});
    // The polls at 0 ms (10 bytes) and 2000 ms (500 bytes) stay below 830, so the 1000 ms set is
    // the peak.
    script.Loaded(0, {{1, 10}}).Loaded(1000, objects).Loaded(2000, {{1, 500}});
    const SSessionProfile p = Profile(script, "top.qvc");

    EXPECT_EQ(p.llPeakLoadedBytes, 780 + 50);
    EXPECT_EQ(p.llPeakLoadedMs, CSessionScript::kStartMs + 1000);
    std::vector<SProfileObject> expected;
    for (std::int64_t id = 1; id <= 13; ++id) expected.push_back({id, id == 13 ? 50 : ((id * 7) % 13) * 10});
    // Expected order is bytes descending, with the lower id first on a tie.
    std::sort(expected.begin(), expected.end(), [](const SProfileObject& x, const SProfileObject& y) {
        return x.llBytes != y.llBytes ? x.llBytes > y.llBytes : x.llId < y.llId;
    });
    expected.resize(QV_PROFILE_PEAK_OBJECTS);
    EXPECT_EQ(p.peakObjects, expected);
}

TEST_F(SessionProfileTest, ACutCaptureGivesWhatWasReadAndSaysWhatWasLost) {
    CSessionScript script = SessionA();
    const SSessionProfile whole = Profile(script, "whole.qvc");
    EXPECT_EQ(whole.csLoss, "");
    const std::filesystem::path path = dir / "whole.qvc";
    // Dropping the last three bytes breaks the final record. The profile therefore counts one
    // record fewer, yet its events still match.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 3);
    std::ifstream in(path, std::ios::binary);
    SSessionProfile cut;
    std::string error;
    ASSERT_TRUE(ProfileCapture(in, &cut, &error)) << error;
    EXPECT_NE(cut.csLoss.find("cut"), std::string::npos) << cut.csLoss;
    EXPECT_EQ(cut.ullRecords + 1, whole.ullRecords);
    EXPECT_EQ(cut.events, whole.events);

    // A stream that is not a capture fails outright and gives an error text, instead of a partial
    // profile.
    std::istringstream notACapture("not a capture at all");
    EXPECT_FALSE(ProfileCapture(notACapture, &cut, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(CaptureDiffTest, LinesComeMostChangedFirstWithIdsOfOneSessionOnTop) {
    CSessionScript scriptA = SessionA(), scriptB = SessionB();
    const SSessionProfile a = Profile(scriptA, "a.qvc");
    const SSessionProfile b = Profile(scriptB, "b.qvc");
    const std::vector<SDiffLine> lines = DiffSessions(a, b);

    // Rates are a minute of each session's own length.
    const SExpected expected[] = {
        {EDiffWhat::Event, 12, 5, 0, 5, 0, 1},
        {EDiffWhat::Event, 13, 0, 4, 0, 2, 1},
        {EDiffWhat::LoadFailures, 7, 0, 2, 0, 1, 1},
        {EDiffWhat::Event, 11, 60, 360, 60, 180, 2.0 / 3},
        {EDiffWhat::Event, 10, 60, 120, 60, 60, 0},
        {EDiffWhat::Resource, 100, 30, 60, 30, 30, 0},
        {EDiffWhat::Mixer, 0, 1, 2, 1, 1, 0},
        {EDiffWhat::Voices, DIFF_PEAK_AUDIBLE, 4, 6, {}, {}, 1.0 / 3},
        {EDiffWhat::Voices, DIFF_MEAN_AUDIBLE, 3, 3, {}, {}, 0},
        {EDiffWhat::Voices, DIFF_PEAK_VIRTUAL, 1, 3, {}, {}, 2.0 / 3},
        {EDiffWhat::Voices, DIFF_MEAN_VIRTUAL, 0.5, 3, {}, {}, 5.0 / 6},
        {EDiffWhat::Loaded, QV_DIFF_PEAK_LOADED_ID, 150, 400, {}, {}, 0.625},
        // The objects of the peaks rank with the peak.
        {EDiffWhat::Loaded, 1, 100, 100, {}, {}, 0.625},
        {EDiffWhat::Loaded, 2, 50, 0, {}, {}, 0.625},
        {EDiffWhat::Loaded, 3, 0, 300, {}, {}, 0.625},
        {EDiffWhat::Length, 0, 60000, 120000, {}, {}, 0.5},
    };
    ASSERT_EQ(lines.size(), std::size(expected));
    for (const SExpected& e : expected) {
        SCOPED_TRACE(std::string(DiffWhatKey(e.what)) + " " + std::to_string(e.id));
        const SDiffLine* line = Find(lines, e.what, e.id);
        ASSERT_TRUE(line);
        EXPECT_DOUBLE_EQ(line->a, e.a);
        EXPECT_DOUBLE_EQ(line->b, e.b);
        // Delta is b minus a on the raw values, not on rates.
        EXPECT_DOUBLE_EQ(line->Delta(), e.b - e.a);
        EXPECT_EQ(line->bRated, e.rateA.has_value());
        if (e.rateA) {
            EXPECT_DOUBLE_EQ(line->dRatePerMinuteA, *e.rateA);
            EXPECT_DOUBLE_EQ(line->dRatePerMinuteB, *e.rateB);
        }
        EXPECT_NEAR(line->dChange, e.change, 1e-12);
    }

    // The three ids seen in one session only, then by change, biggest first.
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].bOnlyInOne, i < 3) << i;
    // Past the one-session ids, change never rises down the list; its highest is meanVirtual at
    // 5/6.
    for (std::size_t i = 4; i < lines.size(); ++i) EXPECT_GE(lines[i - 1].dChange, lines[i].dChange) << i;
    EXPECT_EQ(lines[3].csName, "meanVirtual");
    // The peak's objects right after it.
    const auto peak = std::find_if(lines.begin(), lines.end(), [](const SDiffLine& l) {
        return l.eWhat == EDiffWhat::Loaded && l.llId == QV_DIFF_PEAK_LOADED_ID;
    });
    ASSERT_LE(peak + 4, lines.end());
    for (auto object = peak + 1; object != peak + 4; ++object) {
        EXPECT_EQ(object->eWhat, EDiffWhat::Loaded);
        EXPECT_NE(object->llId, QV_DIFF_PEAK_LOADED_ID);
    }

    // --top cuts the same order.
    const std::vector<SDiffLine> top = DiffSessions(a, b, 5);
    ASSERT_EQ(top.size(), 5u);
    for (std::size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[i].eWhat, lines[i].eWhat);
        EXPECT_EQ(top[i].llId, lines[i].llId);
    }
}

TEST_F(CaptureDiffTest, ASessionAgainstItselfChangesNothing) {
    CSessionScript script = SessionB();
    const SSessionProfile b = Profile(script, "b.qvc");
    // Diffing a profile with itself gives zero change on every line, and no line is marked as seen
    // in one session only.
    for (const SDiffLine& line : DiffSessions(b, b)) {
        SCOPED_TRACE(std::string(DiffWhatKey(line.eWhat)) + " " + std::to_string(line.llId));
        EXPECT_FALSE(line.bOnlyInOne);
        EXPECT_EQ(line.dChange, 0.0);
        EXPECT_EQ(line.Delta(), 0.0);
    }
}

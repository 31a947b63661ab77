/*
 * Checks Judge on hand-built facts. The base set describes a sound playing well, and each table
 * case changes it to raise one reason, several reasons, or leave facts missing. Each case is then
 * checked for the verdict's kind, its reason text and its deciding step, and each step's state is
 * checked against that verdict. When several reasons hold, the table fixes which one wins. Further
 * tests check each step's evidence text and seen time, the texts given for missing sources or
 * steps the subject does not reach, the data step's failure text, and the names given to the
 * enums.
 */
#include <gtest/gtest.h>

#include <functional>

#include "inspector/LocalClock.h"
#include "inspector/SoundVerdict.h"

namespace {

// One decibel in the facts' volume units: -6 * kDb prints as -6.0 dB.
constexpr std::int32_t kDb = 65536;

// A loop playing well: an event fired it, its data is loaded, one audible voice,
// in the mixer's preset at -6 dB, its object within hearing.
SInspectionFacts Playing() {
    // The values are positional. The event fired 3 times by Door and Player, last at 12:03:04.250.
    // There were three starts at -6 dB, with the editor also at -6 dB. The data is loaded with 2
    // references and 3 MB. One voice is audible and streaming at priority 0x20, with 12 audible in
    // all. The module is in preset Ambience at -6 dB on a line at -3 dB. Door is 12 m away, with
    // roll-off 5, 20, 50 and 2 paths.
    SInspectionFacts facts;
    facts.subject = {7, 3, "Rain loop"};
    facts.llNowMs = LocalMs(12, 3, 10);
    facts.events = SEventFacts{3, {"Door", "Player"}, LocalMs(12, 3, 4, 250)};
    facts.resource = SResourceFacts{3, LocalMs(12, 3, 4, 251), -6 * kDb, -6 * kDb};
    facts.data = SDataFacts{EDataLoadState::Loaded, 2, 3 * 1024 * 1024,
                            SDataChangeFact{EDataChange::Load, LocalMs(12, 0, 0, 5)}, std::nullopt};
    facts.voices = SVoicesFacts{LocalMs(12, 3, 9), {{true, 0x20, true}}, 12};
    facts.mix = SMixFacts{true, "Ambience", false, std::nullopt, -6 * kDb, -3 * kDb};
    facts.scene = SSceneFacts{LocalMs(12, 3, 9), {{0, "Door", 12.0, {5.0, 20.0, 50.0}, 2}}};
    return facts;
}

// A mute only counts while bInPreset holds, as the "muted outside the preset" case shows.
void Mute(SInspectionFacts& f) { f.mix->bMuted = true; }
void Virtual(SInspectionFacts& f) {
    // There are two voices and neither is audible, so the subject's voice is virtual. The reason
    // prints priority 0x10 and the 64 voices audible in all.
    f.voices->voices = {{false, 0x08, false}, {false, 0x10, false}};
    f.voices->ulAudibleInAll = 64;
}
// 52 m is beyond the 50 m limit that Door's roll-off list gives.
void FarAway(SInspectionFacts& f) { f.scene->objects[0].distanceToMicro = 52.0; }
void Unloaded(SInspectionFacts& f) {
    f.data->eState = EDataLoadState::Unloaded;
    // An unload at 12:03:04.999 prints as 12:03:04 in the reason, but with its milliseconds in the
    // data step.
    f.data->lastChange = SDataChangeFact{EDataChange::Unload, LocalMs(12, 3, 4, 999)};
}
// No recent event, no firing object and no voice: nothing is playing.
void Quiet(SInspectionFacts& f) {
    f.events->ulCountLast10s = 0;
    f.events->objects.clear();
    f.voices->voices.clear();
}

// One row of the table: a name for the trace, the change to Playing(), and the expected kind,
// reason and deciding step, which is empty when the verdict is audible.
struct SVerdictCase {
    const char* name;
    std::function<void(SInspectionFacts&)> change;
    EVerdictKind kind;
    const char* reason;
    std::optional<EInspectStep> step;
};

// Each reason alone, then reasons together (the first in the documented order wins),
// then facts missing.
const SVerdictCase kCases[] = {
    {"everything fine", [](SInspectionFacts&) {}, EVerdictKind::Audible, "audible", std::nullopt},
    {"muted", Mute, EVerdictKind::Silent, "silent: muted in preset 'Ambience'", EInspectStep::Mix},
    {"another soloed", [](SInspectionFacts& f) { f.mix->soloedOther = "Rain loop"; }, EVerdictKind::Silent,
     "silent: 'Rain loop' is soloed", EInspectStep::Mix},
    {"virtual", Virtual, EVerdictKind::Silent, "silent: voice virtual (priority 0x10, 64 voices audible)",
     EInspectStep::Voice},
    {"beyond hearing", FarAway, EVerdictKind::Silent, "silent: beyond the inaudible distance (52.0 m > 50.0 m)",
     EInspectStep::Scene},
    {"data unloaded", Unloaded, EVerdictKind::Silent, "silent: data unloaded at 12:03:04", EInspectStep::Data},
    // Its starts failing since it was unloaded: the unload is the reason.
    {"data unloaded, loads failed since",
     [](SInspectionFacts& f) {
         Unloaded(f);
         f.data->lastFailureMs = LocalMs(12, 3, 9, 500);
     },
     EVerdictKind::Silent, "silent: data unloaded at 12:03:04", EInspectStep::Data},
    {"data failed",
     [](SInspectionFacts& f) {
         f.data->eState = EDataLoadState::Failed;
         f.data->lastChange = SDataChangeFact{EDataChange::Failure, LocalMs(9, 8, 7, 6)};
     },
     EVerdictKind::Silent, "silent: data failed to load at 09:08:07", EInspectStep::Data},
    {"no event", Quiet, EVerdictKind::NotPlaying, "not playing: no event for it in 10 s", EInspectStep::Event},
    // A loop started long ago still plays: no recent event is no reason.
    {"loop without a recent event", [](SInspectionFacts& f) { f.events->ulCountLast10s = 0; }, EVerdictKind::Audible,
     "audible", std::nullopt},
    // The mixer acts only on its preset's resources.
    {"muted outside the preset",
     [](SInspectionFacts& f) {
         Mute(f);
         f.mix->bInPreset = false;
     },
     EVerdictKind::Audible, "audible", std::nullopt},
    {"one object of two in hearing",
     [](SInspectionFacts& f) {
         f.scene->objects.push_back({0, "Far", 80.0, {10.0, 60.0}, 0});
         Virtual(f);
     },
     EVerdictKind::Silent, "silent: voice virtual (priority 0x10, 64 voices audible)", EInspectStep::Voice},
    {"not started, events unknown",
     [](SInspectionFacts& f) {
         // With the event facts gone, no voice and no start in ten seconds make the resource step
         // the reason.
         f.events.reset();
         f.voices->voices.clear();
         f.resource->ulStartsLast10s = 0;
     },
     EVerdictKind::NotPlaying, "not playing: not started in 10 s", EInspectStep::Resource},
    // Nobody asked for it: its data being unloaded is not the reason.
    {"not started and unloaded, events unknown",
     [](SInspectionFacts& f) {
         f.events.reset();
         f.voices->voices.clear();
         f.resource->ulStartsLast10s = 0;
         Unloaded(f);
     },
     EVerdictKind::NotPlaying, "not playing: not started in 10 s", EInspectStep::Resource},
    // A start refused for want of its data: asked for, and the unload is the reason.
    {"not started for want of its data, events unknown",
     [](SInspectionFacts& f) {
         f.events.reset();
         f.voices->voices.clear();
         f.resource->ulStartsLast10s = 0;
         Unloaded(f);
         f.data->lastFailureMs = LocalMs(12, 3, 9, 500);
     },
     EVerdictKind::Silent, "silent: data unloaded at 12:03:04", EInspectStep::Data},
    {"soloed outside the preset",
     [](SInspectionFacts& f) {
         f.mix->soloedOther = "Rain loop";
         f.mix->bInPreset = false;
     },
     EVerdictKind::Audible, "audible", std::nullopt},
    {"started, then ended", [](SInspectionFacts& f) { f.voices->voices.clear(); }, EVerdictKind::NotPlaying,
     "not playing: no voice plays it", EInspectStep::Voice},
    {"distance before virtual",
     [](SInspectionFacts& f) {
         // With both a virtual voice and a distance beyond hearing, the scene step wins over the
         // voice step.
         Virtual(f);
         FarAway(f);
     },
     EVerdictKind::Silent, "silent: beyond the inaudible distance (52.0 m > 50.0 m)", EInspectStep::Scene},
    {"mute before distance and virtual",
     [](SInspectionFacts& f) {
         Virtual(f);
         FarAway(f);
         Mute(f);
     },
     EVerdictKind::Silent, "silent: muted in preset 'Ambience'", EInspectStep::Mix},
    {"data before mute",
     [](SInspectionFacts& f) {
         Mute(f);
         Unloaded(f);
     },
     EVerdictKind::Silent, "silent: data unloaded at 12:03:04", EInspectStep::Data},
    {"no event before data",
     [](SInspectionFacts& f) {
         // Together with the cases above, the winning order is: no event, then data, then mute or
         // solo, then distance, then a virtual voice.
         Unloaded(f);
         Quiet(f);
     },
     EVerdictKind::NotPlaying, "not playing: no event for it in 10 s", EInspectStep::Event},
    {"voices and mix unknown",
     [](SInspectionFacts& f) {
         // With both missing, the reason lists both sources and the voice step is the one named.
         f.voices.reset();
         f.mix.reset();
     },
     EVerdictKind::Unknown, "unknown: the voice list is not polled; the mixer is not open", EInspectStep::Voice},
    // Without the voice list a quiet event log may be a loop still playing.
    {"no event, voices unknown",
     [](SInspectionFacts& f) {
         Quiet(f);
         f.voices.reset();
     },
     EVerdictKind::Unknown, "unknown: the voice list is not polled", EInspectStep::Voice},
    // What is known still answers when something else is missing.
    {"muted, voices unknown",
     [](SInspectionFacts& f) {
         Mute(f);
         f.voices.reset();
         f.data.reset();
     },
     EVerdictKind::Silent, "silent: muted in preset 'Ambience'", EInspectStep::Mix},
};

TEST(SoundVerdict, EachCaseGivesItsFirstReasonAndFailsItsStep) {
    for (const SVerdictCase& c : kCases) {
        SCOPED_TRACE(c.name);
        SInspectionFacts facts = Playing();
        // Each case changes a fresh Playing(), so no change carries over to the next case.
        c.change(facts);
        const SInspection inspection = Judge(facts);
        EXPECT_EQ(inspection.verdict.eKind, c.kind);
        EXPECT_EQ(inspection.verdict.csReason, c.reason);
        EXPECT_EQ(inspection.verdict.step, c.step);
        // The deciding step fails, or is Unknown when the verdict is unknown. An audible verdict
        // must also leave every step short of Fail; silent and not-playing verdicts leave the
        // other steps unchecked.
        for (const SInspectStepResult& step : inspection.steps) {
            if (c.step && step.eStep == *c.step) {
                EXPECT_EQ(step.eState, c.kind == EVerdictKind::Unknown ? EInspectState::Unknown : EInspectState::Fail);
            } else if (c.kind == EVerdictKind::Audible) {
                EXPECT_NE(step.eState, EInspectState::Fail) << InspectStepName(step.eStep);
            }
        }
    }
}

TEST(SoundVerdict, TheChainNamesItsEvidenceAndWhenItWasSeen) {
    const SInspection inspection = Judge(Playing());
    const auto& s = inspection.steps;
    // steps holds one result for each EInspectStep, at the index of its value.
    for (std::size_t i = 0; i < s.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(s[i].eStep), i);
    EXPECT_EQ(s[0].csText, "fired 3 times in 10 s by Door, Player, last at 12:03:04.250");
    EXPECT_EQ(s[0].seenMs, LocalMs(12, 3, 4, 250));
    EXPECT_EQ(s[1].csText, "started 3 times in 10 s, last at 12:03:04.251, volume -6.0 dB (editor -6.0 dB)");
    // 3 * 1024 * 1024 bytes prints as 3.0 MB, so sizes are shown in units of 1024.
    EXPECT_EQ(s[2].csText, "loaded, 2 references, 3.0 MB, loaded at 12:00:00.005");
    EXPECT_EQ(s[2].seenMs, LocalMs(12, 0, 0, 5));
    EXPECT_EQ(s[3].csText, "1 voice: 1 audible, 0 virtual, priority 0x20, 1 streaming; 12 voices audible in all");
    // -6.0 dB from the module plus -3.0 dB from the line gives the -9.0 dB total.
    EXPECT_EQ(s[4].csText, "in preset 'Ambience', -6.0 dB + line -3.0 dB = -9.0 dB");
    // The 50.0 m comes from the roll-off list, and the 2 paths from pathsFound.
    EXPECT_EQ(s[5].csText, "Door 12.0 m of 50.0 m, 2 paths");
    for (const SInspectStepResult& step : s) EXPECT_EQ(step.eState, EInspectState::Ok) << InspectStepName(step.eStep);
}

TEST(SoundVerdict, StepsSayWhatIsMissingOrDoubtful) {
    SInspectionFacts facts;
    facts.subject = {7, 3, ""};
    // Only resource and scene facts are given. An empty editorVolume prints as "no editor
    // project".
    facts.resource = SResourceFacts{1, LocalMs(1, 2, 3), -3 * kDb, std::nullopt};
    // The scene is polled at 0 and holds a Door of unknown distance, with one roll-off value and 0
    // paths.
    facts.scene = SSceneFacts{0, {{0, "Door", std::nullopt, {30.0}, 0}}};
    SInspection inspection = Judge(facts);
    const auto& s = inspection.steps;
    EXPECT_EQ(s[0].csText, "the event logger is not recording");
    EXPECT_EQ(s[1].csText, "started 1 time in 10 s, last at 01:02:03.000, volume -3.0 dB (no editor project)");
    EXPECT_EQ(s[1].eState, EInspectState::Ok);
    EXPECT_EQ(s[2].csText, "the atomic loading list is not polled");
    EXPECT_EQ(s[3].csText, "the voice list is not polled");
    EXPECT_EQ(s[4].csText, "the mixer is not open");
    // Without a microphone the distance is not guessed.
    EXPECT_EQ(s[5].eState, EInspectState::Unknown);
    EXPECT_EQ(s[5].csText, "Door no microphone of 30.0 m, 0 paths");
    facts.scene->objects[0].pathsFound.reset();  // the scene not followed
    EXPECT_EQ(Judge(facts).steps[5].csText, "Door no microphone of 30.0 m, paths not known");
    // The steps with no facts are Unknown, while the resource step, which has its facts, is Ok.
    for (std::size_t i : {0u, 2u, 3u, 4u}) EXPECT_EQ(s[i].eState, EInspectState::Unknown);

    // The engine playing a volume apart from the editor project's is worth a look.
    facts.resource->editorVolume = 0;
    // An editor volume of 0 against the -3 dB played turns the resource step into a warning.
    EXPECT_EQ(Judge(facts).steps[1].eState, EInspectState::Warn);
}

// An event that starts no known resource has no voices or module to look at, and a
// resource with no known play event no event records: the steps say so rather than
// name a list that is off.
TEST(SoundVerdict, StepsTheSubjectDoesNotReachSaySo) {
    SInspectionFacts facts = Playing();
    // The subject has no resource id, so the resource, voice and mix steps cannot be reached.
    facts.subject = {std::nullopt, 3, "Ambience stop"};
    facts.resource.reset();
    facts.voices.reset();
    facts.mix.reset();
    SInspection inspection = Judge(facts);
    for (const EInspectStep step : {EInspectStep::Resource, EInspectStep::Voice, EInspectStep::Mix}) {
        const SInspectStepResult& result = inspection.steps[static_cast<std::size_t>(step)];
        EXPECT_EQ(result.eState, EInspectState::Unknown);
        EXPECT_EQ(result.csText, "no resource known for this event (the editor project names the resource it plays)");
    }
    EXPECT_EQ(inspection.steps[0].eState, EInspectState::Ok) << "its own records still count";

    facts = Playing();
    // The subject has no event id, so the event and scene steps cannot be reached.
    facts.subject = {7, std::nullopt, "Rain loop"};
    facts.events.reset();
    facts.scene.reset();
    inspection = Judge(facts);
    EXPECT_EQ(inspection.steps[0].csText, "no event known to start it (the editor project names its play events)");
    EXPECT_EQ(inspection.steps[5].eState, EInspectState::Unknown);
    EXPECT_EQ(inspection.verdict.eKind, EVerdictKind::Audible) << "voices and mix known";
}

TEST(SoundVerdict, TheDataStepNamesTheLastFailedLoadApartFromItsChange) {
    SInspectionFacts facts = Playing();
    // A failure later than the last load is named after it.
    facts.data->lastFailureMs = LocalMs(12, 3, 9, 500);
    EXPECT_EQ(Judge(facts).steps[2].csText,
              "loaded, 2 references, 3.0 MB, loaded at 12:00:00.005, a load failed at 12:03:09.500");
    // Unloaded keeps lastFailureMs, so a failure after the unload is still named.
    Unloaded(facts);
    EXPECT_EQ(Judge(facts).steps[2].csText, "unloaded, unloaded at 12:03:04.999, a load failed at 12:03:09.500");
    // A failure that is the last change is named once.
    facts.data->eState = EDataLoadState::Failed;
    facts.data->lastChange = SDataChangeFact{EDataChange::Failure, LocalMs(12, 3, 9, 500)};
    EXPECT_EQ(Judge(facts).steps[2].csText, "failed, failed to load at 12:03:09.500");
}

TEST(SoundVerdict, NamesForJson) {
    // Step, state and verdict kinds get lower-case names, and NotPlaying's name is hyphenated.
    EXPECT_STREQ(InspectStepName(EInspectStep::Event), "event");
    EXPECT_STREQ(InspectStepName(EInspectStep::Scene), "scene");
    EXPECT_STREQ(InspectStateName(EInspectState::Warn), "warn");
    EXPECT_STREQ(InspectStateName(EInspectState::Unknown), "unknown");
    EXPECT_STREQ(VerdictKindName(EVerdictKind::NotPlaying), "not-playing");
    EXPECT_STREQ(VerdictKindName(EVerdictKind::Audible), "audible");
}

}  // namespace

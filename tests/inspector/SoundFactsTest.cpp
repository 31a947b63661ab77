// The inspector's gathering: logger sources fed with records as a capture feeds
// them, polls and a mixer document given as their owners hold them, judged.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "inspector/LocalClock.h"
#include "inspector/SoundFacts.h"
#include "inspector/SoundVerdict.h"
#include "loggers/InfoRecords.h"
#include "loggers/LoggerSource.h"
#include "mixer/ResourceMixerViewerDoc.h"
#include "support/MixerHostStub.h"
#include "viewers/CellText.h"

namespace {

// Ids of the subject resource and its neighbours, as the loggers and polls report them. The data
// tests find kRain's data facts under kRainData, and the scene test finds kDoorEvent's under
// 0x10030011. A subject is given only by its own ids, so its data id is worked out from them.
constexpr std::uint32_t kRain = 0x00010007;  // the subject resource
constexpr std::uint32_t kWind = 0x00010008;
constexpr std::uint32_t kDoorEvent = 0x00030011;
constexpr std::uint32_t kRainData = 0x20010007;
// One decibel in the volume units of the records and facts: -6 * kDb is what the verdict's texts
// print as -6.0 dB.
constexpr std::int32_t kDb = 65536;

// Sets the record's creation time from a local time-of-day text, then replays the record into the
// source as reading a capture would. A text that SetCreationTime refuses, or a nonzero result from
// Replay, fails the test.
template <class Record>
void Feed(CLoggerSource& source, Record* record, const char* time) {
    ASSERT_TRUE(record->SetCreationTime(time));
    ASSERT_EQ(source.Replay(record), 0);
}

// An entry of the voice poll for resourceId. The tests treat status 1 as audible and status 2 as
// virtual: the fixture's three voices give two audible in all, and setting kRain's voice to 2
// makes the verdict "voice virtual". The priority is what that verdict prints.
CNorvVoiceRecord Voice(std::uint32_t resourceId, std::uint32_t status, std::int32_t priority = 0x10) {
    CNorvVoiceRecord voice;
    voice.m_lResourceId = static_cast<std::int32_t>(resourceId);
    voice.m_ulStatus = status;
    voice.m_lPriority = priority;
    return voice;
}

// Puts objectId into the loaded set as the atomic loading poll would hold it, with 2 references
// and 4096 bytes. These are the numbers the data step prints as "2 references, 4.0 KB". An earlier
// entry for the same id is replaced.
void HoldLoaded(CLoadedSet& set, std::uint32_t objectId, std::uint32_t loadState) {
    set[objectId] = TInfoPtr<CAtomicLoadingInfoContainer>(
        new CAtomicLoadingInfoContainer(objectId, objectId & 0xF0000000u, /*references*/ 2, /*loads*/ 1, loadState, 4096));
}

// Three logger sources, the voice and object polls, the loaded set and an initialised mixer. Each
// test feeds the loggers and gathers the subject's facts at 12:03:10 unless it gives another
// moment.
struct SoundFacts : ::testing::Test {
    void SetUp() override {
        // Initialise must report 1 before the mixer has a current preset for InPreset to fill.
        ASSERT_EQ(mixer.Initialise(&host), 1);
        // Each logger is set replaying so that its records count as recorded. The loggers-off test
        // turns this off, and its facts vanish.
        for (CLoggerSource* source : {static_cast<CLoggerSource*>(&events), static_cast<CLoggerSource*>(&resources),
                                      static_cast<CLoggerSource*>(&loading)})
            source->SetReplaying(true);
        // kRain's data starts out held, so the data step passes unless a test clears the set.
        HoldLoaded(loaded, kRainData, 0);
        // The poll is dated a second before the default gathering moment. Of its three voices only
        // kRain's is the subject's, and two of the three are audible.
        voices.llPolledMs = LocalMs(12, 3, 9);
        voices.voices = {Voice(kRain, 1, 0x20), Voice(kWind, 1), Voice(kWind, 2)};
    }
    // Adds a module for resourceId to the first line of the current preset at -6 dB. It returns
    // the module so the test can mute it, solo it or mark whether the engine holds it.
    CMixerModuleDoc& InPreset(std::uint32_t resourceId, const std::string& name) {
        SMixerResource resource;
        resource.ulResourceId = resourceId;
        resource.csResourceName = name;
        resource.rResourceVolume = -6 * kDb;
        CResourceMixerPreset& preset = *mixer.CurrentPreset();
        return *preset.AddResource(preset.LineAt(0), resource);
    }
    // Every source the fixture holds, for the tests that gather from all of them.
    SFactSources All() {
        return {&events, &resources, &loading, &loaded, &voices, &mixer, &objects};
    }
    // With the default moment 12:03:10, the last ten seconds start at 12:03:00, a second after the
    // voice poll's time.
    SInspectionFacts Gather(const SInspectSubject& subject, std::int64_t nowMs = LocalMs(12, 3, 10)) {
        return GatherFacts(subject, All(), nowMs);
    }

    // host is declared before mixer because members are built in declaration order, and mixer
    // takes &host when it is built.
    CEventLoggerSource events{nullptr};
    CResourceLoggerSource resources{nullptr};
    CAtomicLoadingLoggerSource loading{nullptr};
    CLoadedSet loaded;
    SVoicePoll voices;
    SObjectPoll objects;
    MixerHostStub host;
    CResourceMixerViewerDoc mixer{&host};
};

TEST_F(SoundFacts, AMuteOfTheModuleOrOfItsLineSilencesTheResourceInItsPreset) {
    struct Case {
        const char* name;
        bool moduleMuted, lineMuted;
    };
    // Module mute and line mute are tried one at a time, so either alone must give the same
    // verdict.
    for (const Case& c : {Case{"module", true, false}, Case{"line", false, true}}) {
        SCOPED_TRACE(c.name);
        // Reset and a fresh Initialise give each case an empty current preset, so the first case's
        // module is gone in the second.
        mixer.Reset();
        ASSERT_EQ(mixer.Initialise(&host), 1);
        mixer.CurrentPreset()->SetName("Ambience");
        CMixerModuleDoc& module = InPreset(kRain, "Rain");
        module.SetMute(c.moduleMuted);
        module.Line()->SetMuted(c.lineMuted);

        // The subject is the resource alone, with no event and an empty name.
        const SInspectionFacts facts = Gather({kRain, std::nullopt, ""});
        ASSERT_TRUE(facts.mix);
        EXPECT_TRUE(facts.mix->bInPreset);
        // fixedVolume is the module's own -6 dB, set by InPreset.
        EXPECT_EQ(facts.mix->fixedVolume, -6 * kDb);
        const SInspection inspection = Judge(facts);
        EXPECT_EQ(inspection.verdict.csReason, "silent: muted in preset 'Ambience'");
        EXPECT_EQ(inspection.verdict.step, EInspectStep::Mix);
    }
}

TEST_F(SoundFacts, AnotherResourceSoloedInThePresetIsNamed) {
    InPreset(kRain, "Rain");
    // The solo is on Wind's module, so the verdict for Rain names the other resource that holds it
    // back.
    InPreset(kWind, "Wind").SetSolo(true);
    const SInspectionFacts facts = Gather({kRain, std::nullopt, ""});
    ASSERT_TRUE(facts.mix);
    EXPECT_EQ(facts.mix->soloedOther, "Wind");
    EXPECT_EQ(Judge(facts).verdict.csReason, "silent: 'Wind' is soloed");
}

// With an engine linked, what the engine holds counts: a preset never sent (or its
// push refused) mutes and solos nothing there.
TEST_F(SoundFacts, APresetTheLinkedEngineWasNotSentHoldsNothingBack) {
    mixer.CurrentPreset()->SetName("Ambience");
    CMixerModuleDoc& rain = InPreset(kRain, "Rain");
    CMixerModuleDoc& wind = InPreset(kWind, "Wind");
    rain.SetMute(true);
    // The module is marked as not held by the engine. Once bMixerLinked is set, its mute then
    // holds nothing back and the mix step only warns.
    rain.NoteInEngine(false);
    SFactSources sources = All();
    sources.bMixerLinked = true;
    SInspectionFacts facts = GatherFacts({kRain, std::nullopt, ""}, sources, LocalMs(12, 3, 10));
    ASSERT_TRUE(facts.mix);
    EXPECT_FALSE(facts.mix->bSent);
    SInspection inspection = Judge(facts);
    EXPECT_NE(inspection.verdict.step, EInspectStep::Mix) << inspection.verdict.csReason;
    // steps[4] is the mix step, because steps are stored in EInspectStep order.
    EXPECT_EQ(inspection.steps[4].eState, EInspectState::Warn);
    EXPECT_EQ(inspection.steps[4].csText, "in preset 'Ambience', not sent to the engine (it would mute it)");

    // Once the engine holds the module, the same mute is the reason again.
    rain.NoteInEngine(true);
    EXPECT_EQ(Judge(GatherFacts({kRain, std::nullopt, ""}, sources, LocalMs(12, 3, 10))).verdict.csReason,
              "silent: muted in preset 'Ambience'");

    // Another resource's solo counts only when the engine holds that module.
    rain.SetMute(false);
    wind.SetSolo(true);
    // Wind's solo, not held by the engine, leaves soloedOther empty even though it is set in the
    // preset.
    wind.NoteInEngine(false);
    facts = GatherFacts({kRain, std::nullopt, ""}, sources, LocalMs(12, 3, 10));
    EXPECT_FALSE(facts.mix->soloedOther);
    wind.NoteInEngine(true);
    facts = GatherFacts({kRain, std::nullopt, ""}, sources, LocalMs(12, 3, 10));
    EXPECT_EQ(facts.mix->soloedOther, "Wind");
}

TEST_F(SoundFacts, DataUnloadedIsDatedByTheLoadingLoggersLastChangeOfIt) {
    loaded.clear();  // the last poll no longer holds it
    Feed(loading, new CAtomicLoadingInfoContainer(kRainData, 4, 0x20000000), "12:00:00");
    // The cases below judge a type-4 record a load and a type-5 record an unload. The unload at
    // 12:03:04 is therefore the last change of kRainData.
    Feed(loading, new CAtomicLoadingInfoContainer(kRainData, 5, 0x20000000), "12:03:04");
    Feed(loading, new CAtomicLoadingInfoContainer(0x20010008, 5, 0x20000000), "12:03:06");  // another resource

    const SInspectionFacts facts = Gather({kRain, std::nullopt, ""});
    ASSERT_TRUE(facts.data);
    EXPECT_EQ(facts.data->eState, EDataLoadState::Unloaded);
    ASSERT_TRUE(facts.data->lastChange);
    EXPECT_EQ(facts.data->lastChange->eChange, EDataChange::Unload);
    // The logged second of the day is dated on the day of the gathering moment, 12:03:10, six
    // seconds earlier.
    EXPECT_EQ(facts.data->lastChange->llTimeMs, LocalMs(12, 3, 4));
    EXPECT_EQ(Judge(facts).verdict.csReason, "silent: data unloaded at 12:03:04");

    // Asked for again since the poll: under way, not unloaded.
    Feed(loading, new CAtomicLoadingInfoContainer(kRainData, 0, 0x20000000), "12:03:08");
    // The request at 12:03:08 follows the unload, so the state moves to Loading without any poll
    // entry.
    EXPECT_EQ(Gather({kRain, std::nullopt, ""}).data->eState, EDataLoadState::Loading);
    // The poll's word on the state wins over the logger's: loaded with its references.
    HoldLoaded(loaded, kRainData, 0);
    const SInspectionFacts again = Gather({kRain, std::nullopt, ""});
    EXPECT_EQ(again.data->eState, EDataLoadState::Loaded);
    // The 2 references and the 4096 bytes come from HoldLoaded, not from the logger.
    EXPECT_EQ(again.data->ulReferences, 2u);
    EXPECT_EQ(again.data->ullMemoryBytes, 4096u);
}

TEST_F(SoundFacts, ALoadThatFailedIsAStartRefusedNotAChangeOfTheData) {
    struct Record {
        std::uint32_t type;
        const char* second;
        // The object id defaults to the subject's data, so only a case that names another id
        // leaves it.
        std::uint32_t objectId = kRainData;
    };
    struct Case {
        const char* name;
        std::vector<Record> records;  // oldest first
        bool held;
        EDataLoadState state;
        std::optional<EDataChange> change;
        // changedAt is compared with the clock text of lastChange, without milliseconds.
        const char* changedAt;
        std::optional<std::int64_t> lastFailureMs;
        const char* dataText;
        const char* reason;  // empty when the data is no reason
    };
    // Per these cases, type 5 is an unload, 4 a load, 0 a request and 9 a failed start. A failure
    // after an unload or a load leaves that as the last change and shows only in lastFailureMs. A
    // failure after a request becomes the last change, and a request after a failure counts as a
    // Load change in state Loading. A failure older than the last load is dropped, and another
    // object's failure is ignored.
    const Case cases[] = {
        {"unloaded, then its starts failed", {{5, "12:03:01"}, {9, "12:03:02"}, {9, "12:03:03"}}, false,
         EDataLoadState::Unloaded, EDataChange::Unload, "12:03:01", LocalMs(12, 3, 3),
         "unloaded, unloaded at 12:03:01.000, a load failed at 12:03:03.000", "silent: data unloaded at 12:03:01"},
        {"a failure in the second of the unload", {{5, "12:03:01"}, {9, "12:03:01"}}, false, EDataLoadState::Unloaded,
         EDataChange::Unload, "12:03:01", LocalMs(12, 3, 1),
         "unloaded, unloaded at 12:03:01.000, a load failed at 12:03:01.000", "silent: data unloaded at 12:03:01"},
        {"never loaded or unloaded, only failed", {{9, "12:03:02"}, {9, "12:03:05"}}, false, EDataLoadState::Failed,
         EDataChange::Failure, "12:03:05", LocalMs(12, 3, 5), "failed, failed to load at 12:03:05.000",
         "silent: data failed to load at 12:03:05"},
        {"asked for, then failed", {{0, "12:03:01"}, {9, "12:03:02"}}, false, EDataLoadState::Failed,
         EDataChange::Failure, "12:03:02", LocalMs(12, 3, 2), "failed, failed to load at 12:03:02.000",
         "silent: data failed to load at 12:03:02"},
        {"failed, then asked for again", {{9, "12:03:01"}, {0, "12:03:02"}}, false, EDataLoadState::Loading,
         EDataChange::Load, "12:03:02", LocalMs(12, 3, 1),
         "loading, 0 references, 0 bytes, loaded at 12:03:02.000, a load failed at 12:03:01.000",
         "silent: data still loading"},
        {"loaded, then a start failed", {{4, "12:03:01"}, {9, "12:03:02"}}, true, EDataLoadState::Loaded,
         EDataChange::Load, "12:03:01", LocalMs(12, 3, 2),
         "loaded, 2 references, 4.0 KB, loaded at 12:03:01.000, a load failed at 12:03:02.000", ""},
        {"a failure before its last load", {{9, "12:03:01"}, {4, "12:03:02"}}, false,
         EDataLoadState::Unloaded, EDataChange::Load, "12:03:02", std::nullopt, "unloaded, loaded at 12:03:02.000",
         "silent: data unloaded"},
        {"another object's failure", {{5, "12:03:01"}, {9, "12:03:02", kRainData + 1}}, false, EDataLoadState::Unloaded,
         EDataChange::Unload, "12:03:01", std::nullopt, "unloaded, unloaded at 12:03:01.000",
         "silent: data unloaded at 12:03:01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty loading history and an empty loaded set, so no case sees
        // another's records.
        loading.EmptyHistory();
        loaded.clear();
        // Only the case whose data was loaded is held by the poll. The poll's word on the state
        // wins over the logger's, which makes that case Loaded with HoldLoaded's references and
        // size.
        if (c.held) HoldLoaded(loaded, kRainData, 0);
        for (const Record& r : c.records)
            Feed(loading, new CAtomicLoadingInfoContainer(r.objectId, r.type, 0x20000000), r.second);
        const SInspectionFacts facts = Gather({kRain, std::nullopt, ""});
        ASSERT_TRUE(facts.data);
        EXPECT_EQ(facts.data->eState, c.state);
        ASSERT_TRUE(facts.data->lastChange);
        EXPECT_EQ(facts.data->lastChange->eChange, c.change);
        EXPECT_EQ(LocalClockText(facts.data->lastChange->llTimeMs, false), c.changedAt);
        EXPECT_EQ(facts.data->lastFailureMs, c.lastFailureMs);
        const SInspection inspection = Judge(facts);
        // The data step's text names the last change and, apart from it, the last failure.
        EXPECT_EQ(inspection.steps[static_cast<std::size_t>(EInspectStep::Data)].csText, c.dataText);
        // An empty reason means the data step must not decide the verdict.
        if (*c.reason) {
            EXPECT_EQ(inspection.verdict.csReason, c.reason);
        } else {
            EXPECT_NE(inspection.verdict.step, EInspectStep::Data) << inspection.verdict.csReason;
        }
    }
}

TEST_F(SoundFacts, NothingGivenOrLoggersOffLeaveEveryFactUnknownAndTheVerdictNamesWhatIsMissing) {
    // The event is logged before the loop, so its absence from the facts comes from the sources
    // and not from an empty log.
    Feed(events, new CEventInfoContainer(kDoorEvent, 1, 0, 3, 0), "12:03:05");
    const SInspectSubject subject{kRain, kDoorEvent, ""};
    for (const bool sourcesGiven : {false, true}) {
        SCOPED_TRACE(sourcesGiven ? "loggers off" : "nothing given");
        // A default SFactSources names no source. In the second pass the events and resources
        // sources are given, but they are not replaying.
        SFactSources sources;
        if (sourcesGiven) {
            sources.events = &events;
            sources.resources = &resources;
            events.SetReplaying(false);
            resources.SetReplaying(false);
        }
        const SInspectionFacts facts = GatherFacts(subject, sources, LocalMs(12, 3, 10));
        // With no source reached there is no fact of any kind, and the verdict lists the voice
        // list and the mixer as what is missing.
        EXPECT_FALSE(facts.events || facts.resource || facts.data || facts.voices || facts.mix || facts.scene);
        const SInspection inspection = Judge(facts);
        EXPECT_EQ(inspection.verdict.eKind, EVerdictKind::Unknown);
        EXPECT_EQ(inspection.verdict.csReason, "unknown: the voice list is not polled; the mixer is not open");
    }
}

TEST_F(SoundFacts, APlayingResourceOutsideThePresetIsAudibleWithItsStartsOfTheLastTenSeconds) {
    InPreset(kWind, "Wind").SetMute(true);  // the mixer holds back another resource only
    Feed(resources, new CResourceInfoContainer(kRain, 1, -9 * kDb), "12:02:58");  // 12 s before: not recent
    Feed(resources, new CResourceInfoContainer(kRain, 1, -9 * kDb), "12:03:00");  // its second touches the 10 s
    Feed(resources, new CResourceInfoContainer(kRain, 1, -3 * kDb), "12:03:09");
    Feed(resources, new CResourceInfoContainer(kWind, 1, 0), "12:03:09");

    const SInspectionFacts facts = Gather({kRain, std::nullopt, ""});
    ASSERT_TRUE(facts.resource && facts.voices && facts.mix && facts.data);
    // Of kRain's three starts, those at 12:03:00 and 12:03:09 lie within ten seconds of 12:03:10.
    // Wind's start is not counted.
    EXPECT_EQ(facts.resource->ulStartsLast10s, 2u);
    EXPECT_EQ(facts.resource->lastStartMs, LocalMs(12, 3, 9));
    EXPECT_EQ(facts.resource->volume, -3 * kDb) << "the last start's volume";
    // The poll holds three voices, but only kRain's is the subject's. ulAudibleInAll still counts
    // both audible voices in the whole poll.
    ASSERT_EQ(facts.voices->voices.size(), 1u);
    EXPECT_EQ(facts.voices->voices[0].ulPriority, 0x20u);
    EXPECT_EQ(facts.voices->ulAudibleInAll, 2u);
    EXPECT_FALSE(facts.mix->bInPreset);
    EXPECT_FALSE(facts.events) << "a resource does not lead to its events";
    EXPECT_EQ(Judge(facts).verdict.csReason, "audible");

    // Its only voice gone virtual among the others.
    voices.voices[0].m_ulStatus = 2;
    // With status 2 the voice is virtual and only Wind's first voice stays audible, hence "1
    // voices audible" in the reason.
    EXPECT_EQ(Judge(Gather({kRain, std::nullopt, ""})).verdict.csReason,
              "silent: voice virtual (priority 0x20, 1 voices audible)");
}

TEST_F(SoundFacts, AnEventsObjectsAreMeasuredToTheNearestMicrophoneAgainstTheirRollOff) {
    CNorvObjectRecord door;
    door.m_ulObjectId = 3;
    // The door is 52 m from nearMicro, which stays at its default place, and 152 m from farMicro.
    // The nearest microphone therefore gives 52.
    door.m_position = {52.0f, 0.0f, 0.0f};
    door.m_ulRollOffPresent = 1;
    door.m_rRollOffA = 50.0f;
    door.m_rRollOffB = -1.0f;  // switched off
    door.m_rRollOffC = 65536.0f;
    door.m_rRollOffD = 10.0f;
    // The player copies the door's roll-off and differs only in its id and position.
    CNorvObjectRecord player = door;
    player.m_ulObjectId = 9;
    player.m_position = {0.0f, 5.0f, 0.0f};
    CNorvMicro nearMicro, farMicro;
    farMicro.m_record.m_position = {-100.0f, 0.0f, 0.0f};
    // Polled at 12:03:09, with both microphones and both objects.
    objects = {LocalMs(12, 3, 9), {farMicro, nearMicro}, {door, player}};

    Feed(events, new CEventInfoContainer(kDoorEvent, 1, 0, 9, 0), "12:02:50");  // the player, long ago
    Feed(events, new CEventInfoContainer(kDoorEvent, 1, 0, 3, 0), "12:03:05");
    Feed(events, new CEventInfoContainer(0x00030012, 1, 0, 9, 0), "12:03:06");  // another event
    Feed(events, new CEventInfoContainer(kDoorEvent, 1, 0, 3, 0), "12:03:07");

    const SInspectionFacts facts = Gather({std::nullopt, kDoorEvent, ""});
    ASSERT_TRUE(facts.events && facts.scene);
    // Only the door's events at 12:03:05 and 12:03:07 fall within the ten seconds. The player's
    // event at 12:02:50 and the other event are left out.
    EXPECT_EQ(facts.events->ulCountLast10s, 2u);
    // Objects are named by their ids, written as eight hex digits.
    EXPECT_EQ(facts.events->objects, std::vector<std::string>{"0x00000003"});
    EXPECT_EQ(facts.events->lastMs, LocalMs(12, 3, 7));
    ASSERT_EQ(facts.scene->objects.size(), 1u) << "only the objects that fired it in the last 10 s";
    const SSceneObjectFact& object = facts.scene->objects[0];
    EXPECT_DOUBLE_EQ(*object.distanceToMicro, 52.0);
    // Of the four roll-off values, the fact keeps 50 and 10. The verdict's 50.0 m limit comes from
    // this list.
    EXPECT_EQ(object.rollOff, (std::vector<double>{50.0, 10.0}));
    EXPECT_FALSE(facts.voices || facts.mix) << "an event does not lead to its resource";
    ASSERT_TRUE(facts.data);
    EXPECT_EQ(facts.data->eState, EDataLoadState::Unloaded) << "the event's own unit 0x10030011 is not held";

    // Holding the event's data lets the verdict get past the data step to the scene's distance.
    HoldLoaded(loaded, 0x10030011, 0);
    EXPECT_EQ(Judge(Gather({std::nullopt, kDoorEvent, ""})).verdict.csReason,
              "silent: beyond the inaudible distance (52.0 m > 50.0 m)");
}

TEST_F(SoundFacts, ARecordsSecondOfTheDayIsDatedOnTheDayThatKeepsTheHistoryInOrder) {
    struct Case {
        const char* name;
        std::vector<const char*> seconds;  // oldest first
        std::uint32_t recent;
        std::int64_t lastMs;
    };
    // The moment is three seconds past midnight on day 2. Each case's seconds are dated back from
    // the newest record, each on the latest day that keeps them in order.
    const std::int64_t now = LocalMs(0, 0, 3, 0, 2);
    const Case cases[] = {
        {"across midnight", {"12:00:00", "23:59:58", "00:00:02"}, 2, LocalMs(0, 0, 2, 0, 2)},
        {"a later second older in the history was a day before", {"00:00:02", "00:00:01"}, 1,
         LocalMs(0, 0, 1, 0, 2)},
        {"a record that came while gathering is not a day old", {"00:00:01", "00:00:04"}, 2, LocalMs(0, 0, 4, 0, 2)},
        {"noon was the day before", {"12:00:00"}, 0, LocalMs(12, 0, 0, 0, 1)},
    };
    // Only the resources source is given, so the test checks the resource facts alone.
    SFactSources sources;
    sources.resources = &resources;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The history is emptied for each case, so one case's dating does not lean on another's
        // records.
        resources.EmptyHistory();
        for (const char* second : c.seconds) Feed(resources, new CResourceInfoContainer(kRain, 1, 0), second);
        const SInspectionFacts facts = GatherFacts({kRain, std::nullopt, ""}, sources, now);
        ASSERT_TRUE(facts.resource);
        EXPECT_EQ(facts.resource->ulStartsLast10s, c.recent);
        EXPECT_EQ(facts.resource->lastStartMs, c.lastMs);
    }
}

TEST_F(SoundFacts, AHistoryReplayedPastTheMomentGivesTheFactsAsTheyStoodAtIt) {
    loaded.clear();
    // Up to the moment, 12:03:10.500.
    Feed(resources, new CResourceInfoContainer(kRain, 1, -9 * kDb), "12:02:58");
    Feed(resources, new CResourceInfoContainer(kRain, 1, -9 * kDb), "12:03:00");
    Feed(resources, new CResourceInfoContainer(kRain, 1, -3 * kDb), "12:03:09");
    Feed(events, new CEventInfoContainer(kDoorEvent, 1, 0, 3, 0), "12:03:05");
    Feed(events, new CEventInfoContainer(kDoorEvent, 1, 0, 3, 0), "12:03:07");
    Feed(loading, new CAtomicLoadingInfoContainer(kRainData, 4, 0x20000000), "12:00:00");
    Feed(loading, new CAtomicLoadingInfoContainer(kRainData, 5, 0x20000000), "12:03:04");
    // After it, to the capture's end twenty minutes later.
    Feed(resources, new CResourceInfoContainer(kRain, 1, 0), "12:03:11");
    Feed(events, new CEventInfoContainer(kDoorEvent, 1, 0, 9, 0), "12:03:12");
    Feed(loading, new CAtomicLoadingInfoContainer(kRainData, 4, 0x20000000), "12:03:20");
    Feed(resources, new CResourceInfoContainer(kRain, 1, 0), "12:23:00");

    SFactSources sources = All();
    // The capture ends at 12:23:00.400, twenty minutes past the moment. Its records are dated back
    // from that end, and those after 12:03:10.500 are left out.
    sources.historyEndMs = LocalMs(12, 23, 0, 400);
    const SInspectionFacts facts = GatherFacts({kRain, kDoorEvent, ""}, sources, LocalMs(12, 3, 10, 500));
    ASSERT_TRUE(facts.resource && facts.events && facts.data);
    // The starts at 12:03:11 and 12:23:00 come after the moment and are not counted. The count,
    // the last time and the volume are those that stood at 12:03:10.500.
    EXPECT_EQ(facts.resource->ulStartsLast10s, 2u);
    EXPECT_EQ(facts.resource->lastStartMs, LocalMs(12, 3, 9));
    EXPECT_EQ(facts.resource->volume, -3 * kDb);
    EXPECT_EQ(facts.events->ulCountLast10s, 2u);
    EXPECT_EQ(facts.events->lastMs, LocalMs(12, 3, 7));
    // The player's event at 12:03:12 comes after the moment, so only the door is named.
    EXPECT_EQ(facts.events->objects, std::vector<std::string>{"0x00000003"});
    ASSERT_TRUE(facts.data->lastChange);
    EXPECT_EQ(facts.data->lastChange->eChange, EDataChange::Unload);
    EXPECT_EQ(facts.data->lastChange->llTimeMs, LocalMs(12, 3, 4));
    // The load at 12:03:20 comes after the moment, so the data is still unloaded; the loaded set
    // was cleared, so the poll has no word.
    EXPECT_EQ(facts.data->eState, EDataLoadState::Unloaded);
    EXPECT_EQ(Judge(facts).verdict.csReason, "silent: data unloaded at 12:03:04");
}

TEST_F(SoundFacts, AReplayedHistoryIsDatedBackFromItsEndAndLeavesOutWhatCameAfterTheMoment) {
    struct Case {
        const char* name;
        std::vector<const char*> seconds;  // oldest first
        std::int64_t endMs, nowMs;
        std::uint32_t recent;
        std::optional<std::int64_t> lastMs;
    };
    // In the first case the 12:00:30 start comes after the moment, 12:00:10, and is left out,
    // which leaves 12:00:00 as the one recent start. In the fifth case every record comes after
    // the moment, so lastStartMs is empty.
    const Case cases[] = {
        {"a record within a minute after the moment did not come meanwhile", {"12:00:00", "12:00:30"},
         LocalMs(12, 0, 30, 900), LocalMs(12, 0, 10), 1, LocalMs(12, 0, 0)},
        {"the moment before midnight in a capture across it", {"23:59:58", "00:00:05"}, LocalMs(0, 0, 5, 200, 2),
         LocalMs(23, 59, 59), 1, LocalMs(23, 59, 58)},
        {"the moment after midnight in the same capture", {"23:59:58", "00:00:05"}, LocalMs(0, 0, 5, 200, 2),
         LocalMs(0, 0, 6, 0, 2), 2, LocalMs(0, 0, 5, 0, 2)},
        {"a day after the first record, the moment between the last two", {"12:00:00", "11:00:00", "12:00:00"},
         LocalMs(12, 0, 0, 100, 3), LocalMs(11, 30, 0, 0, 3), 0, LocalMs(11, 0, 0, 0, 3)},
        {"the moment before every record", {"12:00:00", "12:00:01"}, LocalMs(12, 0, 1, 500), LocalMs(11, 0, 0), 0,
         std::nullopt},
    };
    SFactSources sources;
    sources.resources = &resources;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resources.EmptyHistory();
        for (const char* second : c.seconds) Feed(resources, new CResourceInfoContainer(kRain, 1, 0), second);
        // Take the fourth case, dated back from 12:00:00.100 on day 3. The last 12:00:00 falls on
        // day 3, 11:00:00 also on day 3, and the first 12:00:00 on day 2. The moment, 11:30 on day
        // 3, leaves out the last record, so the last start is 11:00 and none is recent.
        sources.historyEndMs = c.endMs;
        const SInspectionFacts facts = GatherFacts({kRain, std::nullopt, ""}, sources, c.nowMs);
        ASSERT_TRUE(facts.resource);
        EXPECT_EQ(facts.resource->ulStartsLast10s, c.recent);
        EXPECT_EQ(facts.resource->lastStartMs, c.lastMs);
    }
}

}  // namespace

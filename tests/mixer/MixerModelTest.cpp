// The mixer's model: presets, lines and modules with their rules, the coherence
// check, the send-to-mixer menu, the strip numbers, and the engine calls a module
// makes (against a fake engine served on loopback).

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "live/ResMixerCommander.h"
#include "base/KeyStore.h"
#include "mixer/MixerMessages.h"
#include "mixer/MixerUserSettings.h"
#include "mixer/ResMixerSource.h"
#include "mixer/ResourceMixerViewerDoc.h"
#include "mixer/SendToMixerMenu.h"
#include "remote/QuorvelFactories.h"
#include "support/FakeEngine.h"
#include "support/FakeEngineHost.h"
#include "support/MixerHostStub.h"
#include "support/PostedMessages.h"
#include "support/RecordingPrompt.h"
#include "support/ServingPeer.h"

namespace {

// Builds a resource record for the tests, converting the dB volume to the fixed form the mixer
// stores. An empty name becomes "res" followed by the decimal id, so Resource(7) is named "res7".
SMixerResource Resource(std::uint32_t id, float db = 0.0f, const std::string& name = "") {
    SMixerResource r;
    r.ulResourceId = id;
    r.rResourceVolume = ToFixedDb(db);
    r.csResourceName = name.empty() ? "res" + std::to_string(id) : name;
    return r;
}

// Each test starts from an initialised document. Initialise must return 1, and it leaves one
// preset with one line, which Current() and FirstLine() read without checking.
struct Mixer : ::testing::Test {
    void SetUp() override { ASSERT_EQ(document.Initialise(&host), 1); }
    CResourceMixerPreset& Current() { return *document.CurrentPreset(); }
    CMixerLineDoc& FirstLine() { return *Current().LineAt(0); }

    MixerHostStub host;
    // Declared after host so the stub exists before the document is built with its address;
    // members are destroyed in reverse, so the document also goes first.
    CResourceMixerViewerDoc document{&host};
};

TEST_F(Mixer, ANewMixerHasOnePresetWithOneLine) {
    ASSERT_EQ(document.PresetCount(), 1u);
    EXPECT_EQ(Current().Name(), "New Mixer");
    ASSERT_EQ(Current().LineCount(), 1u);
    EXPECT_EQ(FirstLine().Name(), "0");
    EXPECT_TRUE(FirstLine().Visible());
    // A fresh line's fader position is 101.
    EXPECT_EQ(FirstLine().VolumeSliderPos(), 101);
}

TEST_F(Mixer, PresetsAndLinesTakeTheFirstFreeName) {
    // Removing every preset first makes the names below depend only on the three new presets. The
    // test shows that a preset made by NewPreset has no lines.
    document.DeleteAllPresets();
    for (int i = 0; i < 3; ++i) document.NewPreset();
    EXPECT_EQ(document.PresetAt(1)->Name(), "New Mixer (2)");
    EXPECT_EQ(document.PresetAt(2)->Name(), "New Mixer (3)");
    // Deleting "New Mixer (2)" frees that suffix. The next NewPreset takes it, while "New Mixer
    // (3)" moves to index 1.
    document.DeletePresetAt(1);
    EXPECT_EQ(document.NewPreset()->Name(), "New Mixer (2)");
    EXPECT_EQ(document.FindPresetIndex("New Mixer (3)"), 1);
    EXPECT_EQ(document.FindPresetIndex("new mixer"), -1) << "names compare exactly";

    // With no starting line, the three AddLine calls make "0", "1" and "2". Once "1" is removed,
    // the next line refills that gap and the one after skips to "3", because "2" is still taken.
    CResourceMixerPreset& preset = *document.PresetAt(0);
    preset.AddLine();
    preset.AddLine();
    preset.AddLine();
    preset.RemoveLine(preset.FindLineByName("1"), true);
    EXPECT_EQ(preset.AddLine()->Name(), "1");
    EXPECT_EQ(preset.AddLine()->Name(), "3");
}

TEST_F(Mixer, RenamesAreRefusedOnANameInUseAndTheViewHearsOfAcceptedOnes) {
    PostedMessages view;
    document.SetWindow(&view);
    CRecordingPrompt prompt;
    CMixerLineDoc& first = FirstLine();
    CMixerLineDoc& second = *Current().AddLine();
    // A clash is refused before anything changes. The prompt gets the message and the line keeps
    // "1".
    EXPECT_FALSE(document.RenameLine(second, "0", &prompt));
    EXPECT_EQ(prompt.Last(), "\"0\" already exist");
    EXPECT_EQ(second.Name(), "1");
    // Renaming a line to the name it already holds counts as accepted and still posts a rename
    // notice, which is why the list below starts with the first line.
    EXPECT_TRUE(document.RenameLine(first, "0", &prompt)) << "its own name";
    EXPECT_TRUE(document.RenameLine(second, "Drums", &prompt));
    document.ShowLine(second, false);
    // A refused rename posts nothing. The view gets one WM_MIXER_LINE_EDITED per accepted change,
    // carrying the line id and the kind of edit, in call order.
    EXPECT_EQ(view.posted, (std::vector<PostedMessages::Message>{
                               {WM_MIXER_LINE_EDITED, first.Id(), MIXER_LINE_RENAMED},
                               {WM_MIXER_LINE_EDITED, second.Id(), MIXER_LINE_RENAMED},
                               {WM_MIXER_LINE_EDITED, second.Id(), MIXER_LINE_VISIBILITY}}));

    CResourceMixerPreset& other = *document.NewPreset();
    EXPECT_FALSE(document.RenamePreset(other, "New Mixer", &prompt));
    EXPECT_EQ(other.Name(), "New Mixer (2)");
    EXPECT_TRUE(document.RenamePreset(other, "Night", &prompt));
}

TEST_F(Mixer, DeletingTheCurrentPresetSelectsItsNeighbour) {
    PostedMessages view;
    document.SetWindow(&view);
    // Presets are now at indices 0, 1 and 2 with the second current. Deleting the current preset
    // picks whatever now sits at its index, or the last preset when it was at the end.
    CResourceMixerPreset* second = document.NewPreset();
    CResourceMixerPreset* third = document.NewPreset();
    document.SetCurrentPreset(second);
    document.DeleteCurrentPreset();
    EXPECT_EQ(document.CurrentPreset(), third) << "the one now at its place";
    document.DeleteCurrentPreset();
    EXPECT_EQ(document.CurrentPreset(), document.PresetAt(0)) << "the last one";
    const std::uint32_t firstId = document.PresetAt(0)->Id();
    // Deleting the only preset leaves no current preset. The third message then reports preset id
    // 0.
    document.DeleteCurrentPreset();
    EXPECT_EQ(document.CurrentPreset(), nullptr);
    ASSERT_EQ(view.posted.size(), 3u);
    // Each deletion posts one message naming the newly current preset; the second message names
    // the first preset.
    EXPECT_EQ(view.posted[1].wParam, firstId);
    EXPECT_EQ(view.posted[2], (PostedMessages::Message{WM_MIXER_PRESET_CHANGED, 0, 0}));
}

TEST_F(Mixer, AResourceIsInAPresetOnceWhicheverLineHoldsIt) {
    CMixerLineDoc* second = Current().AddLine();
    // A resource id may appear only once per preset. A second add fails whether it targets another
    // line or the same one, and the module count stays 1.
    ASSERT_TRUE(Current().AddResource(&FirstLine(), Resource(0x10001)));
    EXPECT_FALSE(Current().AddResource(second, Resource(0x10001)));
    EXPECT_FALSE(Current().AddResource(&FirstLine(), Resource(0x10001)));
    EXPECT_EQ(Current().ModuleCount(), 1u);
    EXPECT_TRUE(second->Modules().empty());
    // Another preset may hold it too.
    CResourceMixerPreset* other = document.NewPreset();
    EXPECT_TRUE(other->AddResource(other->AddLine(), Resource(0x10001)));
}

TEST_F(Mixer, ModulesGoWhereTheyAreAdded) {
    std::vector<CMixerModuleDoc*> made;
    for (std::uint32_t id = 1; id <= 3; ++id) made.push_back(Current().AddResource(&FirstLine(), Resource(id)));
    // NewModule makes a module without placing it. AddModule then inserts at the given index,
    // where -1 means the front: the first module goes to the front and afterFirst goes at index 0,
    // ahead of the three resources.
    CMixerModuleDoc* first = Current().NewModule();
    CMixerModuleDoc* afterFirst = Current().NewModule();
    FirstLine().AddModule(first, -1);
    FirstLine().AddModule(afterFirst, 0);
    EXPECT_EQ(FirstLine().Modules(), (std::vector<CMixerModuleDoc*>{first, afterFirst, made[0], made[1], made[2]}));
    // Modules added without their own display mode take the document's mode, which is
    // DISPLAY_MODE_BOTH for a new mixer.
    EXPECT_EQ(made[0]->DisplayMode(), DISPLAY_MODE_BOTH) << "the document's mode for a module without one";
}

TEST_F(Mixer, SoloAndMuteRememberEachOther) {
    CMixerModuleDoc& m = *Current().AddResource(&FirstLine(), Resource(7));
    // One row per call: which setter runs, the value passed, and the expected solo, mute and
    // remembered-mute flags afterwards. Turning solo on clears mute and remembers it. Turning solo
    // off restores mute only when one was remembered. Setting mute clears solo and forgets.
    struct Step {
        enum { SOLO, MUTE } what;
        bool on;
        bool solo, mute, remembered;
    };
    const Step steps[] = {
        {Step::MUTE, true, false, true, false},  {Step::SOLO, true, true, false, true},  // solo unmutes, remembers
        {Step::SOLO, false, false, true, true},                                        // solo off mutes again
        {Step::MUTE, false, false, false, true}, {Step::SOLO, true, true, false, false},
        {Step::MUTE, true, false, true, false},                                        // muting drops solo
        {Step::SOLO, false, false, true, false},                                       // nothing to give back
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        // The row index is streamed into each expectation so a failure points at its step.
        if (s.what == Step::SOLO) m.SetSolo(s.on);
        else m.SetMute(s.on);
        EXPECT_EQ(m.Solo(), s.solo) << i;
        EXPECT_EQ(m.Mute(), s.mute) << i;
        EXPECT_EQ(m.WasMutedBeforeSolo(), s.remembered) << i;
    }
}

TEST_F(Mixer, ALinkedLineKeepsItsDifferencesAndUnlinkingClamps) {
    // Worked numbers. Linked +3 takes -1 and -5 to 2 and -2; a linked line may go above 0 and
    // keeps the 4 dB gap. Then -3 returns loud to -1, and +3 again gives 2 and -2. Unlinking
    // clamps loud to 0 while quiet stays -2. The unlinked -100 stops quiet at -96 * 65536, the
    // floor in stored units.
    CMixerModuleDoc* loud = Current().AddResource(&FirstLine(), Resource(1, -1.0f));
    CMixerModuleDoc* quiet = Current().AddResource(&FirstLine(), Resource(2, -5.0f));
    FirstLine().SetLinked(true);
    FirstLine().ApplyIncrement(3.0f);
    EXPECT_EQ(loud->Volume(), ToFixedDb(2.0f));
    EXPECT_EQ(quiet->Volume(), ToFixedDb(-2.0f));
    FirstLine().ApplyIncrement(-3.0f);
    EXPECT_EQ(loud->Volume(), ToFixedDb(-1.0f));
    FirstLine().ApplyIncrement(3.0f);
    FirstLine().SetLinked(false);  // clamps
    EXPECT_EQ(loud->Volume(), 0);
    EXPECT_EQ(quiet->Volume(), ToFixedDb(-2.0f));
    FirstLine().ApplyIncrement(-100.0f);
    EXPECT_EQ(quiet->Volume(), -96 * 65536);
}

// The three zone flags are tracked in the document, and at least one of the properties and mixer
// zones stays checked.
TEST_F(Mixer, TheDisplayModeMenuAlwaysKeepsAZone) {
    EXPECT_EQ(document.DisplayMode(), DISPLAY_MODE_BOTH);  // a new mixer: the card and the fader
    document.ToggleMixerZone();
    EXPECT_EQ(document.DisplayMode(), DISPLAY_MODE_PROPERTIES);
    EXPECT_TRUE(document.PropertiesZoneChecked());
    // Turning properties off here would leave no zone, so the toggle is ignored.
    document.TogglePropertiesZone();  // cannot go while the mixer zone is off
    EXPECT_TRUE(document.PropertiesZoneChecked());
    document.ToggleMixerZone();
    EXPECT_EQ(document.DisplayMode(), DISPLAY_MODE_BOTH);
    document.TogglePropertiesZone();
    EXPECT_EQ(document.DisplayMode(), DISPLAY_MODE_MIXER);
    CMixerModuleDoc* module = Current().AddResource(&FirstLine(), Resource(1));
    EXPECT_EQ(module->DisplayMode(), DISPLAY_MODE_MIXER);
    // With properties already off, turning the mixer zone off brings properties back. The new mode
    // is pushed to every module of the current preset, so the module added under MIXER changes
    // too.
    document.ToggleMixerZone();  // nothing left: properties comes back
    EXPECT_EQ(document.DisplayMode(), DISPLAY_MODE_PROPERTIES);
    EXPECT_EQ(module->DisplayMode(), DISPLAY_MODE_PROPERTIES) << "reapplied to the current preset";

    // NextDisplayMode alternates between MIXER and PROPERTIES; from BOTH it goes to PROPERTIES.
    EXPECT_EQ(CMixerModuleDoc::NextDisplayMode(DISPLAY_MODE_MIXER), DISPLAY_MODE_PROPERTIES);
    EXPECT_EQ(CMixerModuleDoc::NextDisplayMode(DISPLAY_MODE_PROPERTIES), DISPLAY_MODE_MIXER);
    EXPECT_EQ(CMixerModuleDoc::NextDisplayMode(DISPLAY_MODE_BOTH), DISPLAY_MODE_PROPERTIES);
}

TEST_F(Mixer, TheCoherenceCheckNamesEveryResourceWithTwoVolumes) {
    // The same resource at the same volume in two presets is coherent. The output shows the full
    // text written for a clean run.
    Current().AddResource(&FirstLine(), Resource(0x20003, -6.0f, "Rain"));
    CResourceMixerPreset* other = document.NewPreset();
    CMixerModuleDoc* second = other->AddResource(other->AddLine(), Resource(0x20003, -6.0f, "Rain"));
    EXPECT_EQ(document.CheckCoherence(), 0);
    EXPECT_EQ(host.output,
              "------ Check coherence started : All Mixer Resource Presets ------\r\nChecking...\r\n"
              "---------------------- Done ----------------------\r\n\r\n"
              "Check coherence succeeded (0 Errors)\r\n\r\n");
    host.output.clear();
    // After one copy moves to -3 dB, the check reports one error. It names the resource by decimal
    // id (0x20003 is 131075) and by name, with the preset holding that copy.
    second->SetVolume(ToFixedDb(-3.0f));
    EXPECT_EQ(document.CheckCoherence(), 1);
    EXPECT_NE(host.output.find("Error: Multiple volume value for resource : 131075 (Rain) Preset : New Mixer (2)\r\n"),
              std::string::npos)
        << host.output;
    EXPECT_NE(host.output.find("Check coherence failed (1 Errors)\r\n\r\n"), std::string::npos);
    // nShown counts how often the host was asked to show the Output viewer; a clean run asks none.
    EXPECT_EQ(host.nShown, 1) << "an error brings the Output viewer forward";
}

TEST_F(Mixer, TheSendMenuNumbersLinesAcrossPresets) {
    Current().AddLine();
    CResourceMixerPreset* other = document.NewPreset();
    other->AddLine();
    const std::vector<SSendToMixerPopup> menu = BuildSendToMixerMenu(document);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].csTitle, "New Mixer");
    ASSERT_EQ(menu[0].items.size(), 2u);
    // Command ids run on across presets: 9850 and 9851 for the current preset's two lines, 9852
    // for the other preset's line. So 9849 and 9853 fall outside and map to nullptr, and the
    // optional out-parameter reports the preset that owns the line.
    EXPECT_EQ(menu[1].items[0].nCommand, 9852);
    CResourceMixerPreset* preset = nullptr;
    EXPECT_EQ(LineOfSendCommand(document, 9852, &preset), other->LineAt(0));
    EXPECT_EQ(preset, other);
    EXPECT_EQ(LineOfSendCommand(document, 9851), Current().LineAt(1));
    EXPECT_EQ(LineOfSendCommand(document, 9853), nullptr);
    EXPECT_EQ(LineOfSendCommand(document, 9849), nullptr);

    const std::vector<SMixerResource> sent = {Resource(1), Resource(2), Resource(1)};
    // Duplicates within one send are dropped, so three records with two distinct ids add 2
    // modules.
    EXPECT_EQ(SendResourcesToLine(*other, *other->LineAt(0), sent), 2u);
}

TEST_F(Mixer, SendingThousandsOfResourcesFindsThemByIndex) {
    std::vector<SMixerResource> sent;
    // Twenty thousand ids exercise the lookup by resource id. The second send finds every id
    // already present and adds none.
    for (std::uint32_t id = 1; id <= 20000; ++id) sent.push_back(Resource(id));
    EXPECT_EQ(SendResourcesToLine(Current(), FirstLine(), sent), 20000u);
    EXPECT_EQ(SendResourcesToLine(Current(), FirstLine(), sent), 0u);
    EXPECT_EQ(Current().FindModuleByResourceId(12345)->ResourceId(), 12345u);
    // Removing a module also removes it from the id lookup and from its line, leaving 19999.
    Current().RemoveModule(Current().FindModuleByResourceId(12345));
    EXPECT_EQ(Current().FindModuleByResourceId(12345), nullptr);
    EXPECT_EQ(FirstLine().Modules().size(), 19999u);
}

TEST(MixerNotices, AWindowIsWokenOncePerBurstAndTakesEveryNotice) {
    // Two windows register for the same message; each keeps its own queue of notices.
    CResMixerSource source(nullptr);
    PostedMessages view, other;
    source.AddTarget(&view, WM_MIXER_RESOURCE_EVENT);
    source.AddTarget(&other, WM_MIXER_RESOURCE_EVENT);
    // A separate thread posts 1000 notices, alternating 12 and 13 with id as the second value.
    std::thread worker([&] {
        for (std::uint32_t id = 1; id <= 1000; ++id) source.PostToTargets(id % 2 ? 12 : 13, id);
    });
    worker.join();
    // Only the first notice of a burst posts a window message, carrying that notice's values (12,
    // 1). TakeNotices then hands over all 1000 in posting order.
    ASSERT_EQ(view.posted.size(), 1u);
    EXPECT_EQ(view.posted[0], (PostedMessages::Message{WM_MIXER_RESOURCE_EVENT, 12, 1}));
    const std::vector<CResMixerSource::SNotice> notices = source.TakeNotices(&view);
    ASSERT_EQ(notices.size(), 1000u);
    EXPECT_EQ(notices.back(), (CResMixerSource::SNotice{13, 1000}));
    // Taking the notices ends the burst, so the next post wakes the view again. The other window
    // has not taken its queue, so it is still not re-posted.
    source.PostToTargets(12, 7);
    EXPECT_EQ(view.posted.size(), 2u) << "a new burst wakes it again";
    EXPECT_EQ(other.posted.size(), 1u) << "the other window has not taken its notices yet";

    // A removed target gets neither messages nor queued notices.
    source.RemoveTarget(&view);
    source.PostToTargets(12, 8);
    EXPECT_EQ(view.posted.size(), 2u);
    EXPECT_TRUE(source.TakeNotices(&view).empty());
    // A queue never grows past kMaxWaiting. Notices beyond the cap are counted in Dropped instead
    // of being kept.
    for (std::size_t i = 0; i < CResMixerSource::kMaxWaiting + 10; ++i) source.PostToTargets(10, 1);
    EXPECT_EQ(source.TakeNotices(&other).size(), CResMixerSource::kMaxWaiting);
    EXPECT_GT(source.Dropped(), 0u);
}

// A module's calls, as the fake engine on loopback logs them.
struct MixerOnTheWire : Mixer {
    // Each test starts with an empty call log and an engine that accepts calls. The loopback peer
    // is wired to the calling side's instance and the serving engine's port before the commander
    // is enabled; Enable returns 0 on success. Only then is the host given the commander that
    // modules call through.
    void SetUp() override {
        Mixer::SetUp();
        FakeEngineLog::Get().Clear();
        FakeEngineLog::Get().failCalls = false;
        peer.pInstance = caller.Instance();
        peer.lPort = engine.Port();
        ASSERT_EQ(commander.Enable(true), 0);
        host.pCommander = &commander;
    }
    // The presets leave the engine while the engine object they call is still there.
    void TearDown() override {
        // Deleting the presets queues removals of what the engine holds, and flushing sends them
        // while the commander is still reachable through the host.
        document.DeleteAllPresets();
        document.FlushPushes();
        host.pCommander = nullptr;
    }
    std::vector<std::string> Logged(std::size_t n) { return FakeEngineLines(n); }

    // Construction runs in declaration order and destruction in reverse. The commander, declared
    // last, is built after the peer it points to and destroyed before it.
    ServingPeer engine{FactoryList{CreateFakeEngineFactory()}};
    CallingPeer caller{FactoryList{CreateQuorvelFactory()}};
    FakeEngineHost peer;
    CResMixerCommander commander{&peer};
};

TEST_F(MixerOnTheWire, APushSendsTheClampedVolumeTheLinesMuteAndTheSolo) {
    // The +3 dB volume is sent clamped to 0. The line's mute goes out as the mute value and the
    // module's solo goes out as well. Each push logs four calls in the order AddResource,
    // SetVolume, SetMute, SetSolo.
    CMixerModuleDoc* module = Current().AddResource(&FirstLine(), Resource(0x10002, 3.0f));
    FirstLine().SetMuted(true);
    module->SetSolo(true);
    EXPECT_TRUE(module->PushToEngine());
    EXPECT_TRUE(module->InEngine());
    EXPECT_EQ(Logged(4), (std::vector<std::string>{"AddResource 65538", "SetVolume 65538 0", "SetMute 65538 1",
                                                   "SetSolo 65538 1"}));
    EXPECT_FALSE(module->Mute()) << "the line's mute is sent, the module's own flag stays";
}

TEST_F(MixerOnTheWire, AResourceLeavesTheEngineWhenItsLastModuleGoes) {
    // Resource 5 sits in two presets and both push it, which logs eight calls; Logged(8) takes
    // those lines so only later calls are checked.
    CMixerModuleDoc* here = Current().AddResource(&FirstLine(), Resource(5));
    CResourceMixerPreset* other = document.NewPreset();
    CMixerModuleDoc* there = other->AddResource(other->AddLine(), Resource(5));
    ASSERT_TRUE(here->PushToEngine());
    ASSERT_TRUE(there->PushToEngine());
    Logged(8);
    // Removing the first module sends nothing while another preset still holds the resource.
    // Deleting that preset removes the last holder and queues one removal.
    Current().RemoveModule(here);
    document.DeletePreset(other);
    document.FlushPushes();
    EXPECT_EQ(Logged(1), (std::vector<std::string>{"RemoveResource 5"})) << "for the last module";
    // The pause gives any duplicate removal time to arrive before the log is checked empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(FakeEngineLog::Get().Take().empty()) << "and only once";
}

TEST_F(MixerOnTheWire, TheDesksMixLeavesTheEngineWithTheLinkUnlessTheUserKeepsIt) {
    // SendAllToEngine pushes both presets, resources 7 and 3. Resource 9 then waits in the push
    // queue, and resource 11 is never pushed.
    CMixerModuleDoc* a = Current().AddResource(&FirstLine(), Resource(7, -6.0f));
    a->SetSolo(true);
    CResourceMixerPreset* other = document.NewPreset();
    other->AddResource(other->AddLine(), Resource(3));
    ASSERT_TRUE(document.SendAllToEngine());
    Logged(8);
    Current().AddResource(&FirstLine(), Resource(9))->RequestPush();  // waiting for the turn's flush
    Current().AddResource(&FirstLine(), Resource(11));                // never pushed
    CKeyStore store("");
    document.SetUserStore(&store);

    // The command-line client opens no desk: what it pushed stays, as asked.
    EXPECT_FALSE(document.QueueEngineRelease());
    document.SetReleasedAtDisconnect(true);
    SetKeepsMixInGame(&store, true);
    EXPECT_FALSE(document.QueueEngineRelease());
    EXPECT_TRUE(a->InEngine());

    // Every resource under the engine's control leaves it once, the waiting push among
    // them; the one never pushed is not asked about.
    SetKeepsMixInGame(&store, false);
    // Three releases are queued: 3 and 7, which the engine holds, and 9, whose waiting push the
    // release takes over. Log order is not fixed, hence the sort.
    EXPECT_TRUE(document.QueueEngineRelease());
    EXPECT_EQ(document.PendingPushes(), 3u);
    document.FlushPushes();
    std::vector<std::string> removed = Logged(3);
    std::sort(removed.begin(), removed.end());  // the waiting push's removal goes where it waited
    EXPECT_EQ(removed, (std::vector<std::string>{"RemoveResource 3", "RemoveResource 7", "RemoveResource 9"}));
    EXPECT_FALSE(a->InEngine());
    // Nothing is held any more: the next connection's push sends the whole preset again.
    EXPECT_FALSE(document.QueueEngineRelease());
    // After the release the current preset's three modules (7, 9 and 11) all count as absent from
    // the engine, so a plain push sends all three.
    EXPECT_EQ(document.PushCurrentPreset(false), 3u);
}

TEST_F(MixerOnTheWire, ChangesOfOneTurnReachTheEngineAsOnePushAResource) {
    // Five -1 dB steps take a from -10 to -15 and b from -20 to -25. All of these changes and b's
    // mute are queued, not sent.
    CMixerModuleDoc* a = Current().AddResource(&FirstLine(), Resource(1, -10.0f));
    CMixerModuleDoc* b = Current().AddResource(&FirstLine(), Resource(2, -20.0f));
    for (int i = 0; i < 5; ++i) FirstLine().ApplyIncrement(-1.0f);
    b->SetMute(true);
    b->RequestPush();
    // One flush is asked of the host per turn, however many pushes are queued. Pending pushes are
    // kept one per resource, so the changes collapse to 2.
    EXPECT_EQ(host.nFlushesAsked, 1) << "one flush for the whole turn";
    EXPECT_EQ(document.PendingPushes(), 2u);
    EXPECT_TRUE(FakeEngineLog::Get().Take().empty()) << "nothing is called before the flush";

    // Each resource then goes once, with its final volume, mute and solo.
    document.FlushPushes();
    EXPECT_EQ(Logged(8), (std::vector<std::string>{"AddResource 1", "SetVolume 1 " + std::to_string(a->Volume()),
                                                   "SetMute 1 0", "SetSolo 1 0", "AddResource 2",
                                                   "SetVolume 2 " + std::to_string(b->Volume()), "SetMute 2 1",
                                                   "SetSolo 2 0"}));
    EXPECT_EQ(FromFixedDb(a->Volume()), -15.0f);
    EXPECT_TRUE(a->InEngine() && b->InEngine());
    // The flush ends the turn, so the next request asks for a new flush.
    b->RequestPush();
    EXPECT_EQ(host.nFlushesAsked, 2) << "the next turn asks again";
}

TEST_F(MixerOnTheWire, ARemovalWaitingBehindAPushOfTheSameResourceWins) {
    CMixerModuleDoc* module = Current().AddResource(&FirstLine(), Resource(7));
    // The queued push is replaced by the removal, so the flush sends only RemoveResource.
    module->RequestPush();
    Current().RemoveModule(module);
    document.FlushPushes();
    EXPECT_EQ(Logged(1), (std::vector<std::string>{"RemoveResource 7"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(FakeEngineLog::Get().Take().empty()) << "the push it replaced never runs";
}

TEST_F(MixerOnTheWire, APresetLargerThanAWindowGetsEveryAnswerBackToItsModule) {
    // Three windows plus five modules make the preset span several push windows, so answers must
    // be matched to modules beyond the first window.
    for (std::uint32_t id = 1; id <= 3 * QV_MIXER_PUSH_WINDOW + 5; ++id) Current().AddResource(&FirstLine(), Resource(id));
    EXPECT_TRUE(Current().SendToEngine());
    for (std::size_t i = 0; i < Current().ModuleCount(); ++i) ASSERT_TRUE(Current().ModuleAt(i)->InEngine()) << i;
    FakeEngineLog::Get().Clear();

    // With every call refused, the next full send must mark each module as out of the engine. This
    // shows that failure answers also reach their modules.
    FakeEngineLog::Get().failCalls = true;  // the engine refuses every resource
    Current().ModuleAt(0)->SetMute(true);
    Current().SendToEngine();
    for (std::size_t i = 0; i < Current().ModuleCount(); ++i) ASSERT_FALSE(Current().ModuleAt(i)->InEngine()) << i;
    FakeEngineLog::Get().failCalls = false;
}

TEST_F(MixerOnTheWire, TheCurrentPresetGoesInWholeOnceAndThenOnlyWhatTheEngineLacks) {
    PostedMessages window;
    document.SetWindow(&window);
    CMixerModuleDoc* playing = Current().AddResource(&FirstLine(), Resource(1, -6.0f));
    CMixerModuleDoc* quiet = Current().AddResource(&FirstLine(), Resource(2, -12.0f));
    playing->SetMute(true);
    quiet->SetSolo(true);
    FakeEngineLog::Get().Clear();

    // A desk opened over a saved mix: every module, with a question whether it plays.
    EXPECT_EQ(document.PushCurrentPreset(true), 2u);
    EXPECT_TRUE(FakeEngineLog::Get().Take().empty()) << "nothing is called before the flush";
    document.FlushPushes();
    EXPECT_EQ(Logged(10), (std::vector<std::string>{"AddResource 1", "SetVolume 1 " + std::to_string(ToFixedDb(-6.0f)),
                                                    "SetMute 1 1", "SetSolo 1 0", "IsPlaying 1", "AddResource 2",
                                                    "SetVolume 2 " + std::to_string(ToFixedDb(-12.0f)),
                                                    "SetMute 2 0", "SetSolo 2 1", "IsPlaying 2"}));
    // Each module keeps the engine's answer to its query until it is taken. The window gets one
    // WM_MIXER_PLAYING_ANSWERED per flush, not one per module.
    EXPECT_EQ(playing->TakePlayingAnswer(), PLAYING_YES);
    EXPECT_EQ(quiet->TakePlayingAnswer(), PLAYING_NO);
    EXPECT_EQ(std::count_if(window.posted.begin(), window.posted.end(),
                            [](const auto& m) { return m.message == WM_MIXER_PLAYING_ANSWERED; }),
              1) << "the desk hears once a flush";

    // A relayout or the same preset shown again sends nothing the engine holds.
    EXPECT_EQ(document.PushCurrentPreset(false), 0u);
    quiet->SetMute(true);
    EXPECT_EQ(document.PushCurrentPreset(false), 1u);
    document.FlushPushes();
    EXPECT_EQ(Logged(4), (std::vector<std::string>{"AddResource 2", "SetVolume 2 " + std::to_string(ToFixedDb(-12.0f)),
                                                   "SetMute 2 1", "SetSolo 2 0"}));

    // What the engine refused is not held: it goes again at the next push.
    FakeEngineLog::Get().failCalls = true;
    playing->SetVolume(ToFixedDb(-3.0f));
    EXPECT_EQ(document.PushCurrentPreset(false), 1u);
    document.FlushPushes();
    Logged(4);
    FakeEngineLog::Get().failCalls = false;
    EXPECT_EQ(document.PushCurrentPreset(false), 1u);
    document.FlushPushes();
    Logged(4);

    // After a connection the engine holds nothing of the mix: all of it goes.
    document.ForgetEngineState();
    EXPECT_EQ(document.PushCurrentPreset(false), 2u);
    document.FlushPushes();
    EXPECT_EQ(Logged(10).size(), 10u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(FakeEngineLog::Get().Take().empty());
    document.SetWindow(nullptr);
}

TEST_F(MixerOnTheWire, AQuestionWaitingForAResourceKeepsThePushItJoins) {
    CMixerModuleDoc* module = Current().AddResource(&FirstLine(), Resource(4, -9.0f));
    // A query-only request for a resource that already has a push waiting joins that push. The
    // engine gets one sequence ending in IsPlaying.
    module->RequestPush();
    SMixerPushState ask;
    ask.ulResourceId = 4;
    ask.ulPresetId = Current().Id();
    ask.bQueryOnly = true;
    document.QueuePush(ask);
    FakeEngineLog::Get().Clear();
    document.FlushPushes();
    EXPECT_EQ(Logged(5), (std::vector<std::string>{"AddResource 4", "SetVolume 4 " + std::to_string(ToFixedDb(-9.0f)),
                                                   "SetMute 4 0", "SetSolo 4 0", "IsPlaying 4"}));
}

TEST_F(MixerOnTheWire, NoEngineObjectMeansNoCallsAndNoAnswer) {
    CMixerModuleDoc* module = Current().AddResource(&FirstLine(), Resource(9));
    // Without a commander a push fails and leaves the module out of the engine, and a query gives
    // PLAYING_UNKNOWN. Restoring the commander makes the query answer again.
    host.pCommander = nullptr;
    EXPECT_FALSE(module->PushToEngine());
    EXPECT_FALSE(module->InEngine());
    EXPECT_EQ(module->QueryPlaying(), PLAYING_UNKNOWN);
    host.pCommander = &commander;
    EXPECT_NE(module->QueryPlaying(), PLAYING_UNKNOWN);
}

}  // namespace

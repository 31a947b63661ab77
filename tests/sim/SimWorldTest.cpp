// The simulated game on its own: repeatable from its seed, scene records within
// the caps, and a mixer that changes what the voices and resources report.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "remote/NorvInterfaces.h"
#include "sim/SimWorld.h"

namespace {

// Writes every notification as a line of text.
class Transcript : public ISimOutput {
public:
    std::vector<std::string> lines;
    std::uint32_t maxPaths = 0, maxVertices = 0;

    // Signed fields go through std::uint32_t, so a negative priority or object prints as its
    // two's-complement value; for example -1 is written as 4294967295.
    void Event(std::uint32_t id, std::uint32_t type, std::int32_t priority, std::int32_t object, std::int32_t objectType) override {
        Add("event", {id, type, std::uint32_t(priority), std::uint32_t(object), std::uint32_t(objectType)});
    }
    void Resource(std::uint32_t id, std::uint32_t type, std::int32_t volume) override {
        Add("resource", {id, type, std::uint32_t(volume)});
    }
    void Loading(std::uint32_t id, std::uint32_t type, std::uint32_t dataType, bool with) override {
        Add("loading", {id, type, dataType, with ? 1u : 0u});
    }
    void MixerNotice(std::uint32_t code, std::uint32_t id) override { Add("notice", {code, id}); }
    void SceneUpdate(const TRpcArray<CPropSceneObjectRecord>& objects, const CVec3&, std::int32_t zone, const CVec2&,
                     const CVec2&) override {
        // Only the running maxima are kept from the records; the listener position, vectors and
        // vertex data are dropped, so a "scene" line holds just the object count and the zone.
        for (const auto& o : objects) {
            maxPaths = std::max(maxPaths, o.m_ulPathCount);
            // Only the first m_ulPathCount entries of m_ulVertexCount are read, so unused path
            // slots never raise maxVertices.
            for (std::uint32_t p = 0; p < o.m_ulPathCount; ++p) maxVertices = std::max(maxVertices, o.m_ulVertexCount[p]);
        }
        Add("scene", {objects.Count(), std::uint32_t(zone)});
    }
    void ZoneAdded(const CPropZoneRecord& z, std::int32_t id) override { Add("zone+", {std::uint32_t(id), z.m_vertices.Count()}); }
    void ZoneRemoved(std::int32_t id) override { Add("zone-", {std::uint32_t(id)}); }
    void PortalRemoved(std::int32_t id) override { Add("portal-", {std::uint32_t(id)}); }
    void OccluderRenamed(std::int32_t from, std::int32_t to) override {
        Add("occluder~", {std::uint32_t(from), std::uint32_t(to)});
    }
    void PortalAdded(const CPropPortalRecord& p, std::int32_t id) override {
        Add("portal+", {std::uint32_t(id), std::uint32_t(p.m_lZoneA), std::uint32_t(p.m_lZoneB)});
    }
    void OccluderValue(std::int32_t zone, std::int32_t occluder, float) override {
        Add("occluder", {std::uint32_t(zone), std::uint32_t(occluder)});
    }
    // rfind(prefix, 0) == 0 is a starts-with test, so "occluder" also counts the "occluder~" lines
    // and "zone" would count both "zone+" and "zone-".
    std::size_t Count(const std::string& prefix) const {
        std::size_t n = 0;
        for (const auto& l : lines) n += l.rfind(prefix, 0) == 0;
        return n;
    }

private:
    // Joins the kind and its values with single spaces, e.g. Add("notice", {10, 5}) stores "notice
    // 10 5"; tests compare these strings exactly.
    void Add(const char* what, std::initializer_list<std::uint32_t> values) {
        std::string line = what;
        for (auto v : values) line += " " + std::to_string(v);
        lines.push_back(line);
    }
};

// Runs the seeded game for the given number of seconds, one Tick per SIM_TICK_MS, and returns the
// transcript in notification order.
std::vector<std::string> Play(std::uint32_t seed, int seconds) {
    Transcript out;
    CSimWorld world(seed, 20, &out);
    for (int t = 0; t < seconds * 1000 / int(SIM_TICK_MS); ++t) world.Tick();
    return out.lines;
}

TEST(SimWorld, TheSameSeedPlaysTheSameGame) {
    // Two runs of seed 7 must match line for line and seed 8 must differ; more than 100 lines in
    // five seconds shows the runs are not both near empty.
    const auto a = Play(7, 5), b = Play(7, 5), c = Play(8, 5);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_GT(a.size(), 100u);
}

TEST(SimWorld, EveryKindOfNotificationHappensWithinTwentySeconds) {
    Transcript out;
    CSimWorld world(3, 20, &out);
    for (int t = 0; t < 20000 / int(SIM_TICK_MS); ++t) world.Tick();
    for (const char* kind : {"event", "resource", "loading", "scene", "occluder", "zone-", "zone+", "portal-", "portal+",
                             "occluder~"})
        EXPECT_GT(out.Count(kind), 0u) << kind;
    // 20 s at five updates a second gives exactly 100 "scene" lines.
    EXPECT_EQ(out.Count("scene"), 100u) << "five scene updates a second";
    EXPECT_LE(out.maxPaths, PROP_MAX_PATHS);
    // The walkers' records carry two paths at most, and the test pins that number as well as
    // checking it against the cap.
    EXPECT_EQ(out.maxPaths, 2u);
    EXPECT_LE(out.maxVertices, PROP_MAX_PATH_VERTICES);
}

TEST(SimWorld, ANewSceneListenerGetsEveryZoneAndPortal) {
    Transcript out;
    CSimWorld world(1, 0, &out);
    // SendScene alone, with no ticks, emits the whole static layout: zones first, then portals as
    // "portal+ id zoneA zoneB".
    world.SendScene(out);
    EXPECT_EQ(out.lines, (std::vector<std::string>{"zone+ 1 6", "zone+ 2 6", "zone+ 3 6", "zone+ 4 6",
                                                   "zone+ 3 3",  // the stairwell: a second zone 3
                                                   "portal+ 1 1 2", "portal+ 2 1 3", "portal+ 3 2 4", "portal+ 4 3 4"}));
}

TEST(SimWorld, ALargeSceneAddsRoomsInRowsWithAnObjectForFive) {
    Transcript out;
    SSimScale scale;
    scale.ulSceneSize = 1004;
    CSimWorld world(1, 0, &out, scale);
    world.SendScene(out);
    // 1004 + 1 = 1005 zone lines: the game's five (four rooms plus the stairwell's second zone 3)
    // and the 1000 extra rooms.
    EXPECT_EQ(out.Count("zone+"), 1004u + 1);
    // 1000 extra rooms in rows of 32 (31 full rows and 8 more): a doorway between
    // neighbours in a row, besides the game's four.
    EXPECT_EQ(out.Count("portal+"), 4u + 31 * 31 + 7);
    // 200 ms is one fifth of a second, so exactly one scene update: 1000 rooms with an object for
    // five give 200, plus the 5 walkers, 205.
    for (int t = 0; t < 200 / int(SIM_TICK_MS); ++t) world.Tick();
    // The trailing space stops a count such as 2050 from matching.
    EXPECT_EQ(out.Count("scene 205 "), 1u) << "5 walkers and 200 objects, five times a second";
}

TEST(SimWorld, ScaleOptionsGiveManyObjectsBanksAndVoicesThatChange) {
    Transcript out;
    SSimScale scale;
    scale.ulObjects = 50;
    scale.ulLoaded = 10000;
    scale.ulVoices = 1000;
    CSimWorld world(2, 10, &out, scale);
    TRpcArray<CNorvObjectRecord> objects;
    world.FillObjects(objects);
    EXPECT_EQ(objects.Count(), 50u);

    TRpcArray<CNorvLoadedObjectRecord> loaded;
    world.FillLoaded(loaded);
    ASSERT_GE(loaded.Count(), 10000u);
    std::uint64_t total = 0;
    for (const auto& l : loaded) total += l.m_ulSize;
    // Summed in 64 bits; 2 << 30 is 2147483648, one more than the largest signed 32-bit value.
    EXPECT_GT(total, std::uint64_t{2} << 30) << "more than a signed 32-bit total";
    std::map<std::uint32_t, std::uint32_t> before;
    // Packs load and reference counts into one number per object, so one comparison after three
    // seconds counts it as changed.
    for (const auto& l : loaded) before[l.m_ulObjectId] = l.m_ulLoadCount * 16 + l.m_ulReferenceCount;

    TRpcArray<CNorvVoiceRecord> voices;
    world.FillVoices(voices);
    const std::uint32_t voicesAtStart = voices.Count();
    EXPECT_GE(voicesAtStart, 1000u);
    for (int t = 0; t < 3000 / int(SIM_TICK_MS); ++t) world.Tick();
    world.FillVoices(voices);
    // The further voices thin out with time: after 3 s at least eleven fewer are listed.
    EXPECT_LT(voices.Count(), voicesAtStart - 10) << "thirty of the further voices went after 3 s";

    world.FillLoaded(loaded);
    std::size_t changed = 0, gone = 0;
    std::set<std::uint32_t> now;
    for (const auto& l : loaded) {
        now.insert(l.m_ulObjectId);
        auto it = before.find(l.m_ulObjectId);
        // An object present before and after counts as changed when its packed counts differ; one
        // missing from the new list counts as gone.
        if (it != before.end() && it->second != l.m_ulLoadCount * 16 + l.m_ulReferenceCount) ++changed;
    }
    for (const auto& [id, state] : before) gone += now.count(id) == 0;
    EXPECT_GT(changed, 0u);
    EXPECT_GT(gone, 0u);
}

TEST(SimWorld, MixerVolumeMuteAndSoloChangeWhatVoicesReport) {
    Transcript out;
    CSimWorld world(5, 200, &out);
    // Play until two resources are on at once.
    TRpcArray<CNorvVoiceRecord> voices;
    // Ticks until at least two voices play, giving up after 5000 ticks so the ASSERT below reports
    // the failure.
    for (int t = 0; t < 5000 && voices.Count() < 2; ++t) {
        world.Tick();
        world.FillVoices(voices);
    }
    ASSERT_GE(voices.Count(), 2u);
    const std::uint32_t a = static_cast<std::uint32_t>(voices[0].m_lResourceId);
    const std::uint32_t b = static_cast<std::uint32_t>(voices[1].m_lResourceId);
    // The status of the first listed voice of that resource, or 0 when none plays; 1 is audible
    // and 2 virtual in the expectations below.
    const auto status = [&](std::uint32_t id) {
        TRpcArray<CNorvVoiceRecord> now;
        world.FillVoices(now);
        for (const auto& v : now)
            if (static_cast<std::uint32_t>(v.m_lResourceId) == id) return v.m_ulStatus;
        return 0u;
    };
    EXPECT_EQ(world.IsPlaying(a), 0);
    // Adding a resource to the mixer succeeds with 0 and is announced as a "notice 10 <id>" line.
    EXPECT_EQ(world.MixerAdd(a), 0);
    EXPECT_EQ(out.lines.back(), "notice 10 " + std::to_string(a));
    EXPECT_EQ(status(a), 1u);
    world.SetMute(a, true);
    EXPECT_EQ(status(a), 2u) << "muted voices turn virtual";
    world.SetMute(a, false);
    world.SetSolo(b, true);
    EXPECT_EQ(status(a), 2u) << "another resource is soloed";
    EXPECT_EQ(status(b), 1u);
    world.SetSolo(b, false);
    // Volumes are in 1/65536 dB steps, so -90 dB is -5898240; that quiet a voice turns virtual.
    world.SetVolume(a, -90 * 65536);
    EXPECT_EQ(status(a), 2u) << "too quiet to hear";
    std::int32_t volume = 0;
    EXPECT_EQ(world.MixerVolume(a, &volume), 0);
    EXPECT_EQ(volume, -90 * 65536);
    // +10 dB is asked for, but the mixer reports 0 dB.
    world.SetVolume(a, 10 * 65536);
    world.MixerVolume(a, &volume);
    EXPECT_EQ(volume, 0) << "the mixer never amplifies";
    // An id the played project lacks is refused with E_INVALIDARG by both calls.
    EXPECT_EQ(world.MixerAdd(0x00990001), E_INVALIDARG);
    EXPECT_EQ(world.IsPlaying(0x00990001), E_INVALIDARG);
}

TEST(SimWorld, AMixedResourcePlaysAtTheMixersVolumeInsteadOfTheEditors) {
    Transcript out;
    CSimWorld world(5, 200, &out);
    // The pointer is dereferenced without a check, so the project must hold resource 0x00020001.
    const SimResource& gravel = *SimFindResource(0x00020001);  // -3 dB in the editor's project
    ASSERT_EQ(world.MixerAdd(gravel.ulId), 0);
    ASSERT_EQ(world.SetVolume(gravel.ulId, -12 * 65536), 0);
    // Every later resource notification of it says -12 dB, not -15.
    std::set<std::int32_t> reported;
    // Stops at the first tick that reports gravel or after 20000 ticks; an empty set then fails
    // the comparison below.
    for (int t = 0; t < 20000 && reported.empty(); ++t) {
        const std::size_t before = out.lines.size();
        world.Tick();
        for (std::size_t i = before; i < out.lines.size(); ++i)
            if (out.lines[i].rfind("resource " + std::to_string(gravel.ulId) + " ", 0) == 0)
                reported.insert(static_cast<std::int32_t>(std::stoul(out.lines[i].substr(out.lines[i].rfind(' ') + 1))));
    }
    EXPECT_EQ(reported, std::set<std::int32_t>({-12 * 65536}));
}

// The voices' status by voice id.
std::map<std::int32_t, std::uint32_t> VoiceStatus(const CSimWorld& world) {
    TRpcArray<CNorvVoiceRecord> voices;
    world.FillVoices(voices);
    std::map<std::int32_t, std::uint32_t> status;
    // Keyed by voice id, so the map compares regardless of list order.
    for (const auto& v : voices) status[v.m_lVoiceId] = v.m_ulStatus;
    return status;
}

// Worked through for second 0: voices 0 and 3 are virtual anyway, leaving priorities 1, 2 and 4.
// The limit of two keeps 4 and 2, so only ids 1000002 and 1000004 read 1.
TEST(SimWorld, AVoiceLimitKeepsOnlyTheHighestPrioritiesAudible) {
    // Five further voices of priorities 0 to 4 (their id less 1000000), some of them
    // virtual anyway in each second of the game; of the rest the limit keeps two.
    struct Second {
        std::uint64_t ulFromMs;
        std::map<std::int32_t, std::uint32_t> status;
    } const seconds[] = {
        {0, {{1000000, 2}, {1000001, 2}, {1000002, 1}, {1000003, 2}, {1000004, 1}}},     // 0, 3 virtual anyway
        {1000, {{1000000, 2}, {1000001, 2}, {1000002, 2}, {1000003, 1}, {1000004, 1}}},  // 2 virtual anyway
        {2000, {{1000000, 2}, {1000001, 2}, {1000002, 1}, {1000003, 1}, {1000004, 2}}},  // 1, 4 virtual anyway
    };
    Transcript out;
    SSimScale scale;
    scale.ulVoices = 5;
    scale.ulVoiceLimit = 2;
    CSimWorld world(1, 0, &out, scale);
    for (const Second& s : seconds) {
        while (world.GameTimeMs() < s.ulFromMs) world.Tick();
        // Checks before each tick, one fewer than the ticks in a second, so the state on the
        // second's last tick is not compared.
        for (int t = 0; t < 1000 / int(SIM_TICK_MS) - 1; ++t) {
            ASSERT_EQ(VoiceStatus(world), s.status) << "at " << world.GameTimeMs() << " ms";
            world.Tick();
        }
    }
}

TEST(SimWorld, AVoiceLimitTurnsTheLowestPrioritiesVirtualAndChangesNothingElse) {
    struct Case {
        std::uint32_t limit, furtherVoices;
    } const cases[] = {{2, 0}, {2, 6}, {1, 250}, {40, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit) + ", further voices " + std::to_string(c.furtherVoices));
        Transcript freeOut, limitedOut;
        SSimScale scale;
        scale.ulVoices = c.furtherVoices;
        // Same seed and scale twice, one with the limit and one without, so any difference comes
        // from the limit alone.
        CSimWorld free(9, 200, &freeOut, scale);
        scale.ulVoiceLimit = c.limit;
        CSimWorld limited(9, 200, &limitedOut, scale);
        std::size_t ticksOverTheLimit = 0;
        for (int t = 0; t < 4000 / int(SIM_TICK_MS); ++t) {
            free.Tick();
            limited.Tick();
            TRpcArray<CNorvVoiceRecord> all, kept;
            free.FillVoices(all);
            limited.FillVoices(kept);
            // The limit never removes voices; it only changes their status, so both lists match
            // entry by entry.
            ASSERT_EQ(all.Count(), kept.Count());
            // Ranked by priority, then the older (lower) voice id first.
            std::vector<std::pair<std::int32_t, std::int32_t>> audible;
            for (const auto& v : all)
                if (v.m_ulStatus == 1) audible.push_back({-v.m_lPriority, v.m_lVoiceId});
            std::sort(audible.begin(), audible.end());
            std::set<std::int32_t> expected;
            // The expected audible set is the first min(limit, audible) voices of that ranking;
            // with limit 1 and three audible voices, only the top one.
            for (std::size_t i = 0; i < std::min<std::size_t>(c.limit, audible.size()); ++i)
                expected.insert(audible[i].second);
            // Counts ticks where the unlimited game had more audible voices than the limit, so a
            // case that never reaches the limit fails below.
            ticksOverTheLimit += audible.size() > c.limit;
            std::set<std::int32_t> heard;
            for (std::uint32_t i = 0; i < kept.Count(); ++i) {
                EXPECT_EQ(kept[i].m_lVoiceId, all[i].m_lVoiceId);
                EXPECT_EQ(kept[i].m_lPriority, all[i].m_lPriority);
                EXPECT_TRUE(kept[i].m_ulStatus == 1 || kept[i].m_ulStatus == 2);
                if (kept[i].m_ulStatus == 1) heard.insert(kept[i].m_lVoiceId);
            }
            ASSERT_EQ(heard, expected) << "at " << limited.GameTimeMs() << " ms";
        }
        EXPECT_GT(ticksOverTheLimit, 50u) << "the limit was tried";
        // Whole transcripts must match too: the limit alters no event, resource, loading or scene
        // notification.
        EXPECT_EQ(freeOut.lines, limitedOut.lines) << "the limit changes only the voices' status";
    }
}

// The staged silences over a few seconds of one game, the same seed without them beside.
struct SilencedGame {
    // Declared before the worlds so both transcripts exist when the constructor hands their
    // addresses to the worlds.
    Transcript out, freeOut;
    CSimWorld world, free;
    // Both worlds use seed 11 and the same scale; only world gets the silences, so free shows what
    // the same game does without them.
    SilencedGame(const SSimSilences& silences, const SSimScale& scale = {})
        : world(11, 20, &out, scale, silences), free(11, 20, &freeOut, scale) {}
    // Advances both worlds together, keeping their game times equal for side-by-side checks.
    void Tick() {
        world.Tick();
        free.Tick();
    }
};

// The trailing space stops event 65537 from also matching 655370 and longer ids.
std::string EventPrefix(std::uint32_t eventId) { return "event " + std::to_string(eventId) + " "; }

TEST(SimWorld, AnEventBeyondHearingIsFiredOnlyByTheFarObjectFiftyTwoMetresFromTheMicrophone) {
    // A one-shot that nothing stops, and a theme that loops and a stop event ends.
    for (const std::uint32_t eventId : {0x00010002u, 0x00040001u}) {
        SCOPED_TRACE(eventId);
        // SimFindEvent is dereferenced unchecked; both ids must be events of the played project.
        const std::uint32_t resourceId = SimFindEvent(eventId)->ulResourceId;
        SSimSilences silences;
        silences.beyondHearingEvent = eventId;
        SilencedGame game(silences);
        std::size_t virtualSeen = 0;
        for (int t = 0; t < 5000 / int(SIM_TICK_MS); ++t) {
            game.Tick();
            TRpcArray<CNorvObjectRecord> objects;
            CNorvMicroList micros;
            game.world.FillObjects(objects);
            game.world.FillMicros(micros);
            ASSERT_EQ(objects.Count(), 6u) << "the five walkers and the far object";
            // The far object is expected last, after the five walkers.
            const CNorvObjectRecord& far = objects[5];
            ASSERT_EQ(far.m_ulObjectId, SIM_FAR_OBJECT_ID);
            const CVec3& mic = micros[0].m_record.m_position;
            // The three-argument std::hypot gives the 3D distance to the first microphone; it must
            // stay 52 m, within a millimetre, on every tick.
            ASSERT_NEAR(std::hypot(far.m_position.x - mic.x, far.m_position.y - mic.y, far.m_position.z - mic.z), 52.0,
                        1e-3)
                << "at " << game.world.GameTimeMs() << " ms";
            EXPECT_EQ(far.m_ulRollOffPresent, 1u);
            // The largest roll-off distance is 50 m, two metres short of the object, which is why
            // its voices can only be virtual.
            EXPECT_EQ(std::max({far.m_rRollOffA, far.m_rRollOffB, far.m_rRollOffD}), 50.0f) << "inaudible at 50 m";
            EXPECT_EQ(far.m_rRollOffB, 50.0f);

            TRpcArray<CNorvVoiceRecord> voices;
            game.world.FillVoices(voices);
            bool playing = false;
            for (const auto& v : voices) {
                if (static_cast<std::uint32_t>(v.m_lResourceId) != resourceId) continue;
                playing = true;
                ASSERT_EQ(v.m_ulStatus, 2u) << "out of hearing, so virtual";
                // The voice carries the 50 m roll-off in 1/65536 units, 3276800.
                EXPECT_EQ(v.m_lRollOff3, 50 * 65536);
            }
            // The far object fires on whole seconds, so a voice of the resource must be listed on
            // those ticks.
            if (game.world.GameTimeMs() % 1000 == 0) {
                EXPECT_TRUE(playing) << "fired this tick";
            }
            virtualSeen += playing;
        }
        EXPECT_GT(virtualSeen, 50u);
        std::size_t fired = 0;
        for (const std::string& line : game.out.lines)
            if (line.rfind(EventPrefix(eventId), 0) == 0) {
                ++fired;
                // Each firing has the same fields: type 1, priority 50, the far object's id and
                // object type 1.
                EXPECT_EQ(line, EventPrefix(eventId) + "1 50 " + std::to_string(SIM_FAR_OBJECT_ID) + " 1");
            }
        // Five seconds give exactly five firings, so none come from the game's own random events.
        EXPECT_EQ(fired, 5u) << "once a second, and never by the game's random events";
        EXPECT_GT(game.freeOut.Count(EventPrefix(eventId)), 0u) << "which do pick it in the same game without it";

        // Without the option there is no far object.
        TRpcArray<CNorvObjectRecord> objects;
        game.free.FillObjects(objects);
        EXPECT_EQ(objects.Count(), 5u);
    }
}

TEST(SimWorld, AnUnloadedResourceFailsToLoadAtEveryStartAndNeverPlays) {
    // The data object's id is the resource id with SIM_DATA_RESOURCE set.
    constexpr std::uint32_t kGravel = 0x00020001, kGravelData = SIM_DATA_RESOURCE | kGravel;
    const std::string data = std::to_string(kGravelData), resource = "resource " + std::to_string(kGravel) + " ";
    SSimSilences silences;
    silences.unloadedResource = kGravel;
    SSimScale scale;
    scale.ulVoices = 60;  // further voices named after every resource of the project
    SilencedGame game(silences, scale);

    Transcript greeting;
    game.world.SendLoadingState(greeting);
    // The silenced world's initial loading state holds exactly one line, for the gravel data; the
    // free world sends none.
    EXPECT_EQ(greeting.lines, std::vector<std::string>{"loading " + data + " 5 536870912 1"});
    Transcript none;
    game.free.SendLoadingState(none);
    EXPECT_TRUE(none.lines.empty());

    const auto voicesOf = [](const CSimWorld& world, std::uint32_t resourceId) {
        TRpcArray<CNorvVoiceRecord> voices;
        world.FillVoices(voices);
        return std::count_if(voices.begin(), voices.end(), [&](const CNorvVoiceRecord& v) {
            return static_cast<std::uint32_t>(v.m_lResourceId) == resourceId;
        });
    };
    const auto held = [](const CSimWorld& world, std::uint32_t objectId) {
        TRpcArray<CNorvLoadedObjectRecord> loaded;
        world.FillLoaded(loaded);
        return std::any_of(loaded.begin(), loaded.end(),
                           [&](const CNorvLoadedObjectRecord& l) { return l.m_ulObjectId == objectId; });
    };
    std::size_t freeTicksPlaying = 0;
    for (int t = 0; t < 5000 / int(SIM_TICK_MS); ++t) {
        game.Tick();
        // On every tick of the silenced game gravel has no voice and its data object is never
        // held.
        ASSERT_EQ(voicesOf(game.world, kGravel), 0) << "at " << game.world.GameTimeMs() << " ms";
        ASSERT_FALSE(held(game.world, kGravelData));
        freeTicksPlaying += voicesOf(game.free, kGravel) > 0;
    }
    // No resource notification ever names gravel, and no loading line with state 4 appears for its
    // data.
    EXPECT_EQ(game.out.Count(resource), 0u);
    EXPECT_EQ(game.out.Count("loading " + data + " 4 "), 0u) << "never loaded";
    const std::size_t starts = game.out.Count(EventPrefix(kGravel));
    EXPECT_GE(starts, 5u) << "its play event once a second, besides the game's";
    // Each play event of gravel is matched by one loading line with state 9.
    EXPECT_EQ(game.out.Count("loading " + data + " 9 536870912 1"), starts) << "each start failed";
    EXPECT_GE(game.out.Count(EventPrefix(kGravel) + "1 50 1 1"), 5u);

    // The same seed without the option plays it.
    EXPECT_GT(game.freeOut.Count(resource), 0u);
    EXPECT_GT(game.freeOut.Count("loading " + data + " 4 "), 0u);
    EXPECT_EQ(game.freeOut.Count("loading " + data + " 9 "), 0u);
    EXPECT_GT(freeTicksPlaying, 0u);
}

TEST(SimWorld, StagedSilencesAreCheckedAgainstThePlayedProject) {
    struct Case {
        std::optional<std::uint32_t> event, resource;
        const char* error;  // empty when accepted
    } const cases[] = {
        {std::nullopt, std::nullopt, ""},
        {0x00010002, 0x00020001, ""},
        {0x00010004, std::nullopt, "--beyond-hearing: event 0x00010004 (Ambience stop) is not a play event"},
        {0x00050004, std::nullopt, "--beyond-hearing: event 0x00050004 (Volume duck) is not a play event"},
        {0x00990001, std::nullopt, "--beyond-hearing: the played project has no event 0x00990001"},
        {std::nullopt, 0x00020004, "--unloaded-resource: the played project has no resource 0x00020004"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The case's two optionals build an SSimSilences; the call returns true exactly when it
        // sets no error text.
        EXPECT_EQ(SimCheckSilences({c.event, c.resource}, &error), *c.error == '\0') << error;
        // Rejected cases must give the exact message, naming the option, the id in hex and, for
        // existing events, the event's name.
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace

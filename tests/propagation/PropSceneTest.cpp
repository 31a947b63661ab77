// The propagation scene mirrored from the engine's notifications: what each one
// does to the lists, which ones tell the zone picker, malformed indexes dropped,
// and snapshots that later notifications leave alone.

#include <gtest/gtest.h>

#include <vector>

#include "propagation/PropSceneSource.h"
#include "remote/QuorvelFactories.h"
#include "support/FakeEngine.h"
#include "support/PostedMessages.h"
#include "support/ServingPeer.h"

namespace {

// A square zone of four vertices with one closed wall line and one occluder.
CPropZoneRecord Zone(std::vector<CPropWallLine> lines = {{1, 0, 4}},
                     std::vector<CPropOccluder> occluders = {{0, 2, 0.5f, 77, 0}}) {
    CPropZoneRecord zone;
    zone.m_vertices.Allocate(4);
    const float corners[4][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    for (std::uint32_t i = 0; i < 4; ++i) zone.m_vertices[i] = {corners[i][0], corners[i][1], 0, 0};
    // Counts are cast to uint32 for Allocate. Lines and occluders are copied as given, including
    // the out-of-range indexes some tests feed in.
    zone.m_wallLines.Allocate(static_cast<std::uint32_t>(lines.size()));
    for (std::uint32_t i = 0; i < lines.size(); ++i) zone.m_wallLines[i] = lines[i];
    zone.m_occluders.Allocate(static_cast<std::uint32_t>(occluders.size()));
    for (std::uint32_t i = 0; i < occluders.size(); ++i) zone.m_occluders[i] = occluders[i];
    zone.m_rBottomHeight = 0;
    zone.m_rTopHeight = 300;
    return zone;
}

// A portal from zone a to zone b along the edge x = 100, with top 250 and every other field left
// at its default.
CPropPortalRecord Portal(std::int32_t a, std::int32_t b) {
    CPropPortalRecord portal;
    portal.m_lZoneA = a;
    portal.m_lZoneB = b;
    portal.m_point1 = {100, 0};
    portal.m_point2 = {100, 100};
    portal.m_rTopHeight = 250;
    return portal;
}

// Only the ids are set; every other field keeps its default.
TRpcArray<CPropSceneObjectRecord> Objects(std::vector<std::int32_t> ids) {
    TRpcArray<CPropSceneObjectRecord> objects;
    objects.Allocate(static_cast<std::uint32_t>(ids.size()));
    for (std::uint32_t i = 0; i < ids.size(); ++i) objects[i].m_lObjectId = ids[i];
    return objects;
}

// Returns ids in snapshot order, so both duplicates and their order are checked.
std::vector<std::int32_t> ZoneIds(const CPROPSceneSnapshot& scene) {
    std::vector<std::int32_t> ids;
    for (const auto& zone : scene.Zones()) ids.push_back(zone->lZoneId);
    return ids;
}

struct Scene : ::testing::Test {
    // The picker is registered for WM_PROP_ZONES_CHANGED before each test and removed after it, so
    // each zone change posts one message there.
    void SetUp() override { source.AddTarget(&picker, WM_PROP_ZONES_CHANGED); }
    void TearDown() override { source.RemoveTarget(&picker); }
    // nullptr means no engine; notifications come only from the test.
    CPROPSceneSource source{nullptr};
    PostedMessages picker;
};

TEST_F(Scene, ZonesComeAndGoByIdAndOnlyZoneChangesTellThePicker) {
    source.AddZone(Zone(), 1);
    source.AddZone(Zone(), 2);
    source.AddZone(Zone(), 1);  // a duplicate id is a further zone
    EXPECT_EQ(ZoneIds(source.TakeSnapshot()), (std::vector<std::int32_t>{1, 2, 1}));
    // Each AddZone posts one message.
    EXPECT_EQ(picker.posted.size(), 3u);

    source.AddPortal(Portal(1, 2), 10);
    source.AddPortal(Portal(2, 3), 11);
    // Removing 10 leaves 11; removing the unknown 99 does nothing.
    source.RemovePortal(10);
    source.RemovePortal(99);
    source.UpdateScene(Objects({5}), {1, 2, 3}, 2, {1, 0}, {0, 1});
    EXPECT_EQ(picker.posted.size(), 3u) << "portals and objects do not concern the picker";
    ASSERT_EQ(source.TakeSnapshot().Portals().size(), 1u);
    EXPECT_EQ(source.TakeSnapshot().Portals()[0].lPortalId, 11);

    // Both zones with id 1 go, leaving 2, and only one message is posted for them.
    source.RemoveZone(1);
    EXPECT_EQ(ZoneIds(source.TakeSnapshot()), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(picker.posted.size(), 4u) << "both zones of the id go with one message";
    source.RemoveZone(1);
    EXPECT_EQ(picker.posted.size(), 4u) << "an unknown id changes nothing";
}

TEST_F(Scene, UpdatesReplaceTheObjectsAndMoveTheMicrophone) {
    source.UpdateScene(Objects({1, 2, 3}), {0, 0, 0}, 0, {0, 1}, {1, 0});
    // The second update's empty list replaces all three objects rather than merging with them.
    source.UpdateScene(Objects({}), {10, 20, 30}, 7, {-1, 0}, {0, -1});
    const CPROPSceneSnapshot scene = source.TakeSnapshot();
    EXPECT_TRUE(scene.Objects().empty());
    // SPropMicrophone holds the position, the direction, the second vector, then the zone.
    EXPECT_EQ(scene.Microphone(), (SPropMicrophone{{10, 20, 30}, {-1, 0}, {0, -1}, 7}));
}

TEST_F(Scene, OccludersChangeInTheFirstZoneOfTheirIdOnly) {
    source.AddZone(Zone(), 4);
    source.AddZone(Zone(), 4);
    // Only the first zone with id 4 changes, from 0.5 to 0.25; the second zone keeps 0.5.
    source.SetOccluderValue(4, 77, 0.25f);
    source.SetOccluderValue(4, 78, 0.9f);  // no such occluder
    source.SetOccluderValue(5, 77, 0.9f);  // no such zone
    CPROPSceneSnapshot scene = source.TakeSnapshot();
    EXPECT_EQ(scene.Zones()[0]->occluders[0].m_rOcclusion, 0.25f);
    EXPECT_EQ(scene.Zones()[1]->occluders[0].m_rOcclusion, 0.5f);

    // Renaming matches by occluder id across zones and still stops after the first match.
    source.RenameOccluder(77, 80);
    scene = source.TakeSnapshot();
    EXPECT_EQ(scene.Zones()[0]->occluders[0].m_lOccluderId, 80);
    EXPECT_EQ(scene.Zones()[1]->occluders[0].m_lOccluderId, 77) << "the walk stops at the first";
}

TEST_F(Scene, IndexesPastAZonesVerticesAreDroppedWhenItArrives) {
    struct Case {
        const char* name;
        CPropWallLine line;
        CPropOccluder occluder;
        std::size_t lines, occluders;
    };
    // Line fields are closed flag, first index and count; an occluder's first two fields are
    // vertex A and vertex B. Four vertices make indexes 0 to 3 valid. An empty line may start at
    // 4, but a count of 4 from index 1 runs past the end. 0xFFFFFFFF plus 2 wraps to 1 in 32 bits,
    // and that line is still dropped.
    const Case cases[] = {
        {"all fit", {1, 0, 4}, {0, 3, 0, 1, 0}, 1, 1},
        {"a line one vertex too long", {0, 1, 4}, {3, 0, 0, 1, 0}, 0, 1},
        {"a first index that wraps", {0, 0xFFFFFFFFu, 2}, {0, 1, 0, 1, 0}, 0, 1},
        {"an empty line at the end", {0, 4, 0}, {0, 1, 0, 1, 0}, 1, 1},
        {"an occluder's vertex B out", {0, 0, 2}, {0, 4, 0, 1, 0}, 1, 0},
        {"an occluder's vertex A far out", {0, 0, 2}, {0x80000000u, 0, 0, 1, 0}, 1, 0},
    };
    std::uint64_t dropped = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPROPSceneSource scene(nullptr);
        scene.AddZone(Zone({c.line}, {c.occluder}), 1);
        const auto& zone = *scene.TakeSnapshot().Zones().at(0);
        EXPECT_EQ(zone.wallLines.size(), c.lines);
        EXPECT_EQ(zone.occluders.size(), c.occluders);
        // Each zone has one line and one occluder, so the dropped count is 2 minus those kept.
        EXPECT_EQ(scene.DroppedItems(), 2 - c.lines - c.occluders);
        dropped += scene.DroppedItems();
    }
    // Summed over the six cases: 0 + 1 + 1 + 0 + 1 + 1 = 4.
    EXPECT_EQ(dropped, 4u);
}

TEST_F(Scene, ASnapshotKeepsWhatItTookWhileTheSceneMovesOn) {
    source.AddZone(Zone(), 1);
    source.AddPortal(Portal(1, 2), 3);
    source.UpdateScene(Objects({9}), {1, 1, 1}, 1, {0, 1}, {1, 0});
    const CPROPSceneSnapshot before = source.TakeSnapshot();

    // Every kind of change is made after the snapshot: occlusion, zone removal, portal removal,
    // objects and microphone.
    source.SetOccluderValue(1, 77, 1.0f);
    source.RemoveZone(1);
    source.RemovePortal(3);
    source.UpdateScene(Objects({}), {2, 2, 2}, 0, {0, 1}, {1, 0});
    const CPROPSceneSnapshot after = source.TakeSnapshot();

    ASSERT_EQ(before.Zones().size(), 1u);
    EXPECT_EQ(before.Zones()[0]->occluders[0].m_rOcclusion, 0.5f);
    EXPECT_EQ(before.Portals().size(), 1u);
    ASSERT_EQ(before.Objects().size(), 1u);
    EXPECT_EQ(before.Objects()[0].m_lObjectId, 9);
    EXPECT_EQ(before.Microphone().position.x, 1.0f);
    EXPECT_TRUE(after.Zones().empty() && after.Portals().empty() && after.Objects().empty());
    // Both counters rise after geometry changes.
    EXPECT_GT(after.Generation(), before.Generation());
    EXPECT_GT(after.GeometryGeneration(), before.GeometryGeneration());

    const std::uint64_t geometry = after.GeometryGeneration();
    // An update that only moves objects must advance Generation but leave GeometryGeneration where
    // it was.
    source.UpdateScene(Objects({1}), {3, 3, 3}, 0, {0, 1}, {1, 0});
    EXPECT_EQ(source.TakeSnapshot().GeometryGeneration(), geometry) << "objects moving leave the geometry as it was";
    EXPECT_GT(source.TakeSnapshot().Generation(), after.Generation());
}

// The engine's monitor manager, served by the fake engine on loopback.
struct FakeEngineInfo final : IEngineInfoProvider {
    // Opens the monitor manager on the fake engine's port through the calling peer.
    RpcResult GetEngineInfo(RpcPtr<INorvMonitorManager>* out) override { return caller.Open(engine.Port(), out); }
    ServingPeer engine{FactoryList{CreateFakeEngineFactory()}};
    CallingPeer caller{FactoryList{CreateQuorvelFactory()}};
};

TEST_F(Scene, SwitchingOffEmptiesTheSceneButNotWithoutAnEngine) {
    source.AddZone(Zone(), 1);
    source.UpdateScene(Objects({1}), {5, 5, 5}, 1, {0, 1}, {1, 0});
    // Without an engine, Enable(false) fails and leaves the scene as it was.
    EXPECT_TRUE(RpcFailed(source.Enable(false)));
    EXPECT_EQ(source.TakeSnapshot().Zones().size(), 1u) << "the engine could not be told: the scene stays";
    // The picker is shared with the second source, so later message counts are measured from this
    // point.
    const std::size_t told = picker.posted.size();

    FakeEngineInfo engine;
    CPROPSceneSource live(&engine);
    live.AddTarget(&picker, WM_PROP_ZONES_CHANGED);
    // Enable(true) must succeed before any notices are fed.
    ASSERT_EQ(live.Enable(true), 0);
    live.AddZone(Zone(), 1);
    live.AddPortal(Portal(1, 2), 1);
    live.UpdateScene(Objects({1}), {5, 5, 5}, 1, {0, 1}, {1, 0});
    ASSERT_EQ(live.Enable(false), 0);
    const CPROPSceneSnapshot scene = live.TakeSnapshot();
    // Switching off clears zones, portals and objects but keeps the microphone.
    EXPECT_TRUE(scene.Zones().empty() && scene.Portals().empty() && scene.Objects().empty());
    EXPECT_EQ(scene.Microphone().position.x, 5.0f) << "the microphone stays";
    EXPECT_EQ(picker.posted.size(), told + 2) << "the zone added, then the scene emptied";
    // live registered the picker itself, and TearDown unregisters the picker only from source.
    live.RemoveTarget(&picker);
}

}  // namespace

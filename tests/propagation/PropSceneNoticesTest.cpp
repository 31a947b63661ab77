// The scene's notices as a capture keeps them: each of the seven, encoded and
// replayed, reaches the scene source with the arguments it was given; bytes that
// are not exactly a notice's arguments call nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "propagation/PropSceneNotices.h"

namespace {

// Takes each call down as its notice and its arguments encoded again.
struct RecordingScene final : ISceneSource {
    // Each override re-encodes its arguments with the same EncodeSceneNotice overload that
    // produced the expected bytes. A lossless decode therefore yields identical strings.
    RpcResult UpdateScene(const TRpcArray<CPropSceneObjectRecord>& objects, const CVec3& mic, std::int32_t zone,
                          const CVec2& direction, const CVec2& second) override {
        return Take(SCENE_NOTICE_UPDATE, EncodeSceneNotice(objects, mic, zone, direction, second));
    }
    RpcResult AddZone(const CPropZoneRecord& zone, std::int32_t id) override {
        return Take(SCENE_NOTICE_ADD_ZONE, EncodeSceneNotice(zone, id));
    }
    RpcResult RemoveZone(std::int32_t id) override { return Take(SCENE_NOTICE_REMOVE_ZONE, EncodeSceneNotice(id)); }
    RpcResult AddPortal(const CPropPortalRecord& portal, std::int32_t id) override {
        return Take(SCENE_NOTICE_ADD_PORTAL, EncodeSceneNotice(portal, id));
    }
    RpcResult RemovePortal(std::int32_t id) override { return Take(SCENE_NOTICE_REMOVE_PORTAL, EncodeSceneNotice(id)); }
    RpcResult SetOccluderValue(std::int32_t zone, std::int32_t occluder, float value) override {
        return Take(SCENE_NOTICE_OCCLUDER_VALUE, EncodeSceneNotice(zone, occluder, value));
    }
    RpcResult RenameOccluder(std::int32_t from, std::int32_t to) override {
        return Take(SCENE_NOTICE_RENAME_OCCLUDER, EncodeSceneNotice(from, to));
    }
    // Returns 0, the success result, so replay sees every call succeed.
    RpcResult Take(std::uint8_t notice, std::string bytes) {
        calls.emplace_back(notice, std::move(bytes));
        return 0;
    }
    std::vector<std::pair<std::uint8_t, std::string>> calls;
};

// One encoded example of each of the seven notices. Fields are set away from their defaults, so a
// field lost in decoding shows up as a byte difference.
std::vector<std::pair<std::uint8_t, std::string>> EveryNotice() {
    TRpcArray<CPropSceneObjectRecord> objects;
    EXPECT_TRUE(objects.Allocate(2));
    objects[0].m_lObjectId = 7;
    objects[0].m_ulPathCount = 1;
    objects[0].m_ulVertexCount[0] = 2;
    // Only vertex [0][1] differs from the default, and it lies inside the two-vertex count.
    objects[0].m_pathVertices[0][1] = {1.5f, -2, 3};
    objects[1].m_lObjectId = 8;
    // The second object keeps its default paths; only its position differs.
    objects[1].m_physicalPosition = {4, 5, 6};
    CPropZoneRecord zone;
    // m_ulWord1 and one vertex's m_rX are changed so that both must survive the round trip.
    zone.m_ulWord1 = 3;
    EXPECT_TRUE(zone.m_vertices.Allocate(3));
    zone.m_vertices[2].m_rX = 9.25f;
    zone.m_rTopHeight = 4;
    CPropPortalRecord portal;
    portal.m_lZoneA = 1;
    portal.m_lZoneB = 2;
    portal.m_point2 = {3, 4};
    return {
        {SCENE_NOTICE_UPDATE, EncodeSceneNotice(objects, CVec3{1, 2, 3}, std::int32_t{4}, CVec2{0, 1}, CVec2{1, 0})},
        {SCENE_NOTICE_ADD_ZONE, EncodeSceneNotice(zone, std::int32_t{12})},
        {SCENE_NOTICE_REMOVE_ZONE, EncodeSceneNotice(std::int32_t{12})},
        {SCENE_NOTICE_ADD_PORTAL, EncodeSceneNotice(portal, std::int32_t{-3})},
        {SCENE_NOTICE_REMOVE_PORTAL, EncodeSceneNotice(std::int32_t{-3})},
        {SCENE_NOTICE_OCCLUDER_VALUE, EncodeSceneNotice(std::int32_t{12}, std::int32_t{5}, 0.75f)},
        {SCENE_NOTICE_RENAME_OCCLUDER, EncodeSceneNotice(std::int32_t{5}, std::int32_t{6})},
    };
}

TEST(SceneNotices, EveryNoticeReachesTheSceneWithItsArguments) {
    const auto notices = EveryNotice();
    RecordingScene scene;
    // Replay must return true, and the recorded list must match in order, notice id and bytes.
    for (const auto& [notice, bytes] : notices) EXPECT_TRUE(ReplaySceneNotice(scene, notice, bytes)) << int(notice);
    EXPECT_EQ(scene.calls, notices);
}

TEST(SceneNotices, BytesThatAreNotANoticesArgumentsCallNothing) {
    RecordingScene scene;
    for (const auto& [notice, bytes] : EveryNotice()) {
        // Every proper prefix, the empty one included, must fail. The full bytes with one extra
        // zero byte must fail too.
        for (std::size_t cut = 0; cut < bytes.size(); ++cut)
            EXPECT_FALSE(ReplaySceneNotice(scene, notice, bytes.substr(0, cut))) << int(notice) << " cut at " << cut;
        EXPECT_FALSE(ReplaySceneNotice(scene, notice, bytes + '\0')) << int(notice) << " with a byte over";
    }
    // Ids 0 and 8 name no notice here, even when the bytes would fit some notice's arguments.
    EXPECT_FALSE(ReplaySceneNotice(scene, 0, {}));
    EXPECT_FALSE(ReplaySceneNotice(scene, 8, EncodeSceneNotice(std::int32_t{1})));
    // A count of objects the bytes cannot hold allocates nothing.
    EXPECT_FALSE(ReplaySceneNotice(scene, SCENE_NOTICE_UPDATE, EncodeSceneNotice(std::uint32_t{0x7FFFFFFF})));
    // One recorder spans every case above, so an empty list means no rejected input reached the
    // scene.
    EXPECT_TRUE(scene.calls.empty());
}

}  // namespace

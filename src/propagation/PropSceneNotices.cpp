/*
 * Turns captured notice bytes back into a call on a scene source. ReplaySceneNotice picks the
 * argument types for the notice number, in the order in which the source's Tap encoded them.
 * Decode then reads them and makes the call only when every read succeeds and no byte is left
 * over.
 */
#include "propagation/PropSceneNotices.h"

#include <tuple>

namespace {

// Decodes the arguments; calls f with them when every byte was theirs.
template <class... Args, class F>
bool Decode(const std::string& bytes, F&& f) {
    CRpcStream stream;
    // Attach takes a 32-bit length, which is why ReplaySceneNotice refuses longer strings before
    // decoding.
    if (RpcFailed(stream.Attach(bytes.data(), static_cast<std::uint32_t>(bytes.size()), false))) return false;
    std::tuple<Args...> args;
    bool ok = true;
    // The fold reads the arguments in order, and ok && skips every read after the first failure.
    std::apply([&](auto&... arg) { ((ok = ok && RpcSucceeded(RpcRead(stream, arg))), ...); }, args);
    // Leftover bytes mean the types do not match the notice, so f is not called.
    if (!ok || stream.Remaining() != 0) return false;
    std::apply(f, args);
    return true;
}

}  // namespace

bool ReplaySceneNotice(ISceneSource& target, std::uint8_t notice, const std::string& bytes) {
    if (bytes.size() > UINT32_MAX) return false;
    switch (notice) {
        case SCENE_NOTICE_UPDATE:
            return Decode<TRpcArray<CPropSceneObjectRecord>, CVec3, std::int32_t, CVec2, CVec2>(
                bytes, [&](auto&... a) { target.UpdateScene(a...); });
        case SCENE_NOTICE_ADD_ZONE:
            return Decode<CPropZoneRecord, std::int32_t>(bytes, [&](auto&... a) { target.AddZone(a...); });
        case SCENE_NOTICE_REMOVE_ZONE:
            return Decode<std::int32_t>(bytes, [&](auto&... a) { target.RemoveZone(a...); });
        case SCENE_NOTICE_ADD_PORTAL:
            return Decode<CPropPortalRecord, std::int32_t>(bytes, [&](auto&... a) { target.AddPortal(a...); });
        case SCENE_NOTICE_REMOVE_PORTAL:
            return Decode<std::int32_t>(bytes, [&](auto&... a) { target.RemovePortal(a...); });
        case SCENE_NOTICE_OCCLUDER_VALUE:
            return Decode<std::int32_t, std::int32_t, float>(bytes, [&](auto&... a) { target.SetOccluderValue(a...); });
        case SCENE_NOTICE_RENAME_OCCLUDER:
            return Decode<std::int32_t, std::int32_t>(bytes, [&](auto&... a) { target.RenameOccluder(a...); });
        default: return false;
    }
}

#pragma once
// The propagation scene's notices as bytes and back, for captures: a notice is its
// number and its arguments in the link's own encoding, so that a capture keeps
// exactly what the engine said and a replay calls the scene source as the link did.

#include <cstdint>
#include <string>

#include "remote/NotificationSources.h"
#include "remote/RpcCodec.h"

enum EPropSceneNotice : std::uint8_t {
    SCENE_NOTICE_UPDATE = 1,
    SCENE_NOTICE_ADD_ZONE = 2,
    SCENE_NOTICE_REMOVE_ZONE = 3,
    SCENE_NOTICE_ADD_PORTAL = 4,
    SCENE_NOTICE_REMOVE_PORTAL = 5,
    SCENE_NOTICE_OCCLUDER_VALUE = 6,
    SCENE_NOTICE_RENAME_OCCLUDER = 7,
};

// The arguments, in the order of the notice's parameters.
template <class... Args>
std::string EncodeSceneNotice(const Args&... args) {
    CRpcStream stream;
    (RpcWrite(stream, args), ...);
    if (!stream.Data()) return {};
    return std::string(reinterpret_cast<const char*>(stream.Data()), stream.WrittenSize());
}

// Calls the notice on the target with its arguments; false (and no call) for an
// unknown notice or bytes that are not exactly its arguments.
bool ReplaySceneNotice(ISceneSource& target, std::uint8_t notice, const std::string& bytes);

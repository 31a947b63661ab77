#pragma once
// The engine's propagation scene, mirrored from its notifications (listener kind 3)
// on the connection worker's thread. Views never read it live: they take a
// snapshot, which shares the source's current lists (see PropScene.h). Windows
// registered as targets hear when the zone list changes.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/WindowMessages.h"
#include "loggers/LoggerSource.h"
#include "propagation/PropScene.h"
#include "propagation/PropSceneNotices.h"

class CPROPSceneSource final : public CLoggerSource, public ISceneSource {
public:
    explicit CPROPSceneSource(IEngineInfoProvider* owner);
    ~CPROPSceneSource() override;
    std::string GetName() const override;

    // Switching off, once the engine has let go, also empties the scene (the
    // microphone stays) and tells the targets.
    RpcResult Enable(bool enable) override;

    RpcResult UpdateScene(const TRpcArray<CPropSceneObjectRecord>& objects, const CVec3& microphonePosition,
                          std::int32_t currentZoneId, const CVec2& microphoneDirection,
                          const CVec2& secondVector) override;
    // A zone id already present gives a further zone of that id.
    RpcResult AddZone(const CPropZoneRecord& zone, std::int32_t zoneId) override;
    // Every zone (portal) of the id goes.
    RpcResult RemoveZone(std::int32_t zoneId) override;
    RpcResult AddPortal(const CPropPortalRecord& portal, std::int32_t portalId) override;
    RpcResult RemovePortal(std::int32_t portalId) override;
    // In the first zone of the id, the first occluder of the id.
    RpcResult SetOccluderValue(std::int32_t zoneId, std::int32_t occluderId, float value) override;
    // The first occluder of the old id, in zone order, takes the new one.
    RpcResult RenameOccluder(std::int32_t oldOccluderId, std::int32_t newOccluderId) override;

    // The window gets the message (wParam 0, lParam 0) whenever the zone list changes.
    void AddTarget(IMessageTarget* window, std::uint32_t message);
    void RemoveTarget(IMessageTarget* window);

    CPROPSceneSnapshot TakeSnapshot() const;
    // Empties the scene (the microphone stays) and tells the targets.
    void Clear();
    // Wall lines and occluders dropped because their indexes reached past their
    // zone's vertices.
    std::uint64_t DroppedItems() const;

private:
    // A notice is told to the tap (a capture being recorded) as it arrives.
    template <class... Args>
    void Tap(EPropSceneNotice notice, const Args&... args) {
        WithTap([&](INotificationTap& tap) { tap.OnSceneNotice(notice, EncodeSceneNotice(args...)); });
    }
    // Both under m_lock.
    void GeometryChanged();
    void NotifyTargets();

    mutable std::mutex m_lock;
    SPropSceneState m_scene;
    std::uint64_t m_ulDropped = 0;

    // Taken while posting, so a window cannot go between the look-up and the post.
    mutable std::mutex m_targetsLock;
    std::map<IMessageTarget*, std::uint32_t> m_targets;
};

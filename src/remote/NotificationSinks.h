/*
 * Serves the engine's notification interfaces by passing each call on to a source inside this
 * program. TNotificationSink keeps the cookie in an atomic, so it can be set, cleared and read
 * without a data race on it. Forward reads the cookie once, then asks the process-wide
 * CSourceCookies table to run the call on the source registered under it for the matching Source
 * type, while holding the table's lock. The five concrete classes only turn their skeleton's
 * methods into the matching source call; the window sink turns Notice10 to Notice13 into
 * PostToTargets with codes 10 to 13.
 */
#pragma once
// The notification objects this program serves to the engine. Each holds the
// cookie that the engine handed it with method 1 and forwards every notification
// to the source that cookie names, until method 2 clears it.

#include <atomic>

#include "remote/NotificationSources.h"

template <class Skeleton, class Source>
class TNotificationSink : public Skeleton {
public:
    // Replaces any earlier cookie and answers 0 whatever the value. Setting 0 works like
    // ClearCookie, because Forward then drops everything.
    RpcResult SetCookie(RpcCookie cookie) override {
        m_ulCookie = cookie;
        return 0;
    }
    // A notification that has already read the cookie in Forward still reaches its source if the
    // source is still registered, because the lookup happens later, inside With.
    RpcResult ClearCookie() override {
        m_ulCookie = 0;
        return 0;
    }
    RpcCookie Cookie() const { return m_ulCookie; }

protected:
    // Before method 1 and after method 2 the notification is dropped without a trace.
    template <class F>
    RpcResult Forward(F&& f) {
        // Copying into a local makes the zero test and the table lookup use the same value even if
        // ClearCookie runs in between.
        const RpcCookie cookie = m_ulCookie;
        if (cookie == 0) return 0;
        // Gives back the source method's own result. A cookie that is unregistered, or registered
        // for another kind of source, yields 0 without calling f.
        return CSourceCookies::Instance().With<Source>(cookie, std::forward<F>(f));
    }

private:
    // 0 means "no source". CSourceCookies::Add never hands out 0, so a real cookie can't be
    // mistaken for this state.
    std::atomic<RpcCookie> m_ulCookie{0};
};

class CQuorvelEventSinkObject final : public TNotificationSink<CQuorvelEventSinkSkeleton, IEventSource> {
public:
    RpcResult OnEvent(std::uint32_t eventId, std::uint32_t eventType, std::int32_t priority, std::int32_t objectId,
                      std::int32_t objectType) override {
        // The lambda captures the arguments by reference; With calls it before returning, so they
        // are still alive.
        return Forward([&](IEventSource& s) { return s.OnEvent(eventId, eventType, priority, objectId, objectType); });
    }
};

class CQuorvelResourceSinkObject final : public TNotificationSink<CQuorvelResourceSinkSkeleton, IResourceSource> {
public:
    RpcResult OnResource(std::uint32_t resourceId, std::uint32_t resourceType, std::int32_t volume) override {
        return Forward([&](IResourceSource& s) { return s.OnResource(resourceId, resourceType, volume); });
    }
};

class CQuorvelAtomicLoadingSinkObject final
    : public TNotificationSink<CQuorvelAtomicLoadingSinkSkeleton, IAtomicLoadingSource> {
public:
    // Without a data type the event is recorded with data type 0.
    RpcResult OnAtomicLoading(std::uint32_t objectId, std::uint32_t eventType) override {
        // Routing through the three-argument overload keeps one Forward path for both forms.
        return OnAtomicLoading(objectId, eventType, 0);
    }
    RpcResult OnAtomicLoading(std::uint32_t objectId, std::uint32_t eventType, std::uint32_t dataType) override {
        return Forward([&](IAtomicLoadingSource& s) { return s.OnAtomicLoading(objectId, eventType, dataType); });
    }
};

class CQuorvelWindowNotifySinkObject final
    : public TNotificationSink<CQuorvelWindowNotifySinkSkeleton, IMixerNoticeSource> {
public:
    // The notice number becomes the code; for example, Notice12(7) calls PostToTargets(12, 7).
    RpcResult Notice10(std::uint32_t value) override { return Post(10, value); }
    RpcResult Notice11(std::uint32_t value) override { return Post(11, value); }
    RpcResult Notice12(std::uint32_t value) override { return Post(12, value); }
    RpcResult Notice13(std::uint32_t value) override { return Post(13, value); }

private:
    RpcResult Post(std::uint32_t code, std::uint32_t value) {
        return Forward([&](IMixerNoticeSource& s) { return s.PostToTargets(code, value); });
    }
};

class CQuorvelSceneSinkObject final : public TNotificationSink<CQuorvelSceneSinkSkeleton, ISceneSource> {
public:
    RpcResult UpdateScene(const TRpcArray<CPropSceneObjectRecord>& objects, const CVec3& microphonePosition,
                          std::int32_t currentZoneId, const CVec2& microphoneDirection,
                          const CVec2& secondVector) override {
        // All five arguments pass through unchanged and in the same order; the source sees the
        // decoded objects only for the length of the call.
        return Forward([&](ISceneSource& s) {
            return s.UpdateScene(objects, microphonePosition, currentZoneId, microphoneDirection, secondVector);
        });
    }
    RpcResult AddZone(const CPropZoneRecord& zone, std::int32_t zoneId) override {
        return Forward([&](ISceneSource& s) { return s.AddZone(zone, zoneId); });
    }
    RpcResult RemoveZone(std::int32_t zoneId) override {
        return Forward([&](ISceneSource& s) { return s.RemoveZone(zoneId); });
    }
    RpcResult AddPortal(const CPropPortalRecord& portal, std::int32_t portalId) override {
        return Forward([&](ISceneSource& s) { return s.AddPortal(portal, portalId); });
    }
    RpcResult RemovePortal(std::int32_t portalId) override {
        return Forward([&](ISceneSource& s) { return s.RemovePortal(portalId); });
    }
    RpcResult SetOccluderValue(std::int32_t zoneId, std::int32_t occluderId, float value) override {
        return Forward([&](ISceneSource& s) { return s.SetOccluderValue(zoneId, occluderId, value); });
    }
    RpcResult RenameOccluder(std::int32_t oldOccluderId, std::int32_t newOccluderId) override {
        return Forward([&](ISceneSource& s) { return s.RenameOccluder(oldOccluderId, newOccluderId); });
    }
};

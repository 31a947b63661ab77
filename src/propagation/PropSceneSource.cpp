/*
 * Mirrors the engine's scene in copy-on-write lists guarded by m_lock. Each notice handler first
 * passes its arguments to the tap, then builds a new list from the current one, swaps it in and
 * bumps the generations. Zone changes and Clear also post each target's message after m_lock is
 * released. TakeSnapshot copies the state under the lock, so a snapshot keeps the lists it got
 * even after later notices replace them.
 */
#include "propagation/PropSceneSource.h"

#include <algorithm>

#include "base/StringTable.h"

CPROPSceneSource::CPROPSceneSource(IEngineInfoProvider* owner)
    : CLoggerSource(NORV_LISTENER_SCENE, owner) {
    // Past the generation of an empty snapshot, so a view draws the source's first state.
    m_scene.ulGeneration = m_scene.ulGeometryGeneration = 1;
    RegisterCookie<ISceneSource>(this);
}

CPROPSceneSource::~CPROPSceneSource() { UnregisterCookie(); }

std::string CPROPSceneSource::GetName() const { return QvString(IDS_PROP_VIEWER); }

RpcResult CPROPSceneSource::Enable(bool enable) {
    const RpcResult r = CLoggerSource::Enable(enable);
    // The scene empties only when the switch-off succeeded; a failed switch-off leaves it as it
    // was.
    if (RpcSucceeded(r) && !enable) Clear();
    return r;
}

void CPROPSceneSource::Clear() {
    {
        std::lock_guard lock(m_lock);
        // Fresh empty lists replace the current ones, and snapshots that hold the old lists keep
        // them.
        const SPropSceneState empty;
        m_scene.zones = empty.zones;
        m_scene.portals = empty.portals;
        m_scene.objects = empty.objects;
        GeometryChanged();
    }
    // Posted only after m_lock has been released.
    NotifyTargets();
}

void CPROPSceneSource::GeometryChanged() {
    ++m_scene.ulGeneration;
    ++m_scene.ulGeometryGeneration;
}

void CPROPSceneSource::NotifyTargets() {
    std::lock_guard lock(m_targetsLock);
    for (const auto& [window, message] : m_targets) window->PostMessage(message, 0, 0);
}

RpcResult CPROPSceneSource::UpdateScene(const TRpcArray<CPropSceneObjectRecord>& objects,
                                        const CVec3& microphonePosition, std::int32_t currentZoneId,
                                        const CVec2& microphoneDirection, const CVec2& secondVector) {
    Tap(SCENE_NOTICE_UPDATE, objects, microphonePosition, currentZoneId, microphoneDirection, secondVector);
    // The copy is built before the lock is taken, so the lock covers only the swap.
    auto list = std::make_shared<CPROPObjectList>();
    list->reserve(objects.Count());
    for (std::uint32_t i = 0; i < objects.Count(); ++i) list->push_back(objects[i]);
    std::lock_guard lock(m_lock);
    m_scene.objects = std::move(list);
    m_scene.microphone = {microphonePosition, microphoneDirection, secondVector, currentZoneId};
    // Only the general generation moves here: objects and the microphone leave the geometry
    // generation alone, and no target is told.
    ++m_scene.ulGeneration;
    return 0;
}

RpcResult CPROPSceneSource::AddZone(const CPropZoneRecord& record, std::int32_t zoneId) {
    Tap(SCENE_NOTICE_ADD_ZONE, record, zoneId);
    std::size_t dropped = 0;
    auto zone = std::make_shared<const CPROPZone>(CPROPZone::FromRecord(record, zoneId, &dropped));
    {
        std::lock_guard lock(m_lock);
        // Copies the list of pointers, not the zones, so every existing zone is shared between the
        // old list and the new one.
        auto zones = std::make_shared<CPROPZoneList>(*m_scene.zones);
        zones->push_back(std::move(zone));
        m_scene.zones = std::move(zones);
        m_ulDropped += dropped;
        GeometryChanged();
    }
    NotifyTargets();
    return 0;
}

RpcResult CPROPSceneSource::RemoveZone(std::int32_t zoneId) {
    Tap(SCENE_NOTICE_REMOVE_ZONE, zoneId);
    bool removed = false;
    {
        std::lock_guard lock(m_lock);
        auto zones = std::make_shared<CPROPZoneList>(*m_scene.zones);
        // When no zone matched, the copy is dropped, and neither the scene nor the generations
        // change.
        removed = std::erase_if(*zones, [&](const auto& zone) { return zone->lZoneId == zoneId; }) > 0;
        if (removed) {
            m_scene.zones = std::move(zones);
            GeometryChanged();
        }
    }
    if (removed) NotifyTargets();
    return 0;
}

RpcResult CPROPSceneSource::AddPortal(const CPropPortalRecord& record, std::int32_t portalId) {
    Tap(SCENE_NOTICE_ADD_PORTAL, record, portalId);
    std::lock_guard lock(m_lock);
    auto portals = std::make_shared<CPROPPortalList>(*m_scene.portals);
    portals->push_back({portalId, record});
    m_scene.portals = std::move(portals);
    GeometryChanged();
    return 0;
}

RpcResult CPROPSceneSource::RemovePortal(std::int32_t portalId) {
    Tap(SCENE_NOTICE_REMOVE_PORTAL, portalId);
    std::lock_guard lock(m_lock);
    auto portals = std::make_shared<CPROPPortalList>(*m_scene.portals);
    if (std::erase_if(*portals, [&](const CPROPPortal& p) { return p.lPortalId == portalId; }) == 0) return 0;
    m_scene.portals = std::move(portals);
    GeometryChanged();
    return 0;
}

RpcResult CPROPSceneSource::SetOccluderValue(std::int32_t zoneId, std::int32_t occluderId, float value) {
    Tap(SCENE_NOTICE_OCCLUDER_VALUE, zoneId, occluderId, value);
    std::lock_guard lock(m_lock);
    const auto zone = std::find_if(m_scene.zones->begin(), m_scene.zones->end(),
                                   [&](const auto& z) { return z->lZoneId == zoneId; });
    if (zone == m_scene.zones->end()) return 0;
    const auto& occluders = (*zone)->occluders;
    const auto occluder = std::find_if(occluders.begin(), occluders.end(),
                                       [&](const CPropOccluder& o) { return o.m_lOccluderId == occluderId; });
    if (occluder == occluders.end()) return 0;
    // Only the matched zone is copied, with all its vectors, and then edited; the new list shares
    // every other zone.
    auto changed = std::make_shared<CPROPZone>(**zone);
    changed->occluders[static_cast<std::size_t>(occluder - occluders.begin())].m_rOcclusion = value;
    auto zones = std::make_shared<CPROPZoneList>(*m_scene.zones);
    (*zones)[static_cast<std::size_t>(zone - m_scene.zones->begin())] = std::move(changed);
    m_scene.zones = std::move(zones);
    // The generations move even when the new value equals the old one.
    GeometryChanged();
    return 0;
}

RpcResult CPROPSceneSource::RenameOccluder(std::int32_t oldOccluderId, std::int32_t newOccluderId) {
    Tap(SCENE_NOTICE_RENAME_OCCLUDER, oldOccluderId, newOccluderId);
    std::lock_guard lock(m_lock);
    for (std::size_t z = 0; z < m_scene.zones->size(); ++z) {
        const auto& occluders = (*m_scene.zones)[z]->occluders;
        for (std::size_t o = 0; o < occluders.size(); ++o) {
            if (occluders[o].m_lOccluderId != oldOccluderId) continue;
            // Stops at the first match: if the id is in zones 1 and 3, only zone 1's occluder is
            // renamed.
            auto changed = std::make_shared<CPROPZone>(*(*m_scene.zones)[z]);
            changed->occluders[o].m_lOccluderId = newOccluderId;
            auto zones = std::make_shared<CPROPZoneList>(*m_scene.zones);
            (*zones)[z] = std::move(changed);
            m_scene.zones = std::move(zones);
            GeometryChanged();
            return 0;
        }
    }
    return 0;
}

void CPROPSceneSource::AddTarget(IMessageTarget* window, std::uint32_t message) {
    std::lock_guard lock(m_targetsLock);
    // Adding a window again replaces its message rather than adding a second entry.
    m_targets[window] = message;
}

void CPROPSceneSource::RemoveTarget(IMessageTarget* window) {
    std::lock_guard lock(m_targetsLock);
    m_targets.erase(window);
}

CPROPSceneSnapshot CPROPSceneSource::TakeSnapshot() const {
    std::lock_guard lock(m_lock);
    // Copies the three list pointers and the microphone; the lists themselves stay shared.
    return CPROPSceneSnapshot(m_scene);
}

std::uint64_t CPROPSceneSource::DroppedItems() const {
    std::lock_guard lock(m_lock);
    return m_ulDropped;
}

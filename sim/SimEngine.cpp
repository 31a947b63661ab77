/*
 * Holds the simulated engine's listeners and fans out each notification from the world to the live
 * listeners of its kind. A listener enters through AddListener, which may restart the world and
 * sends scene or loading state at once. Once a listener is gone it is skipped by every fan-out and
 * later removed by ReapListeners. Removal moves its counts into m_retired, so Counts reports the
 * same totals whether or not reaping has run.
 */
#include "sim/SimEngine.h"

#include <algorithm>
#include <cstdio>

#include "remote/QuorvelFactories.h"
#include "sim/SimServedObjects.h"

CSimEngine::CSimEngine(const SimOptions& options, CRpcInstance* instance)
    : m_options(options), m_pInstance(instance),
      m_world(options.ulSeed, options.rEventRate, this, options.scale, options.silences) {}

// Destroying the engine clears the cookies of live listeners and reaps every listener first.
CSimEngine::~CSimEngine() { CloseAllListeners(); }

// Every served call is counted, even when nothing is printed, so ulCalls in Counts reflects all
// calls.
void CSimEngine::Trace(const char* format, ...) {
    ++m_ulCalls;
    if (!m_options.bVerbose) return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    // Each trace ends its own line and is flushed at once, so verbose output appears as calls
    // happen.
    std::putchar('\n');
    std::fflush(stdout);
}

void CSimEngine::AddListener(const std::shared_ptr<CSimListener>& listener) {
    // Reaping first means listeners that are gone do not keep the list non-empty, so the restart
    // below still happens when the only ones left are dead.
    ReapListeners();
    // A session that starts listening sees the game from its beginning: the same
    // seed then gives the same notifications.
    if (m_listeners.empty()) m_world.Restart();
    m_listeners.push_back(listener);
    ++m_ulListenersOpened;
    // Scene and loading listeners are sent the world's current state as soon as they join; other
    // kinds only see what happens next.
    if (listener->Kind() == NORV_LISTENER_SCENE) m_world.SendScene(*listener);
    if (listener->Kind() == NORV_LISTENER_ATOMIC_LOADING) m_world.SendLoadingState(*listener);
}

std::shared_ptr<CSimListener> CSimEngine::FindListener(const std::string& address, std::int32_t port,
                                                       std::uint32_t kind) const {
    // Gone listeners are skipped, so a client whose sink failed is no longer found; the first live
    // match in list order wins.
    for (const auto& l : m_listeners)
        if (l->Kind() == kind && !l->IsGone() && l->BelongsTo(address, port)) return l;
    return nullptr;
}

void CSimEngine::Count(const CSimListener& gone) {
    // Kind modulo 6 keeps the index inside the six slots of ulSent.
    m_retired.ulSent[gone.Kind() % 6] += gone.Sent();
    m_retired.ulDropped += gone.Dropped();
}

void CSimEngine::ReapListeners() {
    // stable_partition keeps live listeners in their order and moves gone ones to the end, where
    // they are counted before being erased.
    auto gone = std::stable_partition(m_listeners.begin(), m_listeners.end(),
                                      [](const auto& l) { return !l->IsGone(); });
    for (auto it = gone; it != m_listeners.end(); ++it) Count(**it);
    m_listeners.erase(gone, m_listeners.end());
}

void CSimEngine::CloseAllListeners() {
    for (auto& listener : m_listeners) {
        // Only listeners still reachable get their cookie cleared; a gone listener's sink has
        // already failed.
        if (!listener->IsGone()) listener->ClearCookie();
        listener->Retire();
    }
    ReapListeners();
}

SimCounts CSimEngine::Counts() const {
    SimCounts counts = m_retired;
    for (const auto& l : m_listeners) {
        counts.ulSent[l->Kind() % 6] += l->Sent();
        counts.ulDropped += l->Dropped();
    }
    // ulListeners is the number ever opened, not the number held now; ListenerCount gives the
    // latter.
    counts.ulListeners = m_ulListenersOpened;
    counts.ulCalls = m_ulCalls;
    return counts;
}

template <class F>
void CSimEngine::ForKind(std::uint32_t kind, F&& f) {
    // A listener that fails inside f becomes gone and is skipped by later notifications, but it
    // stays in the list until the next reap.
    for (const auto& listener : m_listeners)
        if (listener->Kind() == kind && !listener->IsGone()) f(*listener);
}

void CSimEngine::Event(std::uint32_t id, std::uint32_t type, std::int32_t priority, std::int32_t object,
                       std::int32_t objectType) {
    ForKind(NORV_LISTENER_EVENTS, [&](CSimListener& l) { l.Event(id, type, priority, object, objectType); });
}

void CSimEngine::Resource(std::uint32_t id, std::uint32_t type, std::int32_t volume) {
    ForKind(NORV_LISTENER_RESOURCES, [&](CSimListener& l) { l.Resource(id, type, volume); });
}

void CSimEngine::Loading(std::uint32_t id, std::uint32_t type, std::uint32_t dataType, bool withDataType) {
    ForKind(NORV_LISTENER_ATOMIC_LOADING, [&](CSimListener& l) { l.Loading(id, type, dataType, withDataType); });
}

void CSimEngine::MixerNotice(std::uint32_t code, std::uint32_t resourceId) {
    ForKind(NORV_LISTENER_MIXER, [&](CSimListener& l) { l.MixerNotice(code, resourceId); });
}

void CSimEngine::SceneUpdate(const TRpcArray<CPropSceneObjectRecord>& objects, const CVec3& mic, std::int32_t zone,
                             const CVec2& direction, const CVec2& second) {
    // Scene updates and the zone, portal and occluder changes below all go only to scene
    // listeners.
    ForKind(NORV_LISTENER_SCENE, [&](CSimListener& l) { l.SceneUpdate(objects, mic, zone, direction, second); });
}

void CSimEngine::ZoneAdded(const CPropZoneRecord& zone, std::int32_t id) {
    ForKind(NORV_LISTENER_SCENE, [&](CSimListener& l) { l.ZoneAdded(zone, id); });
}

void CSimEngine::ZoneRemoved(std::int32_t id) {
    ForKind(NORV_LISTENER_SCENE, [&](CSimListener& l) { l.ZoneRemoved(id); });
}

void CSimEngine::PortalAdded(const CPropPortalRecord& portal, std::int32_t id) {
    ForKind(NORV_LISTENER_SCENE, [&](CSimListener& l) { l.PortalAdded(portal, id); });
}

void CSimEngine::PortalRemoved(std::int32_t id) {
    ForKind(NORV_LISTENER_SCENE, [&](CSimListener& l) { l.PortalRemoved(id); });
}

void CSimEngine::OccluderRenamed(std::int32_t oldId, std::int32_t newId) {
    ForKind(NORV_LISTENER_SCENE, [&](CSimListener& l) { l.OccluderRenamed(oldId, newId); });
}

void CSimEngine::OccluderValue(std::int32_t zone, std::int32_t occluder, float value) {
    ForKind(NORV_LISTENER_SCENE, [&](CSimListener& l) { l.OccluderValue(zone, occluder, value); });
}

// The factory is given this engine, so the objects it serves act on this engine's world and
// listeners.
RpcPtr<IRpcFactory> CSimEngine::CreateFactory() { return RpcMake<CSimFactory>(this); }

/*
 * Runs a seeded simulation of a game: walkers wander four 20 m rooms through doorways, a
 * microphone circles the map, and random events start and stop resources, load and unload data and
 * change the scene, all reported through ISimOutput. Tick advances the clock by SIM_TICK_MS and
 * runs movement, firing, expiry, loading churn and scene changes in a fixed order. Restart reseeds
 * and rebuilds every piece of state, so a seed replays the same run. The Fill methods answer polls
 * from the same state (walkers, m_playing, m_loaded, m_mix). The Mixer and Set methods edit m_mix
 * under m_mixLock, and EffectiveVolume and Audible read it.
 */
#include "sim/SimWorld.h"

#include "remote/NorvInterfaces.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Side of each square room in metres; the four game rooms form a 2x2 grid covering 0..40 m on x
// and y.
constexpr float kRoom = 20.f;
// The game is laid out in metres; the engine's scene is in centimetres.
constexpr float kUnitsPerMetre = 100.f;
// The large scene's extra rooms start east of the four rooms of the game.
constexpr float kExtraX0 = 60.f;
// Doorways between extra rooms get the id 1000 plus the room's index, above the game's doorway ids
// 1..4.
constexpr std::int32_t kExtraPortalIds = 1000;

CVec3 Units(const CVec3& v) { return {v.x * kUnitsPerMetre, v.y * kUnitsPerMetre, v.z * kUnitsPerMetre}; }
CVec2 Units(const CVec2& v) { return {v.x * kUnitsPerMetre, v.y * kUnitsPerMetre}; }
constexpr float kPi = 3.14159265358979f;
// One dB in 16.16 fixed point; kSilence, -96 dB, is the floor that EffectiveVolume and SetVolume
// clamp to.
constexpr std::int32_t kDb = 65536;
constexpr std::int32_t kSilence = -96 * kDb;
// The microphone circles the middle of the map once a minute.
constexpr float kMicCentre = 20.f;
constexpr float kMicRadius = 12.f;
// Circumference over 60 s: 2*pi*12/60 is about 1.257 m/s. FillObjects gives this speed to the far
// object so that it keeps pace with the microphone.
constexpr float kMicSpeed = 2 * kPi * kMicRadius / 60.f;  // metres a second

struct PortalGeometry {
    std::int32_t lId, lZoneA, lZoneB;
    CVec2 p1, p2;
};
// The four doorways of the 2x2 grid, each a 4 m opening in a shared wall. Rooms 1|2 and 3|4 meet
// at x = 20, rooms 1/3 and 2/4 at y = 20. Zone ids follow SimZoneAt: 1 bottom left, 2 bottom
// right, 3 top left, 4 top right.
const PortalGeometry kPortals[] = {
    {1, 1, 2, {20, 8}, {20, 12}},
    {2, 1, 3, {8, 20}, {12, 20}},
    {3, 2, 4, {28, 20}, {32, 20}},
    {4, 3, 4, {20, 28}, {20, 32}},
};

// Midpoint of the opening, at the walkers' height of 1.5 m.
CVec3 PortalCenter(const PortalGeometry& p) { return {(p.p1.x + p.p2.x) / 2, (p.p1.y + p.p2.y) / 2, 1.5f}; }

// The two zones match in either order. The result is nullptr for diagonal rooms and for a zone
// paired with itself.
const PortalGeometry* PortalBetween(std::int32_t a, std::int32_t b) {
    for (const auto& p : kPortals)
        if ((p.lZoneA == a && p.lZoneB == b) || (p.lZoneA == b && p.lZoneB == a)) return &p;
    return nullptr;
}

// Doorway centres on the way from zone a to zone b; diagonal rooms go through the
// room with the lower id of the two between them.
std::vector<CVec3> Route(std::int32_t a, std::int32_t b) {
    if (a == b) return {};
    if (const auto* p = PortalBetween(a, b)) return {PortalCenter(*p)};
    // Only diagonal pairs get here. 1-4 goes via 2, and 2-3 goes via 1. For example Route(3,2)
    // gives door 2 at (10,20), then door 1 at (20,10). Both halves have a direct doorway, so the
    // recursion is one level deep.
    const std::int32_t via = (a == 1 || b == 1) ? 2 : 1;
    std::vector<CVec3> route = Route(a, via);
    for (const CVec3& c : Route(via, b)) route.push_back(c);
    return route;
}

float Distance(const CVec3& a, const CVec3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// Maps a resource type to the voice type of the voice poll; unknown types become 4.
std::uint32_t VoiceType(std::uint32_t resourceType) {
    switch (resourceType) {
    case 1: case 3: case 4: return 0;  // Oneshot
    case 2: case 6: return 1;          // Looping
    case 5: return 2;                  // Theme
    case 7: return 3;                  // Synth
    default: return 4;                 // Invalid
    }
}

}  // namespace

// Coordinates outside 0..40 are clamped to the nearest room, so every point gets a zone from 1 to
// 4. For example (25,5) gives col 1 and row 0, zone 2, and so does (70,5).
std::int32_t SimZoneAt(const CVec3& p) {
    const int col = std::clamp(static_cast<int>(std::floor(p.x / kRoom)), 0, 1);
    const int row = std::clamp(static_cast<int>(std::floor(p.y / kRoom)), 0, 1);
    return 1 + col + 2 * row;
}

CSimWorld::CSimWorld(std::uint32_t seed, double eventsPerSecond, ISimOutput* output, const SSimScale& scale,
                     const SSimSilences& silences)
    : m_ulSeed(seed), m_rEventsPerSecond(eventsPerSecond), m_pOutput(output), m_scale(scale), m_silences(silences),
      m_nSceneSize(std::max(scale.ulSceneSize, 4u)) {
    // The silenced events are resolved once here; a null pointer leaves that silence off.
    if (silences.beyondHearingEvent) m_pBeyondHearingEvent = SimFindEvent(*silences.beyondHearingEvent);
    if (silences.unloadedResource) m_pUnloadedResourceEvent = SimPlayEventOf(*silences.unloadedResource);
    // Restart reads m_ulSeed, m_scale and m_nSceneSize, so it must run after the initialisers
    // above.
    Restart();
}

namespace {

// Columns of the extra rooms' grid: about square.
std::uint32_t ExtraColumns(std::uint32_t extraRooms) {
    // ceil(sqrt(n)) and at least 1. With 10 extra rooms this gives 4 columns; with 0 it gives 1,
    // so ExtraRoomCorner never divides by zero.
    return std::max(1u, static_cast<std::uint32_t>(std::ceil(std::sqrt(static_cast<double>(extraRooms)))));
}

// Row by row: index 5 with 4 columns lands in column 1 and row 1, corner (80, 20).
CVec2 ExtraRoomCorner(std::uint32_t index, std::uint32_t columns) {
    return {kExtraX0 + kRoom * static_cast<float>(index % columns), kRoom * static_cast<float>(index / columns)};
}

}  // namespace

void CSimWorld::Restart() {
    // Reseeding first makes every later draw repeat for a seed; the order of Random calls here and
    // in Tick decides what a run looks like.
    m_random.seed(m_ulSeed);
    m_ulTimeMs = 0;
    m_rEventDebt = 0;
    m_playing.clear();
    m_ulNextVoiceId = 1;
    m_bZone4Removed = false;
    // The occluder ids start at 11, 21, 31 and 41. SceneTick later toggles the id of room 2's
    // occluder.
    for (std::int32_t zone = 1; zone <= 4; ++zone) m_lOccluderId[zone] = zone * 10 + 1;
    m_extraObjects.clear();
    const std::uint32_t extraRooms = m_nSceneSize - 4;
    // One orbiting object for every fifth extra room (rooms 0, 5, 10, ...), placed 5..15 m inside
    // its room; ExtraObject gives it the scene id 100 plus its index.
    for (std::uint32_t i = 0; i < extraRooms / 5; ++i) {
        const CVec2 corner = ExtraRoomCorner(i * 5, ExtraColumns(extraRooms));
        m_extraObjects.push_back({corner.x + RandomFloat(5, 15), corner.y + RandomFloat(5, 15), 1.5f});
    }
    m_walkers.clear();
    // There is at least one walker even when ulObjects is 0, since FireEvents and
    // FireSilencedEvents index m_walkers.
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(std::max(m_scale.ulObjects, 1u)); ++id) {
        Walker w;
        w.lId = id;
        w.rSpeed = RandomFloat(2, 5);
        std::vector<CVec3> points;
        // Four random points 2..38 m across the game's rooms; the loop below closes the walk from
        // the last point back to the first.
        for (int i = 0; i < 4; ++i) points.push_back({RandomFloat(2, 38), RandomFloat(2, 38), 1.5f});
        // Between points in different rooms the walk goes through the doorways.
        for (std::size_t i = 0; i < points.size(); ++i) {
            const CVec3& from = points[i];
            const CVec3& to = points[(i + 1) % points.size()];
            w.waypoints.push_back(from);
            for (const CVec3& door : Route(SimZoneAt(from), SimZoneAt(to))) w.waypoints.push_back(door);
        }
        w.position = w.waypoints[0];
        m_walkers.push_back(std::move(w));
    }
    m_loaded.clear();
    // Preloaded data: the settings, three sound banks of 256, 512 and 768 KiB, and every event of
    // the first group.
    m_loaded[SIM_DATA_SETTINGS | 1] = {1, 0, 2048};
    for (std::uint32_t bank = 1; bank <= 3; ++bank) m_loaded[SIM_DATA_SOUND | bank] = {1, 0, 262144u * bank};
    for (const SimEvent& e : SimSampleProject()[0].events) m_loaded[SIM_DATA_EVENT | e.ulId] = {1, 0, 64};
    // The further banks share 3 GiB: more than a 32-bit signed total can hold.
    if (m_scale.ulLoaded > 0) {
        // With ulLoaded 4 each bank is 768 MiB; any count of at least 1 gives a share below 2^32.
        // The loop leaves m_ulNextExtraLoaded equal to ulLoaded, the id after the newest live
        // bank, which ChurnExtraLoaded relies on.
        const std::uint64_t share = (std::uint64_t{3} << 30) / m_scale.ulLoaded;
        for (m_ulNextExtraLoaded = 0; m_ulNextExtraLoaded < m_scale.ulLoaded; ++m_ulNextExtraLoaded)
            m_loaded[SIM_DATA_SOUND | (0x100000 + m_ulNextExtraLoaded)] = {1, 0, static_cast<std::uint32_t>(std::min<std::uint64_t>(share, 0xFFFFFFFFu))};
    }
    // Places the microphone for time 0 before the first poll.
    MoveMicrophone();
}

// Walkers and the microphone move before events fire, so this tick's records see the new
// positions. Silenced events fire on whole seconds, the loading churn every 2 s and the extra-bank
// churn every 500 ms.
void CSimWorld::Tick() {
    m_ulTimeMs += SIM_TICK_MS;
    MoveWalkers();
    MoveMicrophone();
    FireEvents();
    if (m_ulTimeMs % 1000 == 0) FireSilencedEvents();
    ExpireResources();
    if (m_ulTimeMs % 2000 == 0) ChurnLoading();
    if (m_scale.ulLoaded > 0 && m_ulTimeMs % 500 == 0) ChurnExtraLoaded();
    SceneTick();
}

void CSimWorld::MoveWalkers() {
    // The step for one tick. A walker within one step of its waypoint snaps onto it and stands
    // still for that tick.
    const float dt = SIM_TICK_MS / 1000.f;
    for (Walker& w : m_walkers) {
        const CVec3& target = w.waypoints[w.next];
        const float d = Distance(w.position, target);
        const float step = w.rSpeed * dt;
        if (d <= step) {
            w.position = target;
            // Wraps to the first waypoint, so each walk loops for good.
            w.next = (w.next + 1) % w.waypoints.size();
            w.velocity = {};
            continue;
        }
        // The unit direction times the speed; z stays 0, as every waypoint is at 1.5 m.
        w.velocity = {(target.x - w.position.x) / d * w.rSpeed, (target.y - w.position.y) / d * w.rSpeed, 0};
        w.position.x += w.velocity.x * dt;
        w.position.y += w.velocity.y * dt;
    }
}

void CSimWorld::MoveMicrophone() {
    // One turn every 60000 ms; at 15 s the angle is pi/2 and the microphone stands at (20, 32,
    // 1.7).
    const float angle = 2 * kPi * static_cast<float>(m_ulTimeMs % 60000) / 60000.f;
    m_microphone = {kMicCentre + kMicRadius * std::cos(angle), kMicCentre + kMicRadius * std::sin(angle), 1.7f};
    // The tangent of the circle, counter-clockwise: the microphone faces the way it moves.
    m_micDirection = {-std::sin(angle), std::cos(angle)};
}

void CSimWorld::FireEvents() {
    // Fractions of an event carry over between ticks: if a tick adds 0.25, one event fires every
    // fourth tick.
    m_rEventDebt += m_rEventsPerSecond * SIM_TICK_MS / 1000.0;
    while (m_rEventDebt >= 1) {
        m_rEventDebt -= 1;
        const SimGroup& group = SimSampleProject()[Random(static_cast<std::uint32_t>(SimSampleProject().size()))];
        const SimEvent& event = group.events[Random(static_cast<std::uint32_t>(group.events.size()))];
        // The object is drawn before the priority, as the game has always drawn them.
        const std::int32_t objectId = m_walkers[Random(static_cast<std::uint32_t>(m_walkers.size()))].lId;
        // All four draws come before the skip below, so staging the beyond-hearing silence does
        // not shift any later draw of the seed.
        const auto priority = static_cast<std::int32_t>(Random(100));
        // Only the far object fires the event kept out of hearing, so that every
        // record of it names that object.
        if (&event == m_pBeyondHearingEvent) continue;
        FireEvent(event, priority, objectId, *m_pOutput);
    }
}

void CSimWorld::FireSilencedEvents() {
    constexpr auto kFar = static_cast<std::int32_t>(SIM_FAR_OBJECT_ID);
    // It fires with the far object's id, which FillVoices checks to keep its voice virtual.
    if (m_pBeyondHearingEvent) FireEvent(*m_pBeyondHearingEvent, SIM_SILENCE_PRIORITY, kFar, *m_pOutput);
    if (m_pUnloadedResourceEvent)
        FireEvent(*m_pUnloadedResourceEvent, SIM_SILENCE_PRIORITY, m_walkers[0].lId, *m_pOutput);
}

void CSimWorld::FireEvent(const SimEvent& event, std::int32_t priority, std::int32_t objectId, ISimOutput& to) {
    // Every event is reported. Type 1 starts its resource, types 2 and 3 stop it, and any other
    // type is only reported.
    to.Event(event.ulId, event.ulType, priority, objectId, 1);
    if (event.ulType == 1)
        StartResource(event.ulResourceId, priority, objectId, to);
    else if (event.ulType == 2 || event.ulType == 3)
        StopResource(event.ulResourceId, to);
}

void CSimWorld::StartResource(std::uint32_t resourceId, std::int32_t priority, std::int32_t objectId,
                              ISimOutput& to) {
    const SimResource* resource = SimFindResource(resourceId);
    // Unknown resource ids are dropped without any notice.
    if (!resource) return;
    if (IsUnloadedResource(resourceId)) {
        // Its data cannot be loaded: the start fails before anything plays.
        to.Loading(SIM_DATA_RESOURCE | resourceId, SIM_LOADING_FAILED, SIM_DATA_RESOURCE, true);
        return;
    }
    // Load counts one more load of data already held, or adds the data and reports it.
    Load(SIM_DATA_RESOURCE | resourceId, to);
    // Type 5 plays until stopped (an end of 0 means never); other types end 1 s plus a random
    // delay from now.
    const bool loops = resource->ulType == 5;
    const std::uint64_t endsAt = loops ? 0 : m_ulTimeMs + 1000 + Random(5000);
    auto it = m_playing.find(resourceId);
    // Starting a resource that already plays bumps its instance and resets its end, but keeps its
    // voice id, priority and object.
    if (it != m_playing.end()) {
        ++it->second.lInstance;
        it->second.ulEndsAtMs = endsAt;
    } else {
        m_playing[resourceId] = Playing{m_ulNextVoiceId++, priority, objectId, endsAt, 1};
        // Mixer notice 12 is sent only for a new voice of a resource in the mix; StopResource
        // sends 13.
        if (m_mix.count(resourceId)) to.MixerNotice(12, resourceId);
    }
    to.Resource(resourceId, resource->ulType, EffectiveVolume(*resource));
}

void CSimWorld::StopResource(std::uint32_t resourceId, ISimOutput& to) {
    // erase returns the count removed, so notice 13 goes out only when a voice really ended.
    if (m_playing.erase(resourceId) && m_mix.count(resourceId)) to.MixerNotice(13, resourceId);
}

void CSimWorld::ExpireResources() {
    // Ids are gathered first because StopResource erases from m_playing while the loop walks it.
    std::vector<std::uint32_t> ended;
    for (const auto& [id, p] : m_playing)
        if (p.ulEndsAtMs != 0 && p.ulEndsAtMs <= m_ulTimeMs) ended.push_back(id);
    for (std::uint32_t id : ended) StopResource(id, *m_pOutput);
}

void CSimWorld::Load(std::uint32_t objectId, ISimOutput& to) {
    auto it = m_loaded.find(objectId);
    if (it != m_loaded.end()) {
        ++it->second.ulLoadCount;
        return;
    }
    // New data gets a size of 4096 bytes plus a random amount, and notice 4 with the data type
    // held in the top four bits of its id.
    m_loaded[objectId] = {1, 0, 4096 + Random(60000)};
    to.Loading(objectId, 4, objectId & 0xF0000000, true);
}

void CSimWorld::ChurnExtraLoaded() {
    // A hundredth of the banks change per call, and at least one does.
    const std::uint32_t changes = std::max(1u, m_scale.ulLoaded / 100);
    for (std::uint32_t i = 0; i < changes; ++i) {
        // A bank among the live ones: ids run from the oldest kept to the newest.
        const std::uint32_t first = m_ulNextExtraLoaded - m_scale.ulLoaded;
        const std::uint32_t id = SIM_DATA_SOUND | (0x100000 + first + Random(m_scale.ulLoaded));
        auto it = m_loaded.find(id);
        if (it == m_loaded.end()) continue;
        switch (Random(3)) {
        case 0: ++it->second.ulLoadCount; break;                         // loaded once more
        case 1: it->second.ulReferences = it->second.ulReferences ? 0 : 2; break;  // in use or not
        default: {  // the oldest bank leaves and a new one arrives
            auto oldest = m_loaded.find(SIM_DATA_SOUND | (0x100000 + first));
            if (oldest == m_loaded.end()) break;
            const std::uint32_t size = oldest->second.ulSize;
            m_loaded.erase(oldest);
            // The new bank takes the old one's size, so the banks keep sharing the same 3 GiB.
            m_loaded[SIM_DATA_SOUND | (0x100000 + m_ulNextExtraLoaded++)] = {1, 0, size};
            break;
        }
        }
    }
}

std::uint32_t CSimWorld::ExtraVoiceCount() const {
    // Up to a tenth of them end and come back over a ten-second round.
    const std::uint32_t away = static_cast<std::uint32_t>(m_ulTimeMs / 1000 % 10) * (m_scale.ulVoices / 100);
    return m_scale.ulVoices - std::min(away, m_scale.ulVoices);
}

void CSimWorld::ChurnLoading() {
    ISimOutput& to = *m_pOutput;
    switch (Random(4)) {
    case 3: {  // load or unload the events of a group
        const auto& groups = SimSampleProject();
        const SimGroup& group = groups[Random(static_cast<std::uint32_t>(groups.size()))];
        const std::uint32_t id = SIM_DATA_EVENT | group.events[Random(static_cast<std::uint32_t>(group.events.size()))].ulId;
        // An event's data toggles: if it was held it is dropped with notice 5, otherwise Load adds
        // it with notice 4.
        if (m_loaded.erase(id))
            to.Loading(id, 5, SIM_DATA_EVENT, true);
        else
            Load(id, to);
        break;
    }
    case 0: {  // unload a resource nobody plays
        for (auto it = m_loaded.begin(); it != m_loaded.end(); ++it) {
            const std::uint32_t id = it->first;
            // Only resource data with no voice playing qualifies, and the lowest such id in map
            // order goes first; one unload per call.
            if ((id & 0xF0000000) == SIM_DATA_RESOURCE && !m_playing.count(id & 0x0FFFFFFF)) {
                m_loaded.erase(it);
                to.Loading(id, 5, SIM_DATA_RESOURCE, true);
                // It returns at once because the erase invalidated the iterator.
                return;
            }
        }
        break;
    }
    case 1: {  // prefetch a sound bank, reported without its data type
        // Only banks from 4 up are prefetched, so the three preloaded banks are never touched
        // here; a bank already held is left alone.
        const std::uint32_t bank = SIM_DATA_SOUND | (4 + Random(4));
        if (!m_loaded.count(bank)) {
            m_loaded[bank] = {1, 0, 131072};
            to.Loading(bank, 2, 0, false);
        }
        break;
    }
    default:
        to.Loading(SIM_DATA_SETTINGS | 1, 6, SIM_DATA_SETTINGS, true);  // soft reload of the settings
        // Each soft reload counts as one more load of the settings.
        ++m_loaded[SIM_DATA_SETTINGS | 1].ulLoadCount;
        break;
    }
}

void CSimWorld::SceneTick() {
    ISimOutput& to = *m_pOutput;
    // Scene updates go out every 200 ms. Each second one room's occluder value is sent, rooms 1..4
    // in turn, at 0.5 + 0.5 sin(t/3000), which stays within 0..1.
    if (m_ulTimeMs % 200 == 0) SendSceneUpdate(to);
    if (m_ulTimeMs % 1000 == 0) {
        const std::int32_t zone = static_cast<std::int32_t>(m_ulTimeMs / 1000 % 4) + 1;
        const float value = 0.5f + 0.5f * std::sin(static_cast<float>(m_ulTimeMs) / 3000.f);
        // Room 4's occluder is not sent while the room is out of the scene.
        if (!(zone == 4 && m_bZone4Removed)) to.OccluderValue(zone, m_lOccluderId[zone], value);
    }
    // Now and then the fourth room leaves the scene for two seconds, with its doorways,
    // and the second room's occluder changes its id.
    const std::uint64_t phase = m_ulTimeMs % 15000;
    // A 15 s cycle. At 5 s room 2's occluder id toggles bit 0x100 (21 becomes 277 and back). At 10
    // s room 4 leaves, and at 12 s it returns.
    if (phase == 5000) {
        const std::int32_t renamed = m_lOccluderId[2] ^ 0x100;
        to.OccluderRenamed(m_lOccluderId[2], renamed);
        m_lOccluderId[2] = renamed;
    } else if (phase == 10000 && !m_bZone4Removed) {
        // Doorways 3 and 4 are the two that touch room 4. They go before the zone and come back
        // after it, so no doorway names a zone that is absent.
        m_bZone4Removed = true;
        to.PortalRemoved(3);
        to.PortalRemoved(4);
        to.ZoneRemoved(4);
    } else if (phase == 12000 && m_bZone4Removed) {
        m_bZone4Removed = false;
        // Portal takes an index into kPortals: indexes 2 and 3 hold the doorways with ids 3 and 4.
        to.ZoneAdded(Zone(4), 4);
        to.PortalAdded(Portal(2), 3);
        to.PortalAdded(Portal(3), 4);
    }
}

void CSimWorld::SendSceneUpdate(ISimOutput& to) const {
    TRpcArray<CPropSceneObjectRecord> objects;
    // Walkers come first and extra objects after them, so an array slot is not an object id.
    if (objects.Allocate(static_cast<std::uint32_t>(m_walkers.size() + m_extraObjects.size()))) {
        std::uint32_t n = 0;
        for (const Walker& w : m_walkers) objects[n++] = SceneObject(w);
        for (std::size_t i = 0; i < m_extraObjects.size(); ++i) objects[n++] = ExtraObject(i);
    }
    // The position is sent in centimetres, but the zone is taken from metres; the second vector is
    // the facing turned a quarter counter-clockwise.
    to.SceneUpdate(objects, Units(m_microphone), SimZoneAt(m_microphone), m_micDirection,
                   CVec2{-m_micDirection.y, m_micDirection.x});
}

CPropSceneObjectRecord CSimWorld::ExtraObject(std::size_t index) const {
    const CVec3& centre = m_extraObjects[index];
    // Each object circles its centre 2 m out once every 10 s, offset by its index in radians so
    // that they do not move in step.
    const float angle = static_cast<float>(m_ulTimeMs % 10000) / 10000.f * 2 * kPi + static_cast<float>(index);
    const CVec3 position{centre.x + 2 * std::cos(angle), centre.y + 2 * std::sin(angle), centre.z};
    CPropSceneObjectRecord r;
    r.m_lObjectId = 100 + static_cast<std::int32_t>(index);
    r.m_physicalPosition = Units(position);
    r.m_virtualPosition = Units(position);
    r.m_ulPathCount = 1;
    r.m_ulVertexCount[0] = 2;
    r.m_pathVertices[0][0] = Units(position);
    // A single straight path to the microphone, through no doorway.
    r.m_pathVertices[0][1] = Units(m_microphone);
    return r;
}

CPropSceneObjectRecord CSimWorld::SceneObject(const Walker& w) const {
    CPropSceneObjectRecord r;
    r.m_lObjectId = w.lId;
    r.m_physicalPosition = w.position;
    // Route lists the doorways from the walker's room to the microphone's. The virtual position is
    // the last doorway, where the sound enters the microphone's room, or the walker itself in the
    // same room.
    const std::vector<CVec3> route = Route(SimZoneAt(w.position), SimZoneAt(m_microphone));
    r.m_virtualPosition = route.empty() ? w.position : route.back();
    // The direct path, through the doorways when the rooms differ.
    std::uint32_t n = 0;
    // A route has at most two doorways, so the direct path has at most four vertices.
    r.m_pathVertices[0][n++] = w.position;
    for (const CVec3& door : route) r.m_pathVertices[0][n++] = door;
    r.m_pathVertices[0][n++] = m_microphone;
    r.m_ulVertexCount[0] = n;
    r.m_ulPathCount = 1;
    // In the same room, even-numbered objects also reach the microphone off the floor-side wall.
    if (route.empty() && w.lId % 2 == 0) {
        // The room's lower wall on y: a walker at y = 27 reflects off y = 20, at the midpoint in x
        // between it and the microphone.
        const float wallY = std::floor(w.position.y / kRoom) * kRoom;
        r.m_pathVertices[1][0] = w.position;
        r.m_pathVertices[1][1] = {(w.position.x + m_microphone.x) / 2, wallY, 1.5f};
        r.m_pathVertices[1][2] = m_microphone;
        r.m_ulVertexCount[1] = 3;
        r.m_ulPathCount = 2;
    }
    // The paths are built in metres for the zone logic, then converted to centimetres in one pass
    // at the end.
    r.m_physicalPosition = Units(r.m_physicalPosition);
    r.m_virtualPosition = Units(r.m_virtualPosition);
    for (std::uint32_t p = 0; p < r.m_ulPathCount; ++p)
        for (std::uint32_t k = 0; k < r.m_ulVertexCount[p]; ++k) r.m_pathVertices[p][k] = Units(r.m_pathVertices[p][k]);
    return r;
}

CPropZoneRecord CSimWorld::Zone(std::int32_t zoneId) const {
    float x0, y0;
    // Game rooms start at (0,0), (20,0), (0,20) and (20,20) for zones 1..4; extra zone 5+k starts
    // at ExtraRoomCorner(k).
    if (zoneId <= 4) {
        x0 = kRoom * static_cast<float>((zoneId - 1) % 2);
        y0 = kRoom * static_cast<float>((zoneId - 1) / 2);
    } else {
        const CVec2 corner = ExtraRoomCorner(static_cast<std::uint32_t>(zoneId - 5), ExtraColumns(m_nSceneSize - 4));
        x0 = corner.x;
        y0 = corner.y;
    }
    CPropZoneRecord z;
    z.m_ulWord1 = static_cast<std::uint32_t>(zoneId);
    z.m_rBottomHeight = 0;
    z.m_rTopHeight = 4 * kUnitsPerMetre;
    z.m_vertices.Allocate(6);
    // The room's four corners followed by two inner points, at 8 m and 12 m from the corner.
    const float corners[6][2] = {{x0, y0}, {x0 + kRoom, y0}, {x0 + kRoom, y0 + kRoom}, {x0, y0 + kRoom},
                                 {x0 + 8, y0 + 8}, {x0 + 12, y0 + 12}};
    for (std::uint32_t i = 0; i < 6; ++i)
        z.m_vertices[i] = {corners[i][0] * kUnitsPerMetre, corners[i][1] * kUnitsPerMetre, 0, 0};
    z.m_wallLines.Allocate(1);
    z.m_wallLines[0] = {1, 0, 4};
    z.m_occluders.Allocate(1);
    // Game rooms carry their current occluder id, so room 2 is sent under its toggled id after a
    // rename; extra rooms always use zoneId * 10 + 1.
    z.m_occluders[0] = {4, 5, 0.5f, zoneId <= 4 ? m_lOccluderId[zoneId] : zoneId * 10 + 1, 0};
    return z;
}

CPropZoneRecord CSimWorld::Stairwell() const {
    // An open L of stairs in the corner of room 3 (x 0..20, y 20..40), sent as a second zone 3.
    CPropZoneRecord z;
    // It carries the id of room 3, so receivers get two zone records for room 3; this one is 6 m
    // high.
    z.m_ulWord1 = 3;
    z.m_rBottomHeight = 0;
    z.m_rTopHeight = 6 * kUnitsPerMetre;
    z.m_vertices.Allocate(3);
    const float corners[3][2] = {{2, 34}, {2, 38}, {8, 38}};
    for (std::uint32_t i = 0; i < 3; ++i)
        z.m_vertices[i] = {corners[i][0] * kUnitsPerMetre, corners[i][1] * kUnitsPerMetre, 0, 0};
    z.m_wallLines.Allocate(1);
    z.m_wallLines[0] = {0, 0, 3};
    return z;
}

CPropPortalRecord CSimWorld::Portal(std::size_t index) const {
    const PortalGeometry& p = kPortals[index];
    CPropPortalRecord r;
    r.m_lZoneA = p.lZoneA;
    r.m_lZoneB = p.lZoneB;
    r.m_point1 = Units(p.p1);
    r.m_point2 = Units(p.p2);
    r.m_rBottomHeight = 0;
    // Doorways are 2.5 m high, in centimetres like the points.
    r.m_rTopHeight = 2.5f * kUnitsPerMetre;
    return r;
}

void CSimWorld::SendScene(ISimOutput& to) const {
    // Sends the whole current scene and respects room 4's removal, so it matches what SceneTick's
    // step-by-step changes produced.
    for (std::int32_t zone = 1; zone <= 4; ++zone)
        if (!(zone == 4 && m_bZone4Removed)) to.ZoneAdded(Zone(zone), zone);
    to.ZoneAdded(Stairwell(), 3);
    for (std::size_t i = 0; i < std::size(kPortals); ++i)
        if (!(m_bZone4Removed && (kPortals[i].lZoneA == 4 || kPortals[i].lZoneB == 4))) to.PortalAdded(Portal(i), kPortals[i].lId);
    // The large scene's extra rooms, with a doorway to their eastern neighbour.
    const std::uint32_t extraRooms = m_nSceneSize - 4, columns = ExtraColumns(extraRooms);
    for (std::uint32_t k = 0; k < extraRooms; ++k) {
        const auto id = static_cast<std::int32_t>(5 + k);
        to.ZoneAdded(Zone(id), id);
        // No doorway leads east from the last column of a row or from the last room: with 4
        // columns, room k = 3 ends its row.
        if (k % columns + 1 == columns || k + 1 == extraRooms) continue;
        const CVec2 corner = ExtraRoomCorner(k, columns);
        CPropPortalRecord r;
        r.m_lZoneA = id;
        r.m_lZoneB = id + 1;
        // The doorway sits in the shared east wall, 8..12 m along it.
        r.m_point1 = Units(CVec2{corner.x + kRoom, corner.y + 8});
        r.m_point2 = Units(CVec2{corner.x + kRoom, corner.y + 12});
        r.m_rTopHeight = 2.5f * kUnitsPerMetre;
        to.PortalAdded(r, kExtraPortalIds + static_cast<std::int32_t>(k));
    }
}

void CSimWorld::SendLoadingState(ISimOutput& to) const {
    // Only the unloaded resource is reported, with notice 5, so a listener learns from the start
    // that its data is absent.
    if (m_silences.unloadedResource)
        to.Loading(SIM_DATA_RESOURCE | *m_silences.unloadedResource, 5, SIM_DATA_RESOURCE, true);
}

// Answers a new listener with one sample notification of its kind. The scene kind also advances
// the clock and walkers by one tick, without firing events or moving the microphone.
void CSimWorld::LoadNotification(std::uint32_t listenerKind, ISimOutput& to) {
    const auto& project = SimSampleProject();
    const SimGroup& group = project[Random(static_cast<std::uint32_t>(project.size()))];
    switch (listenerKind) {
    case NORV_LISTENER_EVENTS: {
        const SimEvent& e = group.events[Random(static_cast<std::uint32_t>(group.events.size()))];
        // The object id is a random 1..5, not tied to any walker.
        to.Event(e.ulId, e.ulType, static_cast<std::int32_t>(Random(100)), 1 + static_cast<std::int32_t>(Random(5)), 1);
        break;
    }
    case NORV_LISTENER_RESOURCES: {
        const SimResource& r = group.resources[Random(static_cast<std::uint32_t>(group.resources.size()))];
        to.Resource(r.ulId, r.ulType, EffectiveVolume(r));
        break;
    }
    case NORV_LISTENER_ATOMIC_LOADING:
        // Notice 4 or 5 for the first resource of a random group.
        to.Loading(SIM_DATA_RESOURCE | group.resources[0].ulId, 4 + Random(2), SIM_DATA_RESOURCE, true);
        break;
    case NORV_LISTENER_MIXER:
        // One of notices 10..13, the ones the mixer methods and voice starts and stops send.
        to.MixerNotice(10 + Random(4), group.resources[0].ulId);
        break;
    case NORV_LISTENER_SCENE: {
        m_ulTimeMs += SIM_TICK_MS;
        MoveWalkers();
        SendSceneUpdate(to);
        break;
    }
    default:
        break;
    }
}

std::int32_t CSimWorld::EffectiveVolume(const SimResource& resource) const {
    // Under the mixer's control a resource plays at the mixer's volume, which was
    // taken from (and is saved into) the editor's: adding both would attenuate twice.
    auto it = m_mix.find(resource.ulId);
    // A volume set through the mixer replaces the editor's; mute and solo are handled by Audible,
    // not here.
    const std::int32_t volume = it != m_mix.end() && it->second.bVolumeSet ? it->second.lVolume : resource.lVolume;
    // No volume goes below -96 dB.
    return std::max(volume, kSilence);
}

bool CSimWorld::Audible(std::uint32_t resourceId) const {
    const SimResource* resource = SimFindResource(resourceId);
    if (!resource) return false;
    auto it = m_mix.find(resourceId);
    if (it != m_mix.end() && it->second.bMuted) return false;
    // While any resource is soloed, only soloed ones are heard.
    if (m_nSoloed > 0 && (it == m_mix.end() || !it->second.bSoloed)) return false;
    // Heard only above -60 dB, that is above -60 * 65536.
    return EffectiveVolume(*resource) > -60 * kDb;
}

void CSimWorld::FillObjects(TRpcArray<CNorvObjectRecord>& objects) const {
    // One extra slot holds the far object when the beyond-hearing silence is staged.
    if (!objects.Allocate(static_cast<std::uint32_t>(m_walkers.size() + (m_pBeyondHearingEvent ? 1 : 0)))) return;
    for (std::size_t i = 0; i < m_walkers.size(); ++i) {
        const Walker& w = m_walkers[i];
        CNorvObjectRecord& r = objects[static_cast<std::uint32_t>(i)];
        r.m_ulObjectId = static_cast<std::uint32_t>(w.lId);
        r.m_lObjectType = 1;
        r.m_position = w.position;
        r.m_rValue1 = w.velocity.x, r.m_rValue2 = w.velocity.y, r.m_rValue3 = w.velocity.z;
        // Every third walker has no roll-off. For the others, odd ids switch off the back distance
        // (-1) and even ids use 20 m; the inaudible distance is 40 m, saturation 1.0 and linear 5
        // m.
        r.m_ulRollOffPresent = w.lId % 3 == 0 ? 0 : 1;
        // Saturation in 16.16 fixed point, the distances in metres; -1 switches one off.
        if (r.m_ulRollOffPresent)
            r.m_rRollOffA = w.lId % 2 ? -1.0f : 20.0f, r.m_rRollOffB = 40, r.m_rRollOffC = 65536, r.m_rRollOffD = 5;
    }
    if (m_pBeyondHearingEvent)
        objects[static_cast<std::uint32_t>(m_walkers.size())] =
            SimFarObject(m_microphone, {m_micDirection.x * kMicSpeed, m_micDirection.y * kMicSpeed, 0});
}

void CSimWorld::FillMicros(CNorvMicroList& micros) const {
    if (!micros.Allocate(1)) return;
    CNorvMicro& m = micros[0];
    m.m_ulMicroId = 1;
    m.m_record.m_position = m_microphone;
    m.m_record.m_second = {m_micDirection.x * 2.5f, m_micDirection.y * 2.5f, 0};
    m.m_record.m_front = {m_micDirection.x, m_micDirection.y, 0};
    m.m_record.m_top = {0, 0, 1};
}

void CSimWorld::FillVoices(TRpcArray<CNorvVoiceRecord>& voices) const {
    // Extra voices fill the array first, then one voice per playing resource.
    const std::uint32_t extra = ExtraVoiceCount();
    if (!voices.Allocate(static_cast<std::uint32_t>(m_playing.size()) + extra)) return;
    std::uint32_t i = 0;
    for (std::uint32_t k = 0; k < extra; ++k) {
        const SimResource& resource = ExtraVoiceResource(k);
        CNorvVoiceRecord& v = voices[i++];
        v.m_ulType = VoiceType(resource.ulType);
        v.m_lPriority = static_cast<std::int32_t>(k % 100);
        v.m_lInstance = 1;
        // Extra voices take ids from 1000000 up, apart from the ids that m_ulNextVoiceId counts
        // from 1.
        v.m_lVoiceId = static_cast<std::int32_t>(1000000 + k);
        v.m_lResourceId = static_cast<std::int32_t>(resource.ulId);
        // Every third extra voice is virtual (2), and which ones shifts each second.
        v.m_ulStatus = (k + m_ulTimeMs / 1000) % 3 == 0 ? 2 : 1;
        // Whole dB truncated toward zero, stored as unsigned: -6.5 dB (-425984) becomes -6.
        v.m_ulWord8 = static_cast<std::uint32_t>(EffectiveVolume(resource) / kDb);
        v.m_ulNameLength = static_cast<std::uint32_t>(std::min<std::size_t>(resource.csName.size(), NORV_VOICE_NAME_MAX));
        std::memcpy(v.m_szName, resource.csName.data(), v.m_ulNameLength);
    }
    for (const auto& [resourceId, p] : m_playing) {
        const SimResource* resource = SimFindResource(resourceId);
        CNorvVoiceRecord& v = voices[i++];
        v.m_ulType = VoiceType(resource->ulType);
        v.m_ulStreaming = resource->ulType == 5 ? 1 : 0;
        v.m_lPriority = p.lPriority;
        v.m_lInstance = p.lInstance;
        v.m_lVoiceId = static_cast<std::int32_t>(p.ulVoiceId);
        v.m_lResourceId = static_cast<std::int32_t>(resourceId);
        // A voice out of hearing is virtual, as its engine keeps it.
        const bool far = p.lObjectId == static_cast<std::int32_t>(SIM_FAR_OBJECT_ID);
        // The far object's voice stays virtual even when its resource would be heard.
        v.m_ulStatus = Audible(resourceId) && !far ? 1 : 2;
        v.m_ulWord8 = static_cast<std::uint32_t>(EffectiveVolume(*resource) / kDb);  // dB, truncated
        v.m_ulRollOffPresent = p.lObjectId % 3 == 0 ? 0 : 1;
        // In 16.16 dB units, chosen by object id the same way FillObjects sets each walker's
        // roll-off.
        v.m_lRollOff1 = kDb;
        v.m_lRollOff4 = p.lObjectId % 2 ? -1 : 20 * kDb;
        v.m_lRollOff2 = 5 * kDb;
        v.m_lRollOff3 = 40 * kDb;
        if (far) {  // the far object's own roll-off
            v.m_ulRollOffPresent = 1;
            v.m_lRollOff4 = -1;
            v.m_lRollOff2 = static_cast<std::int32_t>(SIM_FAR_LINEAR) * kDb;
            v.m_lRollOff3 = static_cast<std::int32_t>(SIM_FAR_INAUDIBLE) * kDb;
        }
        v.m_ulNameLength = static_cast<std::uint32_t>(std::min<std::size_t>(resource->csName.size(), NORV_VOICE_NAME_MAX));
        std::memcpy(v.m_szName, resource->csName.data(), v.m_ulNameLength);
    }
    // The limit applies after all voices are in, so extra and real voices compete for the audible
    // slots.
    ApplyVoiceLimit(voices);
}

const SimResource& CSimWorld::ExtraVoiceResource(std::uint32_t k) const {
    const auto& project = SimSampleProject();
    const auto pick = [&](std::uint32_t n) -> const SimResource& {
        const SimGroup& group = project[n % project.size()];
        return group.resources[(n / project.size()) % group.resources.size()];
    };
    // The resource kept unloaded plays nowhere: its voices play the next one.
    const SimResource& resource = pick(k);
    // k goes across the groups first and then their resources: k = 1 is the first resource of the
    // second group.
    return IsUnloadedResource(resource.ulId) ? pick(k + 1) : resource;
}

void CSimWorld::ApplyVoiceLimit(TRpcArray<CNorvVoiceRecord>& voices) const {
    // A limit of 0 means no limit.
    if (m_scale.ulVoiceLimit == 0) return;
    std::vector<CNorvVoiceRecord*> audible;
    for (CNorvVoiceRecord& v : voices)
        if (v.m_ulStatus == 1) audible.push_back(&v);
    if (audible.size() <= m_scale.ulVoiceLimit) return;
    // Equal priorities are ranked by voice id, so the same voices lose at every poll.
    const auto keptFirst = [](const CNorvVoiceRecord* a, const CNorvVoiceRecord* b) {
        if (a->m_lPriority != b->m_lPriority) return a->m_lPriority > b->m_lPriority;
        return a->m_lVoiceId < b->m_lVoiceId;
    };
    const auto cut = audible.begin() + m_scale.ulVoiceLimit;
    // nth_element puts the ulVoiceLimit voices that rank first (highest priority, then lowest
    // voice id) before the cut, in no set order. Every voice after the cut becomes virtual.
    std::nth_element(audible.begin(), cut, audible.end(), keptFirst);
    for (auto it = cut; it != audible.end(); ++it) (*it)->m_ulStatus = 2;
}

void CSimWorld::FillLoaded(TRpcArray<CNorvLoadedObjectRecord>& loaded) const {
    if (!loaded.Allocate(static_cast<std::uint32_t>(m_loaded.size()))) return;
    std::uint32_t i = 0;
    for (const auto& [id, l] : m_loaded) {
        // Resource data with a voice playing counts as one reference, whatever the stored count
        // is.
        const bool playing = (id & 0xF0000000) == SIM_DATA_RESOURCE && m_playing.count(id & 0x0FFFFFFF);
        const std::uint32_t references = playing ? 1u : l.ulReferences;
        // The fifth value is non-zero for an object in use ("Loaded"); one nobody
        // references any more stays in the set as "Unloaded" until it is dropped.
        loaded[i++] = {id, id & 0xF0000000, l.ulLoadCount, references, references != 0 ? 1u : 0u, l.ulSize};
    }
}

RpcResult CSimWorld::MixerAdd(std::uint32_t resourceId) {
    // Every mixer method rejects a resource that the project lacks with E_INVALIDARG.
    if (!SimFindResource(resourceId)) return E_INVALIDARG;
    bool added;
    {
        std::lock_guard lock(m_mixLock);
        added = m_mix.emplace(resourceId, Mix{}).second;
    }
    // The notice goes out after the lock is released, and only for a new entry; adding again
    // returns 0 without a notice.
    if (added) m_pOutput->MixerNotice(10, resourceId);
    return 0;
}

RpcResult CSimWorld::MixerRemove(std::uint32_t resourceId) {
    if (!SimFindResource(resourceId)) return E_INVALIDARG;
    {
        std::lock_guard lock(m_mixLock);
        auto it = m_mix.find(resourceId);
        if (it == m_mix.end()) return 0;
        // Keeps m_nSoloed equal to the number of soloed entries.
        if (it->second.bSoloed) --m_nSoloed;
        m_mix.erase(it);
    }
    m_pOutput->MixerNotice(11, resourceId);
    return 0;
}

RpcResult CSimWorld::IsPlaying(std::uint32_t resourceId) const {
    if (!SimFindResource(resourceId)) return E_INVALIDARG;
    // 0 while a voice of the resource plays, 1 otherwise.
    return m_playing.count(resourceId) ? 0 : 1;
}

RpcResult CSimWorld::SetVolume(std::uint32_t resourceId, std::int32_t volume) {
    if (!SimFindResource(resourceId)) return E_INVALIDARG;
    std::lock_guard lock(m_mixLock);
    // operator[] puts the resource into the mix without sending notice 10.
    Mix& mix = m_mix[resourceId];
    // Held within -96..0 dB.
    mix.lVolume = std::clamp(volume, kSilence, 0);
    mix.bVolumeSet = true;
    return 0;
}

RpcResult CSimWorld::SetMute(std::uint32_t resourceId, bool muted) {
    if (!SimFindResource(resourceId)) return E_INVALIDARG;
    std::lock_guard lock(m_mixLock);
    m_mix[resourceId].bMuted = muted;
    return 0;
}

RpcResult CSimWorld::SetSolo(std::uint32_t resourceId, bool soloed) {
    if (!SimFindResource(resourceId)) return E_INVALIDARG;
    std::lock_guard lock(m_mixLock);
    bool& flag = m_mix[resourceId].bSoloed;
    // Only a change of state moves the count, so soloing twice counts once.
    if (flag && !soloed) --m_nSoloed;
    if (!flag && soloed) ++m_nSoloed;
    flag = soloed;
    return 0;
}

// A copy made under the lock, so callers read it without holding m_mixLock.
std::map<std::uint32_t, CSimWorld::MixState> CSimWorld::MixerSnapshot() const {
    std::lock_guard lock(m_mixLock);
    std::map<std::uint32_t, MixState> snapshot;
    for (const auto& [id, mix] : m_mix) snapshot[id] = {mix.lVolume, mix.bMuted, mix.bSoloed};
    return snapshot;
}

RpcResult CSimWorld::MixerVolume(std::uint32_t resourceId, std::int32_t* volume) const {
    auto it = m_mix.find(resourceId);
    if (!SimFindResource(resourceId)) return E_INVALIDARG;
    *volume = it == m_mix.end() ? 0 : it->second.lVolume;
    return 0;
}

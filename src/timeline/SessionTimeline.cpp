/*
 * Gathers a session's captured records into per-series counts, level series, markers and one time
 * extent; many threads feed it and views read it. Each feeding thread has its own feeder, found
 * through a small thread-local cache. The feeder holds one waiting bucket per series and a copy of
 * the event-type table, so most records are counted without taking m_mutex. The lock is taken when
 * a record starts a new bucket, which folds the old one into m_data, or when a record brings a
 * type the copy lacks. Readers lock and also see the feeders' waiting buckets, through ShowWaiting
 * or Extent. Clear resets both and bumps a generation so feeders refresh their type copies.
 */
#include "timeline/SessionTimeline.h"

#include <algorithm>

namespace {

// Starts at 1 and only grows, so no timeline has id 0, the id an unused cache entry holds.
std::atomic<std::uint64_t> g_nextTimelineId{1};

// A thread's last few timelines and its feeder in each; an id is never reused, so
// an entry of a timeline gone never matches.
struct SFeederCache {
    std::uint64_t ullTimeline = 0;
    void* pFeeder = nullptr;
};
thread_local std::array<SFeederCache, 4> t_feeders{};
thread_local std::size_t t_nextFeeder = 0;

}  // namespace

CSessionTimeline::CSessionTimeline() : m_ullId(g_nextTimelineId.fetch_add(1)) {}

CSessionTimeline::SFeeder& CSessionTimeline::Feeder() {
    SFeeder& feeder = FindFeeder();
    t_timelineLastFed = {m_ullId, &feeder};
    return feeder;
}

CSessionTimeline::SFeeder& CSessionTimeline::FindFeeder() {
    // Lock-free lookup in the thread's cache first; a hit returns the feeder without touching
    // m_mutex.
    for (const SFeederCache& c : t_feeders)
        if (c.ullTimeline == m_ullId) return *static_cast<SFeeder*>(c.pFeeder);
    SFeeder* feeder = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        const std::thread::id self = std::this_thread::get_id();
        // Feeders are held by unique_ptr, so the address kept here and in the cache stays valid
        // when m_feeders grows.
        for (const auto& f : m_feeders)
            if (f->thread == self) feeder = f.get();
        if (!feeder) {
            m_feeders.push_back(std::make_unique<SFeeder>());
            feeder = m_feeders.back().get();
            feeder->thread = self;
        }
    }
    // Entries are replaced in turn as the index goes 0, 1, 2, 3, 0: the fifth timeline a thread
    // feeds overwrites the first entry.
    t_feeders[t_nextFeeder] = {m_ullId, feeder};
    t_nextFeeder = (t_nextFeeder + 1) % t_feeders.size();
    return *feeder;
}

// Called with m_mutex held. A known type keeps its first index, and a new type is appended while
// there is room. Past that, every new type shares TIMELINE_COUNT_OTHER_EVENTS unstored: with a
// limit of 3 and types 7, 9, 4 stored, type 5 gets the other series.
int CSessionTimeline::EventSlot(std::int64_t type) {
    std::vector<std::int64_t>& types = m_data.eventTypes;
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i] == type) return static_cast<int>(i);
    if (types.size() < QV_TIMELINE_EVENT_TYPES) {
        types.push_back(type);
        return static_cast<int>(types.size() - 1);
    }
    return TIMELINE_COUNT_OTHER_EVENTS;
}

int CSessionTimeline::EventSeries(SFeeder& feeder, std::int64_t type) {
    // The acquire load pairs with the release increment in Clear; a stale generation means the
    // copy may hold slots from before a clear, so it is not used.
    if (feeder.ullTypesGeneration == m_ullTypesGeneration.load(std::memory_order_acquire)) {
        for (std::size_t i = 0; i < feeder.nTypes; ++i)
            if (feeder.types[i] == type) return static_cast<int>(i);
        // With every place taken, a type not among them is another one.
        if (feeder.nTypes == QV_TIMELINE_EVENT_TYPES) return TIMELINE_COUNT_OTHER_EVENTS;
    }
    // Reached with a stale copy, or with a type the copy lacks while slots remain. The shared
    // table decides under the lock, and the copy is refreshed so the next record of this type
    // takes the fast path.
    const std::lock_guard lock(m_mutex);
    const int slot = EventSlot(type);
    feeder.nTypes = m_data.eventTypes.size();
    std::copy(m_data.eventTypes.begin(), m_data.eventTypes.end(), feeder.types.begin());
    feeder.ullTypesGeneration = m_ullTypesGeneration.load(std::memory_order_relaxed);
    return slot;
}

void CSessionTimeline::Touch(std::int64_t ms) {
    STimelineExtent& e = m_data.extent;
    if (e.bEmpty) {
        e = {ms, ms, false};
        return;
    }
    e.llFirstMs = std::min(e.llFirstMs, ms);
    e.llLastMs = std::max(e.llLastMs, ms);
}

void CSessionTimeline::AddRecord(const SCaptureRecord& record) {
    int series = -1;
    switch (record.eKind) {
        case CAPTURE_EVENT: break;
        case CAPTURE_RESOURCE: series = TIMELINE_COUNT_RESOURCES; break;
        case CAPTURE_LOADING:
            // Loading records count only loads and unloads, told apart by values[1]; other loading
            // events are dropped.
            if (record.values[1] == QV_LOADING_EVENT_LOAD) series = TIMELINE_COUNT_LOADS;
            else if (record.values[1] == QV_LOADING_EVENT_UNLOAD) series = TIMELINE_COUNT_UNLOADS;
            else return;
            break;
        case CAPTURE_MIXER_CHANGE:
        case CAPTURE_CONNECTION: {
            const int kind = TimelineMarkerKindOf(record);
            if (!kind) return;
            // The text is made before the lock is taken.
            AddMarker(record.llTimeMs, static_cast<ETimelineMarkerKind>(kind), TimelineMarkerText(record));
            return;
        }
        default: return;
    }
    SFeeder& feeder = Feeder();
    if (series < 0) series = EventSeries(feeder, record.values[1]);
    const std::int64_t ms = record.llTimeMs;
    const std::int64_t bucket = TimelineFloorDiv(ms, QV_TIMELINE_BASE_MS);
    SFeeder::SWaiting& w = feeder.waiting[static_cast<std::size_t>(series)];
    // When CountWaiting takes the record into the thread's waiting bucket, nothing else is done
    // and no lock is taken.
    if (CountWaiting(w, ms)) return;
    const std::lock_guard lock(m_mutex);
    // Otherwise the old waiting bucket is folded into the shared counts, and this record starts a
    // new one with count 1 and its own time as both ends.
    AddWaiting(w, series);
    w.llBucket.store(bucket, std::memory_order_relaxed);
    w.ulCount.store(1, std::memory_order_relaxed);
    w.llFirstMs.store(ms, std::memory_order_relaxed);
    w.llLastMs.store(ms, std::memory_order_relaxed);
}

void CSessionTimeline::AddMarker(std::int64_t ms, ETimelineMarkerKind kind, std::string text) {
    STimelineMarkerEntry marker{ms, kind, std::move(text)};
    const std::lock_guard lock(m_mutex);
    std::vector<STimelineMarkerEntry>& markers = m_data.markers;
    // upper_bound keeps markers sorted by time and places a new one after those with the same
    // time: with markers at 10, 20, 20, 30, a new 20 goes at index 3.
    const auto at = std::upper_bound(markers.begin(), markers.end(), ms,
                                     [](std::int64_t t, const STimelineMarkerEntry& m) { return t < m.llMs; });
    markers.insert(at, std::move(marker));
    Touch(ms);
}

void CSessionTimeline::AddWaiting(SFeeder::SWaiting& w, int series) {
    // Called with m_mutex held. A bucket that is kNoBucket or has count 0 adds nothing; either way
    // the slot is reset, and llFirstMs above llLastMs marks it as holding no times.
    const std::int64_t bucket = w.llBucket.load(std::memory_order_relaxed);
    const std::uint32_t count = w.ulCount.load(std::memory_order_relaxed);
    if (bucket != kNoBucket && count) {
        m_data.counts[static_cast<std::size_t>(series)].AddBucket(bucket, count);
        Touch(w.llFirstMs.load(std::memory_order_relaxed));
        Touch(w.llLastMs.load(std::memory_order_relaxed));
    }
    w.llBucket.store(kNoBucket, std::memory_order_relaxed);
    w.ulCount.store(0, std::memory_order_relaxed);
    w.llFirstMs.store(INT64_MAX, std::memory_order_relaxed);
    w.llLastMs.store(INT64_MIN, std::memory_order_relaxed);
}

void CSessionTimeline::AddTable(std::uint8_t table, std::int64_t timeMs, const std::vector<SCaptureRow>& rows) {
    const STimelineLevels levels = TimelineLevelsOf(table, rows);
    if (levels.mask) AddLevels(timeMs, levels);
}

void CSessionTimeline::AddLevels(std::int64_t timeMs, const STimelineLevels& levels) {
    const std::lock_guard lock(m_mutex);
    for (int l = 0; l < TIMELINE_LEVEL_COUNT; ++l)
        if (levels.Has(l)) m_data.levels[static_cast<std::size_t>(l)].Add(timeMs, levels.Get(l));
    Touch(timeMs);
}

void CSessionTimeline::Clear() {
    const std::lock_guard lock(m_mutex);
    for (CTimelineCounts& c : m_data.counts) c.Clear();
    for (CTimelineLevelSeries& l : m_data.levels) l.Clear();
    m_data.markers = {};
    m_data.eventTypes.clear();
    m_data.extent = {};
    // A record counted by its thread while this runs may stay in the thread's
    // bucket; one whose bucket is gone here is dropped when the thread moves on.
    for (const auto& f : m_feeders) {
        for (SFeeder::SWaiting& w : f->waiting) {
            w.llBucket.store(kNoBucket, std::memory_order_relaxed);
            w.ulCount.store(0, std::memory_order_relaxed);
            w.llFirstMs.store(INT64_MAX, std::memory_order_relaxed);
            w.llLastMs.store(INT64_MIN, std::memory_order_relaxed);
        }
    }
    // Bumped after eventTypes is emptied, so every feeder's copied type table fails the generation
    // check and is refetched before its slots are used again.
    m_ullTypesGeneration.fetch_add(1, std::memory_order_release);
}

void CSessionTimeline::ShowWaiting() const {
    // Each reader calls this with m_mutex held. Every feeder's waiting bucket is gathered per
    // series and handed to the counts, so readers see records not yet folded in.
    std::array<std::vector<STimelineWaiting>, TIMELINE_COUNT_SERIES> waiting;
    for (const auto& f : m_feeders) {
        for (std::size_t s = 0; s < waiting.size(); ++s) {
            const std::int64_t bucket = f->waiting[s].llBucket.load(std::memory_order_relaxed);
            const std::uint32_t count = f->waiting[s].ulCount.load(std::memory_order_relaxed);
            if (bucket != kNoBucket && count) waiting[s].push_back({bucket, count});
        }
    }
    for (std::size_t s = 0; s < waiting.size(); ++s) m_data.counts[s].SetWaiting(std::move(waiting[s]));
}

std::size_t CSessionTimeline::Markers() const {
    const std::lock_guard lock(m_mutex);
    return m_data.markers.size();
}

STimelineExtent CSessionTimeline::Extent() const {
    const std::lock_guard lock(m_mutex);
    STimelineExtent e = m_data.extent;
    for (const auto& f : m_feeders) {
        for (const SFeeder::SWaiting& w : f->waiting) {
            const std::int64_t first = w.llFirstMs.load(std::memory_order_relaxed);
            const std::int64_t last = w.llLastMs.load(std::memory_order_relaxed);
            // A slot without a bucket, or with first above last as after a reset, adds nothing to
            // the extent.
            if (w.llBucket.load(std::memory_order_relaxed) == kNoBucket || first > last) continue;
            e.llFirstMs = e.bEmpty ? first : std::min(e.llFirstMs, first);
            e.llLastMs = e.bEmpty ? last : std::max(e.llLastMs, last);
            e.bEmpty = false;
        }
    }
    return e;
}

std::vector<std::int64_t> CSessionTimeline::EventTypes() const {
    const std::lock_guard lock(m_mutex);
    return m_data.eventTypes;
}

STimelineGeometry CSessionTimeline::Geometry(const STimelineView& view) const {
    STimelineGeometry g;
    Geometry(view, g);
    return g;
}

void CSessionTimeline::Geometry(const STimelineView& view, STimelineGeometry& out) const {
    const std::lock_guard lock(m_mutex);
    ShowWaiting();
    BuildTimelineGeometry(m_data, view, out);
}

std::vector<std::string> CSessionTimeline::ValuesAt(std::int64_t fromMs, std::int64_t toMs) const {
    const std::lock_guard lock(m_mutex);
    ShowWaiting();
    return TimelineValuesText(m_data, fromMs, toMs);
}

std::uint64_t CSessionTimeline::Count(int series, std::int64_t fromMs, std::int64_t toMs) const {
    if (series < 0 || series >= TIMELINE_COUNT_SERIES) return 0;
    const std::lock_guard lock(m_mutex);
    ShowWaiting();
    return m_data.counts[static_cast<std::size_t>(series)].Count(fromMs, toMs);
}

bool CSessionTimeline::LevelAt(int level, std::int64_t ms, std::int64_t* value) const {
    if (level < 0 || level >= TIMELINE_LEVEL_COUNT) return false;
    const std::lock_guard lock(m_mutex);
    return m_data.levels[static_cast<std::size_t>(level)].At(ms, value);
}

std::size_t CSessionTimeline::MemoryBytes() const {
    const std::lock_guard lock(m_mutex);
    std::size_t bytes = sizeof *this;
    // Each container adds only what it holds beyond its own object size, which sizeof *this
    // already covers.
    for (const CTimelineCounts& c : m_data.counts) bytes += c.MemoryBytes() - sizeof c;
    for (const CTimelineLevelSeries& l : m_data.levels) bytes += l.MemoryBytes() - sizeof l;
    bytes += m_data.markers.capacity() * sizeof(STimelineMarkerEntry);
    // Text capacity of 15 or less is taken to sit inside the string object, already counted with
    // the marker, so only larger capacities add bytes.
    for (const STimelineMarkerEntry& m : m_data.markers) bytes += m.csText.capacity() > 15 ? m.csText.capacity() : 0;
    bytes += m_feeders.size() * sizeof(SFeeder);
    return bytes;
}

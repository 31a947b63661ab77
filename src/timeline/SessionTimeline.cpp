#include "timeline/SessionTimeline.h"

#include <algorithm>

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

void CSessionTimeline::Touch(std::int64_t ms) {
    STimelineExtent& e = m_data.extent;
    if (e.bEmpty) {
        e = {ms, ms, false};
        return;
    }
    e.llFirstMs = std::min(e.llFirstMs, ms);
    e.llLastMs = std::max(e.llLastMs, ms);
}

void CSessionTimeline::Add(const SCaptureRecord& record) {
    int series = -1;
    switch (record.eKind) {
        case CAPTURE_EVENT: break;
        case CAPTURE_RESOURCE: series = TIMELINE_COUNT_RESOURCES; break;
        case CAPTURE_LOADING:
            if (record.values[1] == QV_LOADING_EVENT_LOAD) series = TIMELINE_COUNT_LOADS;
            else if (record.values[1] == QV_LOADING_EVENT_UNLOAD) series = TIMELINE_COUNT_UNLOADS;
            else return;
            break;
        case CAPTURE_MIXER_CHANGE:
        case CAPTURE_CONNECTION: {
            const int kind = TimelineMarkerKindOf(record);
            if (!kind) return;
            // The text is made before the lock is taken.
            STimelineMarkerEntry marker{record.llTimeMs, static_cast<ETimelineMarkerKind>(kind), TimelineMarkerText(record)};
            const std::lock_guard lock(m_mutex);
            std::vector<STimelineMarkerEntry>& markers = m_data.markers;
            const auto at = std::upper_bound(markers.begin(), markers.end(), marker.llMs,
                                             [](std::int64_t ms, const STimelineMarkerEntry& m) { return ms < m.llMs; });
            markers.insert(at, std::move(marker));
            Touch(record.llTimeMs);
            return;
        }
        default: return;
    }
    const std::lock_guard lock(m_mutex);
    if (series < 0) series = EventSlot(record.values[1]);
    m_data.counts[static_cast<std::size_t>(series)].Add(record.llTimeMs);
    Touch(record.llTimeMs);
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
}

STimelineExtent CSessionTimeline::Extent() const {
    const std::lock_guard lock(m_mutex);
    return m_data.extent;
}

std::vector<std::int64_t> CSessionTimeline::EventTypes() const {
    const std::lock_guard lock(m_mutex);
    return m_data.eventTypes;
}

STimelineGeometry CSessionTimeline::Geometry(const STimelineView& view) const {
    const std::lock_guard lock(m_mutex);
    return BuildTimelineGeometry(m_data, view);
}

std::vector<std::string> CSessionTimeline::ValuesAt(std::int64_t fromMs, std::int64_t toMs) const {
    const std::lock_guard lock(m_mutex);
    return TimelineValuesText(m_data, fromMs, toMs);
}

std::uint64_t CSessionTimeline::Count(int series, std::int64_t fromMs, std::int64_t toMs) const {
    if (series < 0 || series >= TIMELINE_COUNT_SERIES) return 0;
    const std::lock_guard lock(m_mutex);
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
    for (const CTimelineCounts& c : m_data.counts) bytes += c.MemoryBytes() - sizeof c;
    for (const CTimelineLevelSeries& l : m_data.levels) bytes += l.MemoryBytes() - sizeof l;
    bytes += m_data.markers.capacity() * sizeof(STimelineMarkerEntry);
    for (const STimelineMarkerEntry& m : m_data.markers) bytes += m.csText.capacity() > 15 ? m.csText.capacity() : 0;
    return bytes;
}

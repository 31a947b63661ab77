/*
 * Groups records and table polls into fixed-width time buckets and passes each finished bucket to
 * the sink. Every feeding method takes the mutex, then MoveTo hands out each bucket ending at or
 * before the new time and opens a bucket aligned to the width when none is open; the counters then
 * go into the single open bucket. A time older than the open bucket's start leaves it open, so
 * late records count there. After Finish the next record opens a fresh aligned bucket.
 */
#include "timeline/TimelineStats.h"

#include <algorithm>

#include "timeline/TimelineRecords.h"

namespace {

// The remainder is made non-negative so times before 1970 floor downward too: FloorTo(-15, 10) has
// r = (-5 + 10) % 10 = 5 and gives -20, where plain % would give -10.
std::int64_t FloorTo(std::int64_t ms, std::int64_t width) {
    const std::int64_t r = ((ms % width) + width) % width;
    return ms - r;
}

}  // namespace

CTimelineStats::CTimelineStats(std::int64_t bucketMs, Sink sink)
    : m_llBucketMs(std::clamp(bucketMs, QV_STATS_MIN_BUCKET_MS, QV_STATS_MAX_BUCKET_MS)), m_sink(std::move(sink)) {}

void CTimelineStats::HandOutUpTo(std::int64_t ms) {
    // Each step hands out one bucket and opens the adjacent one: with width 10, bucket 0 open and
    // ms 35, buckets 0, 10 and 20 go out (two empty) and 30 stays open.
    while (m_bOpen && m_bucket.llStartMs + m_llBucketMs <= ms) {
        if (m_sink) m_sink(m_bucket);
        const std::int64_t next = m_bucket.llStartMs + m_llBucketMs;
        m_bucket = STimelineStatsBucket();
        m_bucket.llStartMs = next;
        m_bucket.llWidthMs = m_llBucketMs;
    }
}

void CTimelineStats::MoveTo(std::int64_t ms) {
    HandOutUpTo(ms);
    if (m_bOpen) return;
    m_bOpen = true;
    m_bucket = STimelineStatsBucket();
    m_bucket.llStartMs = FloorTo(ms, m_llBucketMs);
    m_bucket.llWidthMs = m_llBucketMs;
}

void CTimelineStats::Add(const SCaptureRecord& record) {
    const std::lock_guard lock(m_mutex);
    switch (record.eKind) {
        case CAPTURE_EVENT:
            MoveTo(record.llTimeMs);
            ++m_bucket.ullEvents;
            ++m_bucket.eventsByType[record.values[1]];
            break;
        case CAPTURE_RESOURCE:
            MoveTo(record.llTimeMs);
            ++m_bucket.ullResources;
            break;
        case CAPTURE_LOADING:
            MoveTo(record.llTimeMs);
            if (record.values[1] == QV_LOADING_EVENT_LOAD) ++m_bucket.ullLoads;
            if (record.values[1] == QV_LOADING_EVENT_UNLOAD) ++m_bucket.ullUnloads;
            break;
        case CAPTURE_MIXER_CHANGE:
            MoveTo(record.llTimeMs);
            ++m_bucket.ullMixerChanges;
            break;
        default:
            // Other records still tell that time has passed.
            MoveTo(record.llTimeMs);
            break;
    }
}

void CTimelineStats::AddTable(std::uint8_t table, std::int64_t timeMs, const std::vector<SCaptureRow>& rows) {
    AddLevels(timeMs, TimelineLevelsOf(table, rows));
}

void CTimelineStats::AddLevels(std::int64_t timeMs, const STimelineLevels& levels) {
    const std::lock_guard lock(m_mutex);
    MoveTo(timeMs);
    m_bucket.levels.Merge(levels);
}

void CTimelineStats::AdvanceTo(std::int64_t ms) {
    const std::lock_guard lock(m_mutex);
    HandOutUpTo(ms);
}

void CTimelineStats::Finish() {
    const std::lock_guard lock(m_mutex);
    if (!m_bOpen) return;
    if (m_sink) m_sink(m_bucket);
    m_bOpen = false;
}

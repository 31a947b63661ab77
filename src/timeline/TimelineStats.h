#pragma once
// A session's statistics in regular buckets of time: fed the same records and polls
// as the timeline, it hands out each bucket once the records have passed its end
// (the empty ones between two records too, so the series has no holes), and the
// last one at Finish. quorvel-cli prints them (capture stats, connect --stats-ms).

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "capture/CaptureFormat.h"
#include "timeline/TimelineLevels.h"

inline constexpr std::int64_t QV_STATS_MIN_BUCKET_MS = 1;
inline constexpr std::int64_t QV_STATS_MAX_BUCKET_MS = 86400000;

struct STimelineStatsBucket {
    std::int64_t llStartMs = 0;  // ms since 1970, a multiple of the width
    std::int64_t llWidthMs = 0;
    std::uint64_t ullEvents = 0;
    std::map<std::int64_t, std::uint64_t> eventsByType;  // every type, none left out
    std::uint64_t ullResources = 0;
    std::uint64_t ullLoads = 0;
    std::uint64_t ullUnloads = 0;
    std::uint64_t ullMixerChanges = 0;
    // As the last poll of each table in the bucket left them; a table not polled in
    // the bucket leaves its levels out.
    STimelineLevels levels;
    bool operator==(const STimelineStatsBucket&) const = default;
};

class CTimelineStats {
public:
    using Sink = std::function<void(const STimelineStatsBucket&)>;
    // The width is clamped to [QV_STATS_MIN_BUCKET_MS, QV_STATS_MAX_BUCKET_MS]. The
    // sink is called on the feeding thread, under the stats' lock: it must not feed
    // them again.
    CTimelineStats(std::int64_t bucketMs, Sink sink);

    // A record's bucket is the one holding its time; one older than the open bucket
    // (arrived late from another thread) is counted in the open bucket.
    void Add(const SCaptureRecord& record);
    void AddTable(std::uint8_t table, std::int64_t timeMs, const std::vector<SCaptureRow>& rows);
    void AddLevels(std::int64_t timeMs, const STimelineLevels& levels);
    // Hands out every bucket that ends at or before ms (for a live feed whose
    // records may pause): the open one and the empty ones after it.
    void AdvanceTo(std::int64_t ms);
    // Hands out the open bucket; what comes after opens a new one.
    void Finish();
    std::int64_t BucketMs() const { return m_llBucketMs; }

private:
    // Under the lock: hands out what ends at or before ms, then opens ms's bucket.
    void MoveTo(std::int64_t ms);
    void HandOutUpTo(std::int64_t ms);

    std::mutex m_mutex;
    const std::int64_t m_llBucketMs;
    Sink m_sink;
    bool m_bOpen = false;
    STimelineStatsBucket m_bucket;
};

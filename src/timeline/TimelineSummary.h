#pragma once
// The storage under the session timeline: per counted series, counts in buckets of
// 10 ms, 40 ms, 160 ms ... (a factor 4 apart), kept in chunks allocated only where
// something was counted; per level series, its samples and their min, max and last
// in buckets from 160 ms up, kept only where a sample fell. Each base bucket's
// records (gathered by their feeder, see CSessionTimeline) and each sample update
// every resolution at once, so reading any span costs the buckets of the
// resolution read, never the records. Not thread-safe: CSessionTimeline holds it
// under its lock.

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "timeline/TimelineLevels.h"
#include "timeline/TimelineRecords.h"
#include "timeline/TimelineSpan.h"

// The event types kept apart in the events lane; later ones count as "other".
inline constexpr int QV_TIMELINE_EVENT_TYPES = 8;

// Counted series: one per kept event type (0 to 7, in the order first seen),
// "other", resources started, loads, unloads.
enum ETimelineCount : int {
    TIMELINE_COUNT_OTHER_EVENTS = QV_TIMELINE_EVENT_TYPES,
    TIMELINE_COUNT_RESOURCES,
    TIMELINE_COUNT_LOADS,
    TIMELINE_COUNT_UNLOADS,
    TIMELINE_COUNT_SERIES,
};

inline constexpr std::int64_t QV_TIMELINE_BASE_MS = 10;
inline constexpr int QV_TIMELINE_FACTOR_SHIFT = 2;  // each resolution's bucket is 4 of the one below
inline constexpr int QV_TIMELINE_RESOLUTIONS = 14;  // 10 ms to 10 ms * 4^13 (77 days)
// Level series start at this resolution (160 ms): polls come a few times a second at most.
inline constexpr int QV_TIMELINE_FIRST_LEVEL_RESOLUTION = 2;

// The bucket width of resolution r.
inline std::int64_t TimelineBucketMs(int resolution) { return QV_TIMELINE_BASE_MS << (QV_TIMELINE_FACTOR_SHIFT * resolution); }
// Floor division, for times before 1970 as well.
inline std::int64_t TimelineFloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
// The coarsest resolution (from first on) whose bucket is at most msPerBucket; first
// when even that one is wider.
int TimelineResolutionFor(double msPerBucket, int first = 0);

// Counts that wait outside the summary (a feeding thread's current bucket), which
// readers add to what is stored.
struct STimelineWaiting {
    std::int64_t llBucket = 0;  // a base bucket's index
    std::uint64_t ullCount = 0;
};

class CTimelineCounts {
public:
    // n records in the base bucket of that index, added at every resolution.
    void AddBucket(std::int64_t baseBucket, std::uint32_t n);
    void Add(std::int64_t ms, std::uint32_t n = 1) { AddBucket(TimelineFloorDiv(ms, QV_TIMELINE_BASE_MS), n); }
    // What waits elsewhere, counted by the reads below until it is set again; set by
    // the owner under the lock its readers hold.
    void SetWaiting(std::vector<STimelineWaiting> waiting) const { m_waiting = std::move(waiting); }
    // The count in bucket index of resolution r.
    std::uint64_t At(int resolution, std::int64_t index) const;
    // Calls f(index, count) for the buckets of resolution r in [fromIndex, toIndex)
    // that hold something, in order.
    template <class F>
    void ForEach(int resolution, std::int64_t fromIndex, std::int64_t toIndex, F f) const;
    // Records whose base bucket starts in [fromMs, toMs), in O(resolutions).
    std::uint64_t Count(std::int64_t fromMs, std::int64_t toMs) const;
    std::size_t MemoryBytes() const;
    void Clear();

private:
    static constexpr int kChunkShift = 10;  // 1024 buckets a chunk
    static constexpr std::int64_t kChunk = std::int64_t{1} << kChunkShift;
    // Counts start as 16-bit numbers; a chunk that needs more becomes 32-bit.
    struct SChunk {
        std::unique_ptr<std::uint16_t[]> narrow;
        std::unique_ptr<std::uint32_t[]> wide;
        std::uint32_t Get(std::size_t i) const { return wide ? wide[i] : narrow[i]; }
        void Add(std::size_t i, std::uint32_t n);
    };
    struct SResolution {
        std::map<std::int64_t, SChunk> chunks;
        std::int64_t llCachedIndex = 0;
        SChunk* pCached = nullptr;
    };
    SChunk& ChunkFor(SResolution& r, std::int64_t chunkIndex);
    // The waiting counts at resolution r, by index, in index order.
    std::vector<STimelineWaiting> WaitingAt(int resolution) const;

    std::array<SResolution, QV_TIMELINE_RESOLUTIONS> m_res;
    mutable std::vector<STimelineWaiting> m_waiting;
};

struct STimelineLevelBucket {
    std::int64_t llIndex = 0;
    std::int64_t llMin = 0, llMax = 0, llLast = 0;
    std::int64_t llLastMs = 0;  // the time of the sample llLast comes from
};

struct STimelineSample {
    std::int64_t llMs = 0;
    std::int64_t llValue = 0;
};

class CTimelineLevelSeries {
public:
    void Add(std::int64_t ms, std::int64_t value);
    // The buckets of resolution r (>= QV_TIMELINE_FIRST_LEVEL_RESOLUTION) holding a
    // sample, in index order.
    const std::vector<STimelineLevelBucket>& Buckets(int resolution) const;
    // Every sample in time order (a few a second at most).
    const std::vector<STimelineSample>& Samples() const { return m_samples; }
    // The last sample at or before ms; false when none.
    bool At(std::int64_t ms, std::int64_t* value) const;
    bool Empty() const { return m_samples.empty(); }
    std::size_t MemoryBytes() const;
    void Clear();

private:
    std::vector<STimelineSample> m_samples;
    std::array<std::vector<STimelineLevelBucket>, QV_TIMELINE_RESOLUTIONS> m_res;
};

struct STimelineMarkerEntry {
    std::int64_t llMs = 0;
    ETimelineMarkerKind eKind = TIMELINE_MARKER_MIXER;
    std::string csText;
};

// Everything the session timeline keeps.
struct STimelineData {
    // Per counted series (ETimelineCount), per level (ETimelineLevel).
    std::array<CTimelineCounts, TIMELINE_COUNT_SERIES> counts;
    std::array<CTimelineLevelSeries, TIMELINE_LEVEL_COUNT> levels;
    std::vector<STimelineMarkerEntry> markers;  // in time order
    std::vector<std::int64_t> eventTypes;       // kept apart, in the order first seen
    STimelineExtent extent;
};

// The geometry of the view from the data, into out (its vectors keep their room
// from frame to frame).
struct STimelineGeometry;
struct STimelineView;
void BuildTimelineGeometry(const STimelineData& data, const STimelineView& view, STimelineGeometry& out);
std::vector<std::string> TimelineValuesText(const STimelineData& data, std::int64_t fromMs, std::int64_t toMs);

template <class F>
void CTimelineCounts::ForEach(int resolution, std::int64_t fromIndex, std::int64_t toIndex, F f) const {
    if (fromIndex >= toIndex) return;
    const std::vector<STimelineWaiting> waiting = WaitingAt(resolution);
    auto w = std::lower_bound(waiting.begin(), waiting.end(), fromIndex,
                              [](const STimelineWaiting& x, std::int64_t i) { return x.llBucket < i; });
    const auto flushBefore = [&](std::int64_t i) {
        for (; w != waiting.end() && w->llBucket < i && w->llBucket < toIndex; ++w) f(w->llBucket, w->ullCount);
    };
    const SResolution& r = m_res[static_cast<std::size_t>(resolution)];
    for (auto it = r.chunks.lower_bound(fromIndex >> kChunkShift); it != r.chunks.end() && (it->first << kChunkShift) < toIndex;
         ++it) {
        const std::int64_t base = it->first << kChunkShift;
        const std::int64_t from = std::max(base, fromIndex), to = std::min(base + kChunk, toIndex);
        for (std::int64_t i = from; i < to; ++i) {
            flushBefore(i);
            std::uint64_t n = it->second.Get(static_cast<std::size_t>(i - base));
            if (w != waiting.end() && w->llBucket == i) n += (w++)->ullCount;
            if (n) f(i, n);
        }
    }
    flushBefore(toIndex);
}

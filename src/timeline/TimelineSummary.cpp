/*
 * Stores counts at every resolution at once, each resolution as sparse chunks of 1024 buckets, and
 * level series as raw samples plus sorted min/max/last buckets per resolution. Count reads also
 * add the waiting counts the owner set, so At, ForEach and Count see them unstored. Count covers a
 * span with the widest aligned buckets, so its cost stays a few reads per resolution.
 */
#include "timeline/TimelineSummary.h"

#include <algorithm>
#include <limits>

// Steps up while the next resolution's bucket still fits: for 100 ms and first 0, 40 ms fits and
// 160 ms does not, giving 1.
int TimelineResolutionFor(double msPerBucket, int first) {
    int r = first;
    while (r + 1 < QV_TIMELINE_RESOLUTIONS && static_cast<double>(TimelineBucketMs(r + 1)) <= msPerBucket) ++r;
    return r;
}

void CTimelineCounts::SChunk::Add(std::size_t i, std::uint32_t n) {
    // Counts stay 16-bit until a sum passes 65535; then the whole chunk is copied to 32-bit, the
    // narrow array freed, and this add goes to the wide array.
    if (!wide) {
        const std::uint32_t sum = narrow[i] + n;
        if (sum <= std::numeric_limits<std::uint16_t>::max()) {
            narrow[i] = static_cast<std::uint16_t>(sum);
            return;
        }
        wide = std::make_unique<std::uint32_t[]>(kChunk);
        std::copy(narrow.get(), narrow.get() + kChunk, wide.get());
        narrow.reset();
    }
    wide[i] += n;
}

CTimelineCounts::SChunk& CTimelineCounts::ChunkFor(SResolution& r, std::int64_t chunkIndex) {
    // The last chunk per resolution is cached since consecutive adds mostly hit one chunk; the
    // pointer stays valid because std::map nodes do not move on insert.
    if (r.pCached && r.llCachedIndex == chunkIndex) return *r.pCached;
    auto [it, added] = r.chunks.try_emplace(chunkIndex);
    if (added) it->second.narrow = std::make_unique<std::uint16_t[]>(kChunk);
    r.llCachedIndex = chunkIndex;
    r.pCached = &it->second;
    return it->second;
}

void CTimelineCounts::AddBucket(std::int64_t baseBucket, std::uint32_t n) {
    if (!n) return;
    for (int k = 0; k < QV_TIMELINE_RESOLUTIONS; ++k) {
        // Base bucket 1000 is index 250 at resolution 1 and 62 at resolution 2; the shift floors
        // negative indexes too, and index & (kChunk - 1) is the slot within the chunk.
        const std::int64_t index = baseBucket >> (QV_TIMELINE_FACTOR_SHIFT * k);
        SChunk& chunk = ChunkFor(m_res[static_cast<std::size_t>(k)], index >> kChunkShift);
        chunk.Add(static_cast<std::size_t>(index & (kChunk - 1)), n);
    }
}

std::vector<STimelineWaiting> CTimelineCounts::WaitingAt(int resolution) const {
    // Waiting base buckets are shifted to resolution r, then sorted and merged, because ForEach
    // walks them in step with the stored indexes.
    std::vector<STimelineWaiting> at;
    for (const STimelineWaiting& w : m_waiting) {
        if (!w.ullCount) continue;
        at.push_back({w.llBucket >> (QV_TIMELINE_FACTOR_SHIFT * resolution), w.ullCount});
    }
    std::sort(at.begin(), at.end(), [](const STimelineWaiting& a, const STimelineWaiting& b) { return a.llBucket < b.llBucket; });
    // One entry an index.
    std::vector<STimelineWaiting> merged;
    for (const STimelineWaiting& w : at) {
        if (!merged.empty() && merged.back().llBucket == w.llBucket) merged.back().ullCount += w.ullCount;
        else merged.push_back(w);
    }
    return merged;
}

std::uint64_t CTimelineCounts::At(int resolution, std::int64_t index) const {
    const SResolution& r = m_res[static_cast<std::size_t>(resolution)];
    std::uint64_t n = 0;
    for (const STimelineWaiting& w : m_waiting)
        if ((w.llBucket >> (QV_TIMELINE_FACTOR_SHIFT * resolution)) == index) n += w.ullCount;
    const auto it = r.chunks.find(index >> kChunkShift);
    if (it != r.chunks.end()) n += it->second.Get(static_cast<std::size_t>(index & (kChunk - 1)));
    return n;
}

std::uint64_t CTimelineCounts::Count(std::int64_t fromMs, std::int64_t toMs) const {
    // Base buckets [a, b), covered by the widest aligned buckets that fit.
    std::int64_t a = -TimelineFloorDiv(-fromMs, QV_TIMELINE_BASE_MS);
    const std::int64_t b = -TimelineFloorDiv(-toMs, QV_TIMELINE_BASE_MS);
    std::uint64_t n = 0;
    while (a < b) {
        int k = 0;
        // The widest bucket starting at a that fits before b: base buckets [4, 21) are read as
        // resolution-1 buckets 4, 8, 12, 16 and then base bucket 20.
        while (k + 1 < QV_TIMELINE_RESOLUTIONS) {
            const int shift = QV_TIMELINE_FACTOR_SHIFT * (k + 1);
            const std::int64_t size = std::int64_t{1} << shift;
            if ((a & (size - 1)) != 0 || b - a < size) break;
            ++k;
        }
        const int shift = QV_TIMELINE_FACTOR_SHIFT * k;
        n += At(k, a >> shift);
        a += std::int64_t{1} << shift;
    }
    return n;
}

std::size_t CTimelineCounts::MemoryBytes() const {
    std::size_t bytes = sizeof *this;
    for (const SResolution& r : m_res)
        for (const auto& [index, chunk] : r.chunks)
            bytes += 64 + static_cast<std::size_t>(kChunk) * (chunk.wide ? sizeof(std::uint32_t) : sizeof(std::uint16_t));
    return bytes;
}

void CTimelineCounts::Clear() {
    // Resetting each SResolution also drops its cached chunk pointer, which would otherwise point
    // into the freed map.
    for (SResolution& r : m_res) r = SResolution();
    m_waiting.clear();
}

void CTimelineLevelSeries::Add(std::int64_t ms, std::int64_t value) {
    // Samples come in time order but for a few that cross on their way here; of two
    // at one time, the later to arrive is kept after the other.
    if (m_samples.empty() || m_samples.back().llMs <= ms) {
        m_samples.push_back({ms, value});
    } else {
        m_samples.insert(std::upper_bound(m_samples.begin(), m_samples.end(), ms,
                                          [](std::int64_t t, const STimelineSample& s) { return t < s.llMs; }),
                         {ms, value});
    }
    // Every resolution from the first level one up takes each sample; buckets stay sorted by
    // index, appended to when the sample is newest and found by binary search when it came late.
    for (int k = QV_TIMELINE_FIRST_LEVEL_RESOLUTION; k < QV_TIMELINE_RESOLUTIONS; ++k) {
        std::vector<STimelineLevelBucket>& buckets = m_res[static_cast<std::size_t>(k)];
        const std::int64_t index = TimelineFloorDiv(ms, TimelineBucketMs(k));
        auto it = buckets.end();
        if (!buckets.empty() && buckets.back().llIndex > index)
            it = std::lower_bound(buckets.begin(), buckets.end(), index,
                                  [](const STimelineLevelBucket& b, std::int64_t i) { return b.llIndex < i; });
        else if (!buckets.empty() && buckets.back().llIndex == index)
            it = buckets.end() - 1;
        if (it == buckets.end() || it->llIndex != index) {
            buckets.insert(it, STimelineLevelBucket{index, value, value, value, ms});
            continue;
        }
        it->llMin = std::min(it->llMin, value);
        it->llMax = std::max(it->llMax, value);
        // llLast follows the sample latest in time, not latest to arrive: a late sample widens min
        // and max but changes last only if its time is at or after llLastMs.
        if (ms >= it->llLastMs) {
            it->llLast = value;
            it->llLastMs = ms;
        }
    }
}

const std::vector<STimelineLevelBucket>& CTimelineLevelSeries::Buckets(int resolution) const {
    // Finer resolutions, which hold no level buckets, read the 160 ms buckets instead.
    return m_res[static_cast<std::size_t>(std::max(resolution, QV_TIMELINE_FIRST_LEVEL_RESOLUTION))];
}

bool CTimelineLevelSeries::At(std::int64_t ms, std::int64_t* value) const {
    // The first sample after ms; the one before it is the last at or before ms, and of several at
    // ms the last to arrive, matching Add's order.
    const auto it = std::upper_bound(m_samples.begin(), m_samples.end(), ms,
                                     [](std::int64_t t, const STimelineSample& s) { return t < s.llMs; });
    if (it == m_samples.begin()) return false;
    *value = std::prev(it)->llValue;
    return true;
}

std::size_t CTimelineLevelSeries::MemoryBytes() const {
    std::size_t bytes = sizeof *this;
    bytes += m_samples.capacity() * sizeof(STimelineSample);
    for (const auto& buckets : m_res) bytes += buckets.capacity() * sizeof(STimelineLevelBucket);
    return bytes;
}

void CTimelineLevelSeries::Clear() {
    // Assigning empty vectors frees their capacity, which clear() would keep.
    m_samples = {};
    for (auto& buckets : m_res) buckets = {};
}

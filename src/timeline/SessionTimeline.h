#pragma once
// The session timeline's model: a summary of a session at several resolutions,
// fed from several threads at once (the connection worker's notifications, the
// engine-call thread's polls, a capture loader) and read on the user's thread for
// painting. Every record updates the summary as it arrives; nothing is rebuilt by a
// pass over the history.
//
// A record costs its feeding thread no lock and no atomic read-modify-write while
// it falls in the same 10 ms bucket of its series as the thread's previous one: the
// thread counts it in a bucket of its own, which only that thread changes and which
// moves on to the next bucket, adding what it counted to the summary, under the
// lock. Readers take the lock, so they see every thread's bucket whole, and add it
// to what the summary holds.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/CaptureFormat.h"
#include "timeline/TimelineGeometry.h"
#include "timeline/TimelineLevels.h"
#include "timeline/TimelineSummary.h"

// The timeline a thread fed last and its feeder there, so that a record finds its
// feeder without a search.
struct STimelineLastFed {
    std::uint64_t ullTimeline = 0;
    void* pFeeder = nullptr;
};
inline thread_local STimelineLastFed t_timelineLastFed{};

class CSessionTimeline {
public:
    CSessionTimeline();
    CSessionTimeline(const CSessionTimeline&) = delete;
    CSessionTimeline& operator=(const CSessionTimeline&) = delete;

    // A record of any kind: events (by type), resources started, loads and unloads,
    // mixer changes and connection markers are kept; other kinds are ignored.
    void Add(const SCaptureRecord& record) {
        // Most records: counted in their thread's bucket, here, without a call.
        if (t_timelineLastFed.ullTimeline == m_ullId) {
            SFeeder& feeder = *static_cast<SFeeder*>(t_timelineLastFed.pFeeder);
            const int series = KnownSeries(feeder, record);
            if (series >= 0 && CountWaiting(feeder.waiting[static_cast<std::size_t>(series)], record.llTimeMs)) return;
        }
        AddRecord(record);
    }
    // A marker that no record brings (a budget's breach), kept with the others.
    void AddMarker(std::int64_t ms, ETimelineMarkerKind kind, std::string text);
    // A poll's table whole (ECaptureTable), as it stood at timeMs.
    void AddTable(std::uint8_t table, std::int64_t timeMs, const std::vector<SCaptureRow>& rows);
    // The levels themselves, for a feeder that has them already (TimelineLevelsOf).
    void AddLevels(std::int64_t timeMs, const STimelineLevels& levels);
    void Clear();

    // The first and last time a record or poll brought (empty when none).
    STimelineExtent Extent() const;
    // How many markers it keeps: one added anywhere in time changes it.
    std::size_t Markers() const;
    // Event types in the order first seen (at most QV_TIMELINE_EVENT_TYPES).
    std::vector<std::int64_t> EventTypes() const;

    // What the widget paints for the view.
    STimelineGeometry Geometry(const STimelineView& view) const;
    // The same into a geometry kept from the previous frame, whose vectors keep their
    // room: a widget painting often allocates nothing once its first frame is made.
    void Geometry(const STimelineView& view, STimelineGeometry& out) const;
    // Every lane's values over [fromMs, toMs) as text lines, for the hover: counts
    // as rates per second, levels as of toMs, the markers in the range.
    std::vector<std::string> ValuesAt(std::int64_t fromMs, std::int64_t toMs) const;
    // The same for the second holding ms.
    std::vector<std::string> ValuesAt(std::int64_t ms) const { return ValuesAt(ms - Mod(ms, 1000), ms - Mod(ms, 1000) + 1000); }

    // Straight reads of the summary: records of a series (ETimelineCount) whose 10 ms
    // bucket starts in [fromMs, toMs); the level as of ms (the last sample at or
    // before it), false when none.
    std::uint64_t Count(int series, std::int64_t fromMs, std::int64_t toMs) const;
    bool LevelAt(int level, std::int64_t ms, std::int64_t* value) const;
    // Bytes the summary holds (its buckets, chunks, samples and markers).
    std::size_t MemoryBytes() const;

private:
    static std::int64_t Mod(std::int64_t a, std::int64_t b) { return ((a % b) + b) % b; }
    static constexpr std::int64_t kNoBucket = INT64_MIN;

    // A feeding thread's own counts: per series the bucket it counts in, how many,
    // and the first and last time counted there since the bucket was last added to
    // the summary (all of a record's in one cache line); its copy of the event types
    // kept apart. Only its thread changes a bucket's count and times outside the
    // lock; the buckets change only under it.
    struct SFeeder {
        std::thread::id thread;
        struct alignas(32) SWaiting {
            std::atomic<std::int64_t> llBucket{kNoBucket};
            std::atomic<std::int64_t> llFirstMs{INT64_MAX};
            std::atomic<std::int64_t> llLastMs{INT64_MIN};
            std::atomic<std::uint32_t> ulCount{0};
        };
        std::array<SWaiting, TIMELINE_COUNT_SERIES> waiting;
        // Its thread's alone: no lock to read them.
        std::array<std::int64_t, QV_TIMELINE_EVENT_TYPES> types{};
        std::size_t nTypes = 0;
        std::uint64_t ullTypesGeneration = 0;
    };
    // The series of a record its thread's feeder knows without the lock; -1 for a
    // record the slow way must see (an event type the feeder does not know, a marker,
    // a kind not counted).
    int KnownSeries(const SFeeder& feeder, const SCaptureRecord& record) const {
        switch (record.eKind) {
            case CAPTURE_EVENT:
                if (feeder.ullTypesGeneration != m_ullTypesGeneration.load(std::memory_order_acquire)) return -1;
                for (std::size_t i = 0; i < feeder.nTypes; ++i)
                    if (feeder.types[i] == record.values[1]) return static_cast<int>(i);
                // With every place taken, a type not among them is another one.
                return feeder.nTypes == QV_TIMELINE_EVENT_TYPES ? TIMELINE_COUNT_OTHER_EVENTS : -1;
            case CAPTURE_RESOURCE: return TIMELINE_COUNT_RESOURCES;
            case CAPTURE_LOADING:
                return record.values[1] == QV_LOADING_EVENT_LOAD     ? TIMELINE_COUNT_LOADS
                       : record.values[1] == QV_LOADING_EVENT_UNLOAD ? TIMELINE_COUNT_UNLOADS
                                                                    : -1;
            default: return -1;
        }
    }
    // The record counted in the thread's bucket of its series if it falls there.
    static bool CountWaiting(SFeeder::SWaiting& w, std::int64_t ms) {
        const std::uint32_t count = w.ulCount.load(std::memory_order_relaxed);
        if (w.llBucket.load(std::memory_order_relaxed) != TimelineFloorDiv(ms, QV_TIMELINE_BASE_MS) || count == UINT32_MAX)
            return false;
        w.ulCount.store(count + 1, std::memory_order_relaxed);
        if (ms > w.llLastMs.load(std::memory_order_relaxed)) w.llLastMs.store(ms, std::memory_order_relaxed);
        if (ms < w.llFirstMs.load(std::memory_order_relaxed)) w.llFirstMs.store(ms, std::memory_order_relaxed);
        return true;
    }
    // Add's slow way: the feeder found or made, the type looked up under the lock,
    // the bucket moved on, markers kept.
    void AddRecord(const SCaptureRecord& record);
    // The calling thread's feeder, made on its first record; it becomes the one
    // the thread fed last.
    SFeeder& Feeder();
    SFeeder& FindFeeder();
    // The series of an event type, from the feeder's copy of the types (refreshed
    // under the lock when it does not know the type yet).
    int EventSeries(SFeeder& feeder, std::int64_t type);
    // Under the lock: the series of a type, taking it among the kept ones if there is room.
    int EventSlot(std::int64_t type);
    // Under the lock: the extent stretched to ms.
    void Touch(std::int64_t ms);
    // Under the lock: every feeder's waiting counts handed to the series for reading.
    void ShowWaiting() const;

    // Under the lock: a feeder's bucket of a series added to the summary and emptied.
    void AddWaiting(SFeeder::SWaiting& w, int series);

    // Tells one timeline from another in the threads' caches of their feeders.
    const std::uint64_t m_ullId;
    // Changes when the kept event types are forgotten (Clear), so feeders drop their
    // copies; read with the id by every event.
    std::atomic<std::uint64_t> m_ullTypesGeneration{1};
    mutable std::mutex m_mutex;
    STimelineData m_data;
    std::vector<std::unique_ptr<SFeeder>> m_feeders;
};

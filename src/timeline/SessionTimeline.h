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

class CSessionTimeline {
public:
    CSessionTimeline();
    CSessionTimeline(const CSessionTimeline&) = delete;
    CSessionTimeline& operator=(const CSessionTimeline&) = delete;

    // A record of any kind: events (by type), resources started, loads and unloads,
    // mixer changes and connection markers are kept; other kinds are ignored.
    void Add(const SCaptureRecord& record);
    // A poll's table whole (ECaptureTable), as it stood at timeMs.
    void AddTable(std::uint8_t table, std::int64_t timeMs, const std::vector<SCaptureRow>& rows);
    // The levels themselves, for a feeder that has them already (TimelineLevelsOf).
    void AddLevels(std::int64_t timeMs, const STimelineLevels& levels);
    void Clear();

    // The first and last time a record or poll brought (empty when none).
    STimelineExtent Extent() const;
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
    // The calling thread's feeder, made on its first record.
    SFeeder& Feeder();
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

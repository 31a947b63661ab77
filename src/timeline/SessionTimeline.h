#pragma once
// The session timeline's model: a summary of a session at several resolutions,
// fed from several threads at once (the connection worker's notifications, the
// engine-call thread's polls, a capture loader) and read on the user's thread for
// painting. Every record updates the summary as it arrives; nothing is rebuilt by a
// pass over the history.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "capture/CaptureFormat.h"
#include "timeline/TimelineGeometry.h"
#include "timeline/TimelineLevels.h"
#include "timeline/TimelineSummary.h"

class CSessionTimeline {
public:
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
    // Every lane's values over [fromMs, toMs) as text lines, for the hover: counts
    // as rates per second, levels as of toMs, the markers in the range.
    std::vector<std::string> ValuesAt(std::int64_t fromMs, std::int64_t toMs) const;
    // The same for the second holding ms.
    std::vector<std::string> ValuesAt(std::int64_t ms) const { return ValuesAt(ms - Mod(ms, 1000), ms - Mod(ms, 1000) + 1000); }

    // Straight reads of the summary: records of a series (ETimelineCount) whose 10 ms
    // bucket starts in [fromMs, toMs);
    // the level as of ms (the last sample at or before it), false when none.
    std::uint64_t Count(int series, std::int64_t fromMs, std::int64_t toMs) const;
    bool LevelAt(int level, std::int64_t ms, std::int64_t* value) const;
    // Bytes the summary holds (its buckets, chunks, samples and markers).
    std::size_t MemoryBytes() const;

private:
    static std::int64_t Mod(std::int64_t a, std::int64_t b) { return ((a % b) + b) % b; }
    // Under the lock: the series of an event type; the extent stretched to ms.
    int EventSlot(std::int64_t type);
    void Touch(std::int64_t ms);

    mutable std::mutex m_mutex;
    STimelineData m_data;
};

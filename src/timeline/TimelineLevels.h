#pragma once
// The levels a session timeline and the statistics read from the engine's polled
// tables: how many voices are audible, virtual and streaming, how many objects and
// microphones there are and how many bytes the loaded set holds. One mapping from a
// table's rows to these numbers, shared by every reader of the polls.

#include <array>
#include <cstdint>
#include <vector>

#include "capture/CaptureRows.h"

enum ETimelineLevel : int {
    TIMELINE_VOICES_AUDIBLE,
    TIMELINE_VOICES_VIRTUAL,
    TIMELINE_VOICES_STREAMING,
    TIMELINE_OBJECTS,
    TIMELINE_MICROPHONES,
    TIMELINE_LOADED_BYTES,
    TIMELINE_LEVEL_COUNT,
};

// Some of the levels: those a poll of one table gives, or those known in a bucket.
struct STimelineLevels {
    std::array<std::int64_t, TIMELINE_LEVEL_COUNT> values{};
    std::uint32_t mask = 0;  // bit l set when level l is known

    bool Has(int level) const { return (mask >> level) & 1u; }
    std::int64_t Get(int level) const { return values[static_cast<std::size_t>(level)]; }
    void Set(int level, std::int64_t value) {
        values[static_cast<std::size_t>(level)] = value;
        mask |= 1u << level;
    }
    // The levels other knows replace these.
    void Merge(const STimelineLevels& other) {
        for (int l = 0; l < TIMELINE_LEVEL_COUNT; ++l)
            if (other.Has(l)) Set(l, other.Get(l));
    }
    bool operator==(const STimelineLevels&) const = default;
};

// The levels a poll of the table (ECaptureTable) gives, from its whole rows: voices
// give the audible, virtual and streaming counts, objects and microphones their row
// counts, the loaded set the sum of the sizes of rows not unloaded. None for a
// table it does not know.
STimelineLevels TimelineLevelsOf(std::uint64_t table, const std::vector<SCaptureRow>& rows);

// The level's name as the timeline and the statistics show it ("voicesAudible").
const char* TimelineLevelKey(int level);

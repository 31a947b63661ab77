#pragma once
// Records the timeline's tests feed it.

#include <cstdint>

#include "capture/CaptureFormat.h"

// A whole second in 2025, far from any edge of the summary's chunks.
inline constexpr std::int64_t kTimelineTestStart = 1'765'000'000'000;

// An event of the type at ms (its id, object and priority do not matter to the timeline).
inline SCaptureRecord TimelineTestEvent(std::int64_t ms, std::int64_t type) {
    SCaptureRecord r;
    r.eKind = CAPTURE_EVENT;
    r.llTimeMs = ms;
    r.values = {0x10001, type, 0, 7, 1};
    return r;
}

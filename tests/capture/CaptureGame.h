#pragma once
// A synthetic session of norvsim's default game as a capture would see it: five
// events a second, and every second the polls of the five objects walking, the
// microphone circling the map once a minute, a few voices coming and going and
// the sample project's loaded set. The same seed gives the same session.

#include <cstdint>
#include <vector>

#include "capture/CaptureFormat.h"

// One thing to write: a record, or a poll of a table (record.eKind CAPTURE_TABLE,
// record.values[0] its table) with its rows whole.
struct SCaptureStep {
    SCaptureRecord record;
    std::vector<SCaptureRow> rows;
};

std::vector<SCaptureStep> CaptureGameSession(std::int64_t startMs, int seconds, std::uint32_t seed = 1);

#pragma once
// A wall-clock range as the loggers can apply it. Their records keep only the local
// time of day, in whole seconds, so a range becomes a set of seconds of the day: a
// record made in a second that the range touches is inside (the range is rounded
// outward to whole seconds); a range over midnight is two spans of the day, one of
// a day or more is the whole day. Each end is taken with its own offset from UTC,
// so a range across a change of the clocks keeps the seconds the clocks showed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "viewers/TimeLink.h"

// The local time's offset from UTC, in seconds, at a moment given in seconds since 1970.
using UtcOffsetAt = std::function<std::int32_t(std::int64_t utcSeconds)>;
// This machine's, from its time zone.
std::int32_t LocalUtcOffset(std::int64_t utcSeconds);

class CSecondsOfDaySet {
public:
    // The seconds of day the wall-clock range touches.
    static CSecondsOfDaySet FromRange(const STimeRange& range, const UtcOffsetAt& offset = LocalUtcOffset);

    bool Contains(std::uint32_t secondsOfDay) const;
    bool WholeDay() const { return m_bWholeDay; }
    // Inclusive spans, each within one day, in the order the range passes them.
    struct SSpan {
        std::uint32_t ulFrom;
        std::uint32_t ulTo;
        bool operator==(const SSpan&) const = default;
    };
    const std::vector<SSpan>& Spans() const { return m_spans; }

private:
    // Local seconds (since 1970, as the clocks showed them), both ends inclusive.
    void AddLocal(std::int64_t from, std::int64_t to);

    std::vector<SSpan> m_spans;
    bool m_bWholeDay = false;
};

// The local time of day of a wall-clock moment, in milliseconds since midnight.
std::int64_t LocalMsOfDay(std::int64_t ms, const UtcOffsetAt& offset = LocalUtcOffset);
// "12:03:04.250"
std::string FormatMsOfDay(std::int64_t msOfDay);

// What a logger's bar says of the range: "Showing 12:03:04.250 – 12:03:09.000 only",
// and what whole seconds and a day or more mean for it.
std::string TimeRangeText(const STimeRange& range, const UtcOffsetAt& offset = LocalUtcOffset);

// The row nearest a time of day (milliseconds since midnight), nearest across
// midnight too; of rows as near, the newest. Row 0 is the newest; secondsOfDay
// gives a row's time. None when there are no rows.
std::optional<std::size_t> NearestRow(std::size_t rows, const std::function<std::uint32_t(std::size_t row)>& secondsOfDay,
                                      std::int64_t msOfDay);

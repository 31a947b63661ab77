/*
 * Turns a wall-clock range into the seconds of day a logger record can carry, formats times of
 * day, and finds the row nearest a moment. FromRange floors both ends to whole seconds and takes
 * the UTC offset at each end. When the two offsets differ, it bisects for the second the clocks
 * changed, so each side is shifted by its own offset. AddLocal then folds each local span into one
 * day, splitting a span that passes midnight.
 */
#include "loggers/LoggerTimeRange.h"

#include <cstdio>
#include <ctime>

#include "loggers/InfoContainer.h"

namespace {

constexpr std::int64_t kDaySeconds = 86400;
constexpr std::int64_t kDayMs = kDaySeconds * 1000;

// Rounds toward minus infinity, unlike plain division: FloorDiv(-1500, 1000) is -2, so a moment
// 1.5 s before 1970 falls in the second that starts at -2.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
// For a positive b the result is always in [0, b): Mod(-1, 86400) is 86399, where % alone would
// give -1.
std::int64_t Mod(std::int64_t a, std::int64_t b) { return ((a % b) + b) % b; }

}  // namespace

std::int32_t LocalUtcOffset(std::int64_t utcSeconds) {
    const std::time_t at = static_cast<std::time_t>(utcSeconds);
    // localtime_r fills tm_gmtoff with the zone's offset east of UTC at that moment, e.g. 3600 for
    // an hour ahead.
    std::tm local{};
    ::localtime_r(&at, &local);
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

CSecondsOfDaySet CSecondsOfDaySet::FromRange(const STimeRange& range, const UtcOffsetAt& offset) {
    CSecondsOfDaySet set;
    const std::int64_t from = FloorDiv(range.llFromMs, 1000);
    const std::int64_t to = FloorDiv(range.llToMs, 1000);
    // Both ends are inclusive, so 86399 seconds apart already covers all 86400 seconds of a day,
    // e.g. from 0 to 86399; no offset needs looking up.
    if (to - from >= kDaySeconds - 1) {
        set.m_bWholeDay = true;
        return set;
    }
    const std::int32_t fromOffset = offset(from);
    const std::int32_t toOffset = offset(to);
    // With one offset throughout, the range is a single local span: offset 3600, from 0 and to 10
    // gives local seconds 3600 to 3610.
    if (fromOffset == toOffset) {
        set.AddLocal(from + fromOffset, to + toOffset);
        return set;
    }
    // Less than a day holds one change of the clocks: the first second of the new offset.
    std::int64_t before = from, after = to;
    // Throughout, `before` shows the old offset and `after` does not; the loop stops when they are
    // adjacent, so `before` is the last second of the old offset and `after` the first of the new.
    while (after - before > 1) {
        const std::int64_t middle = before + (after - before) / 2;
        (offset(middle) == fromOffset ? before : after) = middle;
    }
    set.AddLocal(from + fromOffset, before + fromOffset);
    set.AddLocal(after + toOffset, to + toOffset);
    return set;
}

void CSecondsOfDaySet::AddLocal(std::int64_t from, std::int64_t to) {
    if (to - from >= kDaySeconds - 1) {
        m_bWholeDay = true;
        m_spans.clear();
        return;
    }
    // A whole day already holds every second, so later spans add nothing.
    if (m_bWholeDay) return;
    // Local 86390 to 86410 gives first 86390 and last 86410, past the day, so it splits into spans
    // 86390 to 86399 and 0 to 10.
    const std::int64_t first = Mod(from, kDaySeconds);
    const std::int64_t last = first + (to - from);
    if (last < kDaySeconds) {
        m_spans.push_back({static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last)});
        return;
    }
    m_spans.push_back({static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(kDaySeconds - 1)});
    m_spans.push_back({0, static_cast<std::uint32_t>(last - kDaySeconds)});
}

bool CSecondsOfDaySet::Contains(std::uint32_t secondsOfDay) const {
    if (m_bWholeDay) return true;
    for (const SSpan& span : m_spans)
        if (secondsOfDay >= span.ulFrom && secondsOfDay <= span.ulTo) return true;
    return false;
}

std::int64_t LocalMsOfDay(std::int64_t ms, const UtcOffsetAt& offset) {
    // The offset is the one in force in the second that holds the moment; ms -500 with offset 0
    // floors to second -1 and folds to 86399500.
    return Mod(ms + std::int64_t{offset(FloorDiv(ms, 1000))} * 1000, kDayMs);
}

std::string FormatMsOfDay(std::int64_t msOfDay) {
    // Folding first keeps the hours within 0 to 23, so the text fits the 24-byte buffer.
    const std::int64_t ms = Mod(msOfDay, kDayMs);
    char text[24];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", static_cast<int>(ms / 3600000),
                  static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000));
    return text;
}

std::string TimeRangeText(const STimeRange& range, const UtcOffsetAt& offset) {
    const std::string shown =
        FormatMsOfDay(LocalMsOfDay(range.llFromMs, offset)) + " \u2013 " + FormatMsOfDay(LocalMsOfDay(range.llToMs, offset));
    const CSecondsOfDaySet set = CSecondsOfDaySet::FromRange(range, offset);
    if (set.WholeDay())
        return "Showing " + shown + ", a day or more: records keep only their time of day, so every row is shown";
    std::string seconds;
    for (const CSecondsOfDaySet::SSpan& span : set.Spans()) {
        if (!seconds.empty()) seconds += ", ";
        seconds += FormatTimeOfDay(span.ulFrom) + " \u2013 " + FormatTimeOfDay(span.ulTo);
    }
    return "Showing " + shown + " only (records keep the time of day in whole seconds: " + seconds + ")";
}

std::optional<std::size_t> NearestRow(std::size_t rows, const std::function<std::uint32_t(std::size_t row)>& secondsOfDay,
                                      std::int64_t msOfDay) {
    std::optional<std::size_t> nearest;
    std::int64_t best = 0;
    for (std::size_t row = 0; row < rows; ++row) {
        // How far the moment is from the second the record was made in, either way round the clock.
        const std::int64_t after = Mod(msOfDay - std::int64_t{secondsOfDay(row)} * 1000, kDayMs);
        // Under 1000 the moment lies inside the record's second, which spans 1000 ms. Record
        // second 10 and moment 11500 give 501 ms past 10999. Moment 9500 wraps to 86399500 and
        // gives 500 ms before 10000.
        const std::int64_t distance = after < 1000 ? 0 : std::min(after - 999, kDayMs - after);
        if (!nearest || distance < best) {  // rows go from the newest: a tie keeps the newer
            nearest = row;
            best = distance;
            // An exact hit cannot be beaten, and later rows are older, so the search stops.
            if (distance == 0) break;
        }
    }
    return nearest;
}

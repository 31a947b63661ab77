#pragma once
// The inspector's tests write times as local times of day, so their texts and the
// loggers' seconds of the day read the same in any time zone.

#include <cstdint>
#include <ctime>

// A wall-clock time (ms since 1970) whose local time of day is h:m:s.ms, on the given day.
inline std::int64_t LocalMs(int h, int m, int s, int ms = 0, int day = 1) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 5;
    local.tm_mday = day;
    local.tm_hour = h;
    local.tm_min = m;
    local.tm_sec = s;
    local.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&local)) * 1000 + ms;
}

#pragma once
// The local time of day of many wall-clock times in a row (a capture's records),
// without a calendar conversion for each. The offset from UTC is looked up with
// localtime_r once per quarter of an hour of UTC and reused for every time inside
// that quarter; a time outside it looks the offset up again, so a change of
// daylight saving time or a midnight is never crossed with an old offset. A
// quarter whose offset is not the same at both ends (a zone change inside it, a
// leap second table) is answered by localtime_r time by time. The answers are
// exactly localtime_r's.
//
// One converter serves one thread; it keeps the zone it first met (as localtime_r
// does until tzset), so a caller that changes TZ makes a new one.

#include <cstdint>
#include <string>

class CLocalTimeOfDay {
public:
    // Seconds since local midnight of the second that holds ms (milliseconds since
    // 1970, UTC, negative before); 0 when the C library cannot convert it.
    std::uint32_t SecondsOfDayAt(std::int64_t ms);

private:
    std::int64_t m_llQuarter = INT64_MIN;  // first second of the quarter hour cached
    std::int32_t m_lOffset = 0;
    bool m_bSteady = false;  // m_lOffset holds for the whole quarter
};

// The local time of the second that holds ms (milliseconds since 1970, UTC),
// written by strftime's format: "%Y-%m-%d %H:%M:%S", a file name's stamp.
std::string LocalTimeText(std::int64_t ms, const char* format);

// The local time of day from wall-clock milliseconds, through a cached offset,
// against localtime_r second by second around the places where the offset moves.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/TimeOfDay.h"

namespace {

// Sets TZ for one test and puts the previous value back.
class CZone {
public:
    explicit CZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~CZone() {
        if (m_old) ::setenv("TZ", m_old->c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    CZone(const CZone&) = delete;
    CZone& operator=(const CZone&) = delete;

private:
    std::optional<std::string> m_old;
};

// A POSIX rule needs no zone data; a named zone needs the system's (tzdata).
bool HaveZone(const std::string& zone) {
    return zone.find('/') == std::string::npos || ::access(("/usr/share/zoneinfo/" + zone).c_str(), R_OK) == 0;
}

std::uint32_t Expected(std::int64_t ms) {
    const std::int64_t floorSecond = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    const auto second = static_cast<std::time_t>(floorSecond);
    std::tm local{};
    if (::localtime_r(&second, &local) == nullptr) return 0;
    return static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

// Feeds one converter the times in order and compares each answer with localtime_r.
void ExpectLikeLocaltime(CLocalTimeOfDay& clock, const std::vector<std::int64_t>& times, const char* zone) {
    for (std::int64_t ms : times) ASSERT_EQ(clock.SecondsOfDayAt(ms), Expected(ms)) << zone << " at " << ms << " ms";
}

// Every second from two hours before to two hours after `second`, forward then
// backward, the milliseconds varying inside each second.
std::vector<std::int64_t> Around(std::int64_t second) {
    std::vector<std::int64_t> times;
    for (std::int64_t s = second - 7200; s <= second + 7200; ++s) times.push_back(s * 1000 + (s * 37 % 1000 + 1000) % 1000);
    for (std::int64_t s = second + 7200; s >= second - 7200; --s) times.push_back(s * 1000 + 999);
    return times;
}

struct SZoneCase {
    const char* zone;
    std::vector<std::int64_t> moments;  // UTC seconds where the local clock jumps or wraps
};

}  // namespace

TEST(LocalTimeOfDay, EqualsLocaltimeAcrossMidnightAndOffsetChanges) {
    // 2024: daylight saving time begins and ends in Berlin, a Berlin midnight, a New
    // Year's midnight; 1911: Paris leaves its mean time 9 min 21 s off any quarter
    // hour; 2024: Lord Howe moves its clock by half an hour.
    const std::vector<SZoneCase> cases = {
        {"Europe/Berlin", {1711846800, 1729990800, 1719784800, 1735686000, -14182940, 0}},
        {"CET-1CEST,M3.5.0,M10.5.0/3", {1711846800, 1729990800, 1719784800, 1735686000, -3600, 0}},
        {"Europe/Paris", {-1855958961}},
        {"Australia/Lord_Howe", {1712415600}},
        {"UTC0", {0, 1735689600}},
    };
    for (const SZoneCase& c : cases) {
        if (!HaveZone(c.zone)) continue;
        CZone zone(c.zone);
        CLocalTimeOfDay clock;
        for (std::int64_t moment : c.moments) ExpectLikeLocaltime(clock, Around(moment), c.zone);
    }
}

TEST(LocalTimeOfDay, StepsBackAndTimesBefore1970) {
    CZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // Records handed in a little out of order stay in their quarter hour; a jump back
    // across a quarter, a day or to before 1970 and forward again is looked up anew.
    const std::int64_t t = 1711846800LL * 1000 - 1;  // the last millisecond of winter time
    CLocalTimeOfDay clock;
    ExpectLikeLocaltime(clock,
                        {t, t - 5000, t + 1, t - 899000, t - 900000, t + 1, t - 86400000, -1, -999, -1000, -1001,
                         -86400000, -86400001, -14182940000, 0, 999, 1000, t, -3600000 - 1, -3600000, t + 3600000},
                        "CET-1CEST");
}

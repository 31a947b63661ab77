#include "base/TimeOfDay.h"

#include <ctime>
#include <string>

namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kQuarter = 900;

std::int64_t FloorDiv(std::int64_t value, std::int64_t by) {
    const std::int64_t quotient = value / by;
    return value % by != 0 && value < 0 ? quotient - 1 : quotient;
}

std::uint32_t ByOffset(std::int64_t second, std::int32_t offset) {
    return static_cast<std::uint32_t>(((second + offset) % kDay + kDay) % kDay);
}

// localtime_r's offset and time of day at one second.
bool Local(std::int64_t second, std::int32_t* offset, std::uint32_t* ofDay) {
    const auto time = static_cast<std::time_t>(second);
    std::tm local{};
    if (::localtime_r(&time, &local) == nullptr) return false;
    *offset = static_cast<std::int32_t>(local.tm_gmtoff);
    *ofDay = static_cast<std::uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    return true;
}

}  // namespace

std::string LocalTimeText(std::int64_t ms, const char* format) {
    const auto second = static_cast<std::time_t>(FloorDiv(ms, 1000));
    std::tm local{};
    if (::localtime_r(&second, &local) == nullptr) return {};
    char text[128];
    return std::string(text, std::strftime(text, sizeof text, format, &local));
}

std::uint32_t CLocalTimeOfDay::SecondsOfDayAt(std::int64_t ms) {
    const std::int64_t second = FloorDiv(ms, 1000);
    const std::int64_t quarter = FloorDiv(second, kQuarter) * kQuarter;
    if (quarter != m_llQuarter) {
        // Both ends must agree with each other and with their own clock reading:
        // a zone change inside the quarter, or a table that counts leap seconds,
        // leaves the quarter to localtime_r.
        std::int32_t first = 0, last = 0;
        std::uint32_t firstOfDay = 0, lastOfDay = 0;
        m_llQuarter = quarter;
        m_bSteady = Local(quarter, &first, &firstOfDay) && Local(quarter + kQuarter - 1, &last, &lastOfDay) &&
                    first == last && ByOffset(quarter, first) == firstOfDay &&
                    ByOffset(quarter + kQuarter - 1, last) == lastOfDay;
        m_lOffset = first;
    }
    if (m_bSteady) return ByOffset(second, m_lOffset);
    std::int32_t offset = 0;
    std::uint32_t ofDay = 0;
    return Local(second, &offset, &ofDay) ? ofDay : 0;
}

#include "inspector/InspectText.h"

#include <cstdio>
#include <ctime>

namespace {

std::tm LocalTm(std::int64_t ms) {
    // Floor, so a time before 1970 still names its own second.
    const std::int64_t seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

}  // namespace

std::string InspectTimeMs(std::int64_t ms) {
    const std::tm local = LocalTm(ms);
    const int milli = static_cast<int>(((ms % 1000) + 1000) % 1000);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec, milli);
    return text;
}

std::string InspectTime(std::int64_t ms) {
    const std::tm local = LocalTm(ms);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string InspectDb(std::int64_t fixedDb) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dB", static_cast<double>(fixedDb) / 65536.0);
    return text;
}

std::string InspectPriority(std::uint32_t priority) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", priority);
    return text;
}

std::string InspectMetres(double metres) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f m", metres);
    return text;
}

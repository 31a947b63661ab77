/*
 * Turns record values into cell text: a printf wrapper that cuts output at 255 characters, fixed
 * and short hex ids, names looked up by code, roll-off distances with switched-off parts, and
 * local clock times.
 */
#include "viewers/CellText.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

std::string FormatCell(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    // vsnprintf stops at the buffer's end and still ends the text with a null, so a longer cell is
    // cut, not overrun.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string HexCell(std::uint32_t value) { return FormatCell("0X%08X", value); }

std::string ShortHexCell(std::uint32_t value) { return FormatCell("0X%X", value); }

std::string NamedCell(std::uint32_t code, std::initializer_list<const char*> names) {
    // A code equal to or past the list's size gives "N/A": code 2 with {"a", "b"} reads "N/A".
    return code < names.size() ? names.begin()[code] : "N/A";
}

namespace {

std::string RollOffPart(std::optional<double> distance) {
    // A distance shows one decimal: 2.04 becomes "/2.0".
    return distance ? FormatCell("/%.1f", *distance) : std::string("/dis.");
}

}  // namespace

std::string RollOffCell(bool present, double first, std::optional<double> second, std::optional<double> third,
                        std::optional<double> fourth) {
    if (!present) return "default";
    return FormatCell("%.2f", first) + RollOffPart(second) + RollOffPart(third) + RollOffPart(fourth);
}

std::optional<double> FixedRollOff(std::int32_t word) {
    // -1 is checked before dividing, so a switched-off word never reads as a tiny negative
    // distance; 98304 gives 1.5.
    if (word == -1) return std::nullopt;
    return word / 65536.0;
}

std::optional<double> FloatRollOff(float value) {
    if (value == -1.0f) return std::nullopt;
    return static_cast<double>(value);
}

const char* EventTypeName(std::uint32_t eventType) {
    static const char* const kNames[] = {"EVT_INVALID",      "EVT_SON_PLAY",  "EVT_SON_STOP",   "EVT_SON_STOP_ALL",
                                         "EVT_SON_STOP_N_GO", "EVT_SON_PITCH", "EVT_SON_VOLUME", "EVT_SON_PAN",
                                         "EVT_SON_EFFET",    "EVT_SON_EXTRA", "EVT_SON_CHANGE_VOLUME",
                                         "EVT_SON_SWITCH"};
    // kNames holds 12 names, so any type from 12 up gets "EVT_INVALID".
    return eventType < 12 ? kNames[eventType] : "EVT_INVALID";
}

std::string LocalClockText(std::int64_t ms, bool milliseconds) {
    // within is the remainder made non-negative, so ms -1 gives within 999 and seconds -1: the
    // last second before 1970, at .999.
    const std::int64_t within = ((ms % 1000) + 1000) % 1000;
    const std::time_t seconds = static_cast<std::time_t>((ms - within) / 1000);
    std::tm local{};
    // localtime_r converts using the process's time zone.
    localtime_r(&seconds, &local);
    char text[32];
    if (milliseconds)
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                      static_cast<int>(within));
    else
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

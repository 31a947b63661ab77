#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "timeline/TimelineGeometry.h"
#include "viewers/CellText.h"

namespace {

// Labelled ticks stand at least this far apart.
constexpr double kLabelSpacingPx = 80;

// Round steps, each with the minor step between two labelled ticks.
struct SStep {
    std::int64_t llMs;
    std::int64_t llMinorMs;
};
constexpr std::array<SStep, 24> kSteps = {{
    {1, 1},           {2, 1},           {5, 1},          {10, 2},          {20, 5},         {50, 10},
    {100, 20},        {200, 50},        {500, 100},      {1000, 200},      {2000, 500},     {5000, 1000},
    {10000, 2000},    {15000, 5000},    {30000, 5000},   {60000, 10000},   {120000, 30000}, {300000, 60000},
    {600000, 120000}, {900000, 300000}, {1800000, 300000}, {3600000, 600000}, {10800000, 3600000},
    {21600000, 3600000},
}};
constexpr SStep kLongestStep = {43200000, 10800000};

// Seconds east of UTC at ms, so that ticks fall on round local times.
std::int64_t LocalOffsetMs(std::int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    return static_cast<std::int64_t>(local.tm_gmtoff) * 1000;
}

}  // namespace

std::vector<STimelineTick> TimelineTicks(const STimelineSpan& span, int left, int widthPx) {
    std::vector<STimelineTick> ticks;
    if (widthPx <= 0 || span.Width() <= 0) return ticks;
    const double msPerPx = TimelineMsPerPixel(span, widthPx);
    SStep step = kLongestStep;
    if (static_cast<double>(step.llMs) / msPerPx < kLabelSpacingPx) {
        // Wider than twelve hours a label: whole days, and no minor ticks, so that
        // the ticks stay as few as the pixels allow.
        constexpr std::int64_t kDayMs = 86'400'000;
        const auto days = static_cast<std::int64_t>(std::ceil(kLabelSpacingPx * msPerPx / kDayMs));
        step = {days * kDayMs, days * kDayMs};
    }
    for (const SStep& s : kSteps) {
        if (static_cast<double>(s.llMs) / msPerPx >= kLabelSpacingPx) {
            step = s;
            break;
        }
    }
    const bool withMs = step.llMs < 1000;
    const std::int64_t offset = LocalOffsetMs(span.llFromMs);
    const auto floorTo = [](std::int64_t v, std::int64_t m) { return v - (((v % m) + m) % m); };
    const std::int64_t first = floorTo(span.llFromMs + offset, step.llMinorMs) - offset;
    for (std::int64_t t = first; t < span.llToMs; t += step.llMinorMs) {
        if (t < span.llFromMs) continue;
        const bool major = floorTo(t + offset, step.llMs) == t + offset;
        STimelineTick tick;
        tick.nX = left + TimelineXOfMs(span, widthPx, t);
        tick.bMajor = major;
        if (major) tick.csLabel = LocalClockText(t, withMs);
        ticks.push_back(std::move(tick));
    }
    return ticks;
}

/*
 * Turns timeline statistics buckets into output lines: one JSON object per line, CSV rows, or an
 * aligned text table. CStatsLines remembers whether a header has gone out, so only the first CSV
 * or text call puts the header in front of its row; JSON never has one. All three formats list the
 * levels in kLevels order, but they show a level that was not polled differently: JSON leaves the
 * key out, CSV leaves the field empty, and text shows "-". PrintStatsBucket sends the result to
 * the tool's standard output.
 */
#include "cli/StatsLines.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <vector>

#include "base/Csv.h"
#include "cli/CliOutput.h"
#include "cli/JsonLine.h"

namespace {

// The levels a stats line shows, in its order; the streaming voices are the
// timeline's alone.
constexpr std::array<ETimelineLevel, 5> kLevels = {TIMELINE_LOADED_BYTES, TIMELINE_VOICES_AUDIBLE,
                                                   TIMELINE_VOICES_VIRTUAL, TIMELINE_OBJECTS, TIMELINE_MICROPHONES};

// An empty string when the bucket did not poll that level, which leaves the CSV field empty.
std::string Level(const STimelineStatsBucket& b, ETimelineLevel level) {
    return b.levels.Has(level) ? std::to_string(b.levels.Get(level)) : std::string();
}

// "1:30 4:2": each event type with its count.
std::string TypesText(const STimelineStatsBucket& b, char between) {
    std::string text;
    // Pairs come in the map's own order; a bucket with no events gives an empty string.
    for (const auto& [type, count] : b.eventsByType) {
        if (!text.empty()) text += between;
        text += std::to_string(type) + ":" + std::to_string(count);
    }
    return text;
}

std::string LocalClock(std::int64_t ms) {
    // Keeps the milliseconds in 0..999 for negative times too. For example, -1500 gives -500, then
    // 500, so seconds = (-1500 - 500) / 1000 = -2, and the clock shows that second with .500.
    const std::int64_t within = ((ms % 1000) + 1000) % 1000;
    const std::time_t seconds = static_cast<std::time_t>((ms - within) / 1000);
    std::tm local{};
    // localtime_r is the POSIX reentrant form and fills only the local struct.
    localtime_r(&seconds, &local);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(within));
    return text;
}

// Thirteen titles, in the same order as the thirteen fields CsvFields builds: seven counts, the
// five kLevels, and mixerChanges.
const std::vector<std::string>& CsvTitles() {
    static const std::vector<std::string> titles = {
        "t",         "ms",           "events",        "eventsByType", "resources", "loads",        "unloads",
        "loadedBytes", "voicesAudible", "voicesVirtual", "objects",      "micros",    "mixerChanges"};
    return titles;
}

std::vector<std::string> CsvFields(const STimelineStatsBucket& b) {
    // All the event types share a single CSV field, separated by spaces.
    std::vector<std::string> f = {std::to_string(b.llStartMs), std::to_string(b.llWidthMs), std::to_string(b.ullEvents),
                                  TypesText(b, ' '),           std::to_string(b.ullResources),
                                  std::to_string(b.ullLoads),  std::to_string(b.ullUnloads)};
    for (ETimelineLevel level : kLevels) f.push_back(Level(b, level));
    f.push_back(std::to_string(b.ullMixerChanges));
    return f;
}

constexpr const char* kTextHeader =
    "time                        events  resources  loads  unloads   loaded bytes  audible  virtual  objects  micros  "
    "mixer  event types\n";

std::string TextRow(const STimelineStatsBucket& b) {
    // Unlike Level, an unpolled level shows as "-" so the text column is not left blank.
    const auto level = [&](ETimelineLevel l) { return b.levels.Has(l) ? std::to_string(b.levels.Get(l)) : std::string("-"); };
    // snprintf cuts the row at 255 characters rather than overflow the buffer.
    char text[256];
    std::snprintf(text, sizeof text, "%-23s  %10llu  %9llu  %5llu  %7llu  %13s  %7s  %7s  %7s  %6s  %5llu  ",
                  LocalClock(b.llStartMs).c_str(), static_cast<unsigned long long>(b.ullEvents),
                  static_cast<unsigned long long>(b.ullResources), static_cast<unsigned long long>(b.ullLoads),
                  static_cast<unsigned long long>(b.ullUnloads), level(TIMELINE_LOADED_BYTES).c_str(),
                  level(TIMELINE_VOICES_AUDIBLE).c_str(), level(TIMELINE_VOICES_VIRTUAL).c_str(),
                  level(TIMELINE_OBJECTS).c_str(), level(TIMELINE_MICROPHONES).c_str(),
                  static_cast<unsigned long long>(b.ullMixerChanges));
    std::string row = text + TypesText(b, ' ');
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row + "\n";
}

}  // namespace

std::string StatsJsonLine(const STimelineStatsBucket& b) {
    CJsonLine line("stats");
    line.Int("t", b.llStartMs).Int("ms", b.llWidthMs).Int("events", static_cast<std::int64_t>(b.ullEvents));
    std::vector<std::pair<std::string, std::int64_t>> types;
    // Type ids become strings because they are used as JSON object keys.
    for (const auto& [type, count] : b.eventsByType) types.emplace_back(std::to_string(type), static_cast<std::int64_t>(count));
    line.IntObject("eventsByType", types);
    line.Int("resources", static_cast<std::int64_t>(b.ullResources))
        .Int("loads", static_cast<std::int64_t>(b.ullLoads))
        .Int("unloads", static_cast<std::int64_t>(b.ullUnloads));
    // Levels the bucket did not poll are left out instead of written as zero.
    for (ETimelineLevel level : kLevels)
        if (b.levels.Has(level)) line.Int(TimelineLevelKey(level), b.levels.Get(level));
    line.Int("mixerChanges", static_cast<std::int64_t>(b.ullMixerChanges));
    // Has no line break; Lines adds it.
    return line.Text();
}

std::string CStatsLines::Lines(const STimelineStatsBucket& bucket) {
    std::string text;
    switch (m_eFormat) {
        // Returns before the header flag is set, which does not matter because JSON has no header.
        case STATS_JSON: return StatsJsonLine(bucket) + "\n";
        case STATS_CSV:
            if (!m_bHeaderDone) text = CsvRow(CsvTitles());
            text += CsvRow(CsvFields(bucket));
            break;
        case STATS_TEXT:
            if (!m_bHeaderDone) text = kTextHeader;
            text += TextRow(bucket);
            break;
    }
    // Set after the first CSV or text row, so later calls give only their row.
    m_bHeaderDone = true;
    return text;
}

void PrintStatsBucket(CStatsLines& lines, const STimelineStatsBucket& bucket) {
    CCliOutput::Stdout().Lines(lines.Lines(bucket));
}

#pragma once
// The lines of a session's statistics, one per bucket, as quorvel-cli prints them
// (capture stats, connect --stats-ms): a JSON object a line, CSV rows under a
// header row, or an aligned table for people under a header line.

#include <string>

#include "timeline/TimelineStats.h"

enum EStatsFormat { STATS_TEXT, STATS_JSON, STATS_CSV };

class CStatsLines {
public:
    explicit CStatsLines(EStatsFormat format) : m_eFormat(format) {}
    // The bucket's line, the header's before the first (CSV and text): whole lines,
    // each ending in its line break (CRLF for CSV, as its rows end).
    std::string Lines(const STimelineStatsBucket& bucket);

private:
    EStatsFormat m_eFormat;
    bool m_bHeaderDone = false;
};

// {"kind":"stats","t":...,"ms":...,"events":...,"eventsByType":{"TYPE":N,...},...};
// the levels of tables not polled in the bucket are left out.
std::string StatsJsonLine(const STimelineStatsBucket& bucket);
// The lines printed on the tool's standard output.
void PrintStatsBucket(CStatsLines& lines, const STimelineStatsBucket& bucket);

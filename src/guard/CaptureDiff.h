#pragma once
// Two sessions compared line by line: per event id and resource id how often each
// came, the voice levels, the loaded set's peak and the objects that made it, the
// load failures per object, the mixer changes and the lengths. The lines come in the
// order of how much they changed: ids seen in one session only first, then by the
// change of their rate relative to the bigger rate, so that sessions of different
// lengths compare fairly.

#include <cstdint>
#include <string>
#include <vector>

#include "guard/SessionProfile.h"

enum class EDiffWhat : std::uint8_t { Event, Resource, Voices, Loaded, LoadFailures, Mixer, Length };

// A level line's id: which level of the two sessions it compares.
enum EDiffLevel : std::int64_t {
    DIFF_PEAK_AUDIBLE = 0,
    DIFF_MEAN_AUDIBLE = 1,
    DIFF_PEAK_VIRTUAL = 2,
    DIFF_MEAN_VIRTUAL = 3,
};
// The loaded line of the peak bytes; the other loaded lines are objects, by id,
// with their bytes at each session's peak, ranked with the peak line right after it.
inline constexpr std::int64_t QV_DIFF_PEAK_LOADED_ID = 0;

struct SDiffLine {
    EDiffWhat eWhat = EDiffWhat::Event;
    std::int64_t llId = 0;
    // A level's own name ("peakAudible"); empty for an id, which the caller names.
    std::string csName;
    double a = 0;
    double b = 0;
    // Counts have a rate a minute of their session; levels, bytes and lengths do not.
    bool bRated = false;
    double dRatePerMinuteA = 0;
    double dRatePerMinuteB = 0;
    // An event, resource or failing object seen in one session only.
    bool bOnlyInOne = false;
    // What orders the lines: |B - A| / max(|A|, |B|) of the rates (of the values
    // when not rated); 0 when both are 0.
    double dChange = 0;

    double Delta() const { return b - a; }
};

// Every line of the two profiles, most changed first; at most top lines when top > 0.
std::vector<SDiffLine> DiffSessions(const SSessionProfile& a, const SSessionProfile& b, std::size_t top = 0);

const char* DiffWhatKey(EDiffWhat what);  // "event", "loadFailures", ...

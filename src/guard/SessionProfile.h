#pragma once
// What a session did, read in one pass over its capture so that two sessions can be
// compared: how long it ran, how often each event and resource came, the voice and
// loaded-set levels its polls showed, its load failures and mixer changes. Memory
// grows with the ids seen, never with the records.

#include <cstdint>
#include <istream>
#include <string>
#include <unordered_map>
#include <vector>

#include "capture/CaptureFormat.h"
#include "capture/CaptureTables.h"

// A loading record's event type for an object that failed to load.
inline constexpr std::int64_t QV_LOADING_EVENT_LOAD_FAILED = 9;
// How many of the biggest objects loaded at the peak a profile keeps.
inline constexpr std::size_t QV_PROFILE_PEAK_OBJECTS = 8;

struct SProfileObject {
    std::int64_t llId = 0;
    std::int64_t llBytes = 0;
    bool operator==(const SProfileObject&) const = default;
};

struct SSessionProfile {
    bool bAnyRecord = false;
    std::int64_t llFirstMs = 0;  // the first and last record's time
    std::int64_t llLastMs = 0;
    std::uint64_t ullRecords = 0;
    std::unordered_map<std::int64_t, std::uint64_t> events;        // per event id
    std::unordered_map<std::int64_t, std::uint64_t> resources;     // starts per resource id
    std::unordered_map<std::int64_t, std::uint64_t> loadFailures;  // per object id
    std::uint64_t ullMixerChanges = 0;
    // Voice levels over the polls of the voice table (the mean is per poll: the
    // polls come at a steady pace).
    std::uint64_t ullVoicePolls = 0;
    std::int64_t llPeakAudible = 0;
    std::int64_t llPeakVirtual = 0;
    double dSumAudible = 0;
    double dSumVirtual = 0;
    // The most bytes the loaded set held at one poll, when, and the biggest objects
    // loaded then, biggest first.
    std::int64_t llPeakLoadedBytes = 0;
    std::int64_t llPeakLoadedMs = 0;
    std::vector<SProfileObject> peakObjects;
    // What the reader lost of a cut or damaged file (its LossText); empty when nothing.
    std::string csLoss;

    std::int64_t LengthMs() const { return bAnyRecord ? llLastMs - llFirstMs : 0; }
    double MeanAudible() const { return ullVoicePolls ? dSumAudible / static_cast<double>(ullVoicePolls) : 0; }
    double MeanVirtual() const { return ullVoicePolls ? dSumVirtual / static_cast<double>(ullVoicePolls) : 0; }
};

// Fed a capture's records in order with the polled tables as of each record.
class CSessionProfiler {
public:
    void Add(const SCaptureRecord& record, const CCaptureTables& tables);
    const SSessionProfile& Profile() const { return m_profile; }
    SSessionProfile Take() { return std::move(m_profile); }

private:
    void AddVoices(const std::vector<SCaptureRow>& rows);
    void AddLoaded(std::int64_t timeMs, const std::vector<SCaptureRow>& rows);

    SSessionProfile m_profile;
};

// The profile of the capture read from in; false, with the reason, when it does not
// open as a capture. A cut or damaged file gives the profile of what could be read.
bool ProfileCapture(std::istream& in, SSessionProfile* profile, std::string* error);

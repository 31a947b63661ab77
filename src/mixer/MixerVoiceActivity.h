#pragma once
// What the engine is doing with each resource of the desk: how many of its voices
// are audible and how many virtual, counted from the engine's voice list.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "remote/NorvRecords.h"

struct SVoiceActivity {
    int nAudible = 0;
    int nVirtual = 0;
    bool operator==(const SVoiceActivity&) const = default;
};

// The voices of the list by resource id; voices neither audible nor virtual count in neither.
std::unordered_map<std::uint32_t, SVoiceActivity> CountVoicesByResource(const std::vector<CNorvVoiceRecord>& voices);

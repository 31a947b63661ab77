#pragma once
// A sound budget: the rules a studio holds a session to, as read from a budget
// file. Names are kept as written; resolving them against the editor project is
// a separate step, so a budget can be read and checked for form with no project.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Where something was written in the budget file (1-based).
struct SBudgetPlace {
    int line = 0;
    int column = 0;
};

// A limit on one named event, resource or bank ("Step gravel", "0x00020002").
struct SNamedLimit {
    std::string name;
    SBudgetPlace place;
    uint64_t limit = 0;
};

struct SNamedEntry {
    std::string name;
    SBudgetPlace place;
};

struct SBudget {
    // A rule left out of the file is not checked.
    std::optional<uint64_t> maxVoicesAudible;
    std::optional<uint64_t> maxVoicesVirtual;
    std::optional<uint64_t> maxLoadedBytes;
    // All events together, over any sliding second.
    std::optional<uint64_t> maxEventsPerSecond;
    // Per event, over any sliding second, in the order written.
    std::vector<SNamedLimit> eventRates;
    std::vector<SNamedEntry> forbiddenEvents;
    // Loads of one bank or resource over any sliding minute: more means thrashing.
    std::vector<SNamedLimit> loadRates;
};

// The budget file's version this build reads.
constexpr int kBudgetVersion = 1;

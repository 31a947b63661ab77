#pragma once
// A sound budget: the rules a studio holds a session to, as read from a budget
// file (docs/budgets.md). Names are kept as written; resolving them against the
// editor project is a separate step, so a budget can be read and checked for
// form with no project at hand.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where something was written in the budget file (from 1; columns in characters).
struct SBudgetPlace {
    int line = 0;
    int column = 0;
};

// An event, resource or bank as the budget names it: "Step gravel" or "0x00020002".
struct SNamedEntry {
    std::string name;
    SBudgetPlace place;
    // Set by ResolveBudgetNames: an id written as one, or the project's id of the name.
    std::optional<uint32_t> id;
};

struct SNamedLimit : SNamedEntry {
    uint64_t limit = 0;
};

struct SBudget {
    // The file's name as given to the reader, for the places of later faults.
    std::string source;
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

struct SBudgetError {
    std::string source;
    SBudgetPlace place;  // line 0: the fault is the file's as a whole
    std::string message;
    // "budget.json:3:5: maxVoicesAudible: a whole number from 0 up expected"
    std::string Text() const;
};

// Reads a budget from its text; source names the file in the faults. A fault of
// JSON, an unknown key, a value of the wrong type or range, a name given twice
// or a version other than this build's refuses the whole budget.
bool ParseBudget(std::string_view text, const std::string& source, SBudget& budget, SBudgetError& error);
// The same from a file, its path as the source.
bool ReadBudgetFile(const std::string& path, SBudget& budget, SBudgetError& error);

// What a name in a budget stands for in the editor project.
enum class EBudgetName {
    Event,
    // A bank or a resource: what "loads" limits.
    Loaded,
};
// The project's id of a name, or nullopt when the project lacks it.
using BudgetNameLookup = std::function<std::optional<uint32_t>(EBudgetName kind, const std::string& name)>;

// "0x" and up to eight hex digits: an id, not a name.
std::optional<uint32_t> BudgetId(std::string_view name);

// Gives every entry its id: ids as written, names through the lookup. False with
// the first name (in the file's order) the project lacks; the others resolve all the same.
bool ResolveBudgetNames(SBudget& budget, const BudgetNameLookup& lookup, SBudgetError& error);

#pragma once
// A session held to a sound budget as it goes: fed the records and polls in the
// order they came (from a capture, or live), it tells each breach of a rule once
// when it starts and once when it ends, with the worst value seen over it.
// docs/budgets.md gives each rule's exact meaning.
//
// Memory is fixed by the budget (a second of per-millisecond counts per event
// rule, the loads of the last minute per load rule), never by the records.

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureFormat.h"
#include "capture/CaptureTables.h"
#include "guard/Budget.h"

// The loading record's event type that counts as a load for the budget's loads:
// the engine's own "Load" (the game's "API Load" asks for it; reloads refresh an
// object that stays loaded, so they do not count).
inline constexpr std::int64_t QV_BUDGET_LOAD_EVENT = 4;
// A loaded object's kind, in the top four bits of its id.
inline constexpr std::uint32_t QV_BUDGET_LOADED_RESOURCE = 0x20000000;

// The loading id a budget's bank or resource id stands for: an id without a kind
// (a resource's id as the editor gives it, "0x00040002") is the resource's.
std::uint32_t BudgetLoadedId(std::uint32_t id);

enum class EBudgetRule {
    VoicesAudible,
    VoicesVirtual,
    LoadedBytes,
    EventsPerSecond,
    EventPerSecond,   // one event's rate
    ForbiddenEvent,
    LoadsPerMinute,   // one bank's or resource's loads
};

struct SBreach {
    EBudgetRule eRule = EBudgetRule::VoicesAudible;
    // The rule as the budget file's path to it: "maxVoicesAudible",
    // `events."Step gravel".maxPerSecond`, `forbiddenEvents."Music stinger"`,
    // `loads."Theme combat".maxPerMinute` (the name as the budget writes it).
    std::string csRule;
    // The event, bank or resource of a rule that has one: its id (a loaded object's
    // full loading id) and its name as the budget writes it.
    std::optional<std::uint32_t> id;
    std::string csName;
    std::int64_t llStartMs = 0;
    // Unset while the breach goes on (the report of its start).
    std::optional<std::int64_t> llEndMs;
    // The worst value over the breach so far: voices, bytes, or events or loads in
    // one sliding window.
    std::uint64_t ullValue = 0;
    std::uint64_t ullLimit = 0;
};

class CBudgetCheck {
public:
    using Listener = std::function<void(const SBreach&)>;
    // The budget's names must be resolved (ResolveBudgetNames); an entry without an
    // id is not checked. The listener is called on the feeding thread.
    CBudgetCheck(const SBudget& budget, Listener listener);
    ~CBudgetCheck();
    CBudgetCheck(const CBudgetCheck&) = delete;
    CBudgetCheck& operator=(const CBudgetCheck&) = delete;

    // A capture's record with the polled tables as of it.
    void Add(const SCaptureRecord& record, const CCaptureTables& tables);
    // A live record, any but a poll's.
    void Add(const SCaptureRecord& record);
    // A live poll of a table (ECaptureTable), its rows whole.
    void AddTable(std::uint8_t table, std::int64_t timeMs, const std::vector<SCaptureRow>& rows);
    // Time passed with no record: the sliding windows empty, so breaches of rates
    // and forbidden events end when they would have.
    void AdvanceTo(std::int64_t ms);
    // The session ended at lastMs: the windows move there, and what is still broken
    // ends there.
    void Finish(std::int64_t lastMs);

    // Whether the rules need the voice or the loaded table's polls, the events or
    // the loading records.
    bool NeedsVoices() const;
    bool NeedsLoaded() const;
    bool NeedsEvents() const;
    bool NeedsLoading() const;
    std::uint64_t Breaches() const { return m_ullBreaches; }

private:
    struct SRule;
    struct SLevelRule;
    struct SSecondRule;
    struct SMinuteRule;
    // Rules by id: an open-addressed table from an event's or object's id to the
    // first of its rules.
    class CIdTable;

    void Now(std::int64_t ms);
    void Level(SLevelRule& rule, std::int64_t ms, std::uint64_t value);
    void Started(SRule& rule, std::int64_t ms, std::uint64_t value);
    void Ended(SRule& rule, std::int64_t ms);
    // The windows of the rules now broken, moved to m_llNow.
    void AdvanceOpen();

    Listener m_listener;
    std::unique_ptr<SLevelRule> m_audible, m_virtual, m_loadedBytes;
    std::unique_ptr<SSecondRule> m_allEvents;
    std::vector<std::unique_ptr<SSecondRule>> m_eventRules;
    std::vector<std::unique_ptr<SMinuteRule>> m_loadRules;
    std::unique_ptr<CIdTable> m_eventsById, m_loadsById;
    // The rules of sliding windows now broken, whose windows move with time.
    std::vector<SRule*> m_open;
    std::int64_t m_llNow = INT64_MIN;
    std::uint64_t m_ullBreaches = 0;
};

// What a capture's check read.
struct SCaptureCheckRead {
    std::uint64_t ullRecords = 0;
    // What the reader lost of a cut or damaged file (its LossText); empty when nothing.
    std::string csLoss;
};
// The capture read from in, checked in one pass and finished at its last record's
// time. False, with the reason, when it does not open as a capture.
bool CheckCapture(std::istream& in, CBudgetCheck& check, SCaptureCheckRead* read, std::string* error);

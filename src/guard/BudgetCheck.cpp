#include "guard/BudgetCheck.h"

#include <algorithm>
#include <array>
#include <deque>
#include <iterator>

#include "capture/CaptureReader.h"
#include "capture/CaptureRows.h"

std::uint32_t BudgetLoadedId(std::uint32_t id) { return id >> 28 ? id : id | QV_BUDGET_LOADED_RESOURCE; }

// A rule and its breach: the breach's fields that do not change (the rule, its id
// and name, the limit) are set once; the others while it is open.
struct CBudgetCheck::SRule {
    explicit SRule(SBreach b) : breach(std::move(b)) {}
    virtual ~SRule() = default;
    // A rule of a sliding window moves its window's newest millisecond to ms, ending
    // its breach at the millisecond its count fell back within the limit.
    virtual void MoveTo(CBudgetCheck& /*check*/, std::int64_t /*ms*/) {}
    SBreach breach;
    bool bOpen = false;
    // The next rule of the same id (an event both limited and forbidden).
    SRule* pNextOfId = nullptr;
};

// A level seen at each poll: voices, bytes loaded.
struct CBudgetCheck::SLevelRule final : SRule {
    using SRule::SRule;
};

// Events in the last second, counted per millisecond in a ring: each event and each
// millisecond passing is a constant cost, with no division (the head's slot moves
// along with the head).
struct CBudgetCheck::SSecondRule final : SRule {
    static constexpr std::int64_t kWindowMs = 1000;
    using SRule::SRule;

    void MoveTo(CBudgetCheck& check, std::int64_t ms) override {
        if (ms <= llHead) return;
        if (llHead == INT64_MIN) {
            llHead = ms;
            return;
        }
        std::int64_t step = ms - llHead;
        // Every count is 0 when the total is: nothing leaves the window.
        const std::int64_t leaving = ullTotal ? std::min(step, kWindowMs) : 0;
        std::int64_t slot = lHeadSlot;
        for (std::int64_t k = 1; k <= leaving && ullTotal; ++k) {
            if (++slot == kWindowMs) slot = 0;
            ullTotal -= counts[static_cast<std::size_t>(slot)];
            counts[static_cast<std::size_t>(slot)] = 0;
            if (bOpen && ullTotal <= breach.ullLimit) check.Ended(*this, llHead + k);
        }
        if (step >= kWindowMs) step %= kWindowMs;
        lHeadSlot += step;
        if (lHeadSlot >= kWindowMs) lHeadSlot -= kWindowMs;
        llHead = ms;
    }
    void Add(CBudgetCheck& check, std::int64_t ms) {
        MoveTo(check, check.m_llNow);
        // Times never run backwards in the window: a record later than its newest
        // millisecond is counted at its own when that is still inside, at the oldest
        // when it is older still.
        std::int64_t slot = lHeadSlot - std::min(llHead - std::min(ms, llHead), kWindowMs - 1);
        if (slot < 0) slot += kWindowMs;
        ++counts[static_cast<std::size_t>(slot)];
        if (++ullTotal <= breach.ullLimit) return;
        if (!bOpen) check.Started(*this, llHead, ullTotal);
        else breach.ullValue = std::max(breach.ullValue, ullTotal);
    }

    std::array<std::uint32_t, kWindowMs> counts{};
    std::uint64_t ullTotal = 0;
    std::int64_t llHead = INT64_MIN;
    std::int64_t lHeadSlot = 0;  // where the newest millisecond counts
};

// Loads in the last minute: loads are rare, so the milliseconds that had any are
// kept in order with their counts, at most one entry per millisecond of the minute
// however high the limit.
struct CBudgetCheck::SMinuteRule final : SRule {
    static constexpr std::int64_t kWindowMs = 60000;
    using SRule::SRule;

    void MoveTo(CBudgetCheck& check, std::int64_t ms) override {
        if (ms <= llHead) return;
        llHead = ms;
        while (!loads.empty() && loads.front().first <= ms - kWindowMs) {
            const std::int64_t leftAt = loads.front().first + kWindowMs;
            ullTotal -= loads.front().second;
            loads.pop_front();
            if (bOpen && ullTotal <= breach.ullLimit) check.Ended(*this, leftAt);
        }
    }
    void Add(CBudgetCheck& check, std::int64_t ms) {
        MoveTo(check, check.m_llNow);
        ms = std::max(ms, llHead - kWindowMs + 1);  // as in the second's window
        auto at = loads.end();
        while (at != loads.begin() && std::prev(at)->first > ms) --at;
        if (at != loads.begin() && std::prev(at)->first == ms) ++std::prev(at)->second;
        else loads.insert(at, {ms, 1});
        if (++ullTotal <= breach.ullLimit) return;
        if (!bOpen) check.Started(*this, llHead, ullTotal);
        else breach.ullValue = std::max(breach.ullValue, ullTotal);
    }

    std::deque<std::pair<std::int64_t, std::uint32_t>> loads;
    std::uint64_t ullTotal = 0;
    std::int64_t llHead = INT64_MIN;
};

class CBudgetCheck::CIdTable {
public:
    void Put(std::uint32_t id, SRule* rule) {
        if (2 * (m_nUsed + 1) > m_slots.size()) Grow();
        Slot& slot = m_slots[IndexOf(id)];
        if (slot.key == 0) {
            slot.key = Key(id);
            ++m_nUsed;
        } else {
            SRule* last = slot.rule;
            while (last->pNextOfId) last = last->pNextOfId;
            last->pNextOfId = rule;
            return;
        }
        slot.rule = rule;
    }
    SRule* Find(std::int64_t id) const {
        if (m_slots.empty() || id < 0 || id > UINT32_MAX) return nullptr;
        return m_slots[IndexOf(static_cast<std::uint32_t>(id))].rule;
    }
    bool Empty() const { return m_nUsed == 0; }

private:
    struct Slot {
        std::uint64_t key = 0;  // the id + 1; 0 for none
        SRule* rule = nullptr;
    };
    static std::uint64_t Key(std::uint32_t id) { return std::uint64_t{id} + 1; }
    std::size_t IndexOf(std::uint32_t id) const {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = (std::uint64_t{id} * 0x9E3779B97F4A7C15ull) >> 32 & mask;
        while (m_slots[at].key != 0 && m_slots[at].key != Key(id)) at = (at + 1) & mask;
        return at;
    }
    void Grow() {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(std::max<std::size_t>(16, 2 * old.size()), Slot{});
        for (const Slot& slot : old)
            if (slot.key) m_slots[IndexOf(static_cast<std::uint32_t>(slot.key - 1))] = slot;
    }

    std::vector<Slot> m_slots;
    std::size_t m_nUsed = 0;
};

namespace {

SBreach BreachOf(EBudgetRule rule, std::string text, std::uint64_t limit) {
    SBreach b;
    b.eRule = rule;
    b.csRule = std::move(text);
    b.ullLimit = limit;
    return b;
}

SBreach BreachOf(EBudgetRule rule, const char* list, const SNamedEntry& entry, const char* key, std::uint64_t limit,
                 std::uint32_t id) {
    SBreach b = BreachOf(rule, std::string(list) + ".\"" + entry.name + "\"" + key, limit);
    b.id = id;
    b.csName = entry.name;
    return b;
}

}  // namespace

CBudgetCheck::CBudgetCheck(const SBudget& budget, Listener listener)
    : m_listener(std::move(listener)), m_eventsById(std::make_unique<CIdTable>()),
      m_loadsById(std::make_unique<CIdTable>()) {
    const auto level = [](EBudgetRule rule, const char* key, const std::optional<std::uint64_t>& limit) {
        return limit ? std::make_unique<SLevelRule>(BreachOf(rule, key, *limit)) : nullptr;
    };
    m_audible = level(EBudgetRule::VoicesAudible, "maxVoicesAudible", budget.maxVoicesAudible);
    m_virtual = level(EBudgetRule::VoicesVirtual, "maxVoicesVirtual", budget.maxVoicesVirtual);
    m_loadedBytes = level(EBudgetRule::LoadedBytes, "maxLoadedBytes", budget.maxLoadedBytes);
    if (budget.maxEventsPerSecond)
        m_allEvents = std::make_unique<SSecondRule>(
            BreachOf(EBudgetRule::EventsPerSecond, "maxEventsPerSecond", *budget.maxEventsPerSecond));
    // A forbidden event is one allowed none in any second: its breach lasts while it
    // fires and ends a second after its last firing.
    const auto eventRule = [&](EBudgetRule rule, const char* list, const SNamedEntry& entry, const char* key,
                               std::uint64_t limit) {
        if (!entry.id) return;
        m_eventRules.push_back(std::make_unique<SSecondRule>(BreachOf(rule, list, entry, key, limit, *entry.id)));
        m_eventsById->Put(*entry.id, m_eventRules.back().get());
    };
    for (const SNamedLimit& entry : budget.eventRates)
        eventRule(EBudgetRule::EventPerSecond, "events", entry, ".maxPerSecond", entry.limit);
    for (const SNamedEntry& entry : budget.forbiddenEvents) eventRule(EBudgetRule::ForbiddenEvent, "forbiddenEvents", entry, "", 0);
    for (const SNamedLimit& entry : budget.loadRates) {
        if (!entry.id) continue;
        const std::uint32_t id = BudgetLoadedId(*entry.id);
        m_loadRules.push_back(std::make_unique<SMinuteRule>(
            BreachOf(EBudgetRule::LoadsPerMinute, "loads", entry, ".maxPerMinute", entry.limit, id)));
        m_loadsById->Put(id, m_loadRules.back().get());
    }
}

CBudgetCheck::~CBudgetCheck() = default;

bool CBudgetCheck::NeedsVoices() const { return m_audible || m_virtual; }
bool CBudgetCheck::NeedsLoaded() const { return m_loadedBytes != nullptr; }
bool CBudgetCheck::NeedsEvents() const { return m_allEvents || !m_eventRules.empty(); }
bool CBudgetCheck::NeedsLoading() const { return !m_loadRules.empty(); }

void CBudgetCheck::Now(std::int64_t ms) {
    if (ms <= m_llNow) return;
    m_llNow = ms;
    if (!m_open.empty()) AdvanceOpen();
}

void CBudgetCheck::AdvanceOpen() {
    // An ending rule leaves the list by swapping the last one into its place: going
    // down from the end, that one was moved already.
    for (std::size_t i = m_open.size(); i-- > 0;)
        if (i < m_open.size()) m_open[i]->MoveTo(*this, m_llNow);
}

void CBudgetCheck::Add(const SCaptureRecord& record, const CCaptureTables& tables) {
    if (record.eKind == CAPTURE_TABLE) {
        const auto table = static_cast<std::uint8_t>(record.values[0]);
        if ((table == CAPTURE_TABLE_VOICES && NeedsVoices()) || (table == CAPTURE_TABLE_LOADED && m_loadedBytes))
            AddTable(table, record.llTimeMs, tables.Rows(table));
        else
            Now(record.llTimeMs);
        return;
    }
    Add(record);
}

void CBudgetCheck::Add(const SCaptureRecord& record) {
    Now(record.llTimeMs);
    if (record.eKind == CAPTURE_EVENT) {
        if (m_allEvents) m_allEvents->Add(*this, record.llTimeMs);
        for (SRule* rule = m_eventsById->Find(record.values[0]); rule; rule = rule->pNextOfId)
            static_cast<SSecondRule*>(rule)->Add(*this, record.llTimeMs);
    } else if (record.eKind == CAPTURE_LOADING && record.values[1] == QV_BUDGET_LOAD_EVENT) {
        if (SRule* rule = m_loadsById->Find(record.values[0]))
            static_cast<SMinuteRule*>(rule)->Add(*this, record.llTimeMs);
    }
}

void CBudgetCheck::AddTable(std::uint8_t table, std::int64_t timeMs, const std::vector<SCaptureRow>& rows) {
    Now(timeMs);
    // A poll counts at its own time: polls of one table come in order.
    if (table == CAPTURE_TABLE_VOICES && NeedsVoices()) {
        std::uint64_t audible = 0, virtualVoices = 0;
        for (const SCaptureRow& row : rows) {
            audible += row.fields[QV_VOICE_WORD_STATUS] == QV_VOICE_AUDIBLE;
            virtualVoices += row.fields[QV_VOICE_WORD_STATUS] == QV_VOICE_VIRTUAL;
        }
        if (m_audible) Level(*m_audible, timeMs, audible);
        if (m_virtual) Level(*m_virtual, timeMs, virtualVoices);
    } else if (table == CAPTURE_TABLE_LOADED && m_loadedBytes) {
        std::uint64_t bytes = 0;
        for (const SCaptureRow& row : rows)
            if (row.fields[QV_LOADED_WORD_UNLOADED] == 0) bytes += row.fields[QV_LOADED_WORD_SIZE];
        Level(*m_loadedBytes, timeMs, bytes);
    }
}

void CBudgetCheck::AdvanceTo(std::int64_t ms) { Now(ms); }

void CBudgetCheck::Finish(std::int64_t lastMs) {
    Now(lastMs);
    while (!m_open.empty()) Ended(*m_open.back(), m_llNow);
}

void CBudgetCheck::Level(SLevelRule& rule, std::int64_t ms, std::uint64_t value) {
    if (value > rule.breach.ullLimit) {
        if (!rule.bOpen) Started(rule, ms, value);
        else rule.breach.ullValue = std::max(rule.breach.ullValue, value);
    } else if (rule.bOpen) {
        Ended(rule, ms);
    }
}

void CBudgetCheck::Started(SRule& rule, std::int64_t ms, std::uint64_t value) {
    rule.bOpen = true;
    rule.breach.llStartMs = ms;
    rule.breach.llEndMs.reset();
    rule.breach.ullValue = value;
    ++m_ullBreaches;
    m_open.push_back(&rule);
    if (m_listener) m_listener(rule.breach);
}

void CBudgetCheck::Ended(SRule& rule, std::int64_t ms) {
    rule.bOpen = false;
    rule.breach.llEndMs = std::max(ms, rule.breach.llStartMs);
    const auto at = std::find(m_open.begin(), m_open.end(), &rule);
    if (at != m_open.end()) {
        *at = m_open.back();
        m_open.pop_back();
    }
    if (m_listener) m_listener(rule.breach);
}

bool CheckCapture(std::istream& in, CBudgetCheck& check, SCaptureCheckRead* read, std::string* error) {
    CCaptureReader reader;
    if (!reader.Open(in, error)) return false;
    // One record, reused: its texts and table change keep their room.
    SCaptureRecord record;
    std::int64_t last = INT64_MIN;
    std::uint64_t records = 0;
    while (reader.Next(&record)) {
        check.Add(record, reader.Tables());
        last = std::max(last, record.llTimeMs);
        ++records;
    }
    if (records) check.Finish(last);
    *read = SCaptureCheckRead{records, reader.LostBytes() || reader.Cut() ? reader.LossText() : std::string()};
    return true;
}

/*
 * Runs every session record and poll through the budget check under the watch's mutex, collects
 * the breaches the check reports, and calls the waiting callback once per batch, after the mutex
 * is let go. CTelling scopes each call into the check: it locks on construction and decides on
 * destruction whether to tell. TakeBreaches hands the batch to the user's thread and re-arms the
 * telling, while SetBudget replaces the check and forgets all pending state. The remaining
 * functions format a breach as an Output line or as marker text.
 */
#include "shell/BudgetWatch.h"

#include <utility>

#include "viewers/CellText.h"

namespace {

// "52 voices audible", "6 loads in a minute": the value with what it counts.
std::string ValueText(const SBreach& breach) {
    const std::string n = std::to_string(breach.ullValue);
    switch (breach.eRule) {
        case EBudgetRule::VoicesAudible: return n + " voices audible";
        case EBudgetRule::VoicesVirtual: return n + " virtual voices";
        case EBudgetRule::LoadedBytes: return n + " bytes loaded";
        case EBudgetRule::EventsPerSecond: return n + " events in a second";
        // Both per-event rules read as a count in a second.
        case EBudgetRule::EventPerSecond:
        case EBudgetRule::ForbiddenEvent: return n + " in a second";
        case EBudgetRule::LoadsPerMinute: return n + " loads in a minute";
    }
    // A rule not listed gets the bare number.
    return n;
}

}  // namespace

class CBudgetWatch::CTelling {
public:
    // The unique_lock locks the watch's mutex here, for the life of the telling.
    explicit CTelling(CBudgetWatch& watch) : m_watch(watch), m_lock(watch.m_lock) {}
    ~CTelling() {
        // The flag is set under the lock, but the callback runs after unlocking, so it may call
        // TakeBreaches at once without deadlock. E.g. two records each bring a breach before a
        // take: the first record's telling calls waiting, and the second's does not.
        const bool tell = !m_watch.m_breaches.empty() && !m_watch.m_bTold;
        if (tell) m_watch.m_bTold = true;
        m_lock.unlock();
        if (tell && m_watch.m_waiting) m_watch.m_waiting();
    }
    CTelling(const CTelling&) = delete;
    CTelling& operator=(const CTelling&) = delete;

private:
    CBudgetWatch& m_watch;
    std::unique_lock<std::mutex> m_lock;
};

void CBudgetWatch::SetBudget(const SBudget* budget) {
    std::lock_guard lock(m_lock);
    m_check.reset();
    m_breaches.clear();
    m_bTold = false;
    if (budget)
        m_check = std::make_unique<CBudgetCheck>(*budget, [this](const SBreach& breach) { m_breaches.push_back(breach); });
    m_bChecking.store(m_check != nullptr, std::memory_order_relaxed);
}

bool CBudgetWatch::NeedsPolls() const {
    std::lock_guard lock(m_lock);
    return m_check && (m_check->NeedsVoices() || m_check->NeedsLoaded());
}

void CBudgetWatch::Add(const SCaptureRecord& record) {
    if (!Checking()) return;  // the usual project, with no budget, costs no lock
    CTelling telling(*this);
    // Checking was read without the lock, so SetBudget(nullptr) may have removed the check since;
    // it is tested again under the lock.
    if (m_check) m_check->Add(record);
}

void CBudgetWatch::AddTable(std::uint8_t table, std::int64_t timeMs, const std::vector<SCaptureRow>& rows) {
    if (!Checking()) return;
    CTelling telling(*this);
    if (m_check) m_check->AddTable(table, timeMs, rows);
}

void CBudgetWatch::AdvanceTo(std::int64_t ms) {
    if (!Checking()) return;
    CTelling telling(*this);
    if (m_check) m_check->AdvanceTo(ms);
}

void CBudgetWatch::Finish(std::int64_t lastMs) {
    if (!Checking()) return;
    CTelling telling(*this);
    if (m_check) m_check->Finish(lastMs);
}

std::vector<SBreach> CBudgetWatch::TakeBreaches() {
    std::lock_guard lock(m_lock);
    // Clearing the flag means the next breach found tells the user's thread again.
    m_bTold = false;
    return std::exchange(m_breaches, {});
}

std::string BreachOutputLine(const SBreach& breach) {
    const std::string at = LocalClockText(BreachTimeMs(breach), true);
    // A set end time means the breach is over, and the report is then of its worst value.
    if (breach.llEndMs)
        return "Budget: " + breach.csRule + " within budget again at " + at + ": worst " + std::to_string(breach.ullValue);
    return "Budget: " + breach.csRule + " broken at " + at + ": " + ValueText(breach) + ", limit " +
           std::to_string(breach.ullLimit);
}

std::string BreachMarkerText(const SBreach& breach) {
    if (breach.llEndMs)
        return breach.csRule + " within budget again: worst " + std::to_string(breach.ullValue) + ", limit " +
               std::to_string(breach.ullLimit);
    return breach.csRule + " broken: " + ValueText(breach) + ", limit " + std::to_string(breach.ullLimit);
}

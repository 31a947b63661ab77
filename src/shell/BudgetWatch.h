#pragma once
// The session held to the project's sound budget. It listens at the session's tap:
// every record and poll, from whatever thread brought it, goes to the budget's check
// under a lock of its own. The breaches the check finds wait here for the user's
// thread, which is told once for each batch of them, and there become a marker on
// the timeline and a line in the Output viewer.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "guard/BudgetCheck.h"
#include "shell/SessionTap.h"

class CBudgetWatch final : public ISessionListener {
public:
    // waiting is called on the thread that found the first breach of a batch, with
    // no lock of the watch's held: it only tells (the project posts to its frame).
    explicit CBudgetWatch(std::function<void()> waiting) : m_waiting(std::move(waiting)) {}
    CBudgetWatch(const CBudgetWatch&) = delete;
    CBudgetWatch& operator=(const CBudgetWatch&) = delete;

    // Checks what comes from now on against the budget (resolved); none: nothing is
    // checked. What the check saw before is forgotten, and breaches not yet taken.
    void SetBudget(const SBudget* budget);
    bool Checking() const { return m_bChecking.load(std::memory_order_relaxed); }
    // Whether the budget's rules need the voice or the loaded list's polls.
    bool NeedsPolls() const;

    void Add(const SCaptureRecord& record) override;
    void AddTable(std::uint8_t table, std::int64_t timeMs, const std::vector<SCaptureRow>& rows) override;
    // Time passing with no record (the live clock): the windows' breaches end.
    void AdvanceTo(std::int64_t ms);
    // The session ended at lastMs (a capture read to its end): what is broken ends there.
    void Finish(std::int64_t lastMs);
    void Finished(std::int64_t lastMs) override { Finish(lastMs); }

    // The breaches told since the last call, in the order found.
    std::vector<SBreach> TakeBreaches();

private:
    // Under the lock, after the check ran: tells of a new batch once the lock is let go.
    class CTelling;

    std::function<void()> m_waiting;
    std::atomic<bool> m_bChecking{false};  // read without the lock by every record
    mutable std::mutex m_lock;
    std::unique_ptr<CBudgetCheck> m_check;
    std::vector<SBreach> m_breaches;  // told, not yet taken
    bool m_bTold = false;             // the user's thread was told of those
};

// The Output viewer's line of a breach, at its start and at its end:
// "Budget: maxVoicesAudible broken at 12:03:04.120: 52 voices audible, limit 48"
// "Budget: maxVoicesAudible within budget again at 12:03:09.120: worst 57"
std::string BreachOutputLine(const SBreach& breach);
// The timeline marker's text (its time is the marker's):
// "maxVoicesAudible broken: 52 voices audible, limit 48"
// "maxVoicesAudible within budget again: worst 57, limit 48"
std::string BreachMarkerText(const SBreach& breach);
// When the breach started, or ended (for the report of its end).
inline std::int64_t BreachTimeMs(const SBreach& breach) { return breach.llEndMs.value_or(breach.llStartMs); }

// What holding a live session to a sound budget costs the intake, as
// `quorvel-cli connect --budget` does it: norvsim in load mode (as fast as the link
// takes notifications) serves a project connected over loopback, with the event,
// resource and atomic loading sources on. Every record reaches the session's tap;
// runs alternate between a listener there that only counts and one that also feeds
// the budget's check under a lock, as the command's session does, each timed over
// the same span. The budget holds every kind of rule, its per-event rules on events
// the engine fires.
//
// Usage: budget_intake_bench [--seconds S] [--runs N]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BenchHeadless.h"
#include "guard/BudgetCheck.h"
#include "shell/SessionTap.h"

namespace {

// The listener of `connect --budget`'s session: the check fed under its lock.
struct SCheckingListener final : ISessionListener {
    void Add(const SCaptureRecord& record) override {
        count.fetch_add(1, std::memory_order_relaxed);
        if (!check) return;
        std::lock_guard hold(lock);
        check->Add(record);
    }
    void AddTable(std::uint8_t table, std::int64_t timeMs, const std::vector<SCaptureRow>& rows) override {
        if (!check) return;
        std::lock_guard hold(lock);
        check->AddTable(table, timeMs, rows);
    }
    std::atomic<std::uint64_t> count{0};
    std::mutex lock;
    std::unique_ptr<CBudgetCheck> check;
};

SBudget BenchBudget() {
    SBudget budget;
    budget.maxVoicesAudible = 48;
    budget.maxLoadedBytes = 256u << 20;
    budget.maxEventsPerSecond = 1'000'000;
    // The sample project's events, each of its five groups.
    for (std::uint32_t group = 1; group <= 5; ++group)
        for (std::uint32_t event = 1; event <= 3; ++event) {
            SNamedLimit rule;
            rule.name = std::to_string(group) + "." + std::to_string(event);
            rule.id = group << 16 | event;
            rule.limit = 100000;
            budget.eventRates.push_back(rule);
        }
    SNamedEntry forbidden;
    forbidden.name = "never";
    forbidden.id = 0x00090009;
    budget.forbiddenEvents.push_back(forbidden);
    for (std::uint32_t bank = 1; bank <= 7; ++bank) {
        SNamedLimit rule;
        rule.name = "bank " + std::to_string(bank);
        rule.id = 0x30000000 | bank;
        rule.limit = 1000;
        budget.loadRates.push_back(rule);
    }
    return budget;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 3;
    int runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--seconds") seconds = std::atof(argv[i + 1]);
        else if (a == "--runs") runs = std::atoi(argv[i + 1]);
    }
    SimOptions options = RunningSimulator::Defaults();
    options.bLoad = true;
    RunningSimulator simulator(options);
    const SBudget budget = BenchBudget();

    CHeadlessBenchProject project("budget_intake_bench");
    CQuorvelDoc& document = project.document;
    if (!project.Connect(simulator)) return 1;
    if (!project.ListenToLoad()) return 1;

    std::vector<double> plain, checked;
    std::uint64_t breaches = 0;
    for (int run = 0; run < 2 * runs; ++run) {
        const bool checking = run % 2 == 1;
        SCheckingListener listener;
        if (checking) listener.check = std::make_unique<CBudgetCheck>(budget, [&](const SBreach&) { ++breaches; });
        document.SessionTap().SetListener(&listener);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        document.SessionTap().SetListener(nullptr);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        (checking ? checked : plain).push_back(static_cast<double>(listener.count) / elapsed);
    }
    for (int key : kLoadLoggers) document.GetLoggerSource(key)->Enable(false);
    document.Disconnect();
    document.StopLink();

    const double off = Median(plain), on = Median(checked);
    std::printf("intake without the budget: %.0f records/s (median of %d runs of %.1f s)\n", off, runs, seconds);
    std::printf("intake with the budget:    %.0f records/s\n", on);
    std::printf("cost of the check:         %.1f %%\n", off > 0 ? 100.0 * (off - on) / off : 0.0);
    std::printf("breach reports:            %llu\n", static_cast<unsigned long long>(breaches));
    return 0;
}

// Budget files: arbitrary text read as a budget, its names resolved against a
// project that knows some of them, and a session of a few records (taken from the
// input's bytes) checked against it. A budget is a file people pass around; no
// text may crash the reader or the check, or make either allocate without bound.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "guard/Budget.h"
#include "guard/BudgetCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SBudget budget;
    SBudgetError error;
    if (!ParseBudget(text, "fuzz.json", budget, error)) {
        (void)error.Text();
        return 0;
    }
    // Names of an even length are the project's; the others it lacks.
    const BudgetNameLookup lookup = [](EBudgetName kind, const std::string& name) -> std::optional<std::uint32_t> {
        if (name.size() % 2) return std::nullopt;
        return static_cast<std::uint32_t>(name.size()) | (kind == EBudgetName::Loaded ? 0x20000000u : 0u);
    };
    if (!ResolveBudgetNames(budget, lookup, error)) (void)error.Text();

    std::uint64_t breaches = 0;
    CBudgetCheck check(budget, [&](const SBreach&) { ++breaches; });
    // The input's bytes again as a session: each byte an event, a load or a poll,
    // a few milliseconds apart, some a little late.
    std::int64_t ms = 1'700'000'000'000;
    for (std::size_t i = 0; i < size && i < 512; ++i) {
        const std::uint8_t b = data[i];
        ms += b % 7 - 1;
        SCaptureRecord record;
        record.llTimeMs = ms;
        switch (b % 4) {
            case 0:
                record.eKind = CAPTURE_EVENT;
                record.values[0] = b % 16;
                check.Add(record);
                break;
            case 1:
                record.eKind = CAPTURE_LOADING;
                record.values = {0x20000000 + b % 16, QV_BUDGET_LOAD_EVENT};
                check.Add(record);
                break;
            case 2: {
                std::vector<SCaptureRow> voices(b % 8);
                for (std::size_t v = 0; v < voices.size(); ++v) {
                    voices[v].llKey = static_cast<std::int64_t>(v);
                    voices[v].fields[QV_VOICE_WORD_STATUS] = 1 + v % 2;
                }
                check.AddTable(CAPTURE_TABLE_VOICES, ms, voices);
                break;
            }
            default: check.AdvanceTo(ms + b * 10); break;
        }
    }
    check.Finish(ms + 2000);
    // Every breach is told at its start and, once the session has ended, at its end.
    if (breaches != 2 * check.Breaches()) __builtin_trap();
    return 0;
}

/*
 * Reads a sound budget for the command line and turns its breaches into output lines.
 * ReadCliBudget refuses an unreadable file first, then reads the budget and resolves its names
 * against the document's editor link and groups, printing the one shared error's text if either
 * step fails. BreachLine builds one breach line as a JSON object or as text, and PrintBreach sends
 * that line through the shared standard output.
 */
#include "cli/CliBudget.h"

#include <cstdio>

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/FileProblem.h"
#include "cli/JsonLine.h"
#include "shell/BudgetNames.h"
#include "shell/QuorvelDoc.h"
#include "viewers/CellText.h"

namespace {

// Eight upper-case hex digits after 0x: id 255 gives "0x000000FF", ten characters that fit the
// 16-byte buffer with its terminator.
std::string IdText(std::uint32_t id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(id));
    return text;
}

}  // namespace

int ReadCliBudget(const std::string& path, CQuorvelDoc& document, SBudget* budget) {
    if (const std::string problem = ReadProblem(path); !problem.empty()) return CliFileRefused(path, problem);
    SBudgetError error;
    // Names are resolved only after the read succeeded, and both steps fill the one error whose
    // text is printed.
    if (!ReadBudgetFile(path, *budget, error) ||
        !ResolveBudgetNames(*budget, EditorBudgetNames(*document.EditorLink(), document.EditorGroups()), error)) {
        std::fprintf(stderr, "quorvel-cli: %s\n", error.Text().c_str());
        return CLI_USAGE;
    }
    return CLI_OK;
}

std::string BreachLine(const SBreach& breach, bool json) {
    if (json) {
        CJsonLine line("breach");
        line.Text("rule", breach.csRule);
        // The id and name appear only when the breach has an id; the text form shows the id in hex
        // and leaves the name out.
        if (breach.id) line.Int("id", *breach.id).Text("name", breach.csName);
        line.Text("start", LocalClockText(breach.llStartMs, true));
        if (breach.llEndMs) line.Text("end", LocalClockText(*breach.llEndMs, true));
        // A breach's value passed its limit: both are far below 2^63 (a poll's bytes
        // are at most 65536 rows of 32-bit sizes).
        line.Int("value", static_cast<std::int64_t>(breach.ullValue)).Int("limit", static_cast<std::int64_t>(breach.ullLimit));
        return line.Text();
    }
    std::string text = "breach " + breach.csRule;
    if (breach.id) text += " " + IdText(*breach.id);
    text += " from " + LocalClockText(breach.llStartMs, true);
    if (breach.llEndMs) text += " to " + LocalClockText(*breach.llEndMs, true);
    return text + " value " + std::to_string(breach.ullValue) + " limit " + std::to_string(breach.ullLimit);
}

void PrintBreach(const SBreach& breach, bool json) { CCliOutput::Stdout().Line(BreachLine(breach, json)); }

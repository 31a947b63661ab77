#pragma once
// A sound budget as quorvel-cli takes it (--budget): read, its names resolved
// against the project's editor project, refused whole before anything connects or
// is read; and its breaches printed as they start and end (docs/budgets.md).

#include <string>

#include "guard/Budget.h"
#include "guard/BudgetCheck.h"

class CQuorvelDoc;

// The budget of the file, its names looked up in the document's open editor project
// (none resolves without one). CLI_OK; a file that cannot be read is refused as
// files are (CLI_FILE_FAILED); a fault of the budget is said with its place on
// stderr, CLI_USAGE.
int ReadCliBudget(const std::string& path, CQuorvelDoc& document, SBudget* budget);

// The breach as one line of output: the start (no end yet) or the end of a breach,
// as JSON or as text; times are the local clock's.
std::string BreachLine(const SBreach& breach, bool json);
// The same line on standard output, with the tool's other lines.
void PrintBreach(const SBreach& breach, bool json);

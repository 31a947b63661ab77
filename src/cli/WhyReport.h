#pragma once
// What `quorvel-cli why` and `capture why` share: the subject found from what was
// typed, the chain printed (aligned text or one JSON object, docs/cli-output.md)
// and the verdict's exit code.

#include <optional>
#include <string>

#include "shell/SoundInspection.h"

class CQuorvelDoc;

// The subject typed, found by id or by a name of the project's editor project;
// none after saying on stderr which name is unknown, with the nearest names the
// editor has.
std::optional<SInspectSubject> FindWhySubject(CQuorvelDoc& document, EInspectKind kind, const std::string& text);

// The verdict line, then a line per step; or with json one object on one line.
void PrintWhy(const SInspectSubject& subject, const SInspection& inspection, bool json);

// CLI_OK when audible, CLI_SILENT when silent or not playing, CLI_VERDICT_UNKNOWN.
int WhyExitCode(EVerdictKind kind);

// The names among names nearest to text, best first, at most max: those that hold it
// ignoring case, then those a few letters away from it.
std::vector<std::string> NearNames(const std::vector<std::string>& names, const std::string& text, std::size_t max);

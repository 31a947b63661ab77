#pragma once
// quorvel-cli's usage: the whole text (`quorvel-cli --help`) and each command's
// own (`quorvel-cli connect --help`), from one set of sections.

#include <string>

const char* CliUsage();
// The command's usage with the exit codes; the whole usage for an unknown command.
std::string CliCommandUsage(const std::string& command);

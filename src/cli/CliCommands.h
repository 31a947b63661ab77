#pragma once
// The commands of quorvel-cli. Each returns the process exit code.

#include <string>
#include <vector>

enum ECliExit : int {
    CLI_OK = 0,
    CLI_USAGE = 2,
    CLI_CANNOT_START_LINK = 3,
    CLI_CANNOT_CONNECT = 4,
    CLI_VERSION_REFUSED = 5,
    CLI_CONNECTION_LOST = 6,
    CLI_NO_SUCH_RECORD = 7,
    CLI_FILE_FAILED = 8,
    CLI_NO_SUCH_PRESET = 9,
    CLI_MIX_FAILED = 10,
    CLI_EDITOR_SAVE_FAILED = 11,
    // connect --budget and capture check: a rule of the sound budget was broken.
    CLI_BUDGET_BROKEN = 12,
    // why and capture why: the verdict.
    CLI_VERDICT_UNKNOWN = 14,
    CLI_SILENT = 13,  // silent, or not playing
};

int CliRecords(const std::vector<std::string>& args);
int CliConnect(const std::vector<std::string>& args);
int CliProject(const std::vector<std::string>& args);
int CliCapture(const std::vector<std::string>& args);
int CliWhy(const std::vector<std::string>& args);
// capture why FILE ...: the arguments after "capture".
int CliCaptureWhy(const std::vector<std::string>& args);
// capture diff A B ...: the arguments after "capture".
int CliCaptureDiff(const std::vector<std::string>& args);
// capture check FILE --budget B ...: the arguments after "capture".
int CliCaptureCheck(const std::vector<std::string>& args);

// quorvel-cli: Quorvel's headless front end.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/Version.h"
#include "cli/CliCommands.h"
#include "cli/CliUsage.h"

// With no arguments, the usage goes to stderr with CLI_USAGE; when asked for help, it goes to
// stdout with CLI_OK.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(CliUsage(), args.empty() ? stderr : stdout);
        return args.empty() ? CLI_USAGE : CLI_OK;
    }
    if (args[0] == "--version" || args[0] == "-V") {
        std::printf("quorvel-cli %s\n", QUORVEL_VERSION);
        return CLI_OK;
    }
    const std::string command = args[0];
    // Removes the command name, so each command function receives only its own arguments.
    args.erase(args.begin());
    if (command == "records") return CliRecords(args);
    if (command == "connect") return CliConnect(args);
    if (command == "project") return CliProject(args);
    if (command == "capture") return CliCapture(args);
    if (command == "why") return CliWhy(args);
    // Any other first word is a usage error.
    std::fprintf(stderr, "quorvel-cli: unknown command %s (see --help)\n", command.c_str());
    return CLI_USAGE;
}

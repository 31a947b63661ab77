// quorvel-cli connect: connect to an engine the way the status dialog does, check
// its version, optionally log what it reports, and notice when it goes away. The
// session (cli/CliSession.h) does the work; this is its order.

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliSession.h"
#include "cli/CliUsage.h"
#include "cli/ConnectOptions.h"

int CliConnect(const std::vector<std::string>& args) {
    ConnectOptions options;
    if (const int bad = ParseConnect(args, &options); bad != CLI_OK) return bad;
    if (options.bHelp) {
        CCliOutput::Stdout().Lines(CliCommandUsage("connect"));
        return CLI_OK;
    }
    CCliSession session(std::move(options));
    int status = session.Open();
    if (status != CLI_OK) return status;
    status = session.Connect();
    if (status == CLI_OK) status = session.Start();
    if (status == CLI_OK) status = session.Run();
    return session.Close(status);
}

// quorvel-cli why: connect as connect does, watch the engine a few seconds with the
// loggers and lists the judgement reads, and say why a resource or event is (not)
// heard. The session (cli/CliSession.h) does the watching; this is its order.

#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliSession.h"
#include "cli/CliUsage.h"
#include "cli/ConnectOptions.h"
#include "cli/WhyReport.h"

int CliWhy(const std::vector<std::string>& args) {
    ConnectOptions options;
    if (const int bad = ParseWhy(args, &options); bad != CLI_OK) return bad;
    if (options.bHelp) {
        CCliOutput::Stdout().Lines(CliCommandUsage("why"));
        return CLI_OK;
    }
    const EInspectKind kind = options.eWhyKind;
    const std::string typed = options.csWhySubject;
    const bool json = options.bJson;
    CCliSession session(std::move(options));
    int status = session.Open();
    if (status != CLI_OK) return status;
    // A name is looked up in the editor's project before anything connects.
    const std::optional<SInspectSubject> subject = FindWhySubject(session.Document(), kind, typed);
    if (!subject) return CLI_USAGE;
    status = session.Connect();
    if (status == CLI_OK) status = session.Start();
    if (status == CLI_OK) status = session.Run();
    if (status == CLI_OK) {
        const SInspection inspection = session.Inspect(*subject);
        PrintWhy(*subject, inspection, json);
        status = WhyExitCode(inspection.verdict.eKind);
    }
    return session.Close(status);
}

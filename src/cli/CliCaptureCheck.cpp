// quorvel-cli capture check: a capture held to a sound budget in one pass, each
// breach printed as it starts and as it ends. The budget is read and its names
// resolved against the editor project (--lcb) before the capture is opened.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cli/CliArgs.h"
#include "cli/CliBudget.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliPrompt.h"
#include "cli/CliUsage.h"
#include "cli/FileProblem.h"
#include "cli/ScratchProject.h"
#include "shell/QuorvelDoc.h"

namespace {

// Parsed options of capture check; csCapture is the capture's path and csBudget the budget's,
// which Parse always requires.
struct SCheckOptions {
    bool bHelp = false;
    std::string csCapture, csBudget;
    bool bJson = false;
    std::string csProject, csLcb;
};

int Parse(const std::vector<std::string>& args, SCheckOptions* o) {
    static const std::vector<CCliArgs::SOption> options = {
        {"--budget", CCliArgs::VALUE_REQUIRED},
        {"--json", CCliArgs::VALUE_NONE},
        {"--project", CCliArgs::VALUE_REQUIRED},
        {"--lcb", CCliArgs::VALUE_REQUIRED},
    };
    CCliArgs a;
    if (const int bad = a.Read(args, options, "capture"); bad != CLI_OK) return bad;
    if (a.HelpAsked()) {
        o->bHelp = true;
        return CLI_OK;
    }
    // The words hold "check" and the capture, so exactly two words means exactly one capture file.
    if (a.Words().size() != 2) return CliRefuse("capture check: one capture file, and --budget FILE");
    if (!a.Has("--budget")) return CliRefuse("capture check: --budget FILE: the budget to hold the capture to");
    o->csCapture = a.Words()[1];
    o->csBudget = a.Value("--budget");
    o->csProject = a.Value("--project");
    o->csLcb = a.Value("--lcb");
    // Each of these options, when given, must name a file: an empty name is refused here.
    if (!CliFileNamesGiven(a, {"--budget", "--project", "--lcb"})) return CLI_USAGE;
    o->bJson = a.Has("--json");
    return CLI_OK;
}

}  // namespace

int CliCaptureCheck(const std::vector<std::string>& args) {
    SCheckOptions options;
    if (const int bad = Parse(args, &options); bad != CLI_OK) return bad;
    if (options.bHelp) {
        CCliOutput::Stdout().Lines(CliCommandUsage("capture"));
        return CLI_OK;
    }
    // The budget is not in this loop because ReadCliBudget checks its own file.
    for (const std::string* file : {&options.csCapture, &options.csProject, &options.csLcb})
        if (!file->empty())
            if (const std::string problem = ReadProblem(*file); !problem.empty()) return CliFileRefused(*file, problem);

    // The names come from the editor project, as capture diff takes them.
    CCliPrompt prompt(true);
    CKeyStore scratch("");  // the user's store stays as it was
    CQuorvelDoc document(scratch, &prompt);
    if (const int bad = OpenScratchProject(document, options.csProject, options.csLcb); bad != CLI_OK) return bad;
    SBudget budget;
    // The budget is read after the project is open, because its names resolve against the editor
    // project, and before the capture is opened, so a faulty budget fails with no capture read.
    if (const int bad = ReadCliBudget(options.csBudget, document, &budget); bad != CLI_OK) return bad;

    std::ifstream in(options.csCapture, std::ios::binary);
    if (!in) return CliFileRefused(options.csCapture, "cannot be read");
    const bool json = options.bJson;
    // The callback prints each breach as the check reports its start or its end.
    CBudgetCheck check(budget, [json](const SBreach& breach) { PrintBreach(breach, json); });
    SCaptureCheckRead read;
    std::string error;
    if (!CheckCapture(in, check, &read, &error)) return CliFileRefused(options.csCapture, error);
    if (!read.csLoss.empty())
        std::fprintf(stderr, "quorvel-cli: %s: %s\n", options.csCapture.c_str(), read.csLoss.c_str());
    // 1200 records and no breaches give "checked 1200 record(s): within budget"; with 3 breaches
    // the text ends in "3 breach(es)".
    const std::string summary = "checked " + std::to_string(read.ullRecords) + " record(s): " +
                                (check.Breaches() ? std::to_string(check.Breaches()) + " breach(es)" : "within budget");
    CCliOutput& out = CCliOutput::Stdout();
    // With --json the summary goes to stderr so standard output holds only JSON lines; flushing
    // first puts it after every breach already written.
    if (json) {
        out.Flush();
        std::fprintf(stderr, "quorvel-cli: %s\n", summary.c_str());
    } else {
        out.Line(summary);
    }
    out.Flush();
    // Any breach makes the exit code CLI_BUDGET_BROKEN; a loss reported from the capture alone
    // does not.
    return check.Breaches() ? CLI_BUDGET_BROKEN : CLI_OK;
}

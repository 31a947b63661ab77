// quorvel-cli project: show what a project file holds, or write it again as a
// current project file (which also converts a file of an earlier version).

#include <cstdio>

#include "cli/CliArgs.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliPrompt.h"
#include "cli/CliUsage.h"
#include "cli/FileProblem.h"
#include "shell/QuorvelDoc.h"
#include "viewers/ColumnViewerDoc.h"

namespace {

int Fail(int code, const std::string& text) {
    std::fprintf(stderr, "quorvel-cli: %s\n", text.c_str());
    return code;
}

void Show(const CQuorvelDoc& document) {
    const CProjectSettings& settings = document.Settings();
    CCliOutput& out = CCliOutput::Stdout();
    out.Linef("local port %d", settings.LocalPort());
    out.Linef("editor project \"%s\", language \"%s\", read %d, write %d", settings.LCBProjectFile().c_str(),
              settings.ProjectLanguage().c_str(), settings.ReadFromCueforge(), settings.WriteToCueforge());
    for (int kind : document.ViewerDocKinds()) {
        std::string line = "viewer " + std::to_string(kind);
        if (const auto* doc = document.ViewerDoc<CColumnViewerDoc>(kind)) {
            line += ": " + std::to_string(doc->Columns().Order().size()) + " of " +
                    std::to_string(doc->Columns().Count()) + " columns shown, " + std::to_string(doc->FilterCount()) +
                    " filter(s)";
            if (const CFilter* current = doc->GetCurrentFilter()) line += ", current \"" + current->GetName() + "\"";
        }
        out.Line(line);
    }
}

}  // namespace

int CliProject(const std::vector<std::string>& arguments) {
    CCliArgs a;
    if (const int bad = a.Read(arguments, {}, "project"); bad != CLI_OK) return bad;
    if (a.HelpAsked()) {
        CCliOutput::Stdout().Lines(CliCommandUsage("project"));
        return CLI_OK;
    }
    const std::vector<std::string>& args = a.Words();
    const bool show = args.size() == 2 && args[0] == "show";
    const bool convert = args.size() == 3 && args[0] == "convert";
    if (!show && !convert) return Fail(CLI_USAGE, "project needs show FILE or convert FROM TO");
    if (const std::string problem = ReadProblem(args[1]); !problem.empty()) return CliFileRefused(args[1], problem);
    if (convert)
        if (const std::string problem = WriteProblem(args[2]); !problem.empty()) return CliFileRefused(args[2], problem);
    CCliPrompt prompt(false);
    // Reading or converting a project leaves the user's store as it was: a store in
    // memory takes what the document saves of its connection records at the end.
    CKeyStore scratch("");
    CQuorvelDoc document(scratch, &prompt);
    if (!document.OnOpenDocument(args[1])) return CliFileRefused(args[1], "not a project file");
    if (show) {
        Show(document);
        return CLI_OK;
    }
    if (!document.OnSaveDocument(args[2])) return CliFileRefused(args[2], "the project could not be written");
    return CLI_OK;
}

// quorvel-cli capture diff: two captures compared, the lines that changed most
// first. Each capture is read once, straight from the file, without a project:
// only the names come from the editor project (--lcb) when one is given.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "cli/CliArgs.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliPrompt.h"
#include "cli/CliUsage.h"
#include "cli/FileProblem.h"
#include "cli/ScratchProject.h"
#include "cli/JsonLine.h"
#include "guard/CaptureDiff.h"
#include "guard/DiffLineNames.h"
#include "shell/QuorvelDoc.h"

namespace {

// More lines than --top may ask for make no sense.
constexpr long kMostLines = 1000000;

struct SDiffOptions {
    bool bHelp = false;
    std::string csA, csB;
    bool bJson = false;
    long lTop = 0;  // all
    std::string csProject, csLcb;
};

int Parse(const std::vector<std::string>& args, SDiffOptions* o) {
    static const std::vector<CCliArgs::SOption> options = {
        {"--json", CCliArgs::VALUE_NONE},
        {"--top", CCliArgs::VALUE_REQUIRED},
        {"--project", CCliArgs::VALUE_REQUIRED},
        {"--lcb", CCliArgs::VALUE_REQUIRED},
    };
    CCliArgs a;
    if (const int bad = a.Read(args, options, "capture"); bad != CLI_OK) return bad;
    if (a.HelpAsked()) {
        o->bHelp = true;
        return CLI_OK;
    }
    if (a.Words().size() != 3) return CliRefuse("capture diff: two capture files, A and B");
    o->csA = a.Words()[1];
    o->csB = a.Words()[2];
    if (a.Has("--top") && !CliInteger("--top", a.Value("--top"), 1, kMostLines, &o->lTop)) return CLI_USAGE;
    o->csProject = a.Value("--project");
    o->csLcb = a.Value("--lcb");
    if (!CliFileNamesGiven(a, {"--project", "--lcb"})) return CLI_USAGE;
    o->bJson = a.Has("--json");
    return CLI_OK;
}

// The capture's profile; what a cut or damaged file lost goes to stderr.
int ReadProfile(const std::string& path, SSessionProfile* profile) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return CliFileRefused(path, "cannot be read");
    std::string error;
    if (!ProfileCapture(in, profile, &error)) return CliFileRefused(path, error);
    if (!profile->csLoss.empty()) std::fprintf(stderr, "quorvel-cli: %s: %s\n", path.c_str(), profile->csLoss.c_str());
    return CLI_OK;
}

// A whole number as one (bytes and lengths pass what %g keeps exact), a mean as a real.
void Number(CJsonLine& json, const char* key, double value) {
    if (value == std::trunc(value) && std::fabs(value) < 9e15) json.Int(key, static_cast<std::int64_t>(value));
    else json.Real(key, value);
}

std::string NumberText(double value) {
    char text[40];
    if (value == std::trunc(value) && std::fabs(value) < 9e15)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    else
        std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void Print(const std::vector<SDiffLine>& lines, INameResolver* names, bool json) {
    CCliOutput& out = CCliOutput::Stdout();
    if (!json)
        out.Linef("%-12s %-12s %-24s %12s %12s %12s %10s %10s", "what", "id", "name", "a", "b", "delta", "a/min",
                  "b/min");
    for (const SDiffLine& line : lines) {
        const std::string name = DiffLineName(line, names);
        if (json) {
            CJsonLine j("diff");
            j.Text("what", DiffWhatKey(line.eWhat)).Int("id", line.llId).Text("name", name);
            Number(j, "a", line.a);
            Number(j, "b", line.b);
            Number(j, "delta", line.Delta());
            if (line.bRated) j.Real("ratePerMinuteA", line.dRatePerMinuteA).Real("ratePerMinuteB", line.dRatePerMinuteB);
            out.Line(j.Text());
            continue;
        }
        const std::string rateA = line.bRated ? NumberText(std::round(line.dRatePerMinuteA * 100) / 100) : "-";
        const std::string rateB = line.bRated ? NumberText(std::round(line.dRatePerMinuteB * 100) / 100) : "-";
        out.Linef("%-12s %-12lld %-24s %12s %12s %12s %10s %10s", DiffWhatKey(line.eWhat),
                  static_cast<long long>(line.llId), name.empty() ? "-" : name.c_str(), NumberText(line.a).c_str(),
                  NumberText(line.b).c_str(), NumberText(line.Delta()).c_str(), rateA.c_str(), rateB.c_str());
    }
}

}  // namespace

int CliCaptureDiff(const std::vector<std::string>& args) {
    SDiffOptions options;
    if (const int bad = Parse(args, &options); bad != CLI_OK) return bad;
    if (options.bHelp) {
        CCliOutput::Stdout().Lines(CliCommandUsage("capture"));
        return CLI_OK;
    }
    for (const std::string* file : {&options.csA, &options.csB, &options.csProject, &options.csLcb})
        if (!file->empty())
            if (const std::string problem = ReadProblem(*file); !problem.empty()) return CliFileRefused(*file, problem);
    SSessionProfile a, b;
    if (const int bad = ReadProfile(options.csA, &a); bad != CLI_OK) return bad;
    if (const int bad = ReadProfile(options.csB, &b); bad != CLI_OK) return bad;

    // The names come from the editor project, as capture export takes them.
    CCliPrompt prompt(true);
    CKeyStore scratch("");  // the user's store stays as it was
    CQuorvelDoc document(scratch, &prompt);
    if (const int bad = OpenScratchProject(document, options.csProject, options.csLcb); bad != CLI_OK) return bad;
    INameResolver* const names = document.ReadsFromEditor() ? document.NameResolver() : nullptr;
    Print(DiffSessions(a, b, static_cast<std::size_t>(options.lTop)), names, options.bJson);
    CCliOutput::Stdout().Flush();
    return CLI_OK;
}

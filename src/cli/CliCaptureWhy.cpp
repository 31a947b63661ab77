// quorvel-cli capture why: why a resource or event was (not) heard, answered from a
// capture at a moment of it. The capture is opened as the application opens one, in
// a scratch project: its loggers' histories fill from the file, and the lists show
// its tables at the time link's cursor, put on the moment.

#include <cctype>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliArgs.h"
#include "cli/CliCommands.h"
#include "cli/CliFrame.h"
#include "cli/CliOutput.h"
#include "cli/CliPrompt.h"
#include "cli/CliUsage.h"
#include "cli/FileProblem.h"
#include "cli/ScratchProject.h"
#include "cli/WhyReport.h"
#include "loggers/LoggerTimeRange.h"
#include "shell/QuorvelDoc.h"
#include "viewers/CellText.h"

namespace {

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

struct SCaptureWhyOptions {
    bool bHelp = false;
    std::string csPath;
    EInspectKind eKind = EInspectKind::Any;
    std::string csSubject;
    std::optional<std::int64_t> atMsOfDay;  // the last record's moment when none
    std::string csAt;                       // as typed
    std::string csProject, csLcb;
    bool bJson = false;
};

// "HH:MM:SS" or "HH:MM:SS.mmm" (one to three digits of the second's fraction), in
// milliseconds since midnight.
std::optional<std::int64_t> MsOfDay(const std::string& text) {
    std::size_t at = 0;
    const auto number = [&](std::size_t minDigits, std::size_t maxDigits, int* value) {
        std::size_t digits = 0;
        *value = 0;
        while (at < text.size() && digits < maxDigits && std::isdigit(static_cast<unsigned char>(text[at]))) {
            *value = *value * 10 + (text[at++] - '0');
            ++digits;
        }
        return digits >= minDigits;
    };
    const auto colon = [&] { return at < text.size() && text[at++] == ':'; };
    int hours = 0, minutes = 0, seconds = 0, fraction = 0;
    if (!number(1, 2, &hours) || !colon() || !number(2, 2, &minutes) || !colon() || !number(2, 2, &seconds))
        return std::nullopt;
    std::size_t fractionDigits = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const std::size_t start = at;
        if (!number(1, 3, &fraction)) return std::nullopt;
        fractionDigits = at - start;
    }
    if (at != text.size() || hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
    for (std::size_t i = fractionDigits; i < 3; ++i) fraction *= 10;
    return ((hours * 60LL + minutes) * 60 + seconds) * 1000 + fraction;
}

int Parse(const std::vector<std::string>& args, SCaptureWhyOptions* o) {
    static const std::vector<CCliArgs::SOption> options = {
        {"--resource", CCliArgs::VALUE_REQUIRED}, {"--event", CCliArgs::VALUE_REQUIRED},
        {"--at", CCliArgs::VALUE_REQUIRED},       {"--project", CCliArgs::VALUE_REQUIRED},
        {"--lcb", CCliArgs::VALUE_REQUIRED},      {"--json", CCliArgs::VALUE_NONE},
    };
    CCliArgs a;
    if (const int bad = a.Read(args, options, "capture"); bad != CLI_OK) return bad;
    if (a.HelpAsked()) {
        o->bHelp = true;
        return CLI_OK;
    }
    if (a.Words().size() != 2) return CliRefuse("capture why: one capture file");
    o->csPath = a.Words()[1];
    if (a.Has("--resource") == a.Has("--event")) return CliRefuse("capture why: --resource or --event, one of them");
    const char* subject = a.Has("--resource") ? "--resource" : "--event";
    o->eKind = a.Has("--resource") ? EInspectKind::Resource : EInspectKind::Event;
    o->csSubject = a.Value(subject);
    if (o->csSubject.empty()) return CliRefuse(std::string(subject) + ": needs an id or a name");
    if (a.Has("--at")) {
        o->csAt = a.Value("--at");
        o->atMsOfDay = MsOfDay(o->csAt);
        if (!o->atMsOfDay) return CliRefuseValue("--at", "a time of day (HH:MM:SS or HH:MM:SS.mmm)", o->csAt);
    }
    o->csProject = a.Value("--project");
    o->csLcb = a.Value("--lcb");
    if (!CliFileNamesGiven(a, {"--project", "--lcb"})) return CLI_USAGE;
    o->bJson = a.Has("--json");
    return CLI_OK;
}

}  // namespace

int CliCaptureWhy(const std::vector<std::string>& args) {
    SCaptureWhyOptions options;
    if (const int bad = Parse(args, &options); bad != CLI_OK) return bad;
    if (options.bHelp) {
        CCliOutput::Stdout().Lines(CliCommandUsage("capture"));
        return CLI_OK;
    }
    for (const std::string* file : {&options.csPath, &options.csProject, &options.csLcb})
        if (!file->empty())
            if (const std::string problem = ReadProblem(*file); !problem.empty()) return CliFileRefused(*file, problem);

    // The frame hears the capture's end of loading; it outlives the project.
    CCliFrame frame;
    CCliPrompt prompt(true);
    CKeyStore scratch("");  // the user's store stays as it was
    CQuorvelDoc document(scratch, &prompt);
    if (const int bad = OpenScratchProject(document, options.csProject, options.csLcb); bad != CLI_OK) return bad;
    const std::optional<SInspectSubject> subject = FindWhySubject(document, options.eKind, options.csSubject);
    if (!subject) return CLI_USAGE;

    document.SetFrame(&frame);
    std::string error;
    if (!document.OpenCapture(options.csPath, &error)) {
        document.SetFrame(nullptr);
        return CliFileRefused(options.csPath, error);
    }
    while (!document.Capture()->Finished()) frame.Wait(std::chrono::milliseconds(100));
    const STimelineExtent span = document.Timeline().Extent();
    int status = CLI_OK;
    if (span.bEmpty) {
        status = CliFileRefused(options.csPath, "the capture holds no records");
    } else {
        // The time of day on the capture's first day, or on the next when the capture
        // runs past midnight and that time comes after it.
        std::int64_t moment = span.llLastMs;
        if (options.atMsOfDay) {
            moment = span.llFirstMs - LocalMsOfDay(span.llFirstMs) + *options.atMsOfDay;
            if (moment < span.llFirstMs) moment += kDayMs;
        }
        if (moment < span.llFirstMs || moment > span.llLastMs) {
            status = CliRefuseValue("--at",
                                    "a time within the capture (" + LocalClockText(span.llFirstMs, true) + " to " +
                                        LocalClockText(span.llLastMs, true) + ")",
                                    options.csAt);
        } else {
            // The lists are read at the cursor on the engine-call thread; the judgement
            // waits for that reading.
            document.TimeLink().SetCursorTime(moment);
            document.EngineCallThread()->Drain();
            const SInspection inspection = InspectSound(document, *subject);
            PrintWhy(*subject, inspection, options.bJson);
            CCliOutput::Stdout().Flush();
            status = WhyExitCode(inspection.verdict.eKind);
        }
    }
    // What a cut or damaged file lost, as capture export says it.
    if (const std::string summary = document.Capture()->Summary(); summary.find(';') != std::string::npos)
        std::fprintf(stderr, "quorvel-cli: %s: %s\n", options.csPath.c_str(), summary.c_str());
    document.CloseCapture();
    document.SetFrame(nullptr);
    return status;
}

/*
 * Reads the arguments of connect and why into a ConnectOptions and refuses bad input before
 * anything connects or opens. Each command gives CCliArgs the link table joined with its own table
 * and returns early when help is asked. It then runs ReadLinkOptions for the shared options, reads
 * its own options and checks how they combine. connect ends with ReadRingOptions, which must come
 * after csBudget is read because it refuses --save-on-breach without a budget. why instead sets
 * the loggers, polls and interval that the judgement reads.
 */
#include "cli/ConnectOptions.h"

#include "cli/CliArgs.h"
#include "cli/CliCommands.h"
#include "cli/FileProblem.h"
#include "connection/ConnectionWorker.h"
#include "remote/NorvInterfaces.h"
#include "timeline/TimelineStats.h"

namespace {

// The link, the project and the mix: what connect and why share.
const std::vector<CCliArgs::SOption> kLinkOptions = {
    {"--address", CCliArgs::VALUE_REQUIRED},
    {"--port", CCliArgs::VALUE_REQUIRED},
    {"--local-port", CCliArgs::VALUE_REQUIRED},
    {"--accept-callbacks-from", CCliArgs::VALUE_REQUIRED},
    {"--connect-timeout", CCliArgs::VALUE_REQUIRED},
    {"--accept-version-mismatch", CCliArgs::VALUE_NONE},
    {"--project", CCliArgs::VALUE_REQUIRED},
    {"--lcb", CCliArgs::VALUE_REQUIRED},
    {"--mix", CCliArgs::VALUE_OPTIONAL},
    {"--json", CCliArgs::VALUE_NONE},
};

const std::vector<CCliArgs::SOption> kConnectOptions = {
    {"--for-seconds", CCliArgs::VALUE_REQUIRED},
    {"--log", CCliArgs::VALUE_REQUIRED},
    {"--poll", CCliArgs::VALUE_REQUIRED},
    {"--interval-ms", CCliArgs::VALUE_REQUIRED},
    {"--save-project", CCliArgs::VALUE_REQUIRED},
    {"--save-to-editor", CCliArgs::VALUE_NONE},
    {"--capture", CCliArgs::VALUE_REQUIRED},
    {"--reconnect", CCliArgs::VALUE_NONE},
    {"--stats-ms", CCliArgs::VALUE_REQUIRED},
    {"--csv", CCliArgs::VALUE_NONE},
    {"--budget", CCliArgs::VALUE_REQUIRED},
    {"--ring-minutes", CCliArgs::VALUE_REQUIRED},
    {"--save-on-breach", CCliArgs::VALUE_REQUIRED},
};

const std::vector<CCliArgs::SOption> kWhyOptions = {
    {"--resource", CCliArgs::VALUE_REQUIRED},
    {"--event", CCliArgs::VALUE_REQUIRED},
    {"--watch-seconds", CCliArgs::VALUE_REQUIRED},
};

// a is taken by value, so the shared kLinkOptions table stays unchanged and each command gets its
// own joined copy.
std::vector<CCliArgs::SOption> Joined(std::vector<CCliArgs::SOption> a, const std::vector<CCliArgs::SOption>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The kinds --log takes, in the order of their listener kinds.
const std::vector<std::string> kLogNames = {"events", "resources", "loading", "mixer", "scene"};
// Kept index-aligned with kLogNames: CliList returns indices into kLogNames, and ParseConnect uses
// them to index this array, so both must keep the same order and length; "--log mixer" gives index
// 3, NORV_LISTENER_MIXER.
const std::uint32_t kLogKinds[] = {NORV_LISTENER_EVENTS, NORV_LISTENER_RESOURCES, NORV_LISTENER_ATOMIC_LOADING,
                                   NORV_LISTENER_MIXER, NORV_LISTENER_SCENE};
// The order matters: ParseConnect maps index 0, 1 and 2 to bPollVoices, bPollObjects and
// bPollLoaded.
const std::vector<std::string> kPollNames = {"voices", "objects", "loaded"};

// The options of kLinkOptions and the record's name; CLI_OK or CLI_USAGE once said.
int ReadLinkOptions(const CCliArgs& a, const std::string& command, ConnectOptions* o) {
    // Refuses any positional word after the first and names the second word.
    if (a.Words().size() > 1) return CliRefuse(command + ": one record name at most: " + a.Words()[1]);
    if (!a.Words().empty()) o->csRecord = a.Words()[0];
    o->bAcceptMismatch = a.Has("--accept-version-mismatch");
    o->bJson = a.Has("--json");
    // --mix takes an optional value, so its presence is kept on its own; an empty preset then
    // stands for the current one.
    o->bMix = a.Has("--mix");
    o->csMixPreset = a.Value("--mix");
    o->csAddress = a.Value("--address");
    o->csProject = a.Value("--project");
    o->csLcb = a.Value("--lcb");
    // An empty --address would read as no address to the emptiness checks below, so it is refused
    // here.
    if (a.Has("--address") && o->csAddress.empty()) return CliRefuseValue("--address", "an address", "");
    // One variable serves both --port and --local-port; each is stored right after it is checked.
    int port = 0;
    if (a.Has("--port")) {
        if (!CliPort("--port", a.Value("--port"), &port)) return CLI_USAGE;
        o->csPort = std::to_string(port);
    }
    if (a.Has("--local-port")) {
        if (!CliPort("--local-port", a.Value("--local-port"), &port, true)) return CLI_USAGE;
        o->lLocalPort = port;
    }
    if (a.Has("--connect-timeout")) {
        double seconds = 0;
        if (!CliSeconds("--connect-timeout", a.Value("--connect-timeout"), 3600, &seconds)) return CLI_USAGE;
        // Whole milliseconds, truncated: 2.5 s becomes 2500; the 3600 s ceiling keeps the product
        // within uint32.
        o->ulConnectTimeoutMs = static_cast<std::uint32_t>(seconds * 1000);
    }
    if (a.Has("--accept-callbacks-from")) {
        o->csCallbacksFrom = a.Value("--accept-callbacks-from");
        // ParseCallbacksFrom is called with nullptr only to check the text; an empty value is
        // refused before that call.
        if (o->csCallbacksFrom->empty() || !ParseCallbacksFrom(*o->csCallbacksFrom, nullptr))
            return CliRefuseValue("--accept-callbacks-from", "\"any\" or a dotted IPv4 address", *o->csCallbacksFrom);
    }
    if (!CliFileNamesGiven(a, {"--project", "--lcb"})) return CLI_USAGE;
    // A record name and --address are two ways of naming the engine, so giving both is refused.
    if (!o->csRecord.empty() && !o->csAddress.empty())
        return CliRefuse(command + ": give a record name or --address, not both");
    // Both or neither: --port alone leaves csAddress empty but csPort set, and that is refused.
    if (o->csAddress.empty() != o->csPort.empty()) return CliRefuse(command + ": --address and --port go together");
    return CLI_OK;
}

// --ring-minutes and --save-on-breach: the folder is looked at before anything
// connects, and neither is taken without what would use it.
int ReadRingOptions(const CCliArgs& a, ConnectOptions* o) {
    if (a.Has("--ring-minutes")) {
        long minutes = 0;
        // Between 1 minute and one day (1440).
        if (!CliInteger("--ring-minutes", a.Value("--ring-minutes"), 1, 24 * 60, &minutes)) return CLI_USAGE;
        o->nRingMinutes = static_cast<int>(minutes);
    }
    // nRingMinutes is nonzero here only when --ring-minutes was given, so giving it without
    // --save-on-breach is refused.
    if (!a.Has("--save-on-breach"))
        return o->nRingMinutes ? CliRefuse("connect: --ring-minutes goes with --save-on-breach") : CLI_OK;
    o->csSaveOnBreach = a.Value("--save-on-breach");
    if (o->csSaveOnBreach.empty()) return CliRefuse("--save-on-breach: needs a folder");
    // Relies on ParseConnect having read csBudget before it calls this.
    if (o->csBudget.empty()) return CliRefuse("connect: --save-on-breach goes with --budget (nothing else breaks)");
    // The folder is checked now, so a bad folder is reported before any connection is made.
    if (const std::string problem = FolderProblem(o->csSaveOnBreach); !problem.empty())
        return CliRefuse("--save-on-breach: " + o->csSaveOnBreach + ": " + problem);
    // The 5-minute default applies only when --save-on-breach was given without --ring-minutes.
    if (!o->nRingMinutes) o->nRingMinutes = 5;
    return CLI_OK;
}

}  // namespace

int ParseConnect(const std::vector<std::string>& args, ConnectOptions* o) {
    CCliArgs a;
    if (const int bad = a.Read(args, Joined(kLinkOptions, kConnectOptions), "connect"); bad != CLI_OK) return bad;
    // Once help is asked, no option value is checked and o keeps only bHelp.
    if (a.HelpAsked()) {
        o->bHelp = true;
        return CLI_OK;
    }
    if (const int bad = ReadLinkOptions(a, "connect", o); bad != CLI_OK) return bad;
    o->bCsv = a.Has("--csv");
    o->bReconnect = a.Has("--reconnect");
    o->bSaveToEditor = a.Has("--save-to-editor");
    o->csSaveProject = a.Value("--save-project");
    o->csCapture = a.Value("--capture");
    // rSeconds stays 0 unless --for-seconds is given.
    if (a.Has("--for-seconds") && !CliSeconds("--for-seconds", a.Value("--for-seconds"), 1e9, &o->rSeconds))
        return CLI_USAGE;
    if (a.Has("--interval-ms")) {
        long interval = 0;
        // Accepts 10 ms up to one hour.
        if (!CliInteger("--interval-ms", a.Value("--interval-ms"), 10, 3600000, &interval)) return CLI_USAGE;
        o->nIntervalMs = static_cast<int>(interval);
    }
    if (a.Has("--stats-ms")) {
        long bucket = 0;
        if (!CliInteger("--stats-ms", a.Value("--stats-ms"), QV_STATS_MIN_BUCKET_MS, QV_STATS_MAX_BUCKET_MS, &bucket))
            return CLI_USAGE;
        // A nonzero llStatsMs is what the --csv check below tests.
        o->llStatsMs = bucket;
    }
    std::vector<std::size_t> chosen;
    if (a.Has("--log")) {
        if (!CliList("--log", a.Value("--log"), kLogNames, true, &chosen)) return CLI_USAGE;
        for (std::size_t i : chosen) o->logKinds.push_back(kLogKinds[i]);
    }
    if (a.Has("--poll")) {
        if (!CliList("--poll", a.Value("--poll"), kPollNames, false, &chosen)) return CLI_USAGE;
        // Maps each index to its flag: "--poll loaded" gives index 2, which sets bPollLoaded.
        for (std::size_t i : chosen) (i == 0 ? o->bPollVoices : i == 1 ? o->bPollObjects : o->bPollLoaded) = true;
    }
    // Read here, before ReadRingOptions runs at the end, because that function tests it.
    o->csBudget = a.Value("--budget");
    if (!CliFileNamesGiven(a, {"--save-project", "--capture", "--budget"})) return CLI_USAGE;
    if (o->bSaveToEditor && !o->bMix) return CliRefuse("connect: --save-to-editor goes with --mix");
    // CSV rows exist only as the statistics lines, so --csv needs --stats-ms.
    if (o->bCsv && !o->llStatsMs) return CliRefuse("connect: --csv goes with --stats-ms");
    if (o->bCsv && o->bJson) return CliRefuse("connect: --json or --csv, not both");
    return ReadRingOptions(a, o);
}

int ParseWhy(const std::vector<std::string>& args, ConnectOptions* o) {
    CCliArgs a;
    if (const int bad = a.Read(args, Joined(kLinkOptions, kWhyOptions), "why"); bad != CLI_OK) return bad;
    if (a.HelpAsked()) {
        o->bHelp = true;
        return CLI_OK;
    }
    if (const int bad = ReadLinkOptions(a, "why", o); bad != CLI_OK) return bad;
    // Exactly one is required: both given or neither given compare equal and are refused.
    if (a.Has("--resource") == a.Has("--event")) return CliRefuse("why: --resource or --event, one of them");
    o->eWhyKind = a.Has("--resource") ? EInspectKind::Resource : EInspectKind::Event;
    const char* subject = a.Has("--resource") ? "--resource" : "--event";
    o->csWhySubject = a.Value(subject);
    if (o->csWhySubject.empty()) return CliRefuse(std::string(subject) + ": needs an id or a name");
    // The watch defaults to 3 s and becomes the session's run time unless --watch-seconds replaces
    // it.
    o->rSeconds = 3;
    if (a.Has("--watch-seconds") && !CliSeconds("--watch-seconds", a.Value("--watch-seconds"), 3600, &o->rSeconds))
        return CLI_USAGE;
    o->bWhy = true;
    // What the judgement reads: the three loggers' histories and the scene's paths,
    // the lists polled about every second.
    o->logKinds = {NORV_LISTENER_EVENTS, NORV_LISTENER_RESOURCES, NORV_LISTENER_ATOMIC_LOADING, NORV_LISTENER_SCENE};
    o->bPollVoices = o->bPollObjects = o->bPollLoaded = true;
    o->nIntervalMs = 1000;
    return CLI_OK;
}

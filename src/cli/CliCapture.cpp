// quorvel-cli capture show|export|stats: a capture file read without any engine
// (why, diff and check have files of their own).

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/Csv.h"
#include "base/TimeOfDay.h"
#include "capture/CaptureReader.h"
#include "cli/CliArgs.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliPrompt.h"
#include "cli/CliUsage.h"
#include "cli/FileProblem.h"
#include "cli/ScratchProject.h"
#include "cli/PrintingSource.h"
#include "cli/RecordPrinter.h"
#include "cli/StatsLines.h"
#include "loggers/AtomicLoadingLogger.h"
#include "loggers/EventLogger.h"
#include "loggers/ResourceLogger.h"
#include "propagation/PropSceneNotices.h"
#include "shell/CaptureRecords.h"
#include "shell/QuorvelDoc.h"
#include "timeline/TimelineStats.h"

namespace {

// The format every absolute time in `capture show` is printed with, as passed to LocalTimeText.
constexpr const char* kDateAndTime = "%Y-%m-%d %H:%M:%S";


// A record's kind as `capture show` counts it: a poll by its table.
std::string KindName(const SCaptureRecord& record) {
    switch (record.eKind) {
        case CAPTURE_EVENT: return "events";
        case CAPTURE_RESOURCE: return "resources";
        case CAPTURE_LOADING: return "loading";
        case CAPTURE_MIXER: return "mixer";
        case CAPTURE_SCENE: return "scene";
        case CAPTURE_TABLE: {
            // A poll's first value is its table's id; an id with no known shape is counted under
            // "?".
            const SCaptureTableShape* shape = CaptureTableShape(static_cast<std::uint64_t>(record.values[0]));
            return shape ? shape->pszName : "?";
        }
        case CAPTURE_MIXER_CHANGE: return "mixing";
        case CAPTURE_CONNECTION: return "connection";
        default: return "?";
    }
}

// Pairs the logger viewer whose columns and filter a CSV export uses with the function that gives
// one cell's text for a record of that logger.
struct SCsvKind {
    EViewerKind eViewer;
    std::string (*cell)(const CInfoContainer&, std::int32_t);
};

// Adapts a cell function written for one record type to the common CInfoContainer signature so
// SCsvKind can hold any of them; the record passed in must really be a Record.
template <class Record, std::string (*Cell)(const Record&, std::int32_t)>
std::string CellOf(const CInfoContainer& record, std::int32_t column) {
    return Cell(static_cast<const Record&>(record), column);
}

// Reads the whole capture once, then prints the header, one count line per kind and the span; the
// map is ordered by kind and then by table id, so each table's polls get a line of their own.
int Show(CCaptureReader& reader) {
    // By kind, a poll by its table; each with its name.
    std::map<std::pair<int, std::int64_t>, std::pair<std::string, std::uint64_t>> counts;
    std::int64_t first = 0, last = 0;
    int width = 9;
    SCaptureRecord record;
    while (reader.Next(&record)) {
        // Only the first record sets first, because after it counts is no longer empty.
        if (counts.empty() && first == 0) first = record.llTimeMs;
        last = record.llTimeMs;
        auto& [name, count] = counts[{record.eKind, record.eKind == CAPTURE_TABLE ? record.values[0] : 0}];
        // A name is looked up once, when its key is first seen; width grows to the longest name, 9
        // at least, so with the following space the counts line up after 10-character labels such
        // as "engine    ".
        if (count++ == 0) {
            name = KindName(record);
            width = std::max(width, static_cast<int>(name.size()));
        }
    }
    const SCaptureHeader& h = reader.Header();
    CCliOutput& out = CCliOutput::Stdout();
    out.Linef("engine    %s at %s:%u", h.csEngineVersion.c_str(), h.csEngineAddress.c_str(), h.ulEnginePort);
    out.Linef("started   %s", LocalTimeText(h.llStartMs, kDateAndTime).c_str());
    if (h.csWriterVersion.empty()) out.Line("written   by an earlier Quorvel (format version 1)");
    else out.Linef("written   by Quorvel %s", h.csWriterVersion.c_str());
    for (const auto& [kind, named] : counts)
        out.Linef("%-*s %llu", width, named.first.c_str(), static_cast<unsigned long long>(named.second));
    // The span is printed only when a record was read: a first time of 1000 ms and a last of 3500
    // ms give 2.5 s.
    if (reader.Records())
        out.Linef("span      %s to %s (%.1f s)", LocalTimeText(first, kDateAndTime).c_str(),
                  LocalTimeText(last, kDateAndTime).c_str(),
                  static_cast<double>(last - first) / 1000.0);
    out.Linef("read      %s", reader.LossText().c_str());
    out.Flush();
    return CLI_OK;
}

// What `capture export` was asked for.
constexpr ECaptureKind kCaptureKinds[] = {CAPTURE_EVENT, CAPTURE_RESOURCE, CAPTURE_LOADING, CAPTURE_MIXER,
                                         CAPTURE_SCENE};

// Parsed options of show, export and stats; kinds starts as all five exportable kinds and
// lBucketMs as 1000 until --kinds or --bucket-ms replace them.
struct SExportOptions {
    bool bHelp = false;
    bool bShow = false;
    bool bStats = false;
    long lBucketMs = 1000;
    std::string csPath;
    bool bJson = false, bCsv = false;
    std::vector<ECaptureKind> kinds{std::begin(kCaptureKinds), std::end(kCaptureKinds)};
    std::string csProject, csLcb;
};

int ParseCapture(const std::vector<std::string>& args, SExportOptions* o) {
    static const std::vector<CCliArgs::SOption> options = {
        {"--json", CCliArgs::VALUE_NONE},        {"--csv", CCliArgs::VALUE_NONE},
        {"--kinds", CCliArgs::VALUE_REQUIRED},   {"--project", CCliArgs::VALUE_REQUIRED},
        {"--lcb", CCliArgs::VALUE_REQUIRED},    {"--bucket-ms", CCliArgs::VALUE_REQUIRED},
    };
    CCliArgs a;
    if (const int bad = a.Read(args, options, "capture"); bad != CLI_OK) return bad;
    if (a.HelpAsked()) {
        o->bHelp = true;
        return CLI_OK;
    }
    const std::vector<std::string>& words = a.Words();
    // words[0] is the subcommand; why, diff and check are routed away before this parse, so only
    // these three are accepted here.
    if (words.empty() || (words[0] != "show" && words[0] != "export" && words[0] != "stats"))
        return CliRefuse(
            "capture: show FILE, export FILE, stats FILE, why FILE, diff A B or check FILE (see quorvel-cli capture --help)");
    // Exactly the subcommand and one file: "show a.cap" passes, "show a.cap b.cap" is refused.
    if (words.size() != 2) return CliRefuse("capture " + words[0] + ": one capture file");
    o->bShow = words[0] == "show";
    o->bStats = words[0] == "stats";
    if (a.Has("--bucket-ms")) {
        if (!o->bStats) return CliRefuse("capture " + words[0] + ": --bucket-ms is for capture stats");
        if (!CliInteger("--bucket-ms", a.Value("--bucket-ms"), QV_STATS_MIN_BUCKET_MS, QV_STATS_MAX_BUCKET_MS,
                        &o->lBucketMs))
            return CLI_USAGE;
    }
    // Stats counts every kind and resolves no names, so options that pick kinds or open a project
    // are refused for it.
    if (o->bStats && (a.Has("--kinds") || a.Has("--project") || a.Has("--lcb")))
        return CliRefuse("capture stats: counts every kind without a project: no --kinds, --project or --lcb");
    o->csPath = words[1];
    o->bJson = a.Has("--json");
    o->bCsv = a.Has("--csv");
    o->csProject = a.Value("--project");
    o->csLcb = a.Value("--lcb");
    if (a.Has("--kinds")) {
        static const std::vector<std::string> names = {"events", "resources", "loading", "mixer", "scene"};
        std::vector<std::size_t> chosen;
        // names lists the kinds in kCaptureKinds' order, so a chosen index i maps straight to
        // kCaptureKinds[i]: "loading" gives 2, CAPTURE_LOADING.
        if (!CliList("--kinds", a.Value("--kinds"), names, false, &chosen)) return CLI_USAGE;
        o->kinds.clear();
        for (std::size_t i : chosen) o->kinds.push_back(kCaptureKinds[i]);
    }
    if (o->bJson && o->bCsv) return CliRefuse("capture " + words[0] + ": --json or --csv, not both");
    // Stats returns before the CSV rule below, so with stats --csv selects CSV stats lines rather
    // than a logger's rows.
    if (o->bStats) return CLI_OK;
    // A CSV has one logger's column set, so it takes exactly one kind, and only one of the three
    // kinds ExportCsv maps to a logger viewer.
    if (o->bCsv && (o->kinds.size() != 1 || o->kinds[0] == CAPTURE_MIXER || o->kinds[0] == CAPTURE_SCENE))
        return CliRefuse("capture export: --csv exports one logger's rows: give --kinds events, resources or loading");
    return CLI_OK;
}

// One logger's rows: a header row with the column titles, then a row per record,
// after the project's current filter, in its column order.
int ExportCsv(CCaptureReader& reader, CQuorvelDoc& document, ECaptureKind kind) {
    // Any kind other than events or resources falls to the loading logger; ParseCapture lets only
    // these three kinds reach here.
    const SCsvKind table = kind == CAPTURE_EVENT ? SCsvKind{VIEWER_EVENT_LOGGER, CellOf<CEventInfoContainer, EventCellText>}
                           : kind == CAPTURE_RESOURCE
                               ? SCsvKind{VIEWER_RESOURCE_LOGGER, CellOf<CResourceInfoContainer, ResourceCellText>}
                               : SCsvKind{VIEWER_ATOMIC_LOADING_LOGGER,
                                          CellOf<CAtomicLoadingInfoContainer, AtomicLoadingCellText>};
    auto* doc = document.ViewerDoc<CLoggerViewerDoc>(table.eViewer);
    // Without that logger's viewer there are no columns to export, so the command ends as a file
    // failure.
    if (!doc) return CLI_FILE_FAILED;
    const std::vector<std::int32_t> order = doc->Columns().Order();
    std::vector<std::string> titles;
    for (std::int32_t id : order) {
        const CLCColumnInfo* column = doc->Columns().Find(id);
        // A column id with no column info still gets an empty title, keeping the header row as
        // long as every data row.
        titles.push_back(column ? column->m_csHeader : std::string());
    }
    CCliOutput::Stdout().Lines(CsvRow(titles));
    CFilter* filter = doc->GetCurrentFilter();
    SCaptureRecord record;
    CLocalTimeOfDay clock;
    while (reader.Next(&record)) {
        if (record.eKind != kind) continue;
        TInfoPtr<CInfoContainer> row = RecordOfCapture(record, clock);
        if (!row) continue;
        // Names are resolved before the filter runs, so a filter on names sees them; a null filter
        // accepts every row, and records that give no row are skipped.
        if (document.ReadsFromEditor()) row->ResolveNames(document.NameResolver());
        if (filter && !filter->Accept(*row)) continue;
        std::vector<std::string> cells;
        for (std::int32_t id : order) cells.push_back(table.cell(*row, id));
        CCliOutput::Stdout().Lines(CsvRow(cells));
    }
    return CLI_OK;
}

// A line per bucket of the capture's time: the records counted, the polls' levels.
void Stats(CCaptureReader& reader, const SExportOptions& o) {
    CStatsLines lines(o.bJson ? STATS_JSON : o.bCsv ? STATS_CSV : STATS_TEXT);
    CTimelineStats stats(o.lBucketMs, [&lines](const STimelineStatsBucket& b) { PrintStatsBucket(lines, b); });
    SCaptureRecord record;
    while (reader.Next(&record)) {
        if (record.eKind == CAPTURE_TABLE) {
            const std::uint64_t table = static_cast<std::uint64_t>(record.values[0]);
            // A poll is added by its table's id cut to a byte, with its time and the rows the
            // reader holds for that table.
            stats.AddTable(static_cast<std::uint8_t>(table), record.llTimeMs, reader.Tables().Rows(table));
        } else {
            stats.Add(record);
        }
    }
    stats.Finish();
}

// The records of the kinds asked for, printed as `connect` printed them live.
void ExportLines(CCaptureReader& reader, CQuorvelDoc& document, const std::vector<ECaptureKind>& kinds, bool json) {
    const auto wanted = [&](ECaptureKind kind) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); };
    CRecordPrinter printer(document, json);
    // names stays null without the editor project, so scene and mixer lines are printed without
    // resolved names.
    INameResolver* const names = document.ReadsFromEditor() ? document.NameResolver() : nullptr;
    CPrintingSource sceneLines(json, names);
    SCaptureRecord record;
    CLocalTimeOfDay clock;
    while (reader.Next(&record)) {
        if (!wanted(record.eKind)) continue;
        // Scene and mixer records give no logger row: a scene notice is replayed through
        // sceneLines stamped with its own time, its first value taken as a byte and its stored
        // payload as it is.
        if (record.eKind == CAPTURE_SCENE) {
            sceneLines.StampWith(record.llTimeMs);
            ReplaySceneNotice(sceneLines, static_cast<std::uint8_t>(record.values[0]), record.payload);
            continue;
        }
        if (record.eKind == CAPTURE_MIXER) {
            // A mixer notice prints its first two values as 32-bit numbers next to the record's
            // time.
            PrintMixerNoticeLine(record.llTimeMs, static_cast<std::uint32_t>(record.values[0]),
                                 static_cast<std::uint32_t>(record.values[1]), json, names);
            continue;
        }
        // Kinds with no logger row here, such as tables, connections or mixing changes, never
        // reach this point because kinds holds only kCaptureKinds; a null row is still skipped.
        TInfoPtr<CInfoContainer> row = RecordOfCapture(record, clock);
        if (!row) continue;
        if (document.ReadsFromEditor()) row->ResolveNames(document.NameResolver());
        printer.PrintRecord(*row);
    }
}

}  // namespace

int CliCapture(const std::vector<std::string>& args) {
    // why takes options of its own.
    const auto word = std::find_if(args.begin(), args.end(), [](const std::string& a) { return a.rfind('-', 0) != 0; });
    if (word != args.end() && *word == "why") return CliCaptureWhy(args);
    if (word != args.end() && *word == "diff") return CliCaptureDiff(args);
    if (word != args.end() && *word == "check") return CliCaptureCheck(args);
    SExportOptions options;
    if (const int bad = ParseCapture(args, &options); bad != CLI_OK) return bad;
    if (options.bHelp) {
        CCliOutput::Stdout().Lines(CliCommandUsage("capture"));
        return CLI_OK;
    }
    const std::string& path = options.csPath;
    // Every named file is checked before anything is opened; an empty name is skipped.
    for (const std::string* file : {&options.csPath, &options.csProject, &options.csLcb})
        if (!file->empty())
            if (const std::string problem = ReadProblem(*file); !problem.empty()) return CliFileRefused(*file, problem);
    std::ifstream in(path, std::ios::binary);
    CCaptureReader reader;
    std::string error;
    // A file that cannot be opened and a header the reader refuses both end as file refusals, the
    // second with the reader's own error text.
    if (!in) return CliFileRefused(path, "cannot be read");
    if (!reader.Open(in, &error)) return CliFileRefused(path, error);
    if (options.bShow) return Show(reader);
    if (options.bStats) {
        Stats(reader, options);
        CCliOutput::Stdout().Flush();
        // Standard output is flushed first so the loss note on stderr follows every stats line; a
        // cut or damaged capture still exits CLI_OK.
        if (reader.LostBytes() || reader.Cut())
            std::fprintf(stderr, "quorvel-cli: %s: %s\n", path.c_str(), reader.LossText().c_str());
        return CLI_OK;
    }

    // The project gives the columns and, with the editor's project, the names.
    CCliPrompt prompt(true);
    CKeyStore scratch("");  // exporting leaves the user's store as it was
    CQuorvelDoc document(scratch, &prompt);
    // A project is opened only for export, after the capture's header was accepted; show and stats
    // never need one.
    if (const int bad = OpenScratchProject(document, options.csProject, options.csLcb); bad != CLI_OK) return bad;
    int status = CLI_OK;
    // Only the CSV export can fail once exporting starts; the line export always leaves status as
    // CLI_OK, loss or not.
    if (options.bCsv) status = ExportCsv(reader, document, options.kinds[0]);
    else ExportLines(reader, document, options.kinds, options.bJson);
    CCliOutput::Stdout().Flush();
    if (reader.LostBytes() || reader.Cut()) std::fprintf(stderr, "quorvel-cli: %s: %s\n", path.c_str(), reader.LossText().c_str());
    return status;
}

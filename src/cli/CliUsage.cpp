/*
 * Assembles the command-line help text from fixed sections held as raw string literals: a heading,
 * one section per command group, and the exit codes. CliUsage joins all of them once into a single
 * string and hands out a pointer into it that stays valid for the rest of the program.
 * CliCommandUsage picks the one section that matches a command, puts a short header line before it
 * and the exit codes after it, and falls back to the whole usage when no section matches. Each
 * section ends with a blank line, so any sequence of them can be joined without adding separators.
 */
#include "cli/CliUsage.h"

#include <string>

namespace {

// The heading, used only in the whole usage; per-command usage writes its own one-line header in
// its place. Like every section but the last, it ends in an empty line so that the next section
// starts a new paragraph when the sections are concatenated.
constexpr const char* kHead = R"(Usage: quorvel-cli COMMAND [arguments]
       quorvel-cli --version | -V          the version, as quorvel --version gives it
       quorvel-cli [COMMAND] --help | -h   the usage (of the command)
Quorvel's headless front end for the Norv engine. Options take their value after a
space or an "=" (--port 12987, --port=12987); "--" ends the options.

)";

// Text only: no code in this file reads or checks these commands or options, so changing a
// default, range or exit code written here changes only what is printed.
constexpr const char* kRecords = R"(Connection records (kept per user, like the desktop application's):
  records list                           one line per record: name, address, port, comment
  records add NAME ADDRESS PORT [COMMENT]
  records remove NAME
  records import FILE...                 add the records of record-list (*.lst) files
  records export FILE                    write every record to a record-list file

)";

// The section for connect, shown by itself for "connect --help" and inside the whole usage. The
// two-column layout is aligned with spaces by hand, so an edited line must keep its description
// starting at the same column.
constexpr const char* kConnect = R"(Connecting:
  connect [RECORD] [options]             connect to the named record, or the first record
    --address A --port P                 connect to this engine instead of a record
    --local-port N                       the port the engine calls back on (default 12988;
                                         0 picks a free one)
    --accept-callbacks-from any|ADDRESS  let anyone, or this IPv4 address too, connect to the
                                         callback port (a game behind NAT); by default only
                                         the engine's address may
    --connect-timeout S                  give up when the engine has not accepted and answered
                                         within S seconds (default 10)
    --accept-version-mismatch            answer Yes when the engine's version is not 22.2.1
                                         (otherwise the answer is No and the link is closed)
    --for-seconds S                      stay connected S seconds (default: until interrupted)
    --log KINDS                          print notifications: all, or a comma-separated list of
                                         events,resources,loading,mixer,scene
    --poll LISTS                         ask the engine every interval for a comma-separated list
                                         of voices,objects,loaded and print the answers
    --interval-ms N                      the interval of --poll (default 500)
    --project FILE                       open this project first: its local port (unless
                                         --local-port is given) and its columns apply
    --save-project FILE                  save the project when the connection ends
    --lcb FILE                           take event, resource, group and object names from this
                                         editor project (LCB file)
    --mix [PRESET]                       push the project's current mixer preset (or PRESET)
                                         to the engine, a line per module, then print the
                                         engine's mixer notices
    --save-to-editor                     with --mix: then save the preset's volumes into the
                                         project's LCB file (read and write access needed)
    --capture FILE                       record what is printed into a capture file (*.qvc),
                                         and the engine's voices, objects and loaded set polled
                                         every second, the mixer pushed and the connection's
                                         losses and reconnections
    --reconnect                          when the engine goes (the game quit or crashed), connect
                                         to it again every 2 s and switch on what was on
    --stats-ms N                         print a line per N ms (1 to 86400000) as each ends, as
                                         capture stats does: events, resources and loading are
                                         counted (printed only with --log), the engine's lists
                                         polled every second for the levels
    --budget FILE                        hold the session to a sound budget (docs/budgets.md):
                                         a line as each breach starts and as it ends; a faulty
                                         budget is refused (2) before connecting; exit 12 when
                                         a rule was broken
    --save-on-breach DIR                 with --budget: keep the last minutes of what --capture
                                         would record in memory and, as each breach starts,
                                         write them to DIR as RULE-YYYYMMDD-HHMMSS.mmm.qvc and
                                         print a line saying so
    --ring-minutes M                     with --save-on-breach: the minutes kept (1 to 1440,
                                         default 5)
    --json                               print one JSON object per line instead of aligned text
    --csv                                with --stats-ms: its lines as CSV rows

)";

// The last line lists, by name only, the options why shares with connect; the full descriptions
// are in kConnect, which the per-command usage for why does not include.
constexpr const char* kWhy = R"(Why a sound is not heard (docs/cli-output.md):
  why --resource ID|NAME [options]       connect as connect does, watch the engine for a few
  why --event ID|NAME [options]          seconds, then print the resource's or event's chain
                                         (event, resource, data, voice, mix, scene: each ok,
                                         warn, fail or unknown, with its evidence and when it
                                         was last seen true) under the verdict: audible,
                                         silent, not playing or unknown, and why; a NAME is
                                         the editor project's (--lcb); nothing else is printed
    --watch-seconds S                    how long to watch (default 3, at most 3600)
    --mix [PRESET]                       push the project's current mixer preset (or PRESET)
                                         first; the mix step judges the preset pushed
    --json                               the chain as one JSON object on one line
    RECORD, --address A --port P, --local-port N, --accept-callbacks-from any|ADDRESS,
    --connect-timeout S, --accept-version-mismatch, --project FILE, --lcb FILE: as for connect

)";

// The sub-commands' extra options sit on the indented continuation lines of the left column,
// beneath the command they belong to.
constexpr const char* kCapture = R"(Captures (docs/capture-file.md):
  capture show FILE                      the engine, the records by kind, the time span, losses
  capture export FILE [--json|--csv]     the records as connect printed them (text or --json), or
    [--kinds LIST] [--project P] [--lcb F]  one logger's rows as CSV (one kind); --kinds from
                                         events,resources,loading,mixer,scene
  capture stats FILE [--bucket-ms N]     a line per N ms (default 1000, at most 86400000) of the
    [--json|--csv]                       capture's time: events (by type), resources, loads,
                                         unloads, mixer changes, and the polls' voices, objects,
                                         microphones and loaded bytes (left out when no poll
                                         fell in it)
  capture why FILE --resource ID|NAME    why's chain and verdict from the capture as it stood
    (or --event ID|NAME) [--at TIME]     at TIME (HH:MM:SS[.mmm] of the capture's day; default
    [--project P] [--lcb F] [--json]     its last record); the project gives the mixer's
                                         preset, the editor project (--lcb) the names
  capture diff A B [--top N] [--json]    how B differs from A, most changed first: per event
    [--project P] [--lcb F]              and resource id the count and rate a minute (ids in
                                         one only first), peak and mean audible and virtual
                                         voices, peak loaded bytes and its objects, load
                                         failures, mixer changes, the lengths; --top N lines
  capture check FILE --budget B          hold the capture to a sound budget (docs/budgets.md):
    [--project P] [--lcb F] [--json]     a line as each breach starts and as it ends, then a
                                         summary (on stderr with --json); names in the budget
                                         are the editor project's (--lcb); exit 12 when a
                                         rule was broken, 2 for a faulty budget

)";

// Kept short but still ending in an empty line, because in the whole usage kExitCodes follows it
// directly.
constexpr const char* kProject = R"(Projects:
  project show FILE                      what a project file holds
  project convert FROM TO                write FROM (also an earlier binary project) as TO

)";

// Appended to both the whole and every per-command usage, so it always comes last and ends with a
// single newline rather than a blank line.
constexpr const char* kExitCodes = R"(Exit codes: 0 done; 2 bad arguments; 3 the link cannot start (change --local-port);
4 the connection cannot be established; 5 the engine's version was refused;
6 the connection was lost; 7 no such record; 8 a file (record list, project, LCB file,
capture) could not be read or written, or is not what it should be; 9 the project has no
such mixer preset; 10 the engine refused the mixer; 11 the volumes could not be saved into
the LCB file; 12 connect --budget, capture check: a rule of the sound budget was broken;
13 why: silent or not playing (0: audible); 14 why: the verdict is unknown (a fact it
needs is missing).
)";

}  // namespace

// Returns a C string the caller must not free. It points into a function-local static string,
// which is never modified after it is built, so the pointer stays valid until the program ends.
const char* CliUsage() {
    // A function-local static is initialised exactly once, on the first call, and that
    // initialisation is thread-safe since C++11. Later calls reuse the same string without
    // rebuilding it. The first term is a std::string so that each + appends text instead of adding
    // raw pointers.
    static const std::string whole =
        std::string(kHead) + kRecords + kConnect + kWhy + kCapture + kProject + kExitCodes;
    return whole.c_str();
}

// Builds a new string on every call. For example, "connect" gives "Usage: quorvel-cli connect
// ...", then an empty line, then kConnect followed by kExitCodes. Only the five names below are
// recognised.
std::string CliCommandUsage(const std::string& command) {
    // Each comparison is an exact, case-sensitive match of the whole argument against a literal.
    // So "Connect" or "connect " matches nothing and ends up at the nullptr case.
    const char* section = command == "records"   ? kRecords
                          : command == "connect" ? kConnect
                          : command == "why"     ? kWhy
                          : command == "capture" ? kCapture
                          : command == "project" ? kProject
                                                 : nullptr;
    // An unknown command gets the full usage, with every section, instead of an error. The const
    // char* from CliUsage is copied into the returned std::string.
    if (!section) return CliUsage();
    // The literal is wrapped in std::string so that the + operators concatenate text; two bare
    // const char* cannot be added together. The heading section is left out here because this call
    // writes its own header line instead.
    return std::string("Usage: quorvel-cli ") + command + " ...\n\n" + section + kExitCodes;
}

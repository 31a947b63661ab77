// quorvel-cli as a user runs it: records kept in the user's store, exit codes for
// what went wrong, and a connection to norvsim.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <future>
#include <thread>

#include "base/JsonValue.h"
#include "base/Version.h"
#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"
#include "loggers/EventLogger.h"
#include "editor/EditorLink.h"
#include "mixer/ResourceMixerViewerDoc.h"
#include "shell/QuorvelDoc.h"
#include "support/JsonCheck.h"
#include "support/RawPeer.h"
#include "support/RunningSimulator.h"
#include "support/SilentListener.h"
#include "viewers/CellText.h"

namespace {

// Shell lines that start norvsim on a free port with these options, its output in
// log, and go on once it listens, however long a loaded machine takes to start it:
// $sim is its pid and $port its port. The script ends with 91 if it never listens.
std::string StartNorvsimLines(const std::string& options, const std::string& log) {
    // The script starts norvsim with --port 0, so the system picks a free port. The loop then
    // reads that port back from norvsim's "listening on port" line in log. It makes 600 tries 0.1
    // s apart, about a minute in all. $sim and $port are plain shell variables, so these lines
    // only work pasted into one script whose later lines use them. options is pasted in unquoted;
    // log is wrapped in single quotes.
    return "'" QUORVEL_NORVSIM "' --port 0 " + options + " > '" + log + "' 2>&1 & sim=$!\n"
           "port=\n"
           "for i in $(seq 600); do\n"
           "  port=$(sed -n 's/^norvsim: listening on port \\([0-9]*\\).*/\\1/p' '" + log + "')\n"
           "  [ -n \"$port\" ] && break\n"
           "  sleep 0.1\n"
           "done\n"
           "[ -n \"$port\" ] || exit 91\n";
}

namespace fs = std::filesystem;

// The fixture of every test here. Each test gets a fresh folder that holds the tool's store (under
// config), the merged or split output of the last run, and any project, capture or budget file the
// test writes.
struct Cli : ::testing::Test {
    void SetUp() override {
        // The pid in the folder name keeps test processes run side by side apart. remove_all first
        // clears anything an earlier process with the same pid left behind.
        home = fs::path(::testing::TempDir()) / ("cli-" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
    }
    // Removing the folder drops the store, the captures and the outputs, so no test sees another's
    // records.
    void TearDown() override { fs::remove_all(home); }
    // Runs the tool with its store under our temporary directory; the exit code and what it printed.
    int Run(const std::string& arguments, std::string* output = nullptr) {
        // XDG_CONFIG_HOME points at home/config, so the tool creates and reads its store of
        // records under the test folder only. ManagesConnectionRecords relies on this to show that
        // listing writes nothing. arguments reach the shell unquoted, so callers put single quotes
        // around names and paths themselves.
        const std::string command = "XDG_CONFIG_HOME='" + (home / "config").string() + "' '" QUORVEL_CLI "' " +
                                    arguments + " > '" + (home / "out").string() + "' 2>&1";
        // std::system runs /bin/sh and waits for it. Its result is a wait status, not an exit
        // code, hence the WIFEXITED check below.
        const int status = std::system(command.c_str());
        // The out file is overwritten by each call, so output holds only this run's text, both
        // streams merged in the order the tool wrote them.
        if (output) {
            std::ifstream in(home / "out");
            output->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // A run ended by a signal gives -1, which matches none of the exit codes the tests expect,
        // so such a run always fails its check.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The same with standard output and standard error apart, as a script reads them.
    int RunApart(const std::string& arguments, std::string* out, std::string* err) {
        // Like Run, but stdout goes to out and stderr to err. Tests use it to check that JSON,
        // answers and breach lines reach stdout alone while messages for people reach stderr.
        const std::string command = "XDG_CONFIG_HOME='" + (home / "config").string() + "' '" QUORVEL_CLI "' " +
                                    arguments + " > '" + (home / "out").string() + "' 2> '" +
                                    (home / "err").string() + "'";
        const int status = std::system(command.c_str());
        // Unlike Run, both files are always read back, so neither out nor err may be null.
        const auto read = [](const fs::path& path, std::string* text) {
            std::ifstream in(path);
            text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        // Both files are rewritten by each call, so what is read belongs to this run only.
        read(home / "out", out);
        read(home / "err", err);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Saves a new project whose current mixer preset holds these resources at this
    // volume on its first line; adjust may change the project and the preset first.
    void SaveMixerProject(const fs::path& path, const std::vector<std::uint32_t>& ids, float db,
                          const std::function<void(CQuorvelDoc&, CResourceMixerPreset&)>& adjust = {}) {
        // The document needs a key store. A file in the test folder serves, apart from the tool's
        // own store under config.
        CKeyStore store((home / "store.xml").string());
        CQuorvelDoc document(store);
        // An ASSERT in a void helper returns from the helper only. The calling test goes on, with
        // the failure recorded.
        ASSERT_TRUE(document.OnNewDocument());
        // A new document comes with a current mixer preset. Every resource in ids is added to its
        // first line, LineAt(0), in the order given.
        CResourceMixerPreset& preset = *document.ViewerDoc<CResourceMixerViewerDoc>(VIEWER_RESOURCE_MIXER)->CurrentPreset();
        for (std::uint32_t id : ids) {
            SMixerResource resource;
            resource.ulResourceId = id;
            // db goes through ToFixedDb, the same conversion the statistics test uses to build the
            // volume it expects back from the capture's mixer changes.
            resource.rResourceVolume = ToFixedDb(db);
            preset.AddResource(preset.LineAt(0), resource);
        }
        // adjust runs after the resources are added, so it can find a module by resource id, for
        // example to mute or solo it, before the project is saved.
        if (adjust) adjust(document, preset);
        // The saved file is what the tool reads with --project; a failed save stops this helper
        // only, as above.
        ASSERT_TRUE(document.OnSaveDocument(path.string()));
    }
    fs::path home;
};

// Exit codes checked here: 2 for a duplicate name or a port above 65535, 7 for removing a record
// that is gone, 8 for a file that cannot be imported.
TEST_F(Cli, ManagesConnectionRecords) {
    std::string out;
    // A fresh store lists only the default record, its fields tab-separated: name, address, port,
    // description.
    EXPECT_EQ(Run("records list", &out), 0);
    EXPECT_EQ(out, "Local engine (default connection)\t127.0.0.1\t12987\tUse default port to access a local NORV engine\n");
    // Reading a demo project is one of the three reads below that must not create the store.
    EXPECT_EQ(Run("project show '" QUORVEL_SOURCE_DIR "/demo/first-session.qvl'"), 0);
    // A capture of no records, with version 1's header: magic, version, start, two
    // empty texts and a port.
    { std::ofstream(home / "empty.qvc", std::ios::binary) << std::string("QVCAPTUR\x01\0", 10) << std::string(14, '\0'); }
    // The capture has no records, so the export prints nothing and still ends with 0.
    EXPECT_EQ(Run("capture export '" + (home / "empty.qvc").string() + "'", &out), 0) << out;
    // This check follows list, project show and capture export; none of them may create the config
    // folder.
    EXPECT_FALSE(fs::exists(home / "config")) << "listing (as a shell's completion does) and reading write nothing";
    // The description holds a space and is quoted for the shell. The record then round-trips
    // through export, remove and import below.
    EXPECT_EQ(Run("records add Studio 10.0.0.5 12987 'the big one'"), 0);
    // The name Studio is taken, so this add is refused with 2 whatever its address and port; the
    // message names the record.
    EXPECT_EQ(Run("records add Studio 10.0.0.6 1", &out), 2);
    EXPECT_NE(out.find("\"Studio\" already exist"), std::string::npos);
    // 70000 is above the highest port, so the add is refused before the store is touched.
    EXPECT_EQ(Run("records add Bad 10.0.0.6 70000"), 2);
    EXPECT_EQ(Run("records export '" + (home / "all.lst").string() + "'"), 0);
    EXPECT_EQ(Run("records remove Studio"), 0);
    // The second remove of the same name gives 7, the code connect also gives for an unknown
    // record.
    EXPECT_EQ(Run("records remove Studio"), 7);
    // all.lst was exported while Studio existed, so importing it brings the record back with its
    // description.
    EXPECT_EQ(Run("records import '" + (home / "all.lst").string() + "'"), 0);
    EXPECT_EQ(Run("records list", &out), 0);
    EXPECT_NE(out.find("Studio\t10.0.0.5\t12987\tthe big one"), std::string::npos);
    { std::ofstream(home / "bad.lst") << "not a record list"; }
    // Importing text that is no record list ends with 8.
    EXPECT_EQ(Run("records import '" + (home / "bad.lst").string() + "'", &out), 8);
    EXPECT_NE(out.find("Cannot import connection records from file"), std::string::npos);
}

// Exit codes tried in turn: 0 for help, 2 for bad usage, 7 for an unknown record, 4 when the
// engine cannot be reached, 3 when the callback port cannot be bound.
TEST_F(Cli, ExitCodesTellWhatWentWrong) {
    std::string out;
    EXPECT_EQ(Run("--help", &out), 0);
    EXPECT_NE(out.find("--accept-version-mismatch"), std::string::npos);
    EXPECT_EQ(Run("frobnicate"), 2);
    // --address without --port is bad usage (2), not a failed connection.
    EXPECT_EQ(Run("connect --address 127.0.0.1"), 2);
    // No record is named Nobody, so this ends with 7 before anything connects.
    EXPECT_EQ(Run("connect Nobody"), 7);
    std::int32_t freePort;
    {
        // The listener closes at the end of this block, so freePort was just free and nothing
        // listens on it. A connect there is refused, which gives 4.
        RawListener gone;
        freePort = gone.Port();
    }
    EXPECT_EQ(Run("connect --address 127.0.0.1 --port " + std::to_string(freePort) + " --local-port 0", &out), 4);
    EXPECT_NE(out.find("Cannot establish the connection!"), std::string::npos);
    // Without a record named, the first record is the one connected to.
    EXPECT_EQ(Run("records add Gone 127.0.0.1 " + std::to_string(freePort)), 0);
    EXPECT_EQ(Run("records remove 'Local engine (default connection)'"), 0);
    EXPECT_EQ(Run("connect --local-port 0", &out), 4);
    EXPECT_NE(out.find("127.0.0.1:" + std::to_string(freePort) + ":"), std::string::npos) << out;
    // taken keeps its port bound for the rest of the test. Asking for that port as --local-port
    // makes the tool's own listening port unavailable, which is reported as 3 with the RPC
    // message.
    RawListener taken;
    EXPECT_EQ(Run("connect --address 127.0.0.1 --port " + std::to_string(freePort) + " --local-port " +
                      std::to_string(taken.Port()), &out), 3);
    EXPECT_NE(out.find("Cannot initialize RPC."), std::string::npos);
}

// Each case gives the arguments, the exit code and words that must appear somewhere in the merged
// output.
TEST_F(Cli, FollowsTheCommandLinesConventions) {
    // Files of every kind the tool reads: missing, a folder, and not what it should be.
    std::ofstream(home / "text.qvl") << "plain text, not a project";
    std::ofstream(home / "text.qvc") << "plain text, not a capture";
    // dir is pasted into the cases without quotes, so these cases need a test folder path without
    // spaces.
    const std::string dir = home.string();
    struct Case {
        std::string arguments;
        int exit;
        std::string words;  // on stdout or stderr
    };
    // Words are matched as a substring, so a case can check just the start of a longer message.
    // For bad values, the message names both the option and the value.
    const Case cases[] = {
        {"--version", 0, "quorvel-cli 0."},
        {"-V", 0, "quorvel-cli 0."},
        {"connect --help", 0, "--accept-callbacks-from"},
        {"connect --address 127.0.0.1 --port 12987 -h", 0, "Usage: quorvel-cli connect"},
        {"capture --help", 0, "capture export FILE"},
        {"capture export --help", 0, "capture export FILE"},
        {"records --help", 0, "records import FILE"},
        {"project --help", 0, "project convert FROM TO"},
        // Bad arguments: exit 2, the option and the value named, nothing tried.
        {"connect --address 127.0.0.1 --port abc", 2, "--port: not a port (1 to 65535): abc"},
        {"connect --address 127.0.0.1 --port 70000", 2, "--port: not a port (1 to 65535): 70000"},
        {"connect --address 127.0.0.1 --port 0", 2, "--port: not a port (1 to 65535): 0"},
        {"connect --address 127.0.0.1 --port=12987 --port 12988", 2, "--port: given twice: 12987 and 12988"},
        {"connect --address 127.0.0.1 --port=12987 --port 12987 --help", 0, "Usage"},  // the same twice is fine
        {"connect --local-port 65536", 2, "--local-port: not a port (0 to 65535): 65536"},
        {"connect --for-seconds -3", 2, "--for-seconds: not a number of seconds above 0: -3"},
        {"connect --for-seconds 2x", 2, "--for-seconds: not a number of seconds above 0: 2x"},
        {"connect --for-seconds nan", 2, "--for-seconds: not a number of seconds above 0: nan"},
        {"connect --connect-timeout 4000", 2, "--connect-timeout: not a number of seconds above 0 and at most 3600: 4000"},
        {"connect --interval-ms 5", 2, "--interval-ms: not a whole number from 10 to 3600000: 5"},
        {"connect --interval-ms -100", 2, "--interval-ms: not a whole number from 10 to 3600000: -100"},
        {"connect --log events,noise", 2, "--log: not a list of events, resources, loading, mixer, scene (or all)"},
        {"connect --poll voices,sounds", 2, "--poll: not a list of voices, objects, loaded: voices,sounds"},
        {"connect --accept-callbacks-from 10.0.0", 2, "--accept-callbacks-from: not \"any\" or a dotted IPv4"},
        {"connect --port", 2, "--port: needs a value"},
        {"connect --json=yes", 2, "--json: takes no value: yes"},
        {"connect --bogus", 2, "connect: unknown option: --bogus"},
        {"connect One Two", 2, "connect: one record name at most: Two"},
        {"capture export x.qvc --kinds events,noise", 2, "--kinds: not a list of events, resources, loading"},
        {"capture export x.qvc --csv --kinds events,resources", 2, "--csv exports one logger's rows"},
        {"why --help", 0, "--watch-seconds"},
        {"capture why --help", 0, "capture why FILE --resource ID|NAME"},
        {"why", 2, "why: --resource or --event, one of them"},
        {"why --resource 1 --event 2", 2, "why: --resource or --event, one of them"},
        {"why --resource ''", 2, "--resource: needs an id or a name"},
        {"why --event 1 --watch-seconds 0", 2, "--watch-seconds: not a number of seconds above 0 and at most 3600: 0"},
        {"why --event 1 --log events", 2, "why: unknown option: --log"},
        {"why --event 1 --address 127.0.0.1", 2, "why: --address and --port go together"},
        {"why --event 1 One Two", 2, "why: one record name at most: Two"},
        // A name the editor's project lacks, and the names near it; nothing connects.
        {"why --resource 'steps gravl' --lcb '" QUORVEL_SOURCE_DIR "/sim/sample.lcb' --address 127.0.0.1 --port 1", 2,
         "no resource named \"steps gravl\" in the editor project (near: \"Steps gravel\")"},
        {"why --event 'Steps gravel' --address 127.0.0.1 --port 1", 2,
         "\"Steps gravel\" is not an id, and no editor project names events"},
        {"capture why x.qvc", 2, "capture why: --resource or --event, one of them"},
        {"capture why --resource 1", 2, "capture why: one capture file"},
        {"capture why x.qvc --event 1 --at 25:00:00", 2, "--at: not a time of day (HH:MM:SS or HH:MM:SS.mmm): 25:00:00"},
        {"capture why x.qvc --event 1 --at 12:3:04", 2, "--at: not a time of day (HH:MM:SS or HH:MM:SS.mmm): 12:3:04"},
        {"capture why x.qvc --event 1 --bucket-ms 5", 2, "capture: unknown option: --bucket-ms"},
        {"records add Studio 10.0.0.5 abc", 2, "PORT: not a port (1 to 65535): abc"},
        {"records add Studio 10.0.0.5 99999", 2, "PORT: not a port (1 to 65535): 99999"},
        {"frobnicate", 2, "unknown command frobnicate"},
        // "--" ends the options: what follows is a record's name.
        {"connect -- --port", 7, "no connection record named \"--port\""},
        // Files: the system's reason, or what the file is not.
        {"capture export " + dir + "/none.qvc", 8, dir + "/none.qvc: No such file or directory"},
        {"capture show " + dir, 8, dir + ": Is a directory"},
        {"capture show " + dir + "/text.qvc", 8, dir + "/text.qvc: the file is not a Quorvel capture"},
        {"capture why " + dir + "/none.qvc --event 1", 8, dir + "/none.qvc: No such file or directory"},
        {"capture why " + dir + "/text.qvc --event 1", 8, dir + "/text.qvc: the file is not a Quorvel capture"},
        {"project show " + dir + "/none.qvl", 8, dir + "/none.qvl: No such file or directory"},
        {"project show " + dir + "/text.qvl", 8, dir + "/text.qvl: not a project file"},
        {"project convert " + dir + "/text.qvl " + dir, 8, dir + ": Is a directory"},
        {"connect --project " + dir + "/none.qvl", 8, dir + "/none.qvl: No such file or directory"},
        {"connect --lcb " + dir, 8, dir + ": Is a directory"},
        {"connect --save-project " + dir + "/no/such/folder.qvl", 8, "folder.qvl: No such file or directory"},
        {"records import " + dir + "/none.lst", 8, dir + "/none.lst: No such file or directory"},
        {"records export " + dir, 8, dir + ": Is a directory"},
    };
    // Each case runs with a fresh output; the arguments and the whole output go with any failure
    // so the case can be told apart.
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(Run(c.arguments, &out), c.exit) << c.arguments << "\n" << out;
        EXPECT_NE(out.find(c.words), std::string::npos) << c.arguments << "\n" << out;
        // Exit 2 means the arguments were refused before any attempt. So no "Cannot ..." message
        // of a failed connection or file may appear in its output.
        if (c.exit == 2) {
            EXPECT_EQ(out.find("Cannot"), std::string::npos) << "nothing was tried: " << out;
        }
    }
}

// 22.2.0 is not the version the tool expects. Without --accept-version-mismatch the engine's
// answer to the version check ends the run with 5.
TEST_F(Cli, ConnectsToNorvsimAndRefusesAnotherVersionUnlessTold) {
    RunningSimulator simulator(RunningSimulator::WithVersion("22.2.0"));
    const std::string engine = "--address 127.0.0.1 --port " + std::to_string(simulator.Port()) + " --local-port 0";
    std::string out;
    // Exit 5 comes with the engine's "No" in the output.
    EXPECT_EQ(Run("connect " + engine, &out), 5);
    EXPECT_NE(out.find("answered No"), std::string::npos);
    // With the flag, --for-seconds 1 ends the run by itself with 0. The column header and an
    // EVT_SON_PLAY name show that events were printed as text.
    EXPECT_EQ(Run("connect " + engine + " --accept-version-mismatch --for-seconds 1 --log events", &out), 0);
    EXPECT_NE(out.find("engine version 22.2.0"), std::string::npos);
    EXPECT_TRUE(std::regex_search(out, std::regex("event +Time +Event name +Event Id"))) << out;
    EXPECT_NE(out.find("EVT_SON_PLAY"), std::string::npos);
    // In --json mode each record is one line that starts with its kind, and both logged kinds must
    // appear.
    EXPECT_EQ(Run("connect " + engine + " --accept-version-mismatch --for-seconds 1 --log events,loading --json", &out), 0);
    EXPECT_NE(out.find("{\"kind\":\"event\",\"time\":\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"eventId\":"), std::string::npos);
    EXPECT_NE(out.find("{\"kind\":\"loading\""), std::string::npos);
}

// The polls, the user's mixer changes and the connection's markers of a capture
// are counted by `capture show` and left out of `capture export`.
TEST_F(Cli, ACapturesPollsAndMarkersAreCountedNotExported) {
    // t is a fixed start in ms, so every record time below is an exact offset from it.
    const std::string capture = (home / "polled.qvc").string();
    const std::int64_t t = 1'765'000'000'000;
    {
        std::string error;
        // The header holds the start time, engine version, address, port and the writing Quorvel's
        // version. If Create fails, the ASSERT stops the test and error says why.
        auto writer = CCaptureWriter::Create(capture, {t, "22.2.1", "127.0.0.1", 12987, QUORVEL_VERSION}, &error);
        ASSERT_TRUE(writer) << error;
        writer->AddConnection(t, CAPTURE_CONNECTED, "127.0.0.1", 12987, "22.2.1");
        SCaptureRecord event;
        event.llTimeMs = t + 10;
        // This event's first value, 0x10003, is what the export checked below must show, as
        // 0X10003 in text or 65539 in JSON.
        event.values = {0x10003, 1, 0x15, 5, 1};
        writer->Add(event);
        SCaptureRow microphone;
        microphone.llKey = 1;
        microphone.fields[0] = 1;
        // Two microphone polls, one voice poll, one mixer change, one connection marker and one
        // event: six records, the counts capture show must print.
        writer->AddTable(CAPTURE_TABLE_MICROPHONES, t + 1000, {microphone});
        writer->AddTable(CAPTURE_TABLE_MICROPHONES, t + 2000, {microphone});
        writer->AddTable(CAPTURE_TABLE_VOICES, t + 2000, {});
        writer->AddMixerChange(t + 2500, CAPTURE_MIXER_MUTE, 0x20001, 1);
    }
    // The writer's scope ended at the brace above, before the tool reads the file.
    std::string shown;
    ASSERT_EQ(Run("capture show '" + capture + "'", &shown), 0);
    // Each count is searched with the newlines around it, so a count cannot match inside a longer
    // number or another line.
    for (const char* line : {"\nevents      1\n", "\nvoices      1\n", "\nmicrophones 2\n", "\nmixing      1\n", "\nconnection  1\n",
                             "\nread      6 record(s)\n"})
        EXPECT_NE(shown.find(line), std::string::npos) << line << " in\n" << shown;
    // The text export and the JSON export must both give the event's line alone; any other line
    // fails.
    for (const char* options : {"", " --json"}) {
        std::string exported;
        ASSERT_EQ(Run("capture export '" + capture + "'" + options, &exported), 0);
        std::istringstream lines(exported);
        std::string line;
        while (std::getline(lines, line))
            EXPECT_TRUE(line.rfind("event ", 0) == 0 || line.rfind("{\"kind\":\"event\"", 0) == 0) << "the event alone: " << line;
        // 0X10003 in text and 65539 in JSON are the same id, 0x10003.
        EXPECT_TRUE(exported.find("0X10003") != std::string::npos || exported.find("\"eventId\":65539") != std::string::npos) << exported;
    }
}

// capture stats: a line per bucket of the capture's time, the empty ones between
// records too; the levels of the polls in a bucket, left out without one; a
// version 1 capture (no polls) gives lines without levels; --bucket-ms in range.
TEST_F(Cli, CaptureStatsPrintsALinePerBucketWithThePollsLevels) {
    // The capture is built with a writer, so every poll and record time is known and each bucket's
    // numbers can be worked out by hand.
    const std::string capture = (home / "stats.qvc").string();
    const std::int64_t t = 1'765'000'000'000;
    // Builds an event of this time and type. The type is the second value, which stats counts per
    // type as eventsByType.
    const auto event = [](std::int64_t ms, std::int64_t type) {
        SCaptureRecord r;
        r.llTimeMs = ms;
        r.values = {0x10003, type, 0x15, 5, 1};
        return r;
    };
    {
        std::string error;
        auto writer = CCaptureWriter::Create(capture, {t, "22.2.1", "127.0.0.1", 12987, QUORVEL_VERSION}, &error);
        ASSERT_TRUE(writer) << error;
        writer->AddConnection(t, CAPTURE_CONNECTED, "127.0.0.1", 12987, "22.2.1");
        // Three events in the first second: two of type 1 and one of type 7, which gives
        // eventsByType {"1":2,"7":1}.
        writer->Add(event(t + 10, 1));
        writer->Add(event(t + 20, 1));
        writer->Add(event(t + 30, 7));
        SCaptureRecord resource;
        resource.eKind = CAPTURE_RESOURCE;
        resource.llTimeMs = t + 500;
        resource.values = {0x20001, 1, 0, 0, 0};
        // One resource record and one loading record at t+500 and t+600 give that bucket resources
        // 1 and loads 1.
        writer->Add(resource);
        SCaptureRecord load;
        load.eKind = CAPTURE_LOADING;
        load.llTimeMs = t + 600;
        load.values = {0x20001, 4, 0x20000000, 0, 0};
        writer->Add(load);
        SCaptureRow audible, streamingVirtual, kept, gone;
        audible.llKey = 1;
        // One row each for voicesAudible 1 and voicesVirtual 1 in the first bucket, told apart by
        // fields[7] being 1 or 2.
        audible.fields[7] = 1;
        streamingVirtual.llKey = 2;
        streamingVirtual.fields[7] = 2;
        streamingVirtual.fields[2] = 1;
        writer->AddTable(CAPTURE_TABLE_VOICES, t + 900, {audible, streamingVirtual});
        kept.llKey = 1;
        kept.fields[5] = 100;
        gone.llKey = 2;
        // kept has 100 and gone has 50 in fields[5], but gone also has fields[4] set. loadedBytes
        // comes out as 100, so gone's bytes are not counted.
        gone.fields[4] = 1;
        gone.fields[5] = 50;
        writer->AddTable(CAPTURE_TABLE_LOADED, t + 950, {kept, gone});
        // The mixer change at t+1200 is the only record of the second 1000 ms bucket, so that line
        // has mixerChanges 1 and no level keys.
        writer->AddMixerChange(t + 1200, CAPTURE_MIXER_MUTE, 0x20001, 1);
        // The next event, at t+4100, leaves the buckets at t+2000 and t+3000 without a record.
        // stats must still print a line for each.
        writer->Add(event(t + 4100, 1));
        std::vector<SCaptureRow> objects(3);
        for (std::size_t i = 0; i < objects.size(); ++i) objects[i].llKey = static_cast<std::int64_t>(i + 1);
        // Three rows with keys 1 to 3 give objects 3 in the bucket at t+4000.
        writer->AddTable(CAPTURE_TABLE_OBJECTS, t + 4200, objects);
    }
    // Splits text into lines without their newlines; a final line without a newline is kept.
    const auto lines = [](const std::string& text) {
        std::vector<std::string> v;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) v.push_back(line);
        return v;
    };
    std::string out, err;
    ASSERT_EQ(RunApart("capture stats '" + capture + "' --json", &out, &err), 0) << err;
    const std::vector<std::string> json = lines(out);
    // Five 1000 ms buckets starting at t. [t, t+1000) holds the three events, the resource, the
    // load and both polls. [t+1000, t+2000) holds the mixer change. The next two are empty, and
    // [t+4000, t+5000) holds the last event and the objects poll.
    ASSERT_EQ(json.size(), 5u) << out;
    const std::string T = std::to_string(t);
    // A level key appears only in a bucket with a poll of that list. Here voices and loaded are
    // present, while objects and micros are left out.
    EXPECT_EQ(json[0], "{\"kind\":\"stats\",\"t\":" + T + ",\"ms\":1000,\"events\":3,\"eventsByType\":{\"1\":2,\"7\":1},"
                       "\"resources\":1,\"loads\":1,\"unloads\":0,\"loadedBytes\":100,\"voicesAudible\":1,"
                       "\"voicesVirtual\":1,\"mixerChanges\":0}");
    EXPECT_EQ(json[1], "{\"kind\":\"stats\",\"t\":" + std::to_string(t + 1000) + ",\"ms\":1000,\"events\":0,"
                       "\"eventsByType\":{},\"resources\":0,\"loads\":0,\"unloads\":0,\"mixerChanges\":1}");
    EXPECT_EQ(json[2], "{\"kind\":\"stats\",\"t\":" + std::to_string(t + 2000) + ",\"ms\":1000,\"events\":0,"
                       "\"eventsByType\":{},\"resources\":0,\"loads\":0,\"unloads\":0,\"mixerChanges\":0}")
        << "an empty second between records";
    // json[3], the second empty bucket, is not checked. json[4] carries the one type-1 event and
    // objects 3 from the three rows.
    EXPECT_NE(json[4].find("\"events\":1,\"eventsByType\":{\"1\":1}"), std::string::npos) << json[4];
    EXPECT_NE(json[4].find("\"objects\":3,\"mixerChanges\":0}"), std::string::npos) << json[4];
    // Each line must parse as one JSON object, whatever its keys.
    for (const std::string& line : json) EXPECT_TRUE(JsonCheck::IsObject(line)) << line;

    // With 2000 ms buckets, t's bucket runs to t+1999 and takes the mixer change too, so its
    // mixerChanges is 1. The bucket at t+2000 is empty; the one at t+4000 holds the last event and
    // objects 3. CSV leaves an empty field where JSON leaves a key out, writes eventsByType as
    // "1:2 7:1", and ends lines with CRLF.
    ASSERT_EQ(Run("capture stats '" + capture + "' --csv --bucket-ms 2000", &out), 0);
    EXPECT_EQ(out, "t,ms,events,eventsByType,resources,loads,unloads,loadedBytes,voicesAudible,voicesVirtual,objects,"
                   "micros,mixerChanges\r\n" +
                       T + ",2000,3,1:2 7:1,1,1,0,100,1,1,,,1\r\n" + std::to_string(t + 2000) +
                       ",2000,0,,0,0,0,,,,,,0\r\n" + std::to_string(t + 4000) + ",2000,1,1:1,0,0,0,,,,3,,0\r\n");
    ASSERT_EQ(Run("capture stats '" + capture + "'", &out), 0);
    const std::vector<std::string> text = lines(out);
    // Text output is the column header, then the same five buckets.
    ASSERT_EQ(text.size(), 6u) << out;
    EXPECT_TRUE(std::regex_search(text[0], std::regex("^time +events +resources +loads +unloads +loaded bytes"))) << out;
    // The two dashes are the objects and micros columns, empty in the first bucket; eventsByType
    // comes last.
    EXPECT_TRUE(std::regex_search(text[1], std::regex(" 3 +1 +1 +0 +100 +1 +1 +- +- +0 +1:2 7:1$"))) << text[1];

    // Version 1: the header without its last text, the notifications' records only.
    std::string v1 = EncodeCaptureHeader({t, "22.2.1", "127.0.0.1", 12987, ""});
    // Byte 8 follows the eight magic bytes and holds the version, as in the hand-made header of
    // ManagesConnectionRecords.
    v1[8] = 1;
    v1.pop_back();
    EncodeCaptureSync(v1, t, 0);
    // EncodeCaptureRecord's third argument is the time of the record before it: t for the first,
    // t+10 for the second.
    EncodeCaptureRecord(v1, event(t + 10, 2), t);
    // Events at t+10 and t+1500 fall in different 1000 ms buckets, so there are two lines, each
    // with one type-2 event.
    EncodeCaptureRecord(v1, event(t + 1500, 2), t + 10);
    { std::ofstream(home / "v1.qvc", std::ios::binary) << v1; }
    ASSERT_EQ(RunApart("capture stats '" + (home / "v1.qvc").string() + "' --json", &out, &err), 0) << err;
    ASSERT_EQ(lines(out).size(), 2u) << out;
    for (const std::string& line : lines(out)) {
        EXPECT_NE(line.find("\"events\":1,\"eventsByType\":{\"2\":1}"), std::string::npos) << line;
        // A version 1 capture has no polls, so no line may carry any level key.
        for (const char* level : {"voices", "objects", "micros", "loadedBytes"}) EXPECT_EQ(line.find(level), std::string::npos) << line;
    }

    // Refused values: zero, one above a day's ms, not a number, a fraction, and a negative number.
    // Each names the option, the range and the value.
    for (const char* bad : {"0", "86400001", "abc", "1.5", "-5"}) {
        ASSERT_EQ(Run("capture stats '" + capture + "' --bucket-ms " + bad, &out), 2) << bad;
        EXPECT_NE(out.find("--bucket-ms: not a whole number from 1 to 86400000: " + std::string(bad)), std::string::npos) << out;
    }
    // A bucket of a whole day takes every record from t to t+4200. Text then gives the header and
    // one line.
    EXPECT_EQ(Run("capture stats '" + capture + "' --bucket-ms 86400000", &out), 0) << out;
    EXPECT_EQ(lines(out).size(), 2u) << "a day's header and one day: " << out;
    // --bucket-ms belongs to stats only, --json and --csv exclude each other, and --kinds belongs
    // to export; each ends with 2.
    EXPECT_EQ(Run("capture show '" + capture + "' --bucket-ms 10", &out), 2);
    EXPECT_NE(out.find("--bucket-ms is for capture stats"), std::string::npos) << out;
    EXPECT_EQ(Run("capture stats '" + capture + "' --json --csv", &out), 2);
    EXPECT_EQ(Run("capture stats '" + capture + "' --kinds events", &out), 2);
}

// capture diff: the ids of one capture only come first (an event each side, an
// object failing in B), with their rates a minute of each session; --top cuts;
// text has a header; two files or a refusal.
TEST_F(Cli, CaptureDiffPutsTheIdsOfOneCaptureFirst) {
    const std::int64_t t = 1'765'000'000'000;
    // Writes a capture named name: event 0x10003 twice, then onlyEvent once. When failing is set
    // it adds a loading record at t+5000 whose second value is 9, which diff counts under
    // loadFailures. A lost marker closes the session.
    const auto write = [&](const std::string& name, std::int64_t onlyEvent, bool failing) {
        const std::string path = (home / name).string();
        std::string error;
        auto writer = CCaptureWriter::Create(path, {t, "22.2.1", "127.0.0.1", 12987, QUORVEL_VERSION}, &error);
        EXPECT_TRUE(writer) << error;
        // The EXPECT above has recorded the failure. The path of a file that was never written
        // goes back, and later runs fail on it.
        if (!writer) return path;
        writer->AddConnection(t, CAPTURE_CONNECTED, "127.0.0.1", 12987, "22.2.1");
        SCaptureRecord event;
        for (const std::int64_t id : {std::int64_t{0x10003}, std::int64_t{0x10003}, onlyEvent}) {
            // The record starts with its default time. The first += 1000 and max bring it to
            // t+1000, and the next two to t+2000 and t+3000.
            event.llTimeMs += 1000;
            event.llTimeMs = std::max(event.llTimeMs, t + 1000);
            event.values = {id, 1, 0x15, 5, 1};
            writer->Add(event);
        }
        if (failing) {
            SCaptureRecord failed;
            failed.eKind = CAPTURE_LOADING;
            failed.llTimeMs = t + 5000;
            failed.values = {0x20001, 9, 0x20000000, 0, 0};
            writer->Add(failed);
        }
        // The lost marker at t+120000 makes each session 120000 ms, two minutes long, so one event
        // in it is 0.5 per minute.
        writer->AddConnection(t + 120000, CAPTURE_LOST, "127.0.0.1", 12987, "22.2.1");
        return path;
    };
    const std::string a = write("a.qvc", 0x10004, false), b = write("b.qvc", 0x10005, true);
    std::string out, err;
    // --top 3 leaves three rows: A's own event 0x10004 (65540), B's own event 0x10005 (65541), and
    // B's load failure of 0x20001 (131073). The shared 0x10003, twice on each side, has delta 0.
    // delta is b minus a, so A's own row is -1.
    ASSERT_EQ(RunApart("capture diff '" + a + "' '" + b + "' --json --top 3", &out, &err), 0) << err;
    EXPECT_EQ(out,
              "{\"kind\":\"diff\",\"what\":\"event\",\"id\":65540,\"name\":\"\",\"a\":1,\"b\":0,\"delta\":-1,"
              "\"ratePerMinuteA\":0.5,\"ratePerMinuteB\":0}\n"
              "{\"kind\":\"diff\",\"what\":\"event\",\"id\":65541,\"name\":\"\",\"a\":0,\"b\":1,\"delta\":1,"
              "\"ratePerMinuteA\":0,\"ratePerMinuteB\":0.5}\n"
              "{\"kind\":\"diff\",\"what\":\"loadFailures\",\"id\":131073,\"name\":\"\",\"a\":0,\"b\":1,"
              "\"delta\":1,\"ratePerMinuteA\":0,\"ratePerMinuteB\":0.5}\n");
    // JSON mode writes nothing to stderr.
    EXPECT_EQ(err, "");

    ASSERT_EQ(Run("capture diff '" + a + "' '" + b + "'", &out), 0) << out;
    // Text starts with its header, whose first column is "what".
    EXPECT_EQ(out.rfind("what", 0), 0u) << out;
    // The length row compares session lengths: both are 120000 ms, so its delta is 0 and 120000
    // appears in it.
    EXPECT_NE(out.find("length       0            lengthMs"), std::string::npos) << out;
    EXPECT_NE(out.find("120000"), std::string::npos) << out;

    // One capture, --top 0, or a missing second file: the first two are usage errors (2), the last
    // a file error (8).
    EXPECT_EQ(Run("capture diff '" + a + "'", &out), 2);
    EXPECT_NE(out.find("capture diff: two capture files"), std::string::npos) << out;
    EXPECT_EQ(Run("capture diff '" + a + "' '" + b + "' --top 0", &out), 2);
    EXPECT_EQ(Run("capture diff '" + a + "' '" + (home / "none.qvc").string() + "'", &out), 8);
}

TEST_F(Cli, ACaptureExportsTheRecordsAsTheyWerePrintedLive) {
    // A default simulator; the session's live output and its capture come from the same run.
    RunningSimulator simulator;
    const std::string engine = "--address 127.0.0.1 --port " + std::to_string(simulator.Port()) + " --local-port 0";
    const std::string capture = (home / "session.qvc").string();
    std::string live;
    // --capture writes the session to a file while the same records are printed, so the export
    // below can be compared line for line with what was printed live.
    ASSERT_EQ(Run("connect " + engine + " --for-seconds 2 --log events,resources,loading,scene --json --capture '" +
                      capture + "'",
                  &live), 0);
    std::string exported;
    ASSERT_EQ(Run("capture export '" + capture + "' --json", &exported), 0);
    // Every record line printed live, in order, and nothing else. Scene notices are
    // printed as they arrive and the loggers' records as their queues are drained,
    // so each keeps its own order.
    const auto split = [](const std::string& text) {
        // first gathers event, resource and loading lines; second gathers scene lines. Other
        // lines, such as connection messages, are dropped from both.
        std::pair<std::string, std::string> parts;  // the records, the scene's lines
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("{\"kind\":\"event\"", 0) == 0 || line.rfind("{\"kind\":\"resource\"", 0) == 0 ||
                line.rfind("{\"kind\":\"loading\"", 0) == 0)
                parts.first += line + "\n";
            else if (line.rfind("{\"kind\":\"scene\"", 0) == 0)
                parts.second += line + "\n";
        }
        return parts;
    };
    // The live run must have printed records, or the comparisons below would prove nothing.
    const auto [records, scene] = split(live);
    ASSERT_FALSE(records.empty());
    EXPECT_NE(scene.find("\"change\":\"zoneAdded\""), std::string::npos) << "the scene's notices are printed and kept";
    EXPECT_EQ(split(exported).first, records);
    EXPECT_EQ(split(exported).second, scene);
    // The export's size equals the kept lines' size, so it holds no line of any other kind.
    EXPECT_EQ(exported.size(), records.size() + scene.size()) << "nothing else";

    std::string shown;
    ASSERT_EQ(Run("capture show '" + capture + "'", &shown), 0);
    // The engine's version and address come from the capture's header.
    EXPECT_NE(shown.find("engine    22.2.1 at 127.0.0.1:"), std::string::npos) << shown;
    EXPECT_NE(shown.find("written   by Quorvel " QUORVEL_VERSION "\n"), std::string::npos) << shown;
    EXPECT_TRUE(std::regex_search(shown, std::regex("events +[1-9]"))) << shown;

    std::string csv;
    ASSERT_EQ(Run("capture export '" + capture + "' --csv --kinds resources", &csv), 0);
    // The resource logger's CSV starts with its column header and uses CRLF line ends.
    EXPECT_EQ(csv.rfind("Time,Resource Name,Resource Id,Resource Type,Resource Group Name,Resource Volume [dB],"
                        "Resource Info\r\n", 0), 0u) << csv;
    EXPECT_NE(csv.find(",RES_"), std::string::npos);
    // --csv without --kinds would mix loggers, so it ends with 2.
    EXPECT_EQ(Run("capture export '" + capture + "' --csv"), 2) << "CSV is one logger's rows";

    // A capture cut short opens up to its last whole record and says so.
    const auto size = fs::file_size(capture);
    // Dropping the last 3 bytes cuts the final record. The reader stops before it, ends with 0,
    // and says the file was cut.
    fs::resize_file(capture, size - 3);
    ASSERT_EQ(Run("capture export '" + capture + "' --json", &exported), 0);
    EXPECT_NE(exported.find("cut after its last whole record"), std::string::npos);
    // An XML text under a .qvc name is no capture; show ends with 8.
    std::ofstream(home / "not.qvc") << "<QUORVEL_CONFIG/>";
    EXPECT_EQ(Run("capture show '" + (home / "not.qvc").string() + "'", &shown), 8);
    EXPECT_NE(shown.find("not a Quorvel capture"), std::string::npos);
}

TEST_F(Cli, UnderAFloodEveryLineOfStandardOutputIsWhole) {
    // The simulator is started with bLoad set; the checks below require over 1000 lines within the
    // run.
    SimOptions options = RunningSimulator::Defaults();
    options.bLoad = true;
    RunningSimulator simulator(options);
    const std::string engine = "--address 127.0.0.1 --port " + std::to_string(simulator.Port()) + " --local-port 0";

    // With --json every line is one JSON object, of every kind the engine sends.
    std::string out, err;
    // --log all with JSON: stdout must carry every kind the engine sends, whole, one object a
    // line.
    ASSERT_EQ(RunApart("connect " + engine + " --for-seconds 3 --log all --json", &out, &err), 0) << err;
    std::map<std::string, std::size_t> kinds;
    std::size_t lines = 0, broken = 0;
    std::string firstBroken;
    std::istringstream json(out);
    // Each line is counted; broken ones are counted and the first kept for the failure message.
    for (std::string line; std::getline(json, line); ++lines) {
        if (!JsonCheck::IsObject(line)) {
            if (broken++ == 0) firstBroken = line;
            continue;
        }
        const std::size_t at = line.find("\"kind\":\"");
        // `"kind":"` is 8 characters, so at+8 is the first character of the kind, and the
        // substring runs to its closing quote.
        if (at != std::string::npos) ++kinds[line.substr(at + 8, line.find('"', at + 8) - at - 8)];
    }
    EXPECT_GT(lines, 1000u) << err;
    EXPECT_EQ(broken, 0u) << "of " << lines << " lines; the first: " << firstBroken;
    // Every kind must show at least once, so a missing kind cannot pass as whole lines.
    for (const char* kind : {"event", "resource", "loading", "mixer", "scene"}) EXPECT_GT(kinds[kind], 0u) << kind;
    // The "connected to" message goes to stderr, keeping stdout for records.
    EXPECT_NE(err.find("quorvel-cli: connected to"), std::string::npos) << "messages for people go to stderr";

    // The text lines: each begins with its tag or its time and its tag, and no other
    // line's beginning follows inside it.
    ASSERT_EQ(RunApart("connect " + engine + " --for-seconds 2 --log all", &out, &err), 0) << err;
    // Each tag is padded to ten characters as the tool prints it. Scene and mixer lines start with
    // a clock time before their tag.
    const std::regex start("^(event     |resource  |loading   |[0-9]{2}:[0-9]{2}:[0-9]{2} (scene|mixer)     )");
    // inside also matches `{"`, so a JSON fragment inside a text line counts as broken too.
    const std::regex inside("(event     |resource  |loading   |[0-9]{2}:[0-9]{2}:[0-9]{2} (scene|mixer)     |\\{\")");
    std::istringstream text(out);
    lines = broken = 0;
    for (std::string line; std::getline(text, line); ++lines) {
        std::smatch first;
        const bool begins = std::regex_search(line, first, start);
        // Only the part after the line's own start is searched, so the tag that starts the line is
        // not counted against it.
        const std::string rest = begins ? line.substr(first.length()) : line;
        if (!begins || std::regex_search(rest, inside)) {
            if (broken++ == 0) firstBroken = line;
        }
    }
    EXPECT_GT(lines, 1000u);
    EXPECT_EQ(broken, 0u) << "of " << lines << " lines; the first: " << firstBroken;
}

TEST_F(Cli, AnEngineStartedAgainIsReconnectedTo) {
    // Held in a unique_ptr so the engine can be ended in the middle of the test.
    auto first = std::make_unique<RunningSimulator>();
    const std::int32_t port = first->Port();
    const std::string engine = "--address 127.0.0.1 --port " + std::to_string(port) + " --local-port 0";
    std::string out;
    // Run blocks for the whole 6 s session, so it runs in another thread while this one stops and
    // starts the engine.
    auto run = std::async(std::launch::async, [&] {
        return Run("connect " + engine + " --reconnect --for-seconds 6 --log events --poll voices --json", &out);
    });
    // Timeline: connected for 1.5 s, no engine for 1.5 s, then a new engine on the same port for
    // the rest of the 6 s. The retries every 2 s have to reach it in that time.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    first.reset();  // the game quit
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    SimOptions options = RunningSimulator::Defaults();
    options.lPort = port;
    // The second simulator takes the first one's port, so the address the tool retries is the
    // same.
    RunningSimulator second(options);
    // If the port were still held the second start would fail here, rather than show up as a
    // missing reconnect.
    ASSERT_TRUE(RpcSucceeded(second.StartResult())) << "the port is free again";
    EXPECT_EQ(run.get(), 0) << out;
    // Searching from the reconnect message onward proves that events and voices came over the new
    // link.
    const std::size_t again = out.find("reconnected to 127.0.0.1:" + std::to_string(port));
    ASSERT_NE(again, std::string::npos) << out;
    EXPECT_NE(out.find("reconnecting every 2 s"), std::string::npos);
    // Events and voices on the new link too.
    EXPECT_NE(out.find("{\"kind\":\"event\"", again), std::string::npos) << out.substr(again);
    EXPECT_NE(out.find("{\"kind\":\"voice\"", again), std::string::npos) << out.substr(again);
}

TEST_F(Cli, LogsAndPollsEveryKindOfRecord) {
    RunningSimulator simulator;
    const std::string engine = "--address 127.0.0.1 --port " + std::to_string(simulator.Port()) + " --local-port 0";
    std::string out;
    EXPECT_EQ(Run("connect " + engine +
                      " --for-seconds 2.5 --log events,resources,loading --poll voices,objects,loaded"
                      " --interval-ms 400 --json", &out), 0);
    // micro lines are expected too, though --poll names only voices, objects and loaded.
    for (const char* kind : {"event", "resource", "loading", "voice", "micro", "object", "loaded"})
        EXPECT_NE(out.find(std::string("{\"kind\":\"") + kind + "\""), std::string::npos) << kind << "\n" << out;
    // A volume that starts with a minus sign, as dB values below zero do.
    EXPECT_NE(out.find("\"volume\":-"), std::string::npos) << "volumes in dB";
    // sounds is no pollable list, and 0 ms is below the 10 ms floor; both end with 2.
    EXPECT_EQ(Run("connect " + engine + " --poll sounds"), 2);
    EXPECT_EQ(Run("connect " + engine + " --poll voices --interval-ms 0"), 2);
}

// connect --stats-ms: a JSON line per bucket as each ends, the events counted though
// not printed, the polled lists' levels once the session's polls came, the mixer's
// pushes; the capture of the same run keeps the polls and the mixer's changes.
TEST_F(Cli, ConnectPrintsStatisticsAndItsCaptureKeepsThePollsAndTheMix) {
    RunningSimulator simulator;
    const fs::path project = home / "stats.qvl";
    // Both resources at -3 dB, with 0x20002 muted, so the mixer changes below can be listed
    // exactly.
    SaveMixerProject(project, {0x20001u, 0x20002u}, -3.0f, [](CQuorvelDoc&, CResourceMixerPreset& preset) {
        preset.FindModuleByResourceId(0x20002)->SetMute(true);
    });
    const std::string engine = "--address 127.0.0.1 --port " + std::to_string(simulator.Port()) + " --local-port 0";
    const fs::path capture = home / "stats.qvc";
    std::string out, err;
    // 4.5 s at 1000 ms a bucket gives at least four whole buckets. No --log is given, so events
    // are counted but not printed.
    ASSERT_EQ(RunApart("connect " + engine + " --project '" + project.string() + "' --mix --for-seconds 4.5 --stats-ms 1000"
                       " --json --capture '" + capture.string() + "'", &out, &err), 0) << err;
    std::vector<std::string> stats;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("{\"kind\":\"stats\"", 0) == 0) stats.push_back(line);
    ASSERT_GE(stats.size(), 4u) << out;
    // The first "key":digits of the line as a number, or -1 when the key is absent or its value
    // does not start with a digit.
    const auto number = [](const std::string& line, const std::string& key) -> std::int64_t {
        std::smatch m;
        return std::regex_search(line, m, std::regex("\"" + key + "\":(\\d+)")) ? std::stoll(m[1]) : -1;
    };
    std::int64_t events = 0, mixerChanges = 0;
    bool levels = false;
    for (std::size_t i = 0; i < stats.size(); ++i) {
        EXPECT_TRUE(JsonCheck::IsObject(stats[i])) << stats[i];
        EXPECT_EQ(number(stats[i], "ms"), 1000);
        if (i > 0) {
            // Each bucket's t is the previous one's plus 1000, so no bucket was left out.
            EXPECT_EQ(number(stats[i], "t"), number(stats[i - 1], "t") + 1000) << "one line a bucket, none left out";
        }
        events += number(stats[i], "events");
        mixerChanges += number(stats[i], "mixerChanges");
        // levels turns true once one bucket carries every level: some audible voice, 5 objects, 1
        // microphone and some loaded bytes, the values this test expects of the default simulator.
        levels = levels || (number(stats[i], "voicesAudible") > 0 && number(stats[i], "objects") == 5 &&
                            number(stats[i], "micros") == 1 && number(stats[i], "loadedBytes") > 0);
    }
    EXPECT_GT(events, 0) << "counted without --log";
    EXPECT_EQ(out.find("{\"kind\":\"event\""), std::string::npos) << "and not printed";
    EXPECT_TRUE(levels) << out;
    // 7 = one preset push + 2 resources × (volume, mute, solo).
    EXPECT_EQ(mixerChanges, 7) << "the preset, then each module's volume, mute and solo";

    std::ifstream in(capture, std::ios::binary);
    CCaptureReader reader;
    // The capture of the same run is read back record by record.
    ASSERT_TRUE(reader.Open(in, &err)) << err;
    std::map<std::int64_t, int> polls;
    std::vector<SCaptureRecord> mix;
    for (SCaptureRecord r; reader.Next(&r);) {
        // A table record's first value is the table it polled, which polls counts by.
        if (r.eKind == CAPTURE_TABLE) ++polls[r.values[0]];
        if (r.eKind != CAPTURE_MIXER_CHANGE) continue;
        // Time is zeroed so the comparison below ignores when each change came.
        r.llTimeMs = 0;
        mix.push_back(r);
    }
    for (std::int64_t table : {CAPTURE_TABLE_VOICES, CAPTURE_TABLE_OBJECTS, CAPTURE_TABLE_MICROPHONES, CAPTURE_TABLE_LOADED})
        EXPECT_GE(polls[table], 3) << "table " << table;
    EXPECT_GT(reader.Tables().Rows(CAPTURE_TABLE_OBJECTS).size(), 0u);
    const std::int64_t volume = ToFixedDb(-3.0f);
    // Builds the record expected for one change: its kind, time 0, the action, id and value, and
    // an optional text.
    const auto change = [](ECaptureMixerAction action, std::int64_t id, std::int64_t value, std::string text = {}) {
        return SCaptureRecord{CAPTURE_MIXER_CHANGE, 0, {action, id, value}, text};
    };
    // The order expected: the preset by name, then for each module in the order added, its volume,
    // mute and solo; only 0x20002's mute is 1.
    EXPECT_EQ(mix, (std::vector<SCaptureRecord>{change(CAPTURE_MIXER_PRESET, 0, 0, "New Mixer"),
                                                 change(CAPTURE_MIXER_VOLUME, 0x20001, volume),
                                                 change(CAPTURE_MIXER_MUTE, 0x20001, 0),
                                                 change(CAPTURE_MIXER_SOLO, 0x20001, 0),
                                                 change(CAPTURE_MIXER_VOLUME, 0x20002, volume),
                                                 change(CAPTURE_MIXER_MUTE, 0x20002, 1),
                                                 change(CAPTURE_MIXER_SOLO, 0x20002, 0)}));

    // Refused: 0 and over a day, a non-number, --csv without --stats-ms, and both formats at once.
    for (const char* bad : {"--stats-ms 0", "--stats-ms 86400001", "--stats-ms x", "--csv", "--stats-ms 10 --csv --json"})
        EXPECT_EQ(Run("connect " + engine + " " + bad, &out), 2) << bad << ": " << out;
}

TEST_F(Cli, PushesAProjectsMixerPresetAndPrintsTheMixersNotices) {
    RunningSimulator simulator;
    const fs::path project = home / "mixed.qvl";
    // The footsteps, which play all the time.
    SaveMixerProject(project, {0x20001u, 0x20002u, 0x20003u}, -3.0f, [](CQuorvelDoc&, CResourceMixerPreset& preset) {
        preset.FindModuleByResourceId(0x20002)->SetMute(true);
    });
    const std::string engine = "--address 127.0.0.1 --port " + std::to_string(simulator.Port()) + " --local-port 0";
    std::string out;
    EXPECT_EQ(Run("connect " + engine + " --project '" + project.string() + "' --mix --json --for-seconds 3", &out), 0);
    // The first module pushed: 131073 is 0x20001, at -3 dB in the new project's preset on line
    // "0".
    EXPECT_NE(out.find("{\"kind\":\"mixerModule\",\"preset\":\"New Mixer\",\"line\":\"0\",\"resourceId\":131073,"
                       "\"volume\":-3"),
              std::string::npos)
        << out;
    // 131074 is 0x20002, at -3 dB and muted, and the engine holds it.
    EXPECT_NE(out.find("\"resourceId\":131074,\"volume\":-3,\"mute\":1,\"solo\":0,\"inEngine\":1}"), std::string::npos)
        << out;
    // Notice 12 is named "playing". 131073 to 131075 are the preset's 0x20001 to 0x20003, so one
    // of its resources played.
    EXPECT_TRUE(std::regex_search(out, std::regex("\\{\"kind\":\"mixer\",\"time\":\"[0-9:]{8}\",\"notice\":12,"
                                                  "\"noticeName\":\"playing\",\"resourceId\":13107[345],")))
        << "a mixed resource played\n" << out;

    // A preset name the project lacks ends with 9 before anything is pushed.
    EXPECT_EQ(Run("connect " + engine + " --project '" + project.string() + "' --mix Nowhere --for-seconds 1", &out), 9);
    EXPECT_NE(out.find("no mixer preset named \"Nowhere\""), std::string::npos) << out;
}

// What the engine said of its voices: status by resource id, from the last poll.
std::map<std::int64_t, std::int64_t> LastVoiceStatus(const std::string& out) {
    // In std::regex '.' does not match a newline, so each match stays within one voice line. A
    // later match overwrites an earlier one, leaving each resource's status from the last poll.
    std::map<std::int64_t, std::int64_t> status;
    static const std::regex voice(R"re("kind":"voice",.*"status":(\d+),"resourceId":(\d+))re");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), voice); it != std::sregex_iterator(); ++it)
        status[std::stoll((*it)[2])] = std::stoll((*it)[1]);
    return status;
}

TEST_F(Cli, MutedAndSoloedResourcesPlayVirtualVoicesInTheEngine) {
    // The status values the voice lines give for an audible voice and a virtual one.
    constexpr std::int64_t kAudible = 1, kVirtual = 2;
    struct Case {
        const char* name;
        std::uint32_t muted, soloed;  // 0: none
        std::map<std::int64_t, std::int64_t> expected;  // for the footsteps, which play all the time
    };
    // A muted resource alone turns virtual. A soloed one stays audible while every other resource
    // turns virtual.
    const Case cases[] = {
        {"gravel muted", 0x20001, 0, {{0x20001, kVirtual}, {0x20002, kAudible}, {0x20003, kAudible}}},
        {"wood soloed", 0, 0x20002, {{0x20001, kVirtual}, {0x20002, kAudible}, {0x20003, kVirtual}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningSimulator simulator;
        const fs::path project = home / "voices.qvl";
        // All at 0 dB, so only mute and solo differ between the cases.
        SaveMixerProject(project, {0x20001u, 0x20002u, 0x20003u}, 0.0f, [&](CQuorvelDoc&, CResourceMixerPreset& preset) {
            if (c.muted) preset.FindModuleByResourceId(c.muted)->SetMute(true);
            if (c.soloed) preset.FindModuleByResourceId(c.soloed)->SetSolo(true);
        });
        std::string out;
        ASSERT_EQ(Run("connect --address 127.0.0.1 --port " + std::to_string(simulator.Port()) +
                          " --local-port 0 --project '" + project.string() +
                          "' --mix --poll voices --interval-ms 300 --json --for-seconds 2",
                      &out), 0);
        // Only voice lines after the last mixer line count, so the statuses come from polls after
        // the preset took effect.
        const auto status = LastVoiceStatus(out.substr(out.rfind("\"kind\":\"mixer\"")));
        for (const auto& [resource, expected] : c.expected) {
            ASSERT_TRUE(status.count(resource)) << "no voice of " << std::hex << resource << "\n" << out;
            EXPECT_EQ(status.at(resource), expected) << std::hex << resource;
        }
        // Under a solo, every other resource that has a voice must be virtual, not only those
        // listed in the case.
        if (c.soloed) {
            for (const auto& [resource, s] : status) {
                if (resource != c.soloed) {
                    EXPECT_EQ(s, kVirtual) << "besides a solo nothing is heard: " << std::hex << resource;
                }
            }
        }
    }
}

// What `why --json` and `capture why --json` answered: the one line, its verdict and
// reason, and each step's state by name.
struct WhyAnswer {
    // line is the whole why line; verdict and reason come out of it; states maps each step's name
    // to its state.
    std::string line, verdict, reason;
    std::map<std::string, std::string> states;
};

// Takes the last why line of out. verdict, reason and states stay empty when it is missing or does
// not match.
WhyAnswer ReadWhy(const std::string& out) {
    WhyAnswer answer;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("{\"kind\":\"why\",", 0) == 0) answer.line = line;
    std::smatch m;
    // The reason pattern accepts escaped characters, so a reason holding quoted names is read up
    // to its closing quote; escapes are kept as written.
    if (std::regex_search(answer.line, m, std::regex(R"re("verdict":"([a-z-]+)","reason":"((?:[^"\\]|\\.)*)")re"))) {
        answer.verdict = m[1];
        answer.reason = m[2];
    }
    // Each step object gives its name and state; a repeated name keeps the later state.
    static const std::regex step(R"re(\{"step":"([a-z]+)","state":"([a-z]+)")re");
    for (auto it = std::sregex_iterator(answer.line.begin(), answer.line.end(), step); it != std::sregex_iterator(); ++it)
        answer.states[(*it)[1]] = (*it)[2];
    return answer;
}

// A game and a question about it, and the answer expected: one per verdict, and one
// per reason for silence.
struct WhyCase {
    const char* name;
    double eventRate = 100;
    std::uint32_t voiceLimit = 0;  // none
    std::uint32_t muted = 0, soloed = 0;  // in a pushed preset of the three footsteps; 0: no preset
    std::uint32_t beyondHearing = 0, unloaded = 0;  // norvsim's staged silences; 0: none
    const char* subject;  // as typed after --resource
    const char* verdict;
    const char* reason;  // its beginning
    const char* failing = "";  // the step that gives the reason; none when audible
    // 13 is the exit of a silent or not-playing verdict; the audible case sets 0.
    int exit = 13;
};

constexpr std::uint32_t kGravel = 0x20001, kWood = 0x20002;
// One case per verdict and per reason for silence. subject is typed after --resource, and failing
// names the step whose state must be fail.
const WhyCase kWhyCases[] = {
    {.name = "audible, unmixed", .subject = "Steps gravel", .verdict = "audible", .reason = "audible", .exit = 0},
    {.name = "muted by the preset", .muted = kGravel, .subject = "Steps gravel", .verdict = "silent",
     .reason = "silent: muted in preset 'New Mixer'", .failing = "mix"},
    {.name = "another resource soloed", .soloed = kWood, .subject = "Steps gravel", .verdict = "silent",
     .reason = "silent: '", .failing = "mix"},
    // Of the footsteps, which play all the time, the water's voice has the lowest
    // priority in the seed's game (0x0B): with one voice audible it is virtual.
    {.name = "voice virtual", .voiceLimit = 1, .subject = "Steps water", .verdict = "silent",
     .reason = "silent: voice virtual (priority 0x0B, ", .failing = "voice"},
    {.name = "nothing fires it", .eventRate = 0, .subject = "Steps gravel", .verdict = "not-playing",
     .reason = "not playing: no event for it in 10 s", .failing = "event"},
    // Fired only by the far object, 52 m from the microphone, which hears it to 50 m.
    {.name = "beyond the inaudible distance", .beyondHearing = 0x30002, .subject = "Bow release", .verdict = "silent",
     .reason = "silent: beyond the inaudible distance (52.0 m > 50.0 m)", .failing = "scene"},
    {.name = "data unloaded", .unloaded = 0x30001, .subject = "0x30001", .verdict = "silent",
     .reason = "silent: data unloaded at ", .failing = "data"},
};

struct CliWhy : Cli {
    // Starts the case's game; with a preset, saves the project that holds it.
    std::unique_ptr<RunningSimulator> Game(const WhyCase& c) {
        // The simulator's defaults, then the case's event rate, voice limit and staged silences.
        SimOptions options = RunningSimulator::Defaults();
        options.rEventRate = c.eventRate;
        options.scale.ulVoiceLimit = c.voiceLimit;
        if (c.beyondHearing) options.silences.beyondHearingEvent = c.beyondHearing;
        if (c.unloaded) options.silences.unloadedResource = c.unloaded;
        // A project with a preset is saved only when the case mutes or solos something; it always
        // holds the three resources at 0 dB.
        if (c.muted || c.soloed)
            SaveMixerProject(Project(), {0x20001u, 0x20002u, 0x20003u}, 0.0f, [&](CQuorvelDoc&, CResourceMixerPreset& preset) {
                if (c.muted) preset.FindModuleByResourceId(c.muted)->SetMute(true);
                if (c.soloed) preset.FindModuleByResourceId(c.soloed)->SetSolo(true);
            });
        // A fresh simulator per case, ended when the caller drops it.
        return std::make_unique<RunningSimulator>(options);
    }
    std::string Engine(const RunningSimulator& game) const {
        // PortText is pasted straight after --port.
        return "--address 127.0.0.1 --port " + game.PortText() + " --local-port 0";
    }
    // The editor's names, and the project with its preset when the case has one.
    std::string Names(const WhyCase& c, bool mix) const {
        // The editor's names are always given. The project follows only for a case with a preset,
        // and --mix only when mix is true.
        std::string names = " --lcb '" + lcb + "'";
        if (c.muted || c.soloed) names += " --project '" + Project().string() + "'" + (mix ? " --mix" : "");
        return names;
    }
    void Expect(const WhyCase& c, const WhyAnswer& answer, const std::string& out) {
        EXPECT_EQ(answer.verdict, c.verdict) << out;
        // The reason must start with the case's reason; times and names that follow may vary.
        EXPECT_EQ(answer.reason.rfind(c.reason, 0), 0u) << answer.reason;
        // Six steps each time: event, resource, data, voice, mix and scene, as the text form below
        // lists them.
        EXPECT_EQ(answer.states.size(), 6u) << "every step: " << answer.line;
        for (const auto& [step, state] : answer.states) {
            // The failing step must say fail.
            if (step == c.failing) {
                EXPECT_EQ(state, "fail") << step;
            } else if (!*c.failing && step != "scene") {
                EXPECT_EQ(state, "ok") << step << " of an audible sound: " << answer.line;
            }
        }
    }
    // One project path shared by the why tests, overwritten by each case that has a preset.
    fs::path Project() const { return home / "why.qvl"; }
    const std::string lcb = QUORVEL_SOURCE_DIR "/sim/sample.lcb";
};

// why against the game: a table of one case per verdict, each its exit code, its
// reason and the step that gives it; the answer is one JSON object on stdout.
TEST_F(CliWhy, SaysWhyASoundIsHeardOrNot) {
    // Each case gets its own game, ended at the end of the loop.
    for (const WhyCase& c : kWhyCases) {
        SCOPED_TRACE(c.name);
        auto game = Game(c);
        std::string out, err;
        EXPECT_EQ(RunApart("why " + Engine(*game) + Names(c, true) + " --resource '" + c.subject +
                               "' --watch-seconds 2 --json",
                           &out, &err),
                  c.exit)
            << out << err;
        const WhyAnswer answer = ReadWhy(out);
        EXPECT_TRUE(JsonCheck::IsObject(answer.line)) << answer.line;
        // stdout carries the answer line and nothing else.
        EXPECT_EQ(out, answer.line + "\n") << "nothing else on stdout";
        // The watch message goes to stderr.
        EXPECT_NE(err.find("quorvel-cli: watching 2 s ..."), std::string::npos) << err;
        Expect(c, answer, out);
        // The unloaded case asks by id, and its name is the one the editor project gives that
        // resource, "Sword swing"; the other cases ask by name.
        EXPECT_NE(answer.line.find(std::string("\"name\":\"") + (c.unloaded ? "Sword swing" : c.subject) + "\""),
                  std::string::npos)
            << answer.line;
        if (c.muted || c.soloed) {
            // why pushes the preset without printing the mixer's module lines.
            EXPECT_EQ(out.find("mixerModule"), std::string::npos) << "the preset is pushed without a line";
        }
    }
    // The same as text: the verdict line, then a line per step, aligned.
    RunningSimulator game;
    std::string out, err;
    // A default game, asked about an event by name rather than a resource.
    ASSERT_EQ(RunApart("why " + Engine(game) + " --lcb '" + lcb + "' --event 'step wood' --watch-seconds 1", &out, &err),
              0) << err;
    // The verdict line names the subject with both ids in capitals.
    EXPECT_EQ(out.rfind("Step wood (resource 0X20002, event 0X20002): audible\n", 0), 0u) << out;
    // Each step's line is padded to fixed columns; mix notes that the resource is not in the
    // preset, after a 12-character clock time.
    for (const char* step : {"event     ok       ", "resource  ok       ", "data      ok       ", "voice     ok       ",
                             "mix       ok       [0-9:.]{12}  not in preset 'New Mixer'", "scene     [a-z]+ +"})
        EXPECT_TRUE(std::regex_search(out, std::regex(std::string("\n") + step))) << step << "\n" << out;
    // Seven lines: the verdict line and the six steps.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 7) << out;
}

// capture why on a capture that connect recorded from the same game gives the
// answer why gave live.
TEST_F(CliWhy, ACaptureGivesTheAnswerTheGameGaveLive) {
    // Cases 0, 1, 3 and 6 of kWhyCases: audible, muted by the preset, voice virtual, and data
    // unloaded.
    for (const std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{6}}) {
        const WhyCase& c = kWhyCases[i];
        SCOPED_TRACE(c.name);
        auto game = Game(c);
        const std::string subject = " --resource '" + std::string(c.subject) + "' --json";
        std::string live, captured, err;
        // The live answer is asked first, then the same game is recorded.
        ASSERT_EQ(RunApart("why " + Engine(*game) + Names(c, true) + subject + " --watch-seconds 2", &live, &err), c.exit)
            << err;
        const fs::path capture = home / "why.qvc";
        // connect records 2 s of the same game, with the same names and preset pushed.
        ASSERT_EQ(RunApart("connect " + Engine(*game) + Names(c, true) + " --log events,resources,loading --for-seconds 2"
                           " --capture '" + capture.string() + "'", &captured, &err), 0) << err;
        // Names without --mix: capture why reads the preset from the project but has no engine to
        // push it to.
        ASSERT_EQ(RunApart("capture why '" + capture.string() + "'" + Names(c, false) + subject, &captured, &err), c.exit)
            << captured << err;
        const WhyAnswer answer = ReadWhy(captured);
        EXPECT_TRUE(JsonCheck::IsObject(answer.line)) << answer.line;
        Expect(c, answer, captured);
        // The same reason, whatever time of day each run saw its evidence at.
        const auto timeless = [](const std::string& reason) {
            // Clock times, with or without ms, become T, so reasons from two runs compare equal.
            return std::regex_replace(reason, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]{3})?"), "T");
        };
        EXPECT_EQ(timeless(answer.reason), timeless(ReadWhy(live).reason));
    }
}

// why ends as connect does when no engine answers (4) or the engine goes during the
// watch (6), and then judges nothing.
TEST_F(Cli, WhyEndsAsConnectDoesWhenTheEngineIsNotThere) {
    std::int32_t freePort;
    {
        RawListener gone;
        // The listener closes at the block's end, so nothing listens on freePort.
        freePort = gone.Port();
    }
    std::string out, err;
    // No engine answers, so why ends with 4 like connect, the message goes to stderr, and no
    // answer is printed.
    EXPECT_EQ(RunApart("why --event 1 --address 127.0.0.1 --port " + std::to_string(freePort) + " --local-port 0", &out,
                       &err), 4);
    EXPECT_NE(err.find("Cannot establish the connection!"), std::string::npos) << err;
    EXPECT_TRUE(out.empty()) << out;

    // Held in a unique_ptr so the engine can be ended mid-watch.
    auto game = std::make_unique<RunningSimulator>();
    const std::string engine = "--address 127.0.0.1 --port " + game->PortText() + " --local-port 0";
    auto run = std::async(std::launch::async, [&] {
        // The 8 s watch runs in another thread.
        return RunApart("why --resource 0x20001 " + engine + " --watch-seconds 8 --json", &out, &err);
    });
    // At 2.5 s the engine goes; the watch ends with 6 and, again, no answer on stdout.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    game.reset();  // the game quit
    EXPECT_EQ(run.get(), 6) << out << err;
    EXPECT_NE(err.find("the connection to the engine was lost"), std::string::npos) << err;
    EXPECT_TRUE(out.empty()) << out;
}

// A capture without the polled lists (an earlier Quorvel's) cannot say whether its
// voices were heard: the verdict is unknown, and named. --at answers at a moment of
// the capture's day, from what came up to it, and a moment outside it is refused
// with its span.
TEST_F(Cli, ACaptureWithoutPollsLeavesTheVerdictUnknown) {
    const std::int64_t t = 1'765'000'000'000;
    // Version 1 has no last header text, so it is left empty here and dropped by pop_back below.
    std::string v1 = EncodeCaptureHeader({t, "22.2.1", "127.0.0.1", 12987, ""});
    v1[8] = 1;
    v1.pop_back();
    EncodeCaptureSync(v1, t, 0);
    std::int64_t previous = t;
    // Four turns, at t+100, t+1100, t+2100 and t+3100; each writes an event and then a resource
    // record at the same time.
    for (std::int64_t ms = t + 100; ms < t + 4000; ms += 1000) {
        SCaptureRecord event, resource;
        event.llTimeMs = ms;
        event.values = {0x20001, 1, 0x15, 1, 1};
        resource.eKind = CAPTURE_RESOURCE;
        resource.llTimeMs = ms;
        resource.values = {0x20001, 4, -3 * 65536};
        // The event is written against the time of the previous turn's records, and the resource
        // against the event just before it.
        EncodeCaptureRecord(v1, event, previous);
        EncodeCaptureRecord(v1, resource, ms);
        previous = ms;
    }
    const fs::path capture = home / "v1.qvc";
    { std::ofstream(capture, std::ios::binary) << v1; }
    const std::string lcb = " --lcb '" QUORVEL_SOURCE_DIR "/sim/sample.lcb'";
    std::string out, err;
    // A capture without polls cannot decide; the unknown verdict ends with 14.
    ASSERT_EQ(RunApart("capture why '" + capture.string() + "' --resource 'Steps gravel'" + lcb, &out, &err), 14) << err;
    EXPECT_EQ(out.rfind("Steps gravel (resource 0X20001, event 0X20001): unknown: the voice list is not polled\n", 0), 0u)
        << out;
    // The event step is ok: four firings of 0x20001, as the loop wrote.
    EXPECT_NE(out.find("\nevent     ok       " + LocalClockText(t + 3000, true) + "  fired 4 times in 10 s by 0x00000001"),
              std::string::npos)
        << out;
    // The voice step names why it is unknown, with a dash for its time.
    EXPECT_NE(out.find("\nvoice     unknown  -             the voice list is not polled\n"), std::string::npos) << out;

    // At a moment of its second second, what came later is left out.
    ASSERT_EQ(RunApart("capture why '" + capture.string() + "' --event 0x20001 --json --at " +
                           LocalClockText(t + 1500, true),
                       &out, &err), 14) << err;
    EXPECT_EQ(ReadWhy(out).verdict, "unknown");
    // Without --lcb the subject's name is an empty string.
    EXPECT_NE(out.find("\"subject\":{\"event\":131073,\"name\":\"\"}"), std::string::npos) << "no name without --lcb: " << out;
    EXPECT_NE(out.find("\"text\":\"fired 2 times in 10 s by 0x00000001, last at " + LocalClockText(t + 1000, true) + "\""),
              std::string::npos)
        << out;

    // The capture's start, before its first record at t+100, lies outside the span t+100 to t+3100
    // and is refused with 2.
    const std::string early = LocalClockText(t, false);
    ASSERT_EQ(RunApart("capture why '" + capture.string() + "' --event 0x20001 --at " + early, &out, &err), 2);
    EXPECT_NE(err.find("--at: not a time within the capture (" + LocalClockText(t + 100, true) + " to " +
                       LocalClockText(t + 3100, true) + "): " + early),
              std::string::npos)
        << err;
    // A refused --at prints nothing on stdout.
    EXPECT_TRUE(out.empty()) << out;
}

TEST_F(Cli, NorvsimWritesTheLargeProjectItPlays) {
    const fs::path lcb = home / "large.lcb";
    const auto norvsim = [&](const std::string& arguments) {
        // norvsim's output is thrown away; only whether the status is zero is checked.
        return std::system(("'" QUORVEL_NORVSIM "' " + arguments + " > /dev/null 2>&1").c_str());
    };
    // Three groups and ten resources, written as an editor project the link below opens.
    ASSERT_EQ(norvsim("--groups 3 --resources 10 --write-editor-project '" + lcb.string() + "'"), 0);
    CEditorLink link;
    ASSERT_EQ(link.Open(lcb.string()), 0) << link.LastError();
    std::string name;
    // Group 3 exists, named "Group 3".
    EXPECT_TRUE(link.GroupName(3, &name));
    EXPECT_EQ(name, "Group 3");
    // 0x10004 names the fourth resource of group 1. 0x20004 finds nothing, because group 2 holds
    // three.
    EXPECT_TRUE(link.ResourceName(0x10004, &name)) << "ten resources over three groups: 4, 3, 3";
    EXPECT_EQ(name, "Resource 1.4");
    // The return value is not checked here; on a miss the name must come back empty.
    link.ResourceName(0x20004, &name);
    EXPECT_EQ(name, "") << "no such resource";
    link.GroupName(4, &name);
    EXPECT_EQ(name, "") << "no such group";

    // Each refused: fewer resources than groups, too many resources, zero groups, a non-number,
    // too many groups.
    for (const char* bad : {"--groups 2 --resources 1", "--groups 1 --resources 70000", "--groups 0", "--resources x",
                            "--groups 70000"})
        EXPECT_NE(norvsim(std::string(bad) + " --write-editor-project '" + lcb.string() + "'"), 0) << bad;
}

TEST_F(Cli, SavesAPresetsVolumesIntoTheEditorsProjectAndNothingElse) {
    RunningSimulator simulator;
    const fs::path lcb = home / "sample.lcb";
    // A copy, so the source tree's file is never written.
    fs::copy_file(QUORVEL_SOURCE_DIR "/sim/sample.lcb", lcb);
    const auto read = [&] {
        std::ifstream in(lcb, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string original = read();
    const auto makeProject = [&](const fs::path& project, bool stranger) {
        // Both at -7 dB; the settings point the document at the copied file and set both its read
        // and write flags.
        SaveMixerProject(project, {0x20001u, 0x20002u}, -7.0f, [&](CQuorvelDoc& document, CResourceMixerPreset& preset) {
            document.Settings().SetLCBProjectFile(lcb.string());
            document.Settings().SetReadFromCueforge(1);
            document.Settings().SetWriteToCueforge(1);
            // A stranger project also holds 0x90001, which the editor's project lacks.
            if (!stranger) return;
            SMixerResource resource;
            resource.ulResourceId = 0x90001;
            resource.csResourceName = "Stranger";
            preset.AddResource(preset.LineAt(0), resource);
        });
    };
    const std::string engine = "--address 127.0.0.1 --port " + std::to_string(simulator.Port()) + " --local-port 0";
    std::string out;
    makeProject(home / "stranger.qvl", true);
    // A preset with a resource the editor's project lacks ends with 11 and names it with its id.
    EXPECT_EQ(Run("connect " + engine + " --project '" + (home / "stranger.qvl").string() + "' --mix --save-to-editor --for-seconds 1",
                  &out),
              11);
    EXPECT_NE(out.find("Stranger (0X90001)"), std::string::npos) << out;
    // Nothing is written when one resource cannot be saved.
    EXPECT_EQ(read(), original) << "nothing written";

    makeProject(home / "good.qvl", false);
    EXPECT_EQ(Run("connect " + engine + " --project '" + (home / "good.qvl").string() + "' --mix --save-to-editor --for-seconds 1",
                  &out),
              0);
    // The save is reported with the preset's name.
    EXPECT_NE(out.find("Save Preset (New Mixer) in Cueforge ... DONE"), std::string::npos) << out;
    std::string expected = original;
    for (const char* name : {"Steps gravel", "Steps wood"}) {
        // Each name's first volume attribute after it is replaced. `volume="` is 8 characters, and
        // -458752 is -7 × 65536.
        const std::size_t at = expected.find("volume=\"", expected.find(name));
        expected.replace(at + 8, expected.find('"', at + 8) - at - 8, "-458752");
    }
    // The whole file is compared, so any other change fails.
    EXPECT_EQ(read(), expected) << "only the two volumes changed";
    // --save-to-editor without a project and --mix ends with 2.
    EXPECT_EQ(Run("connect " + engine + " --save-to-editor"), 2);
}

TEST_F(Cli, RecordsCarryTheNamesOfTheEditorsProject) {
    RunningSimulator simulator;
    const std::string engine = "--address 127.0.0.1 --port " + std::to_string(simulator.Port()) + " --local-port 0";
    const std::string lcb = QUORVEL_SOURCE_DIR "/sim/sample.lcb";
    std::string out;
    // With --lcb, each record carries names from the editor project.
    EXPECT_EQ(Run("connect " + engine + " --lcb '" + lcb + "' --for-seconds 2 --log events,resources,loading --json",
                  &out),
              0);
    // Names from the sample project: two words, the first capitalised.
    EXPECT_TRUE(std::regex_search(out, std::regex("\"eventName\":\"[A-Z][a-z]+ [a-z]+\",\"groupName\":\"[A-Z][a-z]+\"")))
        << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("\"resourceName\":\"[A-Z][a-z]+ [a-z]+\"")));
    EXPECT_NE(out.find("\"resourceId\":131073,"), std::string::npos);
    // 0x20001's names as the sample project gives them.
    EXPECT_NE(out.find("\"resourceName\":\"Steps gravel\",\"groupName\":\"Footsteps\""), std::string::npos) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("\"kind\":\"loading\".*\"objectName\":\"[A-Z]")));
    // Without a project of the editor the keys are there, empty.
    EXPECT_EQ(Run("connect " + engine + " --for-seconds 1 --log events --json", &out), 0);
    EXPECT_NE(out.find("\"eventName\":\"\",\"groupName\":\"\""), std::string::npos) << out;
    // A file that is no LCB file is refused with its reason.
    EXPECT_EQ(Run("connect " + engine + " --lcb '" + QUORVEL_CLI + "' --for-seconds 1", &out), 8);
    EXPECT_NE(out.find("cannot open the LCB file: "), std::string::npos) << out;
    EXPECT_NE(out.find("not an XML file"), std::string::npos) << out;
}

TEST_F(Cli, TakesThePortAndTheColumnsFromAProject) {
    RunningSimulator simulator;
    const fs::path project = home / "session.qvl";
    {
        CKeyStore store((home / "store.xml").string());
        CQuorvelDoc document(store);
        ASSERT_TRUE(document.OnNewDocument());
        // The connect below gives no --local-port, so this value from the project is the one used;
        // project show prints it.
        document.Settings().SetLocalPort(0);  // let the system choose
        auto* events = document.ViewerDoc<CEventLoggerViewerDoc>(1);
        // Three of the event viewer's columns with their widths; the others are hidden.
        events->Columns().SaveLayout({{EVENT_COLUMN_TIME, 70}, {EVENT_COLUMN_TYPE, 90}, {EVENT_COLUMN_ID, 80}});
        ASSERT_TRUE(document.OnSaveDocument(project.string()));
    }
    std::string out;
    EXPECT_EQ(Run("connect --address 127.0.0.1 --port " + std::to_string(simulator.Port()) + " --project '" +
                      project.string() + "' --for-seconds 1.5 --log events", &out), 0);
    // The header shows just those three columns, spaced by their widths.
    EXPECT_NE(out.find("event     Time        Event type    Event Id\n"), std::string::npos) << out;
    // Event name is one of the hidden columns.
    EXPECT_EQ(out.find("Event name"), std::string::npos);
    std::string shown;
    EXPECT_EQ(Run("project show '" + project.string() + "'", &shown), 0);
    EXPECT_NE(shown.find("local port 0\n"), std::string::npos) << shown;
    // Three of nine columns are shown and no filters are set.
    EXPECT_NE(shown.find("viewer 1: 3 of 9 columns shown, 0 filter(s)"), std::string::npos) << shown;
    // The converted copy must show exactly as the source.
    EXPECT_EQ(Run("project convert '" + project.string() + "' '" + (home / "copy.qvl").string() + "'"), 0);
    EXPECT_EQ(Run("project show '" + (home / "copy.qvl").string() + "'", &out), 0);
    EXPECT_EQ(out, shown);
    // project show without a file is bad usage.
    EXPECT_EQ(Run("project show"), 2);
    { std::ofstream(home / "broken.qvl") << "<QUORVEL_CONFIG><Main>"; }
    EXPECT_EQ(Run("connect --project '" + (home / "broken.qvl").string() + "'", &out), 8);
    EXPECT_NE(out.find("Invalid Quorvel file."), std::string::npos) << out;
}

// An engine on another machine calls back the address it is told: that must be the
// address it sees the tool at (the local end of the connection that reaches it),
// not a name looked up, which here is a loopback address. A private network
// namespace, made for the test, gives the machine a second address; nothing leaves it.
TEST_F(Cli, TheEngineIsToldTheAddressItSeesTheToolAt) {
    // Skipped unless run as root on a system where unshare -n works.
    if (::geteuid() != 0 || std::system("unshare -n true > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "a private network namespace needs root";
    const fs::path log = home / "norvsim.log";
    const fs::path script = home / "in-namespace.sh";
    {
        std::ofstream out(script);
        out << "ip link set lo up && ip addr add 10.77.0.1/32 dev lo || exit 90\n"
            << StartNorvsimLines("--verbose --duration 20", log.string())
            << "XDG_CONFIG_HOME='" << (home / "config").string() << "' '" QUORVEL_CLI "' connect --address 10.77.0.1"
            << " --port $port --local-port 0 --log events --for-seconds 1 > '" << (home / "out").string() << "' 2>&1\n"
            << "status=$?\n"
            << "kill -INT $sim; wait $sim\n"
            << "exit $status\n";
    }
    // unshare -n runs the script in a network namespace of its own, which disappears with it.
    const int status = std::system(("unshare -n sh '" + script.string() + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "quorvel-cli connected inside the namespace";
    std::ifstream in(log);
    const std::string traced{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The address norvsim was told, followed by a space, must be 10.77.0.1.
    EXPECT_NE(traced.find("INorvMonitorManager.SetQuorvelAddress 10.77.0.1 "), std::string::npos) << traced;
    // No address starting with 127. may be told.
    EXPECT_EQ(traced.find("SetQuorvelAddress 127."), std::string::npos) << "never a loopback address";
}

TEST_F(Cli, AnEngineThatNeverAnswersEndsTheAttemptWithOneLine) {
    CSilentListener silent;
    std::string out;
    // The engine never answers within the 0.5 s timeout; the attempt ends with 4.
    EXPECT_EQ(Run("connect --address 127.0.0.1 --port " + silent.PortText() + " --local-port 0 --connect-timeout 0.5",
                  &out),
              4);
    // A single line of output, naming the timeout.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("did not answer within 0.5 s"), std::string::npos) << out;
    // A negative timeout is bad usage.
    EXPECT_EQ(Run("connect --address 127.0.0.1 --port 1 --connect-timeout -3"), 2);
}

TEST_F(Cli, AnInterruptEndsAConnectionAttempt) {
    CSilentListener silent;
    // exec makes the shell replace itself with the tool, so the forked pid is the tool's and
    // SIGTERM reaches it rather than sh.
    const std::string command = "XDG_CONFIG_HOME='" + (home / "config").string() + "' exec '" QUORVEL_CLI "' connect" +
                                " --address 127.0.0.1 --port " + silent.PortText() + " --local-port 0 > '" +
                                (home / "out").string() + "' 2>&1";
    // fork and exec rather than std::system, so the test holds the pid to signal.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        // If exec fails the child ends at once with 127; _Exit runs no cleanup of the test's
        // state.
        std::_Exit(127);
    }
    // Half a second into the attempt, which never gets an answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(child, SIGTERM);
    int status = 0;
    pid_t ended = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Polls for the child's end every 10 ms, for at most 3 s.
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A child still running is killed and reaped so none is left behind. ended stays 0, so the
    // assertion below fails.
    if (ended == 0) ::kill(child, SIGKILL), ::waitpid(child, &status, 0);
    ASSERT_EQ(ended, child) << "it ended on SIGTERM";
    ASSERT_TRUE(WIFEXITED(status));
    // SIGTERM ends the attempt with a normal exit of 4, the code of a failed connection.
    EXPECT_EQ(WEXITSTATUS(status), 4);
}

// A game stopped at a breakpoint for half a minute keeps its connection: once it
// runs again its notifications flow without a reconnect.
TEST_F(Cli, APausedEngineKeepsItsConnection) {
    const std::string out = (home / "out").string(), err = (home / "err").string();
    // The script: norvsim at 20 events a second, the tool in the background for 38 s, then 3 s
    // connected and 30 s with norvsim stopped. At the pause's end the output's line count is
    // saved, norvsim is continued, and the script waits for the tool.
    const std::string script =
        StartNorvsimLines("--event-rate 20", (home / "sim.log").string()) +
        "XDG_CONFIG_HOME='" + (home / "config").string() + "' '" QUORVEL_CLI "' connect --address 127.0.0.1"
        " --port $port --local-port 0 --log events --json --for-seconds 38 > '" + out + "' 2> '" + err + "' & cli=$!\n"
        "sleep 3\n"
        "kill -STOP $sim; sleep 30; wc -l < '" + out + "' > '" + out + ".paused'; kill -CONT $sim\n"
        "wait $cli; status=$?\n"
        "kill -INT $sim; wait $sim\n"
        "exit $status\n";
    { std::ofstream(home / "pause.sh") << script; }
    // The script's status is the tool's status.
    const int status = std::system(("sh '" + (home / "pause.sh").string() + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    std::ifstream errors(err);
    const std::string said{std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>()};
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    // No "lost" message: the pause alone must not end the connection.
    EXPECT_EQ(said.find("lost"), std::string::npos) << said;
    std::size_t paused = 0, total = 0;
    // The line count saved at the end of the pause.
    std::ifstream(out + ".paused") >> paused;
    std::ifstream lines(out);
    for (std::string line; std::getline(lines, line);) ++total;
    EXPECT_GT(paused, 0u) << "events before the pause";
    // After the pause some 5 s remain at 20 events a second, so more than 20 new lines are
    // expected.
    EXPECT_GT(total, paused + 20) << "events flow again after it";
}

// A host that vanishes (powered off, unplugged) sends no FIN and acknowledges
// nothing more: the tool says the connection is lost within 20 s rather than
// waiting for ever. Both ends run in a private network namespace made for the
// test, whose loopback is set down under the connected tool.
TEST_F(Cli, AHostThatVanishesIsLostWithinTwentySeconds) {
    if (::geteuid() != 0 || std::system("unshare -n true > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "a private network namespace needs root";
    // elapsed receives the ms from lo going down to the tool's end.
    const std::string err = (home / "err").string(), elapsed = (home / "elapsed").string();
    {
        std::ofstream out(home / "vanish.sh");
        // Inside the namespace: lo up, norvsim and the tool started, then lo set down 2 s later.
        // The script waits for the tool, writes the elapsed ms worked out from date's nanoseconds,
        // and kills norvsim.
        out << "ip link set lo up || exit 90\n"
            << StartNorvsimLines("--event-rate 20", (home / "sim.log").string())
            << "XDG_CONFIG_HOME='" << (home / "config").string() << "' '" QUORVEL_CLI "' connect --address 127.0.0.1"
            << " --port $port --local-port 0 --log events --for-seconds 60 > /dev/null 2> '" << err << "' & cli=$!\n"
            << "sleep 2\n"
            << "start=$(date +%s%N)\n"
            << "ip link set lo down\n"
            << "wait $cli; status=$?\n"
            << "echo $(( ($(date +%s%N) - start) / 1000000 )) > '" << elapsed << "'\n"
            << "kill -KILL $sim; wait $sim\n"
            << "exit $status\n";
    }
    const int status = std::system(("unshare -n sh '" + (home / "vanish.sh").string() + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    std::ifstream errors(err);
    const std::string said{std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>()};
    // A lost connection ends with 6 and says so on stderr.
    EXPECT_EQ(WEXITSTATUS(status), 6) << said;
    EXPECT_NE(said.find("the connection to the engine was lost"), std::string::npos) << said;
    long ms = -1;
    std::ifstream(elapsed) >> ms;
    EXPECT_GT(ms, 0);
    // Under 20000 ms from lo going down to the tool's end.
    EXPECT_LT(ms, 20000) << "ms from the host vanishing to the tool's end";
}

// Runs body in a child process inside a private network namespace of its own, lo
// up and these addresses added to it; the child's exit code.
int InPrivateNetwork(const std::vector<std::string>& addresses, const std::function<int()>& body) {
    // The fork keeps the test process in its own network; only the child enters the new namespace.
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        // 90: the namespace could not be made.
        if (::unshare(CLONE_NEWNET) != 0) std::_Exit(90);
        std::string setup = "ip link set lo up";
        for (const std::string& address : addresses) setup += " && ip addr add " + address + "/32 dev lo";
        // 91: lo or an address could not be set up.
        if (std::system(setup.c_str()) != 0) std::_Exit(91);
        // body's result is the child's exit code, so only 0 to 255 gets through. _Exit runs no
        // static destructors or atexit handlers in the child.
        std::_Exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // -1 for a child ended by a signal; also returned above when fork fails.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// How long until a connection from one address to another is closed by the far
// end, in ms; -1 when it stays open for the whole wait. It sends a frame first.
long MsUntilClosed(const char* from, const char* to, int port, int waitMs) {
    // The socket closes when s or the connection holding it is destroyed.
    CRpcSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in local{}, peer{};
    local.sin_family = peer.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    ::inet_pton(AF_INET, to, &peer.sin_addr);
    peer.sin_port = htons(static_cast<std::uint16_t>(port));
    // Binding to from makes the far end see the connection come from that address. A failed bind
    // or connect gives -2.
    if (::bind(s.Fd(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(s.Fd(), reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0)
        return -2;
    // The connection takes over the socket.
    RawConnection c(std::move(s));
    c.Send(Frame(0xF0000002u, Bytes(32, 0)));  // a ping, which an admitted peer would answer
    const auto start = std::chrono::steady_clock::now();
    // -1 when the far end keeps the connection open for all of waitMs.
    if (!c.WaitClosed(waitMs)) return -1;
    // The ms from the frame sent to the close seen.
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// Nobody but the engine may call the tool's objects: a process on another address
// that reaches the callback port is sent away at once, and said once per address,
// while the engine's notifications keep arriving. The setting widens it.
TEST_F(Cli, OnlyTheEngineReachesTheCallbackPortUnlessWidened) {
    if (::geteuid() != 0 || std::system("unshare -n true > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "a private network namespace needs root";
    struct Case {
        std::string option;
        bool refused;
    };
    // n gives each case its own folder.
    int n = 0;
    for (const Case& c : {Case{"", true}, Case{"--accept-callbacks-from 10.77.0.2", false},
                          Case{"--accept-callbacks-from any", false}}) {
        const fs::path dir = home / ("case" + std::to_string(n++));
        fs::create_directories(dir);
        const std::string out = (dir / "out").string(), err = (dir / "err").string(), facts = (dir / "facts").string();
        const int code = InPrivateNetwork({"10.77.0.1", "10.77.0.2"}, [&] {
            // The tool is started from the same script, where $port is known.
            std::system((StartNorvsimLines("--event-rate 40", (dir / "sim.log").string()) + "echo $sim > '" +
                         (dir / "sim.pid").string() + "'\n" +
                         "(XDG_CONFIG_HOME='" + (home / "config").string() + "' '" QUORVEL_CLI "' connect --address 10.77.0.1"
                         " --port $port --local-port 13781 --log events --json --for-seconds 5 " + c.option + " > '" + out +
                         "' 2> '" + err + "'; echo $? > '" + (dir / "status").string() + "') &").c_str());
            const auto lines = [&] {
                std::ifstream in(out);
                return std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n');
            };
            // Connected and notified, however long a loaded machine takes to get there.
            for (int i = 0; i < 200 && lines() <= 10; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const long before = lines();
            // Two attempts from the same address: both must be closed, and the refusal said once.
            const long first = MsUntilClosed("10.77.0.2", "10.77.0.1", 13781, 1500);
            const long second = MsUntilClosed("10.77.0.2", "10.77.0.1", 13781, 1500);
            // Waits up to 10 s for the 5 s session to end and write its status.
            for (int i = 0; i < 100 && !fs::exists(dir / "status"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // norvsim's pid, saved in sim.pid, is the only handle to end it.
            std::system(("kill -KILL $(cat '" + (dir / "sim.pid").string() + "')").c_str());
            // Only an exit code comes back from the child, so the numbers go through the facts
            // file.
            std::ofstream(facts) << before << " " << lines() << " " << first << " " << second;
            return 0;
        });
        ASSERT_EQ(code, 0) << c.option;
        long before = 0, after = 0, first = 0, second = 0;
        std::ifstream(facts) >> before >> after >> first >> second;
        int status = -1;
        std::ifstream(dir / "status") >> status;
        std::ifstream errors(err);
        const std::string said{std::istreambuf_iterator<char>(errors), std::istreambuf_iterator<char>()};
        EXPECT_EQ(status, 0) << c.option << said;
        EXPECT_GT(before, 10) << c.option << ": the engine's notifications arrived";
        // The notifications went on arriving while the stranger was dealt with.
        EXPECT_GT(after, before + 10) << c.option << ": and kept arriving";
        const std::string refusal = "refused a connection to the callback port from 10.77.0.2";
        if (c.refused) {
            EXPECT_GE(first, 0) << "closed";
            EXPECT_LT(first, 1000) << "within a second";
            EXPECT_GE(second, 0);
            EXPECT_LT(second, 1000);
            const std::size_t at = said.find(refusal);
            EXPECT_NE(at, std::string::npos) << said;
            // Searching from just after the first refusal finds no second one.
            EXPECT_EQ(said.find(refusal, at + 1), std::string::npos) << "said once per address: " << said;
        } else {
            // Admitted: still open after 1500 ms, so -1.
            EXPECT_EQ(first, -1) << c.option << ": admitted and kept open";
            EXPECT_EQ(said.find(refusal), std::string::npos) << said;
        }
    }
    // Neither a partial address nor a word other than "any" is taken.
    EXPECT_EQ(Run("connect --address 127.0.0.1 --port 1 --accept-callbacks-from 10.0.0"), 2);
    EXPECT_EQ(Run("connect --address 127.0.0.1 --port 1 --accept-callbacks-from nobody"), 2);
}

// The breach lines of standard output, each parsed as JSON; the other lines left out.
std::vector<CJsonValue> BreachLines(const std::string& out) {
    std::vector<CJsonValue> breaches;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("{\"kind\":\"breach\"", 0) != 0) continue;
        CJsonValue value;
        SJsonError error;
        // A failed parse records a failure here; the value is still added.
        EXPECT_TRUE(ParseJson(line, value, error)) << line << ": " << error.expected << " expected";
        breaches.push_back(std::move(value));
    }
    return breaches;
}

// A budget norvsim's voices break ends connect with 12 and a line as the breach
// starts and as it ends, and so does capture check over the capture of the same run;
// a generous budget, its names the editor project's, passes both ways.
TEST_F(Cli, ABudgetTheEngineBreaksEndsWith12LiveAndOverItsCapture) {
    RunningSimulator simulator;
    const std::string engine = "--address 127.0.0.1 --port " + std::to_string(simulator.Port()) + " --local-port 0";
    const std::string lcb = " --lcb '" QUORVEL_SOURCE_DIR "/sim/sample.lcb'";
    const fs::path tight = home / "tight.json", generous = home / "generous.json", capture = home / "budget.qvc";
    // The temporary stream closes at the end of the statement, so the file is whole before the
    // tool reads it.
    std::ofstream(tight) << R"({"version": 1, "maxVoicesAudible": 0})";
    std::ofstream(generous) << R"({"version": 1, "maxVoicesAudible": 100000, "maxEventsPerSecond": 100000,
        "events": {"Step gravel": {"maxPerSecond": 100000}}, "forbiddenEvents": ["Debug beep"],
        "loads": {"Sound bank 1": {"maxPerMinute": 100000}, "Theme combat": {"maxPerMinute": 100000}}})";
    // The forbidden event is no event of the project: a name of the budget that it lacks
    // is refused; an id is taken as written.
    std::string out, err;
    // The budget names an event the project lacks, so connect ends with 2 before connecting; the
    // message gives file, line and column.
    EXPECT_EQ(RunApart("connect " + engine + lcb + " --budget '" + generous.string() + "'", &out, &err), 2);
    EXPECT_NE(err.find("generous.json:2:82: no event \"Debug beep\" in the editor project"), std::string::npos) << err;
    EXPECT_EQ(err.find("connected"), std::string::npos) << err;
    // The same budget with the forbidden event given by id, which is taken without looking it up.
    std::ofstream(generous) << R"({"version": 1, "maxVoicesAudible": 100000, "maxEventsPerSecond": 100000,
        "events": {"Step gravel": {"maxPerSecond": 100000}}, "forbiddenEvents": ["0x00090009"],
        "loads": {"Sound bank 1": {"maxPerMinute": 100000}, "Theme combat": {"maxPerMinute": 100000}}})";

    // No audible voice allowed, so the first audible voice breaks the budget and connect ends with
    // 12; the capture records the same run.
    ASSERT_EQ(RunApart("connect " + engine + lcb + " --for-seconds 3 --log events --json --budget '" + tight.string() +
                           "' --capture '" + capture.string() + "'", &out, &err), 12) << err;
    const auto check = [](const std::vector<CJsonValue>& breaches, const std::string& out) {
        // The ASSERT inside the lambda returns from the lambda only.
        ASSERT_EQ(breaches.size(), 2u) << "once as it starts, once as it ends:\n" << out;
        for (const CJsonValue& b : breaches) {
            EXPECT_EQ(b.Find("rule")->String(), "maxVoicesAudible");
            EXPECT_GT(b.Find("value")->Int64().value_or(0), 0);
            EXPECT_EQ(b.Find("limit")->Int64(), 0);
            EXPECT_TRUE(std::regex_match(b.Find("start")->String(), std::regex(R"(\d\d:\d\d:\d\d\.\d{3})")));
        }
        // The first breach line has no end yet; the second carries an end and the same start.
        EXPECT_EQ(breaches[0].Find("end"), nullptr) << "no end yet";
        ASSERT_NE(breaches[1].Find("end"), nullptr);
        EXPECT_EQ(breaches[1].Find("start")->String(), breaches[0].Find("start")->String());
    };
    check(BreachLines(out), out);
    EXPECT_NE(out.find("{\"kind\":\"event\""), std::string::npos) << "the events printed as asked";
    // The generous budget holds: exit 0 and no breach line.
    EXPECT_EQ(RunApart("connect " + engine + lcb + " --for-seconds 2 --budget '" + generous.string() + "'", &out, &err), 0)
        << err;
    EXPECT_EQ(out.find("breach"), std::string::npos) << out;

    // capture check over the same capture finds the same breach, with its summary on stderr in
    // JSON mode.
    ASSERT_EQ(RunApart("capture check '" + capture.string() + "' --budget '" + tight.string() + "' --json", &out, &err), 12)
        << err;
    check(BreachLines(out), out);
    EXPECT_TRUE(std::regex_search(err, std::regex("checked \\d+ record\\(s\\): 1 breach\\(es\\)"))) << err;
    // In text mode, with the budget's names resolved through --lcb, the summary "within budget" is
    // stdout's only line.
    ASSERT_EQ(RunApart("capture check '" + capture.string() + "'" + lcb + " --budget '" + generous.string() + "'", &out, &err), 0)
        << err;
    EXPECT_TRUE(std::regex_match(out, std::regex("checked \\d+ record\\(s\\): within budget\n"))) << out;
    // The same text lines for a person.
    ASSERT_EQ(Run("capture check '" + capture.string() + "' --budget '" + tight.string() + "'", &out), 12);
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(breach maxVoicesAudible from \S+ to \S+ value \d+ limit 0\n)"))) << out;
}

// A faulty budget is refused with its place before anything connects or any capture
// is read: the engine's port is never asked and a file that is no capture is not opened.
TEST_F(Cli, AFaultyBudgetIsRefusedBeforeAnythingConnects) {
    // Never accepting, it shows below whether anything tried to connect.
    RawListener nobody;  // listens, and never accepts
    const std::string engine = "--address 127.0.0.1 --port " + std::to_string(nobody.Port()) + " --local-port 0";
    const std::string lcb = " --lcb '" QUORVEL_SOURCE_DIR "/sim/sample.lcb'";
    const fs::path notCapture = home / "not.qvc";
    std::ofstream(notCapture) << "no capture";
    struct Case {
        const char* budget;
        const char* said;
    };
    // Each budget and the words of its refusal, with file, line and column where the parser gives
    // them.
    for (const Case& c : {Case{R"({"version": 1, "maxVoices": 3})",
                               "budget.json:1:16: unknown key \"maxVoices\" (did you mean \"maxVoicesAudible\"?)"},
                          Case{R"({"version": 1, "maxVoicesAudible": "3"})", "maxVoicesAudible: a whole number"},
                          Case{R"({"version": 1, "events": {"Step gravle": {"maxPerSecond": 3}}})",
                               "budget.json:1:27: no event \"Step gravle\" in the editor project"},
                          Case{R"({"version": 1, "loads": {"Sound bank 9": {"maxPerMinute": 3}}})",
                               "no bank or resource \"Sound bank 9\""}}) {
        std::ofstream(home / "budget.json") << c.budget;
        const std::string budget = " --budget '" + (home / "budget.json").string() + "'";
        std::string out, err;
        EXPECT_EQ(RunApart("connect " + engine + lcb + budget, &out, &err), 2) << c.budget;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
        // capture check refuses the budget before opening not.qvc, so it ends with 2 rather than
        // 8.
        EXPECT_EQ(RunApart("capture check '" + notCapture.string() + "'" + lcb + budget, &out, &err), 2) << c.budget;
        EXPECT_NE(err.find(c.said), std::string::npos) << err;
    }
    // No connection waits on the listener after 100 ms, so no run reached the engine.
    EXPECT_FALSE(nobody.Accept(100).IsValid()) << "nothing connected";
    std::string out;
    // Without --budget, capture check ends with 2 and shows its usage.
    EXPECT_EQ(Run("capture check '" + notCapture.string() + "'", &out), 2);
    EXPECT_NE(out.find("--budget FILE"), std::string::npos) << out;
    // A missing budget file is a file error, 8.
    EXPECT_EQ(Run("capture check '" + notCapture.string() + "' --budget '" + (home / "none.json").string() + "'", &out), 8);
    std::ofstream(home / "budget.json") << R"({"version": 1})";
    // A valid budget passes, and then the file that is no capture gives 8.
    EXPECT_EQ(Run("capture check '" + notCapture.string() + "' --budget '" + (home / "budget.json").string() + "'", &out), 8)
        << "a sound budget, and a file that is no capture";
}


// With --save-on-breach, each breach as it starts has the last minutes kept in
// memory written to the folder as a capture named after the rule and the time,
// said on a line of its own; capture show reads each whole, the voices that broke
// the budget in it, and the event that broke the events' rule. Two rules broken at
// once give a capture each, one saved while the other waits.
TEST_F(Cli, ABreachSavesTheLastMinutesAsACaptureInTheFolder) {
    RunningSimulator simulator;
    const std::string engine = "--address 127.0.0.1 --port " + std::to_string(simulator.Port()) + " --local-port 0";
    const fs::path budget = home / "tight.json", saves = home / "saves";
    struct Case {
        bool json;
        const char* budget;
        std::set<std::string> rules;
    };
    // One rule broken, then two at once, which must give a capture each.
    const Case cases[] = {
        {true, R"({"version": 1, "maxVoicesAudible": 0})", {"maxVoicesAudible"}},
        {false, R"({"version": 1, "maxVoicesAudible": 0, "maxEventsPerSecond": 0})", {"maxVoicesAudible", "maxEventsPerSecond"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.budget);
        std::ofstream(budget) << c.budget;
        // An empty folder per case, so only this run's captures are counted.
        fs::remove_all(saves);
        fs::create_directories(saves);
        std::string out, err;
        // A one-minute ring over a 3 s session; the breach ends the run with 12.
        ASSERT_EQ(RunApart("connect " + engine + " --for-seconds 3 --log events" + (c.json ? " --json" : "") +
                               " --budget '" + budget.string() + "' --ring-minutes 1 --save-on-breach '" + saves.string() + "'",
                           &out, &err), 12) << err;
        std::map<std::string, std::vector<fs::path>> byRule;
        for (const auto& entry : fs::directory_iterator(saves)) {
            std::smatch name;
            const std::string file = entry.path().filename().string();
            // Only finished capture names may be in the folder, so a half-written or temporary
            // file fails.
            ASSERT_TRUE(std::regex_match(file, name, std::regex(R"((\w+)-\d{8}-\d{6}\.\d{3}(-\d+)?\.qvc)")))
                << "nothing but the captures, none half written: " << file;
            byRule[name[1]].push_back(entry.path());
        }
        std::set<std::string> rules;
        for (const auto& [rule, files] : byRule) rules.insert(rule);
        EXPECT_EQ(rules, c.rules) << out;
        // One voices breach gives exactly one capture.
        ASSERT_EQ(byRule["maxVoicesAudible"].size(), 1u) << "one breach, one capture:\n" << out;
        for (const auto& [rule, files] : byRule)
            for (const fs::path& saved : files) {
                // The line expected for each saved file, in the case's format.
                const std::string line = c.json ? "{\"kind\":\"saved\",\"path\":\"" + saved.string() + "\",\"rule\":\"" + rule + "\"}\n"
                                                : "saved " + rule + " to " + saved.string() + "\n";
                EXPECT_NE(out.find(line), std::string::npos) << line << out;
                std::string shown;
                ASSERT_EQ(RunApart("capture show '" + saved.string() + "'", &shown, &err), 0) << err;
                // The capture is read to the end with its count of records.
                EXPECT_TRUE(std::regex_search(shown, std::regex(R"(\nread +\d+ record\(s\)\n)"))) << "nothing lost:\n" << shown;
                // The poll that broke the voices' rule went into the ring before the check.
                if (rule == "maxVoicesAudible") {
                    EXPECT_TRUE(std::regex_search(shown, std::regex(R"(\nvoices +[1-9]\d*\n)"))) << shown;
                }
                // The check hears an event before the ring does; the save waits for it.
                if (rule == "maxEventsPerSecond") {
                    EXPECT_TRUE(std::regex_search(shown, std::regex(R"(\nevents +[1-9]\d*\n)"))) << shown;
                }
            }
    }
}

// The ring's options are refused before anything connects: a length that is no
// whole number of minutes from 1, a folder that is none or cannot be written, and
// either without what would use it.
TEST_F(Cli, TheRingsOptionsAreRefusedBeforeAnythingConnects) {
    // Never accepting, it shows below whether anything tried to connect.
    RawListener nobody;  // listens, and never accepts
    const std::string engine = "--address 127.0.0.1 --port " + std::to_string(nobody.Port()) + " --local-port 0";
    const std::string budget = " --budget '" + (home / "budget.json").string() + "'";
    std::ofstream(home / "budget.json") << R"({"version": 1, "maxVoicesAudible": 0})";
    std::ofstream(home / "file") << "not a folder";
    const std::string dir = " --save-on-breach '" + home.string() + "'";
    struct Case {
        std::string arguments;
        std::string said;
    };
    // Each case is refused with 2 and the words given.
    const Case cases[] = {
        {budget + dir + " --ring-minutes 0", "--ring-minutes: not a whole number from 1"},
        {budget + dir + " --ring-minutes -2", "--ring-minutes: not a whole number from 1"},
        {budget + dir + " --ring-minutes five", "--ring-minutes: not a whole number from 1"},
        {budget + dir + " --ring-minutes 1.5", "--ring-minutes: not a whole number from 1"},
        {budget + " --ring-minutes 2", "--ring-minutes goes with --save-on-breach"},
        {dir, "--save-on-breach goes with --budget"},
        {budget + " --save-on-breach '" + (home / "none").string() + "'", (home / "none").string() + ": No such file or directory"},
        {budget + " --save-on-breach '" + (home / "file").string() + "'", (home / "file").string() + ": Not a directory"},
        {budget + " --save-on-breach ''", "--save-on-breach: needs a folder"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        // Each refusal goes to stderr, before any connection.
        EXPECT_EQ(RunApart("connect " + engine + c.arguments, &out, &err), 2) << c.arguments;
        EXPECT_NE(err.find(c.said), std::string::npos) << c.arguments << "\n" << err;
    }
    EXPECT_FALSE(nobody.Accept(100).IsValid()) << "nothing connected";
}

}  // namespace

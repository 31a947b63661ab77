// quorvel's command line answers --help, --version and wrong options without a
// display, as a program run from a terminal or a script must.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "base/Version.h"

namespace {

// Runs quorvel with no display at all; the exit code and what it printed.
int RunQuorvel(const std::string& arguments, std::string* output) {
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" QUORVEL_APP "' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    output->clear();
    char block[512];
    while (std::fgets(block, sizeof block, pipe)) *output += block;
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AppCommandLine, HelpVersionAndWrongOptionsNeedNoDisplay) {
    struct Case {
        const char* arguments;
        int code;
        const char* said;
    };
    const Case cases[] = {
        {"--help", 0, "Usage: quorvel [PROJECT.qvl]"},
        {"-h", 0, "--connect HOST[:PORT]"},
        {"--version", 0, "quorvel " QUORVEL_VERSION},
        {"--bogus", 2, "quorvel: unknown option or missing value: --bogus\nUsage: quorvel"},
        {"--connect", 2, "missing value: --connect"},
        {"a.qvl b.qvl", 2, "quorvel: one project at a time: b.qvl"},
        {"a.qvc b.qvl B.QVC", 2, "quorvel: one capture at a time: B.QVC"},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(RunQuorvel(c.arguments, &output), c.code) << c.arguments << ": " << output;
        EXPECT_NE(output.find(c.said), std::string::npos) << c.arguments << ": " << output;
    }
}

}  // namespace

// Opening an editor project (LCB file) of many resources: the time to parse and
// index it, and the cost of a name look-up through the editor link, as every
// logged record makes one.
//
// Usage: lcb_bench [--groups N] [--resources-per-group N] [--lookups N]

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "editor/EditorLink.h"

namespace {

// Returns the seconds elapsed since the given point, on the steady clock so that a change of the
// wall clock cannot skew a timing.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    int groups = 1000, perGroup = 100;
    long lookups = 1000000;
    // Arguments are read in pairs, a flag and then its value, so an unknown flag also skips its
    // value and a flag left without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--groups") groups = std::atoi(argv[i + 1]);
        else if (a == "--resources-per-group") perGroup = std::atoi(argv[i + 1]);
        else if (a == "--lookups") lookups = std::atol(argv[i + 1]);
    }
    // The process id in the file name keeps two runs at once from writing the same file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("lcb-bench-" + std::to_string(::getpid()) + ".lcb");
    {
        // The stream lives in its own block, so the file is closed and flushed before its size is
        // taken and before the link opens it.
        std::ofstream out(path);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CueforgeProject formatVersion=\"1\" name=\"bench\">\n";
        for (int g = 1; g <= groups; ++g) {
            out << "  <Group number=\"" << g << "\" name=\"Group " << g << "\">\n";
            for (int r = 1; r <= perGroup; ++r)
                out << "    <Resource number=\"" << r << "\" name=\"Resource " << g << "." << r
                    << "\" type=\"1\" volume=\"-65536\"/>\n";
            // Event ids put the group in the upper 16 bits and the event number in the lower:
            // group 3, event 5 gives 3 << 16 | 5 = 196613.
            for (int e = 1; e <= perGroup; ++e)
                out << "    <Event id=\"" << (g << 16 | e) << "\" name=\"Event " << g << "." << e << "\" type=\"1\"/>\n";
            out << "  </Group>\n";
        }
        out << "</CueforgeProject>\n";
    }
    const auto size = std::filesystem::file_size(path);

    CEditorLink link;
    auto start = std::chrono::steady_clock::now();
    if (link.Open(path.string()) != 0) {
        std::fprintf(stderr, "lcb_bench: %s\n", link.LastError().c_str());
        return 1;
    }
    const double open = Seconds(start);

    // A fixed seed gives every run the same sequence of ids, so timings compare between runs.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> group(1, groups), item(1, perGroup);
    std::string name;
    std::size_t found = 0;
    start = std::chrono::steady_clock::now();
    for (long i = 0; i < lookups; ++i) {
        // Ids take the same form as the file's event ids, a group from 1 to groups in the upper 16
        // bits and a number from 1 to perGroup in the lower.
        const std::uint32_t id = static_cast<std::uint32_t>(group(random)) << 16 | static_cast<std::uint32_t>(item(random));
        // Odd turns look up a resource name and even turns an event name. Only look-ups that
        // succeed and leave a non-empty name are counted.
        if (i % 2 ? link.ResourceName(id, &name) : link.EventName(id, &name)) found += !name.empty();
    }
    const double lookupSeconds = Seconds(start);
    std::filesystem::remove(path);

    std::printf("LCB file: %d groups, %d resources and %d events, %.1f MB\n", groups, groups * perGroup,
                groups * perGroup, static_cast<double>(size) / 1e6);
    std::printf("open (parse and index): %.3f s (target: under 1 s)\n", open);
    std::printf("name look-ups: %ld in %.3f s, %.3f us each (target: under 1 us), %zu named\n", lookups, lookupSeconds,
                lookupSeconds * 1e6 / static_cast<double>(lookups), found);
    return 0;
}

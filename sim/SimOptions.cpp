/*
 * Turns the simulator's command line into a SimOptions and supplies its help text. SimParseOptions
 * reads argv once, left to right. Each option either sets a flag or consumes the next argument,
 * which ParseNumber or ParseId checks before it is stored in the caller's options; fields no
 * option names keep the caller's values. The first bad or unknown argument stops parsing with a
 * message in *error. After the loop a missing group or resource count is derived from the other
 * one.
 */
#include "sim/SimOptions.h"

#include <charconv>
#include <cstring>

namespace {

// Accepts only a number that fills the whole text, because from_chars stops at the first character
// it cannot use. So "12x" leaves ptr short of end, and an empty text, a leading space or a leading
// '+' fail with an error code. For an unsigned T a minus sign fails, and a value too large for T
// gives result_out_of_range.
template <class T>
bool ParseNumber(const char* text, T* value) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, *value);
    return ec == std::errc() && ptr == end;
}

// An event's or a resource's id as the project writes it (0x00010001) or in decimal.
bool ParseId(const char* text, std::uint32_t* value) {
    // Either case of the prefix selects hex. "0x" with no digits fails the digits != end test, and
    // "0x1G" fails because ptr stops at 'G'. For "" the && stops before text[1] is read.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const char* digits = text + 2;
        const char* end = digits + std::strlen(digits);
        auto [ptr, ec] = std::from_chars(digits, end, *value, 16);
        return digits != end && ec == std::errc() && ptr == end;
    }
    // Without the prefix the text is decimal, so "65537" and "0x00010001" give the same id.
    return ParseNumber(text, value);
}

}  // namespace

const char* SimUsage() {
    return "Usage: norvsim [options]\n"
           "A simulated Norv engine that Quorvel can connect to.\n"
           "\n"
           "  --port N                     listen on TCP port N (default 12987; 0 picks a free port)\n"
           "  --version TEXT               the engine version reported to clients (default 22.2.1)\n"
           "  --seed N                     seed of the game (default 1); the same seed plays the same game\n"
           "  --event-rate N               sound events per second (default 5)\n"
           "  --load                       send each listener's notifications as fast as its link takes them\n"
           "  --duration SECONDS           stop after that long (default: run until interrupted)\n"
           "  --verbose                    print every call received, one line each\n"
           "  --groups N                   play a generated project of N groups (default: the sample project)\n"
           "  --resources M                with M resources in all, one play event each (default: 10 a group;\n"
           "                               alone, a group per 1000 resources)\n"
           "  --scene-size N               a propagation scene of N zones (default 4, at most 100000): the\n"
           "                               game's rooms, then rooms in rows to the east, an object for five\n"
           "  --objects N                  N sound objects walk through the rooms (default 5)\n"
           "  --loaded N                   N further sound banks loaded, 3 GiB in all, a percent of them\n"
           "                               changing every half second\n"
           "  --voices N                   N further voices, up to a tenth of them coming and going\n"
           "  --voice-limit N              at most N voices audible at once (1 to 100000); the lowest\n"
           "                               priorities beyond it turn virtual, of equals the newest\n"
           "  --beyond-hearing EVENT       the far object (id 0x00100000) fires play event EVENT once a\n"
           "                               second, and nothing else does: 52 m from the microphone, beyond\n"
           "                               its inaudible distance of 50 m, its voice virtual\n"
           "  --unloaded-resource RES      the data of resource RES is unloaded from the start and every\n"
           "                               start of it fails to load it (\"Load Failed\"); a play event\n"
           "                               of RES fires once a second\n"
           "  --write-editor-project FILE  write the editor project (LCB file) that the game plays and exit\n"
           "  --help, -h                   show this text\n";
}

// A repeated option keeps its last value. --help only sets *help and parsing goes on, so a later
// bad argument still returns false.
bool SimParseOptions(int argc, char** argv, SimOptions* options, bool* help, std::string* error) {
    *help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // The next argument is taken as the value whatever it looks like, so "--port --verbose"
        // reads "--verbose" as a port and fails.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // When the option is the last argument, need records "<name> needs <what>" and the caller
        // returns false at once.
        const auto need = [&](const char* what) {
            if (!value) *error = name + " needs " + what;
            return value != nullptr;
        };
        if (name == "--help" || name == "-h") {
            *help = true;
        } else if (name == "--load") {
            options->bLoad = true;
        } else if (name == "--verbose") {
            options->bVerbose = true;
        } else if (name == "--port") {
            if (!need("a port number")) return false;
            // lPort is signed, so "-1" parses and is then refused by the range check. 0 passes, as
            // the usage text allows.
            if (!ParseNumber(value, &options->lPort) || options->lPort < 0 || options->lPort > 65535) {
                *error = std::string("not a port number: ") + value;
                return false;
            }
            // i moves past the value only after the value was accepted.
            ++i;
        } else if (name == "--version") {
            if (!need("a version text")) return false;
            // strlen counts bytes, so the limit is 254 bytes, not 254 characters of a multibyte
            // text.
            if (std::strlen(value) > 254) {
                *error = "the version text is longer than 254 characters";
                return false;
            }
            options->csVersion = value;
            ++i;
        } else if (name == "--seed") {
            if (!need("a number")) return false;
            if (!ParseNumber(value, &options->ulSeed)) {
                *error = std::string("not a seed: ") + value;
                return false;
            }
            ++i;
        } else if (name == "--event-rate") {
            if (!need("a number of events per second")) return false;
            if (!ParseNumber(value, &options->rEventRate) || options->rEventRate < 0 || options->rEventRate > 100000) {
                *error = std::string("not an event rate between 0 and 100000: ") + value;
                return false;
            }
            ++i;
        } else if (name == "--duration") {
            if (!need("a number of seconds")) return false;
            double seconds = 0;
            // The 4e6 s bound keeps the millisecond count inside std::uint32_t: 4e9 ms is below
            // 2^32, about 4.29e9.
            if (!ParseNumber(value, &seconds) || seconds <= 0 || seconds > 4e6) {
                *error = std::string("not a duration in seconds: ") + value;
                return false;
            }
            // The conversion truncates: 1.5 gives 1500 ms and 2.0004 gives 2000 ms.
            options->ulDurationMs = static_cast<std::uint32_t>(seconds * 1000);
            ++i;
        } else if (name == "--scene-size" || name == "--objects" || name == "--loaded" || name == "--voices" ||
                   name == "--voice-limit") {
            // Each a count within bounds that keep the game's lists in memory and on the wire.
            struct Bound {
                const char* name;
                std::uint32_t* value;
                std::uint32_t min, max;
            } const bounds[] = {{"--scene-size", &options->scale.ulSceneSize, 4, 100000},
                                {"--objects", &options->scale.ulObjects, 1, 100000},
                                {"--loaded", &options->scale.ulLoaded, 0, 1000000},
                                {"--voices", &options->scale.ulVoices, 0, 100000},
                                {"--voice-limit", &options->scale.ulVoiceLimit, 1, 100000}};
            if (!need("a number")) return false;
            // Only the entry whose name matches is parsed, and it writes into options->scale
            // through its pointer. Adding a count here needs a table entry and a name in the
            // condition above.
            for (const Bound& b : bounds) {
                if (name != b.name) continue;
                if (!ParseNumber(value, b.value) || *b.value < b.min || *b.value > b.max) {
                    *error = name + " takes a number from " + std::to_string(b.min) + " to " + std::to_string(b.max) +
                             ": " + value;
                    return false;
                }
            }
            ++i;
        } else if (name == "--groups" || name == "--resources") {
            if (!need("a number")) return false;
            std::uint32_t* count = name == "--groups" ? &options->ulGroups : &options->ulResources;
            // Zero is refused here; whether the two counts fit together is checked when the
            // project is generated.
            if (!ParseNumber(value, count) || *count == 0) {
                *error = "not a positive number for " + name + ": " + value;
                return false;
            }
            ++i;
        } else if (name == "--beyond-hearing" || name == "--unloaded-resource") {
            // Whether the project has them is known once it is chosen (SimCheckSilences).
            if (!need(name == "--beyond-hearing" ? "an event id" : "a resource id")) return false;
            std::uint32_t id = 0;
            if (!ParseId(value, &id)) {
                *error = name + " takes an id, in decimal or as 0x00010001: " + value;
                return false;
            }
            // The conditional yields a reference to one of the two fields, so one assignment
            // stores either id.
            SSimSilences& s = options->silences;
            (name == "--beyond-hearing" ? s.beyondHearingEvent : s.unloadedResource) = id;
            ++i;
        } else if (name == "--write-editor-project") {
            if (!need("a file name")) return false;
            options->csEditorProject = value;
            ++i;
        } else {
            *error = "unknown option " + name;
            return false;
        }
    }
    // Fills the missing count of the pair. --groups 3 alone gives 30 resources, and --resources
    // 2500 alone gives (2500 + 999) / 1000 = 3 groups. This line runs first, so afterwards the
    // next line sees both set and does nothing. When both or neither were given, nothing changes.
    if (options->ulGroups && !options->ulResources) options->ulResources = options->ulGroups * 10;
    if (options->ulResources && !options->ulGroups) options->ulGroups = (options->ulResources + 999) / 1000;
    return true;
}

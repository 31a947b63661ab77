/*
 * Splits a command's arguments into words and options checked against its known list, and parses
 * option values as ports, whole numbers, seconds or names from a list. Each refusal prints one
 * line to standard error naming the option and the refused text; CliRefuse returns CLI_USAGE for
 * the command to exit with, and the checkers return false after refusing.
 */
#include "cli/CliArgs.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cli/CliCommands.h"
#include "connection/ConnectionRecord.h"

int CliRefuse(const std::string& text) {
    std::fprintf(stderr, "quorvel-cli: %s\n", text.c_str());
    return CLI_USAGE;
}

int CliRefuseValue(const std::string& option, const std::string& what, const std::string& value) {
    return CliRefuse(option + ": not " + what + ": " + value);
}

bool CliFileNamesGiven(const CCliArgs& args, std::initializer_list<const char*> options) {
    // Stops at the first listed option given without a value.
    for (const char* option : options)
        if (args.Has(option) && args.Value(option).empty()) {
            CliRefuse(std::string(option) + ": needs a file name");
            return false;
        }
    return true;
}

int CCliArgs::Read(const std::vector<std::string>& args, const std::vector<SOption>& known,
                   const std::string& command) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Anything not starting with '-', a bare '-', and everything after "--" is a word.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-' || arg == "-") {
            m_words.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            m_bHelp = true;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const SOption* option = nullptr;
        for (const SOption& o : known)
            if (name == o.name) option = &o;
        // Only names starting with "--" are accepted, so a single-dash name is refused even if
        // listed; when a name is listed twice, the last entry wins.
        if (!option || name.rfind("--", 0) != 0)
            return CliRefuse(command + ": unknown option: " + name + " (see quorvel-cli " + command + " --help)");
        std::string value;
        if (equals != std::string::npos) {
            if (option->eValue == VALUE_NONE) return CliRefuse(name + ": takes no value: " + arg.substr(equals + 1));
            value = arg.substr(equals + 1);
        } else if (option->eValue == VALUE_REQUIRED) {
            if (i + 1 >= args.size()) return CliRefuse(name + ": needs a value");
            // A required value takes the next argument even when it starts with '-'.
            value = args[++i];
        } else if (option->eValue == VALUE_OPTIONAL && i + 1 < args.size() && args[i + 1].rfind("-", 0) != 0) {
            // An optional value takes the next argument only when it does not start with '-': "--x
            // out" takes "out", "--x --y" takes nothing.
            value = args[++i];
        }
        const auto [it, added] = m_values.emplace(name, value);
        // Repeating an option with the same value is allowed; "--x" and "--x=" both give the empty
        // value and so count as the same.
        if (!added && it->second != value)
            return CliRefuse(name + ": given twice: " + (it->second.empty() ? "(no value)" : it->second) + " and " +
                             (value.empty() ? "(no value)" : value));
    }
    return 0;
}

std::string CCliArgs::Value(const std::string& option) const {
    const auto it = m_values.find(option);
    // The empty string, the same as for an option given without a value.
    return it == m_values.end() ? std::string() : it->second;
}

bool CliPort(const std::string& option, const std::string& text, int* port, bool allowZero) {
    int value = 0;
    // Zero is accepted only as the exact text "0", and only when allowed.
    if ((allowZero && text == "0") || ParsePortText(text, &value)) {
        *port = value;
        return true;
    }
    CliRefuseValue(option, allowZero ? "a port (0 to 65535)" : "a port (1 to 65535)", text);
    return false;
}

bool CliInteger(const std::string& option, const std::string& text, long low, long high, long* value) {
    bool digits = !text.empty();
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    errno = 0;
    // At most 18 digits keep strtol within a 64-bit long, and errno catches overflow where long is
    // narrower; a sign is not a digit, so "-5" fails even when low is negative.
    const long parsed = digits && text.size() <= 18 ? std::strtol(text.c_str(), nullptr, 10) : -1;
    if (!digits || errno != 0 || parsed < low || parsed > high) {
        CliRefuseValue(option, "a whole number from " + std::to_string(low) + " to " + std::to_string(high), text);
        return false;
    }
    *value = parsed;
    return true;
}

bool CliSeconds(const std::string& option, const std::string& text, double max, double* seconds) {
    char* end = nullptr;
    errno = 0;
    const double parsed = text.empty() ? 0 : std::strtod(text.c_str(), &end);
    char limit[48] = "";
    if (max < 1e9) std::snprintf(limit, sizeof limit, " and at most %g", max);
    // strtod also reads hex, "inf" and "nan"; the letter test refuses those while "1e3" still
    // passes, and !(parsed > 0) refuses zero and NaN.
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(parsed) || !(parsed > 0) || parsed > max ||
        text.find_first_of("xXpPnNiI") != std::string::npos) {
        CliRefuseValue(option, std::string("a number of seconds above 0") + limit, text);
        return false;
    }
    *seconds = parsed;
    return true;
}

bool CliList(const std::string& option, const std::string& text, const std::vector<std::string>& known,
             bool allowAll, std::vector<std::size_t>* chosen) {
    chosen->clear();
    if (allowAll && text == "all") {
        // "all" chooses every index, in known's order.
        for (std::size_t i = 0; i < known.size(); ++i) chosen->push_back(i);
        return true;
    }
    std::string names;
    for (const std::string& name : known) names += (names.empty() ? "" : ", ") + name;
    std::size_t start = 0;
    // Splits at each comma, the last piece ending at the text's end; an empty text or a trailing
    // comma gives an empty name, refused unless known holds one, and a name given twice is chosen
    // twice.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string name = text.substr(start, end - start);
        std::size_t index = 0;
        while (index < known.size() && known[index] != name) ++index;
        if (index == known.size()) {
            CliRefuseValue(option, "a list of " + names + (allowAll ? " (or all)" : ""), text);
            return false;
        }
        chosen->push_back(index);
        start = end + 1;
    }
    return true;
}

#pragma once
// The arguments of one quorvel-cli command, read the way command-line tools read
// them: long options with "--", each value after a space or an "=", words that are
// not options in their order, "--" ending the options, "--help" or "-h" anywhere
// before it asking for the command's usage. Every refusal is one line on stderr
// naming the option and the value, and the exit code CLI_USAGE (2); nothing has
// connected or opened by then.

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

class CCliArgs {
public:
    enum EValue { VALUE_NONE, VALUE_REQUIRED, VALUE_OPTIONAL };
    struct SOption {
        const char* name;  // with its dashes: "--port"
        EValue eValue;
    };

    // Reads args against the command's options; CLI_OK, or CLI_USAGE once said.
    int Read(const std::vector<std::string>& args, const std::vector<SOption>& known, const std::string& command);

    bool HelpAsked() const { return m_bHelp; }
    bool Has(const std::string& option) const { return m_values.count(option) != 0; }
    // The option's value; empty when it has none (or was not given).
    std::string Value(const std::string& option) const;
    const std::vector<std::string>& Words() const { return m_words; }

private:
    std::map<std::string, std::string> m_values;
    std::vector<std::string> m_words;
    bool m_bHelp = false;
};

// "quorvel-cli: TEXT" on stderr; CLI_USAGE.
int CliRefuse(const std::string& text);
// "quorvel-cli: OPTION: not WHAT: VALUE" on stderr; CLI_USAGE.
int CliRefuseValue(const std::string& option, const std::string& what, const std::string& value);

// The value's checks, each true when it holds (the value is stored) and false when
// it was refused (and said).
// A TCP port, 1 to 65535 (0 too with allowZero: the system picks one).
bool CliPort(const std::string& option, const std::string& text, int* port, bool allowZero = false);
// Each of the options that was given has a file name (an empty one is refused).
bool CliFileNamesGiven(const CCliArgs& args, std::initializer_list<const char*> options);
// A whole number from low to high, in decimal digits.
bool CliInteger(const std::string& option, const std::string& text, long low, long high, long* value);
// A number of seconds above 0 and at most max.
bool CliSeconds(const std::string& option, const std::string& text, double max, double* seconds);
// A comma-separated list of names among known ("all" for every one when allowAll);
// the indexes of the names given, in known's order of the text.
bool CliList(const std::string& option, const std::string& text, const std::vector<std::string>& known,
             bool allowAll, std::vector<std::size_t>* chosen);

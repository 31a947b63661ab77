// quorvel-cli records: list, add, remove, import and export connection records.

#include <cstdio>

#include "base/StringTable.h"
#include "cli/CliArgs.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/CliPrompt.h"
#include "cli/CliUsage.h"
#include "cli/FileProblem.h"
#include "connection/ConnectionViewDoc.h"

namespace {

int Fail(int code, const std::string& text) {
    std::fprintf(stderr, "quorvel-cli: %s\n", text.c_str());
    return code;
}

std::string Formatted(int id, const std::string& argument) {
    char text[1024];
    // The string-table entry is used as the format and the argument fills it; text beyond 1023
    // characters is cut by snprintf.
    std::snprintf(text, sizeof text, QvString(id), argument.c_str());
    return text;
}

}  // namespace

int CliRecords(const std::vector<std::string>& arguments) {
    CCliArgs a;
    if (const int bad = a.Read(arguments, {}, "records"); bad != CLI_OK) return bad;
    if (a.HelpAsked()) {
        CCliOutput::Stdout().Lines(CliCommandUsage("records"));
        return CLI_OK;
    }
    const std::vector<std::string>& args = a.Words();
    if (args.empty()) return Fail(CLI_USAGE, "records needs list, add, remove, import or export");
    const std::string& what = args[0];
    // The arguments first: nothing is read or written before they hold.
    const bool known = (what == "list" && args.size() == 1) || (what == "add" && (args.size() == 4 || args.size() == 5)) ||
                       (what == "remove" && args.size() == 2) || (what == "import" && args.size() >= 2) ||
                       (what == "export" && args.size() == 2);
    // The command word and the word count are checked together, e.g. add takes NAME ADDRESS PORT
    // and an optional comment, so four or five words counting "add".
    if (!known) return Fail(CLI_USAGE, "records: unknown command or wrong arguments (see quorvel-cli records --help)");
    int port = 0;
    // The port text must pass CliPort before the store is touched; the record itself keeps the
    // port as typed.
    if (what == "add" && !CliPort("PORT", args[3], &port)) return CLI_USAGE;
    // Every file to import is checked before any is read, so one unreadable name refuses the whole
    // command.
    if (what == "import")
        for (std::size_t i = 1; i < args.size(); ++i)
            if (const std::string problem = ReadProblem(args[i]); !problem.empty()) return CliFileRefused(args[i], problem);
    if (what == "export")
        if (const std::string problem = WriteProblem(args[1]); !problem.empty()) return CliFileRefused(args[1], problem);

    CCliPrompt prompt(false);
    // The user's store is read here. Only add, remove and import write it back, once, at the end.
    CConnectionViewDoc records(CKeyStore::User(), &prompt);
    records.Initialise(nullptr);
    int status = CLI_OK;
    if (what == "list") {
        for (std::size_t i = 0; i < records.Count(); ++i) {
            const CConnectionRecord* r = records.GetRecord(i);
            CCliOutput::Stdout().Line(r->csName + "\t" + r->csAddress + "\t" + r->csPort + "\t" + r->csComment);
        }
        // Reading writes nothing: a shell completes record names with this, and a
        // running quorvel may be saving the same store.
        return CLI_OK;
    } else if (what == "add") {
        // Names are unique: adding an existing name is a usage error and nothing is saved.
        if (records.FindByName(args[1]) >= 0) return Fail(CLI_USAGE, Formatted(IDS_NAME_ALREADY_EXISTS, args[1]));
        records.AppendRecord({args[1], args[2], args.size() == 5 ? args[4] : "", args[3]});
    } else if (what == "remove") {
        const int index = records.FindByName(args[1]);
        // A missing name has its own exit code, distinct from a usage error.
        if (index < 0) return Fail(CLI_NO_SUCH_RECORD, "no connection record named \"" + args[1] + "\"");
        records.RemoveRecord(static_cast<std::size_t>(index));
    } else if (what == "import") {
        // A file that fails to import does not stop the others. The records from those that worked
        // are still saved, and the exit code then says a file failed.
        for (std::size_t i = 1; i < args.size(); ++i)
            if (!records.ImportFile(args[i])) {
                std::fprintf(stderr, "quorvel-cli: %s\n", Formatted(IDS_CANNOT_IMPORT_RECORDS, args[i]).c_str());
                status = CLI_FILE_FAILED;
            }
    } else {
        if (!records.ExportFile(args[1])) return Fail(CLI_FILE_FAILED, Formatted(IDS_CANNOT_EXPORT_RECORDS, args[1]));
        return CLI_OK;  // nothing changed
    }
    // One save after the change, for add, remove and import alike; list and export returned before
    // this.
    records.SaveToRegistry();
    return status;
}

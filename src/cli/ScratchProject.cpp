/*
 * Opens the named project, or a new one when the name is empty, and refuses it on failure; a given
 * LCB file is set in the settings and the editor link opened.
 */
#include "cli/ScratchProject.h"

#include "cli/CliCommands.h"
#include "cli/FileProblem.h"
#include "shell/QuorvelDoc.h"

int OpenScratchProject(CQuorvelDoc& document, const std::string& project, const std::string& lcb) {
    if (project.empty() ? !document.OnNewDocument() : !document.OnOpenDocument(project))
        return CliFileRefused(project, "not a project file");
    if (!lcb.empty()) {
        document.Settings().SetLCBProjectFile(lcb);
        document.Settings().SetReadFromCueforge(1);
        document.OpenEditorLink(false);
    }
    return CLI_OK;
}

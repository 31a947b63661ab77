#pragma once
// The project a capture command reads with: the one named by --project (or a new
// one) and the editor's LCB file named by --lcb for the names, on a scratch key
// store so that the user's stays as it was.

#include <string>

class CQuorvelDoc;

// CLI_OK, or the refusal of a file that is not a project.
int OpenScratchProject(CQuorvelDoc& document, const std::string& project, const std::string& lcb);

#pragma once
// Why a file cannot be used, in the system's words ("No such file or directory",
// "Permission denied", "Is a directory"), found before the file is handed to the
// code that reads or writes it, so that a refusal names the reason.

#include <string>

// Empty when the file can be opened for reading.
std::string ReadProblem(const std::string& path);
// Empty when the file can be written (made, or replaced) without touching it now.
std::string WriteProblem(const std::string& path);
// Empty when the folder exists and new files can be made in it.
std::string FolderProblem(const std::string& path);

// "quorvel-cli: PATH: REASON" on stderr; CLI_FILE_FAILED.
int CliFileRefused(const std::string& path, const std::string& reason);

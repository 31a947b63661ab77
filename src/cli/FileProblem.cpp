/*
 * Reports, through POSIX calls, why a path cannot be read, written, or used as a folder, as
 * strerror text, and returns an empty string when the path is usable. Reading is tested by opening
 * the file. Writing is tested without creating anything: the function looks at the existing file,
 * or at the folder a new file would go into.
 */
#include "cli/FileProblem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/CliCommands.h"

namespace {
std::string Reason(int error) { return std::strerror(error); }
}  // namespace

std::string ReadProblem(const std::string& path) {
    // The open itself tests existence and permission, and O_CLOEXEC keeps the descriptor out of
    // any child process.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Reason(errno);
    struct stat info {};
    // On POSIX a directory opens read-only without error, so fstat is needed to catch it.
    const bool directory = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
    ::close(fd);
    return directory ? Reason(EISDIR) : std::string();
}

std::string WriteProblem(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return Reason(EISDIR);
        return ::access(path.c_str(), W_OK) == 0 ? std::string() : Reason(errno);
    }
    // Only a missing file goes on to the folder check; any other stat error, such as EACCES, is
    // returned as it is.
    if (errno != ENOENT) return Reason(errno);
    // A new file: its folder must exist and take it.
    const std::size_t slash = path.find_last_of('/');
    // "out/a.csv" gives "out", "/a.csv" gives "/", and "a.csv" gives ".".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (::stat(folder.c_str(), &info) != 0) return Reason(errno);
    if (!S_ISDIR(info.st_mode)) return Reason(ENOTDIR);
    // Making a file in a folder needs both write and search permission on that folder.
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? std::string() : Reason(errno);
}

std::string FolderProblem(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Reason(errno);
    if (!S_ISDIR(info.st_mode)) return Reason(ENOTDIR);
    return ::access(path.c_str(), W_OK | X_OK) == 0 ? std::string() : Reason(errno);
}

int CliFileRefused(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "quorvel-cli: %s: %s\n", path.c_str(), reason.c_str());
    return CLI_FILE_FAILED;
}

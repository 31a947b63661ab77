/*
 * Reads a whole file into a byte vector, and replaces a file by writing the bytes to a sibling
 * named with ".tmp" appended, then renaming that over the target, so a failed write leaves the
 * target as it was until the rename.
 */
#include "base/AtomicFile.h"

#include <cstdio>
#include <fstream>
#include <iterator>

bool QvReadFile(const std::string& path, std::vector<std::uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->clear();
    // In blocks, not a character at a time: a project can be megabytes long.
    char block[64 * 1024];
    // The condition also takes the short final block: read fails on it, but gcount still holds the
    // bytes it got.
    while (in.read(block, sizeof block) || in.gcount() > 0)
        bytes->insert(bytes->end(), block, block + in.gcount());
    return !in.bad();
}

bool QvWriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

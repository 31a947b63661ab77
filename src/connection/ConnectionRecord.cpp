/*
 * Implements a connection record's archive form, a lenient reading of its port text, the preset
 * default and new records, and the strict check of a port the user types. Both presets take their
 * texts from the string table and write the engine port as decimal text.
 */
#include "connection/ConnectionRecord.h"

#include <cstdlib>
#include <cstdio>
#include <climits>

#include "base/StringTable.h"

namespace {
constexpr int kEnginePort = 12987;

std::string PortText(int port) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", port);
    return text;
}
}  // namespace

void CConnectionRecord::Store(CLegacyArchiveWriter& archive) const {
    archive.WriteString(csName);
    archive.WriteString(csAddress);
    archive.WriteString(csComment);
    archive.WriteString(csPort);
}

// The reads stop at the first failure, so fields read before it keep their new values.
bool CConnectionRecord::Load(CLegacyArchiveReader& archive) {
    return archive.ReadString(&csName) && archive.ReadString(&csAddress) && archive.ReadString(&csComment) &&
           archive.ReadString(&csPort);
}

int CConnectionRecord::PortNumber() const {
    const char* p = csPort.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    const long value = std::strtol(p, &end, 10);
    if (end == p) return 0;
    // Out-of-range values are clamped to the int range: "  8080x" gives 8080, "abc" gives 0.
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

CConnectionRecord CConnectionRecord::Default() {
    return {QvString(IDS_DEFAULT_CONNECTION_NAME), QvString(IDS_DEFAULT_CONNECTION_ADDRESS),
            QvString(IDS_DEFAULT_CONNECTION_COMMENT), PortText(kEnginePort)};
}

CConnectionRecord CConnectionRecord::New() {
    return {QvString(IDS_NEW_CONNECTION_NAME), QvString(IDS_NEW_CONNECTION_ADDRESS), "", PortText(kEnginePort)};
}

bool ParsePortText(const std::string& text, int* port) {
    if (text.empty()) return false;
    int value = 0;
    for (const char c : text) {
        // Digits only, stopping before the value could overflow.
        if (c < '0' || c > '9' || value > QV_MAX_PORT) return false;
        value = value * 10 + (c - '0');
    }
    // "0" fails the minimum here; "65536" passes the loop, since 6553 was still in range, and
    // fails the maximum.
    if (value < QV_MIN_PORT || value > QV_MAX_PORT) return false;
    *port = value;
    return true;
}

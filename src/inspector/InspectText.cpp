/*
 * Formats the inspector's volumes, priorities and distances, each to one decimal or in hex.
 */
#include "inspector/InspectText.h"

#include <cstdio>

std::string InspectDb(std::int64_t fixedDb) {
    char text[32];
    // 16.16 fixed point: -393216 / 65536 gives "-6.0 dB".
    std::snprintf(text, sizeof text, "%.1f dB", static_cast<double>(fixedDb) / 65536.0);
    return text;
}

std::string InspectPriority(std::uint32_t priority) {
    char text[16];
    // Uppercase hex with at least two digits: 16 gives "0x10" and 256 gives "0x100".
    std::snprintf(text, sizeof text, "0x%02X", priority);
    return text;
}

std::string InspectMetres(double metres) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f m", metres);
    return text;
}

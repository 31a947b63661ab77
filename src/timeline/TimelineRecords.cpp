/*
 * Turns mixer-change and connection records into the kind and hover text of a timeline marker; any
 * other record gets kind 0 and empty text. Both functions read the record's first value as its
 * sub-kind. The text also reads the second and third values, the payload and the engine version.
 */
#include "timeline/TimelineRecords.h"

#include <cstdio>

namespace {

// Only the low 32 bits of the id are shown, as eight hex digits: 0x10002 gives "0x00010002".
std::string ResourceText(std::int64_t id) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(static_cast<std::uint32_t>(id)));
    return text;
}

std::string EngineText(const SCaptureRecord& record) {
    std::string text = record.payload.empty() ? std::string("the engine") : record.payload;
    if (!record.payload.empty() && record.values[1] != 0) {
        text += ':';
        text += std::to_string(record.values[1]);
    }
    if (!record.csEngineVersion.empty()) {
        text += " (engine ";
        text += record.csEngineVersion;
        text += ')';
    }
    return text;
}

}  // namespace

int TimelineMarkerKindOf(const SCaptureRecord& record) {
    if (record.eKind == CAPTURE_MIXER_CHANGE) return TIMELINE_MARKER_MIXER;
    // Connection records with an unknown sub-kind also give 0, the same as a record that is no
    // marker.
    if (record.eKind != CAPTURE_CONNECTION) return 0;
    switch (record.values[0]) {
        case CAPTURE_CONNECTED: return TIMELINE_MARKER_CONNECTED;
        case CAPTURE_LOST: return TIMELINE_MARKER_LOST;
        case CAPTURE_RECONNECTED: return TIMELINE_MARKER_RECONNECTED;
        default: return 0;
    }
}

std::string TimelineMarkerText(const SCaptureRecord& record) {
    if (record.eKind == CAPTURE_MIXER_CHANGE) {
        const std::string resource = ResourceText(record.values[1]);
        const std::int64_t value = record.values[2];
        switch (record.values[0]) {
            // The value is read as 16.16 fixed point: -393216 / 65536 gives "-6.0 dB".
            case CAPTURE_MIXER_VOLUME: {
                char text[96];
                std::snprintf(text, sizeof text, "Volume of resource %s set to %.1f dB", resource.c_str(),
                              static_cast<double>(value) / 65536.0);
                return text;
            }
            case CAPTURE_MIXER_MUTE: return (value ? "Muted resource " : "Unmuted resource ") + resource;
            case CAPTURE_MIXER_SOLO: return (value ? "Solo on resource " : "Solo off resource ") + resource;
            case CAPTURE_MIXER_PRESET: return "Preset '" + record.payload + "' sent";
            // Unknown mixer sub-kinds still get a text that names the raw sub-kind and the
            // resource.
            default: return "Mixer change " + std::to_string(record.values[0]) + " on resource " + resource;
        }
    }
    if (record.eKind == CAPTURE_CONNECTION) {
        switch (record.values[0]) {
            case CAPTURE_CONNECTED: return "Connected to " + EngineText(record);
            case CAPTURE_LOST: return "Connection lost";
            case CAPTURE_RECONNECTED: return "Reconnected to " + EngineText(record);
            default: return "Connection marker " + std::to_string(record.values[0]);
        }
    }
    return {};
}

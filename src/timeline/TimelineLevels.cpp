/*
 * Reduces one poll of an engine table to the levels the timeline and statistics plot, and names
 * each level. Only the levels a table gives are set in the result's mask. That way polls of
 * several tables can be merged into one bucket without one table clearing another's levels.
 */
#include "timeline/TimelineLevels.h"

STimelineLevels TimelineLevelsOf(std::uint64_t table, const std::vector<SCaptureRow>& rows) {
    STimelineLevels levels;
    switch (table) {
        case CAPTURE_TABLE_VOICES: {
            std::int64_t audible = 0, virtualVoices = 0, streaming = 0;
            for (const SCaptureRow& row : rows) {
                // The status word counts a voice as audible or virtual. The streaming flag is
                // counted on its own, so a streaming voice is also counted under its status.
                const std::uint32_t status = row.fields[QV_VOICE_WORD_STATUS];
                audible += status == QV_VOICE_AUDIBLE;
                virtualVoices += status == QV_VOICE_VIRTUAL;
                streaming += row.fields[QV_VOICE_WORD_STREAMING] != 0;
            }
            levels.Set(TIMELINE_VOICES_AUDIBLE, audible);
            levels.Set(TIMELINE_VOICES_VIRTUAL, virtualVoices);
            levels.Set(TIMELINE_VOICES_STREAMING, streaming);
            break;
        }
        // Every row counts, whatever its fields hold.
        case CAPTURE_TABLE_OBJECTS: levels.Set(TIMELINE_OBJECTS, static_cast<std::int64_t>(rows.size())); break;
        case CAPTURE_TABLE_MICROPHONES: levels.Set(TIMELINE_MICROPHONES, static_cast<std::int64_t>(rows.size())); break;
        case CAPTURE_TABLE_LOADED: {
            std::int64_t bytes = 0;
            // Rows still listed but marked unloaded add nothing to the bytes.
            for (const SCaptureRow& row : rows)
                if (row.fields[QV_LOADED_WORD_UNLOADED] == 0) bytes += row.fields[QV_LOADED_WORD_SIZE];
            levels.Set(TIMELINE_LOADED_BYTES, bytes);
            break;
        }
        // An unknown table gives an empty mask, so merging its levels changes nothing.
        default: break;
    }
    return levels;
}

const char* TimelineLevelKey(int level) {
    switch (level) {
        case TIMELINE_VOICES_AUDIBLE: return "voicesAudible";
        case TIMELINE_VOICES_VIRTUAL: return "voicesVirtual";
        case TIMELINE_VOICES_STREAMING: return "voicesStreaming";
        case TIMELINE_OBJECTS: return "objects";
        case TIMELINE_MICROPHONES: return "micros";
        case TIMELINE_LOADED_BYTES: return "loadedBytes";
        default: return "?";
    }
}

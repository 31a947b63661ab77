#pragma once
// A capture whose polled tables change every second in a way a test can predict:
// in second s the voices s*10 .. s*10+s%3, one object whose id is s+1,
// microphone 1 at x = s and the loaded objects 1 to s%4, with twenty events a
// second between the polls so that the file has sync points.

#include <cstdint>
#include <string>
#include <vector>

#include "capture/CaptureWriter.h"
#include "shell/PolledRows.h"

inline constexpr std::int64_t kCursorCaptureStart = 1'765'000'000'000;

inline std::vector<CNorvVoiceRecord> CursorVoices(int s) {
    std::vector<CNorvVoiceRecord> voices;
    for (int k = 0; k <= s % 3; ++k) {
        CNorvVoiceRecord voice;
        voice.m_lVoiceId = s * 10 + k;
        voice.m_lResourceId = 7;
        voices.push_back(voice);
    }
    return voices;
}
inline std::vector<CNorvObjectRecord> CursorObjects(int s) {
    CNorvObjectRecord object;
    object.m_ulObjectId = static_cast<std::uint32_t>(s + 1);
    object.m_rValue1 = static_cast<float>(s);
    return {object};
}
inline std::vector<CNorvMicro> CursorMicros(int s) {
    CNorvMicro micro;
    micro.m_ulMicroId = 1;
    micro.m_record.m_position.x = static_cast<float>(s);
    return {micro};
}
inline std::vector<CNorvLoadedObjectRecord> CursorLoaded(int s) {
    std::vector<CNorvLoadedObjectRecord> loaded;
    for (std::uint32_t id = 1; id <= static_cast<std::uint32_t>(s % 4); ++id) loaded.push_back({id, 1, 1, 1, 0, 100});
    return loaded;
}

// Writes the capture of that many seconds; the writer's error, empty when it went well.
inline std::string WriteCursorCapture(const std::string& path, int seconds) {
    std::string error;
    auto writer = CCaptureWriter::Create(path, {kCursorCaptureStart, "22.2.1", "127.0.0.1", 12987, "0.9"}, &error);
    if (!writer) return error.empty() ? "not created" : error;
    for (int s = 0; s < seconds; ++s) {
        const std::int64_t t = kCursorCaptureStart + s * 1000;
        writer->AddTable(CAPTURE_TABLE_VOICES, t, RowsOf(CursorVoices(s)));
        writer->AddTable(CAPTURE_TABLE_OBJECTS, t, RowsOf(CursorObjects(s)));
        writer->AddTable(CAPTURE_TABLE_MICROPHONES, t, RowsOf(CursorMicros(s)));
        writer->AddTable(CAPTURE_TABLE_LOADED, t, RowsOf(CursorLoaded(s)));
        for (int e = 0; e < 20; ++e) {
            SCaptureRecord event;
            event.llTimeMs = t + 10 + e * 40;
            event.values = {0x10001, 1, 5, s, 1};
            writer->Add(event);
        }
    }
    writer->Flush();
    return writer->Failed() ? "the writer failed" : "";
}

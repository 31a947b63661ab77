#pragma once
// Small sessions written as capture files: records and polls placed at chosen
// times, written in time order with the capture's own writer.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "capture/CaptureWriter.h"

class CSessionScript {
public:
    static constexpr std::int64_t kStartMs = 1'765'000'000'000;

    // n records of the kind with first value id, evenly over [0, lengthMs).
    CSessionScript& Spread(ECaptureKind kind, std::int64_t id, int n, std::int64_t lengthMs, std::int64_t second = 0) {
        for (int i = 0; i < n; ++i) Record(kind, i * lengthMs / n, {id, second});
        return *this;
    }
    CSessionScript& Record(ECaptureKind kind, std::int64_t atMs, std::array<std::int64_t, 2> values) {
        Step step;
        step.record.eKind = kind;
        step.record.llTimeMs = kStartMs + atMs;
        step.record.values[0] = values[0];
        step.record.values[1] = values[1];
        m_steps.push_back(std::move(step));
        return *this;
    }
    // A poll of the voice table: so many audible and so many virtual voices.
    CSessionScript& Voices(std::int64_t atMs, int audible, int virtualVoices) {
        std::vector<SCaptureRow> rows;
        for (int i = 0; i < audible + virtualVoices; ++i) {
            SCaptureRow row;
            row.llKey = i + 1;
            row.fields[7] = i < audible ? 1u : 2u;
            row.text = "voice";
            rows.push_back(row);
        }
        return Table(CAPTURE_TABLE_VOICES, atMs, std::move(rows));
    }
    // A poll of the loaded set: per object, its id, size and whether it is unloaded.
    struct SLoaded {
        std::int64_t id;
        std::uint32_t bytes;
        bool unloaded = false;
    };
    CSessionScript& Loaded(std::int64_t atMs, const std::vector<SLoaded>& objects) {
        std::vector<SCaptureRow> rows;
        for (const SLoaded& o : objects) {
            SCaptureRow row;
            row.llKey = o.id;
            row.fields[0] = static_cast<std::uint32_t>(o.id);
            row.fields[2] = 1;
            row.fields[4] = o.unloaded ? 1u : 0u;
            row.fields[5] = o.bytes;
            rows.push_back(row);
        }
        return Table(CAPTURE_TABLE_LOADED, atMs, std::move(rows));
    }

    // The capture written to path, in time order; what went wrong, empty when nothing.
    std::string Write(const std::string& path) const {
        std::vector<Step> steps = m_steps;
        std::stable_sort(steps.begin(), steps.end(),
                         [](const Step& x, const Step& y) { return x.record.llTimeMs < y.record.llTimeMs; });
        std::string error;
        auto writer = CCaptureWriter::Create(path, {kStartMs, "22.2.1", "127.0.0.1", 12987, "0.9"}, &error);
        if (!writer) return error;
        for (const Step& step : steps) {
            if (step.record.eKind == CAPTURE_TABLE)
                writer->AddTable(static_cast<std::uint8_t>(step.record.values[0]), step.record.llTimeMs, step.rows);
            else if (step.record.eKind == CAPTURE_MIXER_CHANGE)
                writer->AddMixerChange(step.record.llTimeMs, CAPTURE_MIXER_MUTE, 1, 1);
            else
                writer->Add(step.record);
        }
        writer->Flush();
        if (writer->Failed()) return "the capture writer failed: " + writer->Error();
        if (writer->Dropped()) return std::to_string(writer->Dropped()) + " record(s) dropped";
        return {};
    }

private:
    struct Step {
        SCaptureRecord record;
        std::vector<SCaptureRow> rows;
    };
    CSessionScript& Table(ECaptureTable table, std::int64_t atMs, std::vector<SCaptureRow> rows) {
        Step step;
        step.record.eKind = CAPTURE_TABLE;
        step.record.llTimeMs = kStartMs + atMs;
        step.record.values[0] = table;
        step.rows = std::move(rows);
        m_steps.push_back(std::move(step));
        return *this;
    }

    std::vector<Step> m_steps;
};

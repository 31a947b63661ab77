#pragma once
// What the capture tests share: a capture file in a folder of the test's own,
// written from steps and read back whole, and the tables a reader should hold
// after each step, kept without the capture's own table code.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CaptureGame.h"
#include "capture/CaptureReader.h"
#include "capture/CaptureWriter.h"

inline SCaptureHeader CaptureTestHeader() { return {1'765'000'000'000, "22.2.1", "127.0.0.1", 12987, "0.9"}; }

struct CaptureFolder : ::testing::Test {
    void SetUp() override {
        dir = std::filesystem::path(::testing::TempDir()) / ("capture-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "c.qvc").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Bytes() const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Into a writer, or anything taking records as it does.
    template <class Sink>
    static void Put(Sink& writer, const SCaptureStep& step) {
        if (step.record.eKind == CAPTURE_TABLE)
            writer.AddTable(static_cast<std::uint8_t>(step.record.values[0]), step.record.llTimeMs, step.rows);
        else
            writer.Add(step.record);
    }
    // The file's bytes after writing the steps.
    std::string Write(const std::vector<SCaptureStep>& steps) {
        std::string error;
        auto writer = CCaptureWriter::Create(path, CaptureTestHeader(), &error);
        EXPECT_TRUE(writer) << error;
        if (!writer) return {};
        for (const SCaptureStep& step : steps) Put(*writer, step);
        writer->Flush();
        EXPECT_FALSE(writer->Failed());
        EXPECT_EQ(writer->Dropped(), 0u);
        writer.reset();
        return Bytes();
    }

    std::filesystem::path dir;
    std::string path;
};

// The tables as the polls gave them, by table and key: a poll replaces its table;
// of one key, the poll's last row counts; a row keeps only its table's words and
// at most 128 bytes of text.
class CTableModel {
public:
    void Poll(const SCaptureStep& step) {
        if (step.record.eKind != CAPTURE_TABLE) return;
        const auto table = static_cast<int>(step.record.values[0]);
        const SCaptureTableShape* shape = CaptureTableShape(static_cast<std::uint64_t>(table));
        if (!shape) return;
        std::map<std::int64_t, SCaptureRow>& rows = m_tables[table];
        rows.clear();
        for (SCaptureRow row : step.rows) {
            for (int i = shape->nFields; i < QV_CAPTURE_MAX_FIELDS; ++i) row.fields[static_cast<std::size_t>(i)] = 0;
            row.text = shape->bText ? row.text.substr(0, 128) : std::string();
            rows[row.llKey] = row;
        }
    }
    std::vector<SCaptureRow> Rows(int table) const {
        std::vector<SCaptureRow> rows;
        if (const auto it = m_tables.find(table); it != m_tables.end())
            for (const auto& [key, row] : it->second) rows.push_back(row);
        return rows;
    }
    // Whether the reader holds these tables, every one of them.
    ::testing::AssertionResult Holds(const CCaptureTables& tables) const {
        for (const SCaptureTableShape& shape : kCaptureTableShapes)
            if (tables.Rows(shape.eTable) != Rows(shape.eTable))
                return ::testing::AssertionFailure() << "table " << shape.pszName << ": " << tables.Rows(shape.eTable).size()
                                                     << " row(s) read, " << Rows(shape.eTable).size() << " polled";
        return ::testing::AssertionSuccess();
    }

private:
    std::map<int, std::map<std::int64_t, SCaptureRow>> m_tables;
};

// A record read as the step that wrote it: the same kind, time and values (a
// table's change is checked through the tables).
inline bool SameRecord(const SCaptureRecord& read, const SCaptureStep& step) {
    if (step.record.eKind != CAPTURE_TABLE) return read == step.record;
    return read.eKind == CAPTURE_TABLE && read.llTimeMs == step.record.llTimeMs && read.values[0] == step.record.values[0];
}

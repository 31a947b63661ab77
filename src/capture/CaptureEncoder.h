#pragma once
// What encoding a capture's records needs to remember between them: the time the
// next record counts from, each table as its last poll encoded, how many records
// went before and when the next sync point is due. The writer appends to what
// waits for the disk; the ring appends to the segment it is filling. Not locked:
// its owner holds its own lock around it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "capture/CaptureFormat.h"
#include "capture/CaptureRows.h"

class CCaptureEncoder {
public:
    explicit CCaptureEncoder(std::int64_t startMs) : m_llLastMs(startMs) {}

    // Whether a sync point is due before the next record.
    bool SyncDue() const { return m_ullRecords >= m_ullNextSync; }
    // A sync point at timeMs, then the snapshot of every table polled so far but
    // empty, so that a reader starting there holds the tables whole.
    void Sync(std::string& out, std::int64_t timeMs);
    // A record of any kind but the tables'.
    void AddRecord(std::string& out, const SCaptureRecord& record);
    // A poll of a table, its rows normalized (NormalizeCaptureRows): written as what
    // changed since the table's previous poll, which it becomes (rows is left with
    // the old one). How many records it took.
    std::size_t AddTable(std::string& out, const SCaptureTableShape& shape, std::int64_t timeMs,
                         std::vector<SCaptureRow>& rows);

    std::uint64_t Records() const { return m_ullRecords; }
    std::int64_t LastMs() const { return m_llLastMs; }

private:
    std::int64_t m_llLastMs;
    std::uint64_t m_ullRecords = 0;
    std::uint64_t m_ullNextSync = 0;
    std::map<std::uint8_t, std::vector<SCaptureRow>> m_tables;
};

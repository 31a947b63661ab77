/*
 * Encodes a capture's records through the format's encoders and carries, between calls, the time
 * each record steps from and every table's last poll. Sync writes a sync point and the tables'
 * snapshots and sets when the next one is due; AddRecord and AddTable append records and count
 * them.
 */
#include "capture/CaptureEncoder.h"

#include "capture/CaptureTableCodec.h"

void CCaptureEncoder::Sync(std::string& out, std::int64_t timeMs) {
    EncodeCaptureSync(out, timeMs, m_ullRecords);
    m_llLastMs = timeMs;
    for (const auto& [table, rows] : m_tables)
        EncodeTableRecords(out, CAPTURE_TABLE_SNAPSHOT, *CaptureTableShape(table), timeMs, &m_llLastMs, {}, rows);
    // A poll may take several records: the next sync point comes before the first
    // record at or past the next multiple.
    m_ullNextSync = (m_ullRecords / QV_CAPTURE_SYNC_EVERY + 1) * QV_CAPTURE_SYNC_EVERY;
}

void CCaptureEncoder::AddRecord(std::string& out, const SCaptureRecord& record) {
    EncodeCaptureRecord(out, record, m_llLastMs);
    m_llLastMs = record.llTimeMs;
    ++m_ullRecords;
}

std::size_t CCaptureEncoder::AddTable(std::string& out, const SCaptureTableShape& shape, std::int64_t timeMs,
                                      std::vector<SCaptureRow>& rows) {
    // A table's first poll inserts an empty entry here, so that poll is written against no rows.
    std::vector<SCaptureRow>& last = m_tables[shape.eTable];
    const std::size_t written = EncodeTableRecords(out, CAPTURE_TABLE, shape, timeMs, &m_llLastMs, last, rows);
    m_ullRecords += written;
    last.swap(rows);
    return written;
}

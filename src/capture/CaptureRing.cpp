#include "capture/CaptureRing.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "capture/CaptureTableCodec.h"
#include "capture/CaptureTables.h"

namespace {

// The tables a segment's snapshots hold: the tables as they stood at its sync point.
bool SegmentTables(const std::string& segment, CCaptureTables* tables) {
    const auto* at = reinterpret_cast<const unsigned char*>(segment.data());
    const unsigned char* end = at + segment.size();
    constexpr std::size_t kSyncHead = 1 + sizeof QV_CAPTURE_SYNC_MARK + 8;
    if (segment.size() < kSyncHead || at[0] != CAPTURE_SYNC) return false;
    at += kSyncHead;
    std::uint64_t value = 0;
    if (!GetVarint(at, end, &value)) return false;  // the records before it
    while (at < end && *at == CAPTURE_TABLE_SNAPSHOT) {
        ++at;
        if (!GetVarint(at, end, &value)) return false;  // the time since the sync point
        std::uint8_t table = 0;
        SCaptureTableChange change;
        if (DecodeTableRecord(at, end, nullptr, &table, &change) != ETableDecode::Ok || !tables->Apply(table, change))
            return false;
    }
    return true;
}

}  // namespace

CCaptureRing::CCaptureRing(std::int64_t keepMs, std::size_t maxBytes)
    : m_llKeepMs(std::max<std::int64_t>(keepMs, 1)),
      m_maxBytes(std::max(maxBytes, QV_CAPTURE_RING_MIN_BYTES)),
      // Short segments drop the oldest records close to the ring's length, at the
      // cost of a sync point and the tables' snapshots each.
      m_llSegmentMs(std::max<std::int64_t>(m_llKeepMs / 10, 1000)),
      m_segmentBytes(m_maxBytes / 16) {}

void CCaptureRing::Admit(std::int64_t timeMs) {
    if (!m_open.empty() && (m_encoder.SyncDue() || timeMs - m_openSpan.llFirstMs >= m_llSegmentMs ||
                            m_open.size() >= m_segmentBytes))
        Seal(true);
    if (!m_open.empty()) return;
    m_encoder.Sync(m_open, timeMs);
    m_openSpan = {nullptr, timeMs, 0};
}

void CCaptureRing::Added(std::int64_t timeMs, std::uint64_t records) {
    m_openSpan.ullRecords += records;
    m_llNewestMs = std::max(m_llNewestMs, timeMs);
    Trim();
}

void CCaptureRing::Seal(bool shrink) {
    // A segment sealed stays as long as it is kept: without the growing's slack.
    if (shrink) m_open.shrink_to_fit();
    m_openSpan.bytes = std::make_shared<const std::string>(std::move(m_open));
    std::string().swap(m_open);
    m_ullSealedBytes += m_openSpan.bytes->size();
    m_ullSealedRecords += m_openSpan.ullRecords;
    m_sealed.push_back(std::move(m_openSpan));
    m_openSpan = {};
}

void CCaptureRing::Trim() {
    const std::int64_t from = m_llNewestMs - m_llKeepMs;
    while (!m_sealed.empty()) {
        // The oldest goes once the next one covers the ring's length on its own.
        const SSegment* next = m_sealed.size() > 1 ? &m_sealed[1] : m_open.empty() ? nullptr : &m_openSpan;
        const bool old = next && next->llFirstMs <= from;
        if (!old && m_ullSealedBytes + m_open.capacity() <= m_maxBytes) break;
        m_ullSealedBytes -= m_sealed.front().bytes->size();
        m_ullSealedRecords -= m_sealed.front().ullRecords;
        m_sealed.pop_front();
    }
    if (m_open.capacity() > m_maxBytes) {
        // A segment alone past the bound (a long notice in a small ring, huge
        // tables): kept no longer, and by now nothing before it is either, so that
        // what is kept never has a gap a reader would apply later polls across.
        // The next record begins another.
        m_ullDropped += m_openSpan.ullRecords;
        std::string().swap(m_open);  // assigning an empty one would keep the buffer
        m_openSpan = {};
    }
}

void CCaptureRing::Add(const SCaptureRecord& record) {
    if (record.eKind == CAPTURE_TABLE || record.eKind == CAPTURE_TABLE_SNAPSHOT) return;
    std::lock_guard lock(m_lock);
    if (record.payload.size() > QV_CAPTURE_MAX_PAYLOAD) {
        ++m_ullDropped;
        return;
    }
    Admit(record.llTimeMs);
    m_encoder.AddRecord(m_open, record);
    Added(record.llTimeMs, 1);
}

void CCaptureRing::AddTable(std::uint8_t table, std::int64_t timeMs, std::vector<SCaptureRow> rows) {
    const SCaptureTableShape* shape = CaptureTableShape(table);
    if (!shape) return;
    NormalizeCaptureRows(*shape, rows);  // the sorting, outside the lock
    std::lock_guard lock(m_lock);
    Admit(timeMs);
    Added(timeMs, m_encoder.AddTable(m_open, *shape, timeMs, rows));
}

std::vector<CCaptureRing::SSegment> CCaptureRing::Kept() {
    std::lock_guard lock(m_lock);
    // Sealed as it is: the next record begins another segment, and the copy holds
    // only pointers to bytes nobody changes any more.
    if (!m_open.empty()) Seal(false);
    return {m_sealed.begin(), m_sealed.end()};
}

bool CCaptureRing::Compose(const SCaptureHeader& header, std::string* start, std::vector<SSegment>* kept,
                           std::string* error) {
    *kept = Kept();
    SCaptureHeader head = header;
    if (!kept->empty()) head.llStartMs = kept->front().llFirstMs;
    // The file begins as a capture does, then brings the tables as the first kept
    // segment's snapshots hold them as its first polls: a reader reading from the
    // start knows its tables from there on and passes over the segments' snapshots.
    *start = EncodeCaptureHeader(head);
    CCaptureEncoder encoder(head.llStartMs);
    encoder.Sync(*start, head.llStartMs);
    if (kept->empty()) return true;
    CCaptureTables tables;
    if (!SegmentTables(*kept->front().bytes, &tables)) {
        if (error) *error = "the ring's first segment does not begin with its tables";
        return false;
    }
    for (const SCaptureTableShape& shape : kCaptureTableShapes) {
        std::vector<SCaptureRow> rows = tables.Rows(shape.eTable);
        if (!rows.empty()) encoder.AddTable(*start, shape, head.llStartMs, rows);
    }
    return true;
}

bool CCaptureRing::Save(std::ostream& out, const SCaptureHeader& header, std::string* error) {
    std::string start;
    std::vector<SSegment> kept;
    if (!Compose(header, &start, &kept, error)) return false;
    out.write(start.data(), static_cast<std::streamsize>(start.size()));
    for (const SSegment& segment : kept) out.write(segment.bytes->data(), static_cast<std::streamsize>(segment.bytes->size()));
    out.flush();
    if (!out && error) *error = "the capture could not be written";
    return static_cast<bool>(out);
}

bool CCaptureRing::Save(const std::string& path, const SCaptureHeader& header, std::string* error) {
    std::string start;
    std::vector<SSegment> kept;
    if (!Compose(header, &start, &kept, error)) return false;
    // Written beside the file and renamed once whole: a failed save leaves nothing.
    const std::string partial = path + ".saving";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) {
        if (error) *error = "cannot create " + partial + ": " + std::strerror(errno);
        return false;
    }
    const auto put = [file](const std::string& bytes) { return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(); };
    bool ok = put(start);
    for (std::size_t i = 0; ok && i < kept.size(); ++i) ok = put(*kept[i].bytes);
    ok = std::fflush(file) == 0 && ok;
    std::string why = ok ? std::string() : std::string("cannot write ") + partial + ": " + std::strerror(errno);
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        why = std::string("cannot write ") + partial + ": " + std::strerror(errno);
    }
    if (ok && std::rename(partial.c_str(), path.c_str()) != 0) {
        ok = false;
        why = "cannot save " + path + ": " + std::strerror(errno);
    }
    if (!ok) {
        std::remove(partial.c_str());
        if (error) *error = why;
    }
    return ok;
}

std::uint64_t CCaptureRing::Bytes() const {
    std::lock_guard lock(m_lock);
    return m_ullSealedBytes + m_open.capacity();
}

std::uint64_t CCaptureRing::Records() const {
    std::lock_guard lock(m_lock);
    return m_ullSealedRecords + m_openSpan.ullRecords;
}

std::uint64_t CCaptureRing::Dropped() const {
    std::lock_guard lock(m_lock);
    return m_ullDropped;
}

SCaptureSpan CCaptureRing::Span() const {
    std::lock_guard lock(m_lock);
    if (m_sealed.empty() && m_open.empty()) return {};
    const std::int64_t first = m_sealed.empty() ? m_openSpan.llFirstMs : m_sealed.front().llFirstMs;
    return {first, std::max(first, m_llNewestMs)};
}

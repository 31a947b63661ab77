/*
 * Reads a capture file on a thread of its own: Open checks the file and its header, Start launches
 * Run, and the destructor stops the thread and joins it. Run hands each record to the timeline and
 * the listener, and hands logger-kind records to their sources in batches of up to 4096 per
 * source, so that each source's lock is taken once per batch. At the record counts where the
 * writer placed sync points, a second stream peeks at the file to note them for later readers.
 * Counters, sync points and the summary reach other threads through atomics and two mutexes.
 */
#include "shell/CaptureLoader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "loggers/LoggerSource.h"

#include "shell/CaptureRecords.h"

namespace {

// The records read for each source, handed over a batch at a time: one hold of the
// source's lock for thousands of records instead of one each.
class CReplayBatches {
public:
    // Finds the source's batch, or the first free slot; with all three slots taken by others, the
    // last is handed over and reused. E.g. A, B and C fill the slots and D arrives: C's records go
    // out first, and then the slot is D's.
    void Add(CLoggerSource& source, const CLoggerSource::SReplayed& record) {
        SBatch* batch = &m_batches[0];
        while (batch->pSource && batch->pSource != &source && batch + 1 < m_batches + kSources) ++batch;
        if (batch->pSource != &source) {
            HandOver(*batch);  // more sources than expected: the last one's batch is handed over first
            batch->pSource = &source;
        }
        batch->records.push_back(record);
        if (batch->records.size() >= kBatch) HandOver(*batch);
    }
    void HandOver() {
        for (SBatch& batch : m_batches) HandOver(batch);
    }

private:
    static constexpr std::size_t kSources = 3;
    static constexpr std::size_t kBatch = 4096;
    struct SBatch {
        CLoggerSource* pSource = nullptr;
        std::vector<CLoggerSource::SReplayed> records;
    };
    static void HandOver(SBatch& batch) {
        if (batch.pSource && !batch.records.empty()) batch.pSource->ReplayBatch(batch.records.data(), batch.records.size());
        // clear keeps the vector's capacity, so a reused batch does not allocate again.
        batch.records.clear();
    }
    SBatch m_batches[kSources];
};

}  // namespace

std::unique_ptr<CCaptureLoader> CCaptureLoader::Open(const std::string& path, std::string* error) {
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
    // A size that cannot be read is kept as 0.
    std::unique_ptr<CCaptureLoader> loader(new CCaptureLoader(path, sizeError ? 0 : size));
    loader->m_file.open(path, std::ios::binary);
    if (!loader->m_file) {
        if (error) *error = "Cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::string why;
    if (!loader->m_reader.Open(loader->m_file, &why)) {
        if (error) *error = "Cannot open " + path + ": " + why;
        return nullptr;
    }
    // Position starts past the header, so progress counts from there.
    loader->m_ullPosition = loader->m_reader.Position();
    loader->m_peek.open(path, std::ios::binary);
    return loader;
}

CCaptureLoader::~CCaptureLoader() {
    // Run checks m_bStop before each record, so the thread ends after the record it is on and the
    // summary.
    m_bStop = true;
    if (m_thread.joinable()) m_thread.join();
}

void CCaptureLoader::Start(SourceOf sourceOf, OtherSink other, IMessageTarget* target, std::uint32_t doneMessage) {
    // A second Start does nothing while the thread object is joinable, which stays true after Run
    // ends.
    if (m_thread.joinable()) return;
    m_thread = std::thread([this, sourceOf = std::move(sourceOf), other = std::move(other), target, doneMessage] {
        Run(sourceOf, other, target, doneMessage);
    });
}

void CCaptureLoader::Run(const SourceOf& sourceOf, const OtherSink& other, IMessageTarget* target,
                         std::uint32_t doneMessage) {
    SCaptureRecord captured;
    CLocalTimeOfDay clock;
    CReplayBatches batches;
    std::uint64_t records = 0, notUnderstood = 0;
    std::int64_t lastMs = INT64_MIN;
    // The writer puts a sync point before the first record at or past each multiple
    // of QV_CAPTURE_SYNC_EVERY it counted, so the file is looked at only there: where
    // the record before it ended. `behind` is how many records the writer counted
    // that this reading did not (after a damaged stretch), learnt at each sync point.
    std::uint64_t nextSync = 0, behind = 0, start = m_reader.Position();
    bool lookEverywhere = false;
    while (!m_bStop && m_reader.Next(&captured)) {
        // E.g. with QV_CAPTURE_SYNC_EVERY as N, a point saying 2N+5 records sets nextSync to 3N;
        // if this reading had counted 2N, behind becomes 5 and the next look comes after N-5 more
        // records.
        if (records + behind >= nextSync || lookEverywhere) {
            SSyncPoint point;
            // A miss where a point was due makes the start of every following record be looked at,
            // until one is found.
            lookEverywhere = !SyncPointAt(start, &point);
            if (!lookEverywhere) {
                // Clamped at zero when this reading counted more records than the writer did.
                behind = point.ullRecords > records ? point.ullRecords - records : 0;
                nextSync = (point.ullRecords / QV_CAPTURE_SYNC_EVERY + 1) * QV_CAPTURE_SYNC_EVERY;
                std::lock_guard lock(m_syncLock);
                m_syncPoints.push_back(point);
            }
        }
        start = m_reader.Position();
        if (captured.eKind == CAPTURE_TABLE) {
            // The first value names the table; the rows are the reader's whole table as of this
            // record.
            const auto table = static_cast<std::uint8_t>(captured.values[0]);
            const std::vector<SCaptureRow>& rows = m_reader.Tables().Rows(table);
            if (m_pTimeline) m_pTimeline->AddTable(table, captured.llTimeMs, rows);
            if (m_pListener) m_pListener->AddTable(table, captured.llTimeMs, rows);
        } else {
            if (m_pTimeline) m_pTimeline->Add(captured);
            if (m_pListener) m_pListener->Add(captured);
        }
        // The latest time seen, not the last record's, is what Finished gets.
        lastMs = std::max(lastMs, captured.llTimeMs);
        if (CLoggerSource* source = sourceOf(captured.eKind)) {
            CLoggerSource::SReplayed replayed;
            if (StoredOfCapture(captured, clock, &replayed.slot, &replayed.shape)) batches.Add(*source, replayed);
        } else if (other && !other(captured)) {
            ++notUnderstood;
        }
        // The counters are shared with the user's thread; every so often is enough.
        if (++records % 4096 == 0) {
            batches.HandOver();
            m_ullRecords = records;
            m_ullPosition = m_reader.Position();
        }
    }
    batches.HandOver();
    m_ullRecords = records;
    m_ullPosition = m_reader.Position();
    {
        std::lock_guard lock(m_summaryLock);
        m_csSummary = m_bStop ? std::to_string(records) + " record(s) read before the capture was closed"
                              : m_reader.LossText();
        if (notUnderstood) m_csSummary += "; " + std::to_string(notUnderstood) + " record(s) not understood";
    }
    // Finished is heard only for a file read to its end with at least one record.
    if (m_pListener && !m_bStop && records) m_pListener->Finished(lastMs);
    // Set after the summary is written, so a thread that sees Finished reads the final summary.
    m_bFinished = true;
    if (target && !m_bStop) target->PostMessage(doneMessage, 0, 0);
}

bool CCaptureLoader::SyncPointAt(std::uint64_t offset, SSyncPoint* point) {
    // Kind, mark, time and the longest varint.
    unsigned char bytes[1 + sizeof QV_CAPTURE_SYNC_MARK + 8 + 10] = {};
    // Clears the state that an earlier short read near the end left, without which the seek and
    // the read would fail.
    m_peek.clear();
    m_peek.seekg(static_cast<std::streamoff>(offset));
    m_peek.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    const auto got = static_cast<std::size_t>(m_peek.gcount());
    constexpr std::size_t kFixed = 1 + sizeof QV_CAPTURE_SYNC_MARK + 8;
    // At least one byte past the fixed part is needed for the varint.
    if (got <= kFixed || bytes[0] != CAPTURE_SYNC ||
        std::memcmp(bytes + 1, QV_CAPTURE_SYNC_MARK, sizeof QV_CAPTURE_SYNC_MARK) != 0)
        return false;
    std::uint64_t time = 0;
    // The 8 time bytes are little-endian: bytes 10 02 00 and so on give 0x0210, which is 528.
    for (int i = 7; i >= 0; --i) time = time << 8 | bytes[1 + sizeof QV_CAPTURE_SYNC_MARK + i];
    const unsigned char* at = bytes + kFixed;
    // The varint is decoded only within the bytes actually read.
    if (!GetVarint(at, bytes + got, &point->ullRecords)) return false;
    point->llTimeMs = static_cast<std::int64_t>(time);
    point->ullOffset = offset;
    return true;
}

std::vector<CCaptureLoader::SSyncPoint> CCaptureLoader::SyncPoints() const {
    std::lock_guard lock(m_syncLock);
    return m_syncPoints;
}

std::string CCaptureLoader::Summary() const {
    std::lock_guard lock(m_summaryLock);
    return m_csSummary;
}

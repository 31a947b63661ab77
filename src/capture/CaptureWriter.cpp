/*
 * Buffers encoded capture records under one lock and writes them from a thread of the writer's
 * own. Adders pass Admit and append to m_pending through the encoder; Loop swaps the whole buffer
 * out and writes it with the lock released. m_bWriting and the m_written condition let Flush wait
 * until the swapped-out bytes are on disk, not only until the buffer is empty.
 */
#include "capture/CaptureWriter.h"

#include <cerrno>
#include <cstring>

#include "capture/CaptureTables.h"

std::unique_ptr<CCaptureWriter> CCaptureWriter::Create(const std::string& path, const SCaptureHeader& header,
                                                       std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    // The header and first sync point go into the buffer before any caller holds the writer, so
    // they open the file.
    std::unique_ptr<CCaptureWriter> writer(new CCaptureWriter(file, header.llStartMs));
    {
        std::lock_guard lock(writer->m_lock);
        writer->m_pending = EncodeCaptureHeader(header);
        writer->m_encoder.Sync(writer->m_pending, header.llStartMs);
    }
    writer->m_wake.notify_one();
    return writer;
}

// m_thread is declared last, so Loop starts only once every other member is built.
CCaptureWriter::CCaptureWriter(std::FILE* file, std::int64_t startMs)
    : m_encoder(startMs), m_file(file, &std::fclose), m_thread([this] { Loop(); }) {}

CCaptureWriter::~CCaptureWriter() {
    {
        std::lock_guard lock(m_lock);
        m_bStop = true;
    }
    m_wake.notify_one();
    // Loop empties the buffer before it ends, so the join waits for every write; the file closes
    // afterwards, with the members.
    m_thread.join();
}

bool CCaptureWriter::Admit(std::int64_t timeMs) {
    if (m_bFailed || m_bStop) return false;
    // Only a full buffer counts as dropped; records refused after a failure or a stop are not
    // counted.
    if (m_pending.size() >= QV_CAPTURE_MAX_PENDING) {
        ++m_ullDropped;
        return false;
    }
    // A sync point starts every so many records: a reader that lost its place finds
    // it there, and the tables whole right after it.
    if (m_encoder.SyncDue()) m_encoder.Sync(m_pending, timeMs);
    return true;
}

void CCaptureWriter::Add(const SCaptureRecord& record) {
    if (record.eKind == CAPTURE_TABLE || record.eKind == CAPTURE_TABLE_SNAPSHOT) return;
    {
        std::lock_guard lock(m_lock);
        // The failed and stopped tests keep an oversized record from counting as dropped once the
        // capture no longer writes.
        if (record.payload.size() > QV_CAPTURE_MAX_PAYLOAD && !m_bFailed && !m_bStop) {
            ++m_ullDropped;
            return;
        }
        if (!Admit(record.llTimeMs)) return;
        m_encoder.AddRecord(m_pending, record);
    }
    m_wake.notify_one();
}

void CCaptureWriter::AddTable(std::uint8_t table, std::int64_t timeMs, std::vector<SCaptureRow> rows) {
    const SCaptureTableShape* shape = CaptureTableShape(table);
    if (!shape) return;
    NormalizeCaptureRows(*shape, rows);  // the sorting, outside the lock
    {
        std::lock_guard lock(m_lock);
        // A poll refused here never reaches the encoder, so the next poll written is encoded
        // against the last one that was.
        if (!Admit(timeMs)) return;
        m_encoder.AddTable(m_pending, *shape, timeMs, rows);
    }
    m_wake.notify_one();
}

void CCaptureWriter::AddMixerChange(std::int64_t timeMs, ECaptureMixerAction action, std::uint32_t resourceId,
                                    std::int32_t value, const std::string& preset) {
    SCaptureRecord record;
    record.eKind = CAPTURE_MIXER_CHANGE;
    record.llTimeMs = timeMs;
    record.values = {action, resourceId, value};
    record.payload = preset.substr(0, QV_CAPTURE_MAX_TEXT);
    Add(record);
}

void CCaptureWriter::AddConnection(std::int64_t timeMs, ECaptureConnection marker, const std::string& address,
                                   std::uint32_t port, const std::string& engineVersion) {
    SCaptureRecord record;
    record.eKind = CAPTURE_CONNECTION;
    record.llTimeMs = timeMs;
    record.values = {marker, port};
    record.payload = address.substr(0, QV_CAPTURE_MAX_TEXT);
    record.csEngineVersion = engineVersion.substr(0, QV_CAPTURE_MAX_TEXT);
    Add(record);
}

void CCaptureWriter::Flush() {
    std::unique_lock lock(m_lock);
    m_wake.notify_one();
    // Waiting only for an empty buffer would return while Loop still writes the chunk it swapped
    // out; m_bWriting covers that.
    m_written.wait(lock, [this] { return m_bFailed || (m_pending.empty() && !m_bWriting); });
}

void CCaptureWriter::Loop() {
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStop || !m_pending.empty(); });
        if (m_pending.empty() && m_bStop) break;
        std::string chunk;
        // Taking the whole buffer lets adders keep appending while the write runs without the
        // lock.
        chunk.swap(m_pending);
        m_bWriting = true;
        lock.unlock();
        const bool ok = !m_bFailed && std::fwrite(chunk.data(), 1, chunk.size(), m_file.get()) == chunk.size() &&
                        std::fflush(m_file.get()) == 0;
        // Read at once, before the lock and other calls can overwrite it.
        const int why = errno;
        lock.lock();
        m_bWriting = false;
        if (ok) {
            m_ullBytes += chunk.size();
        } else if (!m_bFailed) {
            m_bFailed = true;
            m_csError = std::string("the capture stopped: ") + std::strerror(why);
            // The buffer is discarded and Admit refuses everything after, so Loop then only waits
            // for the stop.
            m_pending.clear();
        }
        m_written.notify_all();
        if (m_bFailed && m_bStop) break;
    }
    // Wakes any Flush still waiting when the thread ends.
    m_written.notify_all();
}

bool CCaptureWriter::Failed() const {
    // Each accessor takes the lock because Loop and the adders change these fields from other
    // threads.
    std::lock_guard lock(m_lock);
    return m_bFailed;
}

std::string CCaptureWriter::Error() const {
    std::lock_guard lock(m_lock);
    return m_csError;
}

std::uint64_t CCaptureWriter::Records() const {
    std::lock_guard lock(m_lock);
    return m_encoder.Records();
}

std::uint64_t CCaptureWriter::Dropped() const {
    std::lock_guard lock(m_lock);
    return m_ullDropped;
}

std::uint64_t CCaptureWriter::BytesWritten() const {
    std::lock_guard lock(m_lock);
    return m_ullBytes;
}

#include "capture/CaptureWriter.h"

#include <cerrno>
#include <cstring>

std::unique_ptr<CCaptureWriter> CCaptureWriter::Create(const std::string& path, const SCaptureHeader& header,
                                                       std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<CCaptureWriter> writer(new CCaptureWriter(file, header.llStartMs));
    {
        std::lock_guard lock(writer->m_lock);
        writer->m_pending = EncodeCaptureHeader(header);
        EncodeCaptureSync(writer->m_pending, header.llStartMs, 0);
    }
    writer->m_wake.notify_one();
    return writer;
}

CCaptureWriter::CCaptureWriter(std::FILE* file, std::int64_t startMs)
    : m_llLastMs(startMs), m_file(file, &std::fclose), m_thread([this] { Loop(); }) {}

CCaptureWriter::~CCaptureWriter() {
    {
        std::lock_guard lock(m_lock);
        m_bStop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void CCaptureWriter::Add(const SCaptureRecord& record) {
    {
        std::lock_guard lock(m_lock);
        if (m_bFailed || m_bStop) return;
        if (m_pending.size() >= QV_CAPTURE_MAX_PENDING || record.payload.size() > QV_CAPTURE_MAX_PAYLOAD) {
            ++m_ullDropped;
            return;
        }
        // A sync point starts every so many records: a reader that lost its place finds it there.
        if (m_ullRecords % QV_CAPTURE_SYNC_EVERY == 0 && m_ullRecords != 0) {
            EncodeCaptureSync(m_pending, record.llTimeMs, m_ullRecords);
            m_llLastMs = record.llTimeMs;
        }
        EncodeCaptureRecord(m_pending, record, m_llLastMs);
        m_llLastMs = record.llTimeMs;
        ++m_ullRecords;
    }
    m_wake.notify_one();
}

void CCaptureWriter::Flush() {
    std::unique_lock lock(m_lock);
    m_wake.notify_one();
    m_written.wait(lock, [this] { return m_bFailed || (m_pending.empty() && !m_bWriting); });
}

void CCaptureWriter::Loop() {
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStop || !m_pending.empty(); });
        if (m_pending.empty() && m_bStop) break;
        std::string chunk;
        chunk.swap(m_pending);
        m_bWriting = true;
        lock.unlock();
        const bool ok = !m_bFailed && std::fwrite(chunk.data(), 1, chunk.size(), m_file.get()) == chunk.size() &&
                        std::fflush(m_file.get()) == 0;
        const int why = errno;
        lock.lock();
        m_bWriting = false;
        if (ok) {
            m_ullBytes += chunk.size();
        } else if (!m_bFailed) {
            m_bFailed = true;
            m_csError = std::string("the capture stopped: ") + std::strerror(why);
            m_pending.clear();
        }
        m_written.notify_all();
        if (m_bFailed && m_bStop) break;
    }
    m_written.notify_all();
}

bool CCaptureWriter::Failed() const {
    std::lock_guard lock(m_lock);
    return m_bFailed;
}

std::string CCaptureWriter::Error() const {
    std::lock_guard lock(m_lock);
    return m_csError;
}

std::uint64_t CCaptureWriter::Records() const {
    std::lock_guard lock(m_lock);
    return m_ullRecords;
}

std::uint64_t CCaptureWriter::Dropped() const {
    std::lock_guard lock(m_lock);
    return m_ullDropped;
}

std::uint64_t CCaptureWriter::BytesWritten() const {
    std::lock_guard lock(m_lock);
    return m_ullBytes;
}

/*
 * Reads two capture files at once on two threads, each through a file buffer that adds the bytes
 * it hands out to a shared counter and ends early once the stop flag is set. Each reader fills its
 * side's outcome and profile, then calls SideDone. The reader that brings the reader count to zero
 * builds the diff lines under the lock, empties both profiles, marks the comparison finished and
 * calls done. The destructor sets stop and joins both threads.
 */
#include "shell/views/CaptureComparison.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <utility>

namespace {

// A file handed out as a stream that ends where it is when asked to stop, counting
// the bytes it handed out for the progress.
class CStoppableFileBuf final : public std::filebuf {
public:
    CStoppableFileBuf(const std::atomic<bool>& stop, std::atomic<std::uint64_t>& read) : m_stop(stop), m_read(read) {}

protected:
    std::streamsize xsgetn(char_type* s, std::streamsize n) override {
        // Once stopped, a read returns nothing, so the profiler sees end of file and returns at
        // its next read.
        if (m_stop.load(std::memory_order_relaxed)) return 0;
        const std::streamsize got = std::filebuf::xsgetn(s, n);
        if (got > 0) m_read.fetch_add(static_cast<std::uint64_t>(got), std::memory_order_relaxed);
        return got;
    }
    int_type underflow() override {
        // underflow covers the reads that refill the buffer one block at a time, which xsgetn does
        // not catch.
        return m_stop.load(std::memory_order_relaxed) ? traits_type::eof() : std::filebuf::underflow();
    }

private:
    const std::atomic<bool>& m_stop;
    std::atomic<std::uint64_t>& m_read;
};

std::uint64_t SizeOf(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // A size that cannot be read counts as 0. When both sizes are 0, Progress stays at 0 until the
    // comparison finishes.
    return error ? 0 : static_cast<std::uint64_t>(size);
}

}  // namespace

CCaptureComparison::CCaptureComparison(std::string pathA, std::string pathB, Done done) : m_done(std::move(done)) {
    m_result.a.csPath = std::move(pathA);
    m_result.b.csPath = std::move(pathB);
    m_ullBytes = SizeOf(m_result.a.csPath) + SizeOf(m_result.b.csPath);
    // The threads start last, after the paths and the byte total are set, since each reads its
    // path at once.
    m_threadA = std::thread([this] { Read(&m_result.a, &m_profileA); });
    m_threadB = std::thread([this] { Read(&m_result.b, &m_profileB); });
}

CCaptureComparison::~CCaptureComparison() {
    m_bStop = true;
    if (m_threadA.joinable()) m_threadA.join();
    if (m_threadB.joinable()) m_threadB.join();
}

double CCaptureComparison::Progress() const {
    if (m_bFinished) return 1;
    const std::uint64_t bytes = m_ullBytes;
    // For example, 30 MB read of 120 MB gives 0.25. min caps the share at 1 should more bytes be
    // read than the sizes said.
    return bytes ? std::min(1.0, static_cast<double>(m_ullRead) / static_cast<double>(bytes)) : 0;
}

SCaptureComparisonResult CCaptureComparison::Take() {
    // Before the finish an empty result comes back; the lock keeps the move apart from SideDone's
    // write.
    if (!m_bFinished) return {};
    const std::lock_guard<std::mutex> hold(m_lock);
    return std::move(m_result);
}

void CCaptureComparison::Read(SComparedCapture* side, SSessionProfile* profile) {
    std::error_code error;
    // With an error_code these calls do not throw; an error reads as false, and the file counts as
    // missing.
    if (!std::filesystem::exists(side->csPath, error)) {
        side->csError = "there is no such file";
    } else if (std::filesystem::is_directory(side->csPath, error)) {
        side->csError = "it is a folder, not a capture";
    } else {
        CStoppableFileBuf file(m_bStop, m_ullRead);
        if (!file.open(side->csPath, std::ios::in | std::ios::binary)) {
            side->csError = "it cannot be read";
        } else {
            std::istream in(&file);
            side->bRead = ProfileCapture(in, profile, &side->csError);
        }
    }
    // Length, records and loss are copied only from a profile that was read as a capture.
    if (side->bRead) {
        side->llLengthMs = profile->LengthMs();
        side->ullRecords = profile->ullRecords;
        side->csLoss = profile->csLoss;
    }
    SideDone();
}

void CCaptureComparison::SideDone() {
    // fetch_sub returns the count before the decrement, so only the thread that sees 1 is last.
    // Once stopped, neither thread compares, and done is never called.
    if (m_nReading.fetch_sub(1) != 1 || m_bStop) return;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        if (m_result.Compared()) m_result.lines = DiffSessions(m_profileA, m_profileB);
        // A session's counts per id are not needed past the lines.
        m_profileA = {};
        m_profileB = {};
    }
    // Finished is set only after the lines are written, so Take never moves out a half-built
    // result.
    m_bFinished = true;
    if (m_done) m_done();
}

#pragma once
// Two captures compared away from the user's thread: each file is read into its
// session profile on a thread of its own, then the profiles are compared, most
// changed first. A comparison can be stopped at any moment without waiting for
// the files' ends: their reading stops at the next block, so that closing the
// window never waits for a capture of millions of records.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "guard/CaptureDiff.h"

// One side of a comparison as read.
struct SComparedCapture {
    std::string csPath;
    // False, with the reason, when the file could not be read as a capture.
    bool bRead = false;
    std::string csError;
    std::int64_t llLengthMs = 0;
    std::uint64_t ullRecords = 0;
    // What was lost of a cut or damaged file; empty when nothing.
    std::string csLoss;
};

struct SCaptureComparisonResult {
    SComparedCapture a;
    SComparedCapture b;
    // Every line, most changed first; none unless both were read.
    std::vector<SDiffLine> lines;

    bool Compared() const { return a.bRead && b.bRead; }
};

class CCaptureComparison {
public:
    // Called on a worker's thread once the comparison is over (not when stopped).
    using Done = std::function<void()>;

    // Starts reading both files at once.
    CCaptureComparison(std::string pathA, std::string pathB, Done done);
    // Stops the reading and waits for the threads, which end at their next block.
    ~CCaptureComparison();
    CCaptureComparison(const CCaptureComparison&) = delete;
    CCaptureComparison& operator=(const CCaptureComparison&) = delete;

    // The share of both files' bytes read so far, 0 to 1.
    double Progress() const;
    bool Finished() const { return m_bFinished; }
    // The outcome, once finished (empty before).
    SCaptureComparisonResult Take();

private:
    void Read(SComparedCapture* side, SSessionProfile* profile);
    // The thread that ends last compares.
    void SideDone();

    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bFinished{false};
    std::atomic<int> m_nReading{2};
    std::atomic<std::uint64_t> m_ullBytes{0};
    std::atomic<std::uint64_t> m_ullRead{0};
    Done m_done;
    std::mutex m_lock;
    SCaptureComparisonResult m_result;
    // Each side's profile until both are read.
    SSessionProfile m_profileA;
    SSessionProfile m_profileB;
    std::thread m_threadA;
    std::thread m_threadB;
};

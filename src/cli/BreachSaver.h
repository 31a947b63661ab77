#pragma once
// `connect --save-on-breach DIR`: each breach of the budget, as it starts, has the
// capture ring's last minutes written to DIR as <rule>-<YYYYMMDD-HHMMSS.mmm>.qvc (the
// rule made a file name, the breach's start on the local clock). The saves run on a
// thread of their own, one at a time and in the order asked, so that neither the
// link's thread nor the polls' ever wait for the disk; each says where it went on
// standard output ("saved RULE to PATH", or a JSON line of kind "saved").
//
// A save waits QV_BREACH_SETTLE after its breach was told: the check hears a record
// on the link's thread, the ring a little later on the loop's, and the file should
// hold the record that broke the rule. At the session's end nothing more comes, so
// what waits is written at once.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "capture/CaptureFormat.h"

class CCaptureRing;

inline constexpr std::chrono::milliseconds QV_BREACH_SETTLE{500};

// The file name a breach's capture takes: the rule with every byte but letters,
// digits, '.', '-' and '_' made '_' (none twice, none leading, at most 80 bytes; a
// rule that leaves nothing is "breach"), a '-', the local time, ".qvc".
std::string BreachFileName(const std::string& rule, std::int64_t ms);

class CBreachSaver {
public:
    CBreachSaver(CCaptureRing& ring, std::string folder, bool json);
    // Writes what waits first.
    ~CBreachSaver();
    CBreachSaver(const CBreachSaver&) = delete;
    CBreachSaver& operator=(const CBreachSaver&) = delete;

    // The header the captures take (the engine's version and address, the writer's).
    void SetHeader(const SCaptureHeader& header);
    // A breach started: its capture is written as soon as the saves before it are.
    // Returns at once, from any thread.
    void Breached(const std::string& rule, std::int64_t startMs);
    // Every breach told so far has its capture written (or its failure said), at
    // once: the session has ended, nothing more is coming for them to wait for.
    void Flush();
    std::uint64_t Saved() const;

private:
    struct SRequest {
        std::string csRule;
        std::int64_t llStartMs;
        std::chrono::steady_clock::time_point due;
    };
    void Loop();
    void Save(const SRequest& request, const SCaptureHeader& header);

    CCaptureRing& m_ring;
    const std::string m_csFolder;
    const bool m_bJson;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    SCaptureHeader m_header;
    std::deque<SRequest> m_waiting;
    bool m_bSaving = false;
    bool m_bStop = false;
    bool m_bHurry = false;  // flushing: no save waits to settle
    std::uint64_t m_ullSaved = 0;
    std::thread m_thread;
};

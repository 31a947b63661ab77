#pragma once
// Writes a capture file as records arrive: Add encodes the record into a buffer
// and returns at once; a thread of the writer's own writes the buffer out. Memory
// stays bounded: past QV_CAPTURE_MAX_PENDING bytes waiting for the disk, records
// are dropped and counted. A write that fails (a full disk) stops the capture with
// its reason; the callers go on.

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capture/CaptureEncoder.h"
#include "capture/CaptureFormat.h"

inline constexpr std::size_t QV_CAPTURE_MAX_PENDING = 16u << 20;

class CCaptureWriter {
public:
    // The file created with its header and a first sync point; none, with the
    // reason, when it cannot be.
    static std::unique_ptr<CCaptureWriter> Create(const std::string& path, const SCaptureHeader& header,
                                                  std::string* error);
    // Writes what waits and closes the file.
    ~CCaptureWriter();
    CCaptureWriter(const CCaptureWriter&) = delete;
    CCaptureWriter& operator=(const CCaptureWriter&) = delete;

    // From any thread; never waits for the disk. Every kind but the tables' (those
    // come through AddTable; a table record given here is not written).
    void Add(const SCaptureRecord& record);
    // A poll of a table (ECaptureTable), whole, in any order: written as what
    // changed since the table's previous poll written. A table of a kind the
    // capture does not know is not written.
    void AddTable(std::uint8_t table, std::int64_t timeMs, std::vector<SCaptureRow> rows);
    // A change the user pushed to the mixer; the preset's name with CAPTURE_MIXER_PRESET.
    void AddMixerChange(std::int64_t timeMs, ECaptureMixerAction action, std::uint32_t resourceId, std::int32_t value,
                        const std::string& preset = {});
    // The engine connected, lost or connected again (its address, port and version as known then).
    void AddConnection(std::int64_t timeMs, ECaptureConnection marker, const std::string& address, std::uint32_t port,
                       const std::string& engineVersion);
    // Everything added so far is in the file (or the capture failed).
    void Flush();

    bool Failed() const;
    std::string Error() const;
    std::uint64_t Records() const;
    std::uint64_t Dropped() const;
    std::uint64_t BytesWritten() const;

private:
    CCaptureWriter(std::FILE* file, std::int64_t startMs);
    void Loop();
    // Under the lock: whether a record may be written now; the sync point (with
    // every table's snapshot) written first when one is due.
    bool Admit(std::int64_t timeMs);

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_written;
    std::string m_pending;  // encoded, not yet handed to the file
    bool m_bWriting = false;
    bool m_bStop = false;
    bool m_bFailed = false;
    std::string m_csError;
    // Each table as its last poll written (a dropped poll is not), the time base.
    CCaptureEncoder m_encoder;
    std::uint64_t m_ullDropped = 0;
    std::uint64_t m_ullBytes = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file;
    std::thread m_thread;
};

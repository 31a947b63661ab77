#pragma once
// The last minutes of a session kept in memory, encoded as a capture is, so that
// they can be written out as a capture file when something worth keeping happened.
// The bytes are kept in segments that each begin at a sync point with the tables'
// snapshots, so that each stands alone: the oldest segment goes whole once the one
// after it starts at or before the ring's length back from the newest record, or
// when the bytes pass the ring's bound. Adding encodes under a short lock, as the
// writer does; a save copies the segments' pointers under it and writes outside.
//
//   CCaptureRing ring(5 * 60'000);           // five minutes
//   ring.Add(record); ring.AddTable(...);    // from any thread
//   ring.Save(path, header, &error);         // a capture of what is kept

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "capture/CaptureEncoder.h"
#include "capture/CaptureFormat.h"

// The ring's bytes are at most this many unless told otherwise; at least the
// smallest bound, which a record of the longest (a scene notice) still fits in.
inline constexpr std::size_t QV_CAPTURE_RING_BYTES = 256u << 20;
inline constexpr std::size_t QV_CAPTURE_RING_MIN_BYTES = 64u << 10;

// The times of the first and the newest record kept (both 0 when none is).
struct SCaptureSpan {
    std::int64_t llFirstMs = 0;
    std::int64_t llLastMs = 0;
    bool operator==(const SCaptureSpan&) const = default;
};

class CCaptureRing {
public:
    // Keeps at least the last keepMs of records (as far as the bound allows) and at
    // most about a tenth more; maxBytes is raised to QV_CAPTURE_RING_MIN_BYTES.
    explicit CCaptureRing(std::int64_t keepMs, std::size_t maxBytes = QV_CAPTURE_RING_BYTES);
    CCaptureRing(const CCaptureRing&) = delete;
    CCaptureRing& operator=(const CCaptureRing&) = delete;

    // As the writer's: from any thread; a table record given to Add is not kept.
    void Add(const SCaptureRecord& record);
    void AddTable(std::uint8_t table, std::int64_t timeMs, std::vector<SCaptureRow> rows);

    // A capture of what is kept: the header (its start the first record's time),
    // a sync point, the tables as they stood at the first record as polls, then the
    // segments as they are. To a file through a temporary name renamed on success,
    // so that a failed save leaves nothing; false with the reason.
    bool Save(const std::string& path, const SCaptureHeader& header, std::string* error);
    bool Save(std::ostream& out, const SCaptureHeader& header, std::string* error);

    // The encoded bytes kept (the segment being filled counted by its capacity).
    std::uint64_t Bytes() const;
    // Records kept (a table's poll may take several).
    std::uint64_t Records() const;
    // Records that could not be kept: a scene notice past the longest a record may
    // be, or a segment alone past the bound.
    std::uint64_t Dropped() const;
    SCaptureSpan Span() const;
    std::int64_t KeepMs() const { return m_llKeepMs; }
    std::size_t MaxBytes() const { return m_maxBytes; }

private:
    struct SSegment {
        std::shared_ptr<const std::string> bytes;
        std::int64_t llFirstMs = 0;  // its sync point's
        std::uint64_t ullRecords = 0;
    };
    // Under the lock: the segment to add a record at timeMs to, a new one begun
    // (after sealing the one being filled) when a sync point is due or it is full.
    void Admit(std::int64_t timeMs);
    // Under the lock: what a record just encoded at timeMs counts for, and the oldest
    // segments dropped past the length or the bound.
    void Added(std::int64_t timeMs, std::uint64_t records);
    void Seal(bool shrink);
    void Trim();
    // Under the lock: the kept segments, the one being filled sealed first.
    std::vector<SSegment> Kept();
    // The start of a saved capture (header, sync point, the first segment's tables
    // as polls) and the segments that follow it.
    bool Compose(const SCaptureHeader& header, std::string* start, std::vector<SSegment>* kept, std::string* error);

    const std::int64_t m_llKeepMs;
    const std::size_t m_maxBytes;
    const std::int64_t m_llSegmentMs;    // a segment spans at most this long
    const std::size_t m_segmentBytes;    // and is sealed once this long

    mutable std::mutex m_lock;
    CCaptureEncoder m_encoder{0};
    std::deque<SSegment> m_sealed;
    std::uint64_t m_ullSealedBytes = 0;
    std::uint64_t m_ullSealedRecords = 0;
    std::string m_open;  // the segment being filled; none while empty
    SSegment m_openSpan;  // its times and records (no bytes)
    std::int64_t m_llNewestMs = INT64_MIN;
    std::uint64_t m_ullDropped = 0;
};

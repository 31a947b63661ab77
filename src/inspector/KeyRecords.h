#pragma once
// The records of one key (an event, a resource, a loading unit) in a logger source's
// history, newest first, each with its wall-clock time, read in place: from the
// key's newest record (the source's index names it) back, a few records at a time
// under the source's lock, so a reader that stops early reads little and a
// notification never waits for more than one bite.
//
// Records keep only their local second of the day. The newest record of the whole
// history is dated on the last day that second was seen before the history's end
// (a record up to a minute after it arrived while reading, not a day before), and
// every older one on the day that keeps the history in order back from there: a
// second of the day before its predecessor's is a day further back.

#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "loggers/InfoContainer.h"

class CHistoryView;
class CLoggerSource;

// The moment the facts are gathered at, and what the history is dated from.
struct SHistoryMoment {
    std::int64_t llNowMs = 0;
    // The wall-clock time of the newest record the history can hold (wall-clock ms
    // since 1970): now for a live history, a capture's last record for a replayed one.
    std::int64_t llEndMs = 0;
    // Records dated after now are left out: a replayed history runs past the moment.
    bool bLeaveOutLater = false;
};

// A history record with its wall-clock time.
struct SDated {
    TInfoPtr<CInfoContainer> record;
    std::int64_t llTimeMs = 0;
    std::int64_t AgeMs(std::int64_t nowMs) const { return nowMs - llTimeMs; }
};

class CKeyRecords {
public:
    CKeyRecords(CLoggerSource& source, std::uint32_t key, const SHistoryMoment& moment);
    CKeyRecords(const CKeyRecords&) = delete;
    CKeyRecords& operator=(const CKeyRecords&) = delete;

    class iterator {
    public:
        using value_type = SDated;
        using difference_type = std::ptrdiff_t;
        explicit iterator(CKeyRecords* records = nullptr) : m_pRecords(records) {}
        const SDated& operator*() const { return m_pRecords->m_bite[m_pRecords->m_ulAt]; }
        const SDated* operator->() const { return &**this; }
        iterator& operator++() {
            m_pRecords->Advance();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return !m_pRecords || m_pRecords->AtEnd(); }

    private:
        CKeyRecords* m_pRecords;
    };
    // Read once: a second begin() goes on where the first stopped.
    iterator begin();
    std::default_sentinel_t end() const { return {}; }

private:
    void Advance();
    bool AtEnd() const { return m_ulAt >= m_bite.size(); }
    // Reads the next bite of records under the source's lock.
    void Fetch();
    void Start(const CHistoryView& view);
    std::int64_t TimeOf(const CHistoryView& view, std::uint64_t sequence) const;
    // The newest record dated at or before `limitMs`; none when every one is after it.
    std::optional<std::uint64_t> LastAtOrBefore(const CHistoryView& view, std::int64_t limitMs) const;

    CLoggerSource& m_source;
    const std::uint32_t m_ulKey;
    const SHistoryMoment m_moment;
    const std::int64_t m_llEndOfDay;  // the end's local time of day, in ms
    bool m_bStarted = false;
    bool m_bDone = false;
    // The newest record of the history when reading began, which every time is counted back from.
    std::uint64_t m_ullNewest = 0;
    std::uint32_t m_ulNewestSecond = 0;
    std::int64_t m_llNewestMs = 0;
    std::uint64_t m_ullLast = 0;  // the newest record that may be read
    std::uint64_t m_ullNext = 0;  // the next record to look at
    std::size_t m_ulBiteSize;  // records a bite holds at most
    std::vector<SDated> m_bite;
    std::size_t m_ulAt = 0;
};

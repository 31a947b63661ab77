/*
 * Every record and table poll from the session tap goes into a time- and size-bounded ring and
 * marks the session as having kept something. SaveInBackground writes the ring on one saver thread
 * at a time. m_bSaving rejects overlapping saves, and m_saveLock serialises starting and joining
 * that thread.
 */
#include "shell/LastMinutes.h"

#include "base/TimeOfDay.h"

CLastMinutes::~CLastMinutes() { WaitForSave(); }

void CLastMinutes::WaitForSave() {
    // The lock keeps this join from racing SaveInBackground's join and reassignment of m_saver.
    std::lock_guard lock(m_saveLock);
    if (m_saver.joinable()) m_saver.join();
}

void CLastMinutes::Add(const SCaptureRecord& record) {
    m_ring.Add(record);
    // Loading first means later adds only read the flag once it is set.
    if (!m_bKept.load(std::memory_order_relaxed)) m_bKept.store(true, std::memory_order_relaxed);
}

void CLastMinutes::AddTable(std::uint8_t table, std::int64_t timeMs, const std::vector<SCaptureRow>& rows) {
    m_ring.AddTable(table, timeMs, rows);
    if (!m_bKept.load(std::memory_order_relaxed)) m_bKept.store(true, std::memory_order_relaxed);
}

bool CLastMinutes::SaveInBackground(std::string path, SCaptureHeader header,
                                    std::function<void(const SLastMinutesSaved&)> done) {
    std::lock_guard lock(m_saveLock);
    // Set here and cleared by the saver thread, so a second call while one runs returns false
    // without touching m_saver.
    if (m_bSaving.exchange(true)) return false;
    if (m_saver.joinable()) m_saver.join();  // the one before, over already
    m_saver = std::thread([this, path = std::move(path), header = std::move(header), done = std::move(done)] {
        SLastMinutesSaved saved;
        saved.csPath = path;
        saved.ullRecords = m_ring.Records();
        saved.ullBytes = m_ring.Bytes();
        saved.bSaved = m_ring.Save(path, header, &saved.csError);
        // Cleared before done runs, so Saving() is already false when done hears the result.
        m_bSaving = false;
        if (done) done(saved);
    });
    return true;
}

std::string LastMinutesFileName(std::int64_t ms) { return LocalTimeText(ms, "last-minutes-%Y%m%d-%H%M%S.qvc"); }

/*
 * Turns each source notification into a capture record stamped with the wall clock, then fans
 * every record out. It goes first to the timeline, outside the lock, and then, under m_lock, to
 * the recorder and to each listener place that is set. SetRecorder and SetListener take the same
 * lock, so a swap waits for any record being handed out.
 */
#include "shell/SessionTap.h"

#include "shell/CaptureRecords.h"

void CSessionTap::SetRecorder(CCaptureRecorder* recorder) {
    std::lock_guard lock(m_lock);
    m_pRecorder = recorder;
}

void CSessionTap::SetListener(ISessionListener* listener, ESessionListener place) {
    std::lock_guard lock(m_lock);
    m_listeners[place] = listener;
}

void CSessionTap::OnRecord(const CInfoContainer& record) { Add(CaptureOf(record, WallClockMs())); }

void CSessionTap::OnMixerNotice(std::uint32_t code, std::uint32_t resourceId) {
    Add(CaptureOfMixerNotice(code, resourceId, WallClockMs()));
}

void CSessionTap::OnSceneNotice(std::uint8_t notice, const std::string& arguments) {
    Add(CaptureOfSceneNotice(notice, arguments, WallClockMs()));
}

void CSessionTap::Add(const SCaptureRecord& record) {
    m_timeline.Add(record);
    std::lock_guard lock(m_lock);
    if (m_pRecorder) m_pRecorder->Add(record);
    for (ISessionListener* listener : m_listeners)
        if (listener) listener->Add(record);
}

void CSessionTap::AddTable(std::uint8_t table, std::int64_t timeMs, std::vector<SCaptureRow> rows) {
    m_timeline.AddTable(table, timeMs, rows);
    std::lock_guard lock(m_lock);
    for (ISessionListener* listener : m_listeners)
        if (listener) listener->AddTable(table, timeMs, rows);
    // The recorder gets the rows last because they are moved into it, after every listener has
    // seen them.
    if (m_pRecorder) m_pRecorder->AddTable(table, timeMs, std::move(rows));
}

#pragma once
// Where everything a session brings meets: the sources' notifications (this is
// their tap), the polls of the engine's lists, the user's mixer changes and the
// connection's markers. Each becomes a capture record once and goes to the
// session's timeline, always, and to the capture while one is recorded, and to
// the listeners set in their places (a client's, such as quorvel-cli's statistics;
// the budget's check; the last minutes kept in memory). Any thread may hand
// records in; none of them waits for a disk or the engine.

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "capture/CaptureFormat.h"
#include "loggers/NotificationTap.h"
#include "shell/CaptureRecorder.h"
#include "timeline/SessionTimeline.h"

// What else hears the session's records, besides the timeline and the capture.
struct ISessionListener {
    virtual void Add(const SCaptureRecord& record) = 0;
    virtual void AddTable(std::uint8_t table, std::int64_t timeMs, const std::vector<SCaptureRow>& rows) = 0;
    // A capture read to its end, at its last record's time (a live session has no end).
    virtual void Finished(std::int64_t /*lastMs*/) {}

protected:
    ~ISessionListener() = default;
};

// The places of the listeners, each set apart from the others.
enum ESessionListener : std::size_t {
    SESSION_LISTENER_CLIENT,  // what a client adds (quorvel-cli's statistics)
    SESSION_LISTENER_BUDGET,  // the project's budget check
    SESSION_LISTENER_RING,    // the last minutes kept in memory
    SESSION_LISTENERS
};

class CSessionTap final : public INotificationTap {
public:
    explicit CSessionTap(CSessionTimeline& timeline) : m_timeline(timeline) {}

    // From now on the capture records too (none: no more). Waits for a record being
    // handed to the one it replaces, so that one may go once this returns.
    void SetRecorder(CCaptureRecorder* recorder);
    // The same for a listener, in its place (none: no more there).
    void SetListener(ISessionListener* listener, ESessionListener place = SESSION_LISTENER_CLIENT);

    void OnRecord(const CInfoContainer& record) override;
    void OnMixerNotice(std::uint32_t code, std::uint32_t resourceId) override;
    void OnSceneNotice(std::uint8_t notice, const std::string& arguments) override;

    // Any record but a table's.
    void Add(const SCaptureRecord& record);
    // A poll of a table (ECaptureTable), whole.
    void AddTable(std::uint8_t table, std::int64_t timeMs, std::vector<SCaptureRow> rows);

private:
    CSessionTimeline& m_timeline;
    std::mutex m_lock;  // guards the ones below while a record is handed to them
    CCaptureRecorder* m_pRecorder = nullptr;
    std::array<ISessionListener*, SESSION_LISTENERS> m_listeners{};
};

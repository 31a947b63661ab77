#pragma once
// What ties the viewers together in time: a range chosen on the session timeline
// that the loggers show alone, a moment the loggers scroll to, and the time under
// the timeline's cursor that a capture's list viewers show the state of. Times are
// wall-clock milliseconds since 1970. The project owns one; it lives on the user's
// thread, and so do its watchers.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

struct STimeRange {
    std::int64_t llFromMs = 0;
    std::int64_t llToMs = 0;  // inclusive
    bool Contains(std::int64_t ms) const { return ms >= llFromMs && ms <= llToMs; }
    bool operator==(const STimeRange&) const = default;
};

struct ITimeLinkWatcher {
    // The range was set or cleared (Range() says which).
    virtual void OnTimeRangeChanged() {}
    // Show the row nearest this moment.
    virtual void OnScrollToTime(std::int64_t /*ms*/) {}
    // The moment whose state the lists should show changed.
    virtual void OnCursorTime(std::int64_t /*ms*/) {}

protected:
    ~ITimeLinkWatcher() = default;
};

class CTimeLink {
public:
    void Watch(ITimeLinkWatcher* watcher) { m_watchers.push_back(watcher); }
    void Unwatch(ITimeLinkWatcher* watcher) { std::erase(m_watchers, watcher); }

    const std::optional<STimeRange>& Range() const { return m_range; }
    // A range given backwards is taken forwards.
    void SetRange(std::int64_t fromMs, std::int64_t toMs) {
        const STimeRange range{std::min(fromMs, toMs), std::max(fromMs, toMs)};
        if (m_range == range) return;
        m_range = range;
        Tell([](ITimeLinkWatcher& w) { w.OnTimeRangeChanged(); });
    }
    void ClearRange() {
        if (!m_range) return;
        m_range.reset();
        Tell([](ITimeLinkWatcher& w) { w.OnTimeRangeChanged(); });
    }
    void ScrollTo(std::int64_t ms) {
        Tell([ms](ITimeLinkWatcher& w) { w.OnScrollToTime(ms); });
    }
    const std::optional<std::int64_t>& CursorTime() const { return m_cursor; }
    void SetCursorTime(std::int64_t ms) {
        if (m_cursor == ms) return;
        m_cursor = ms;
        Tell([ms](ITimeLinkWatcher& w) { w.OnCursorTime(ms); });
    }

private:
    // A watcher may unwatch (a view closing) while it is told: the list is copied first.
    template <class F>
    void Tell(F f) {
        const std::vector<ITimeLinkWatcher*> watchers = m_watchers;
        for (ITimeLinkWatcher* w : watchers)
            if (std::find(m_watchers.begin(), m_watchers.end(), w) != m_watchers.end()) f(*w);
    }

    std::vector<ITimeLinkWatcher*> m_watchers;
    std::optional<STimeRange> m_range;
    std::optional<std::int64_t> m_cursor;
};

#include "inspector/KeyRecords.h"

#include <algorithm>

#include "loggers/HistoryIndex.h"
#include "loggers/LoggerSource.h"
#include "loggers/LoggerTimeRange.h"

namespace {

constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
// A record stamped up to this much after the end arrived while the facts were
// gathered, not a day before.
constexpr std::int64_t kLateMs = 60 * 1000;
// Most readers want the key's newest record or its few of the last seconds: the first
// bite is small, and each next one twice as large, up to the largest.
constexpr std::size_t kFirstBite = 16;
constexpr std::size_t kLargestBite = 1024;
// Records looked at, at most, while the lock is held once.
constexpr std::size_t kStepsPerHold = 4096;

}  // namespace

CKeyRecords::CKeyRecords(CLoggerSource& source, std::uint32_t key, const SHistoryMoment& moment)
    : m_source(source), m_ulKey(key), m_moment(moment), m_llEndOfDay(LocalMsOfDay(moment.llEndMs)),
      m_ulBiteSize(kFirstBite) {}

CKeyRecords::iterator CKeyRecords::begin() {
    while (m_bite.empty() && !m_bDone) Fetch();
    return iterator(this);
}

void CKeyRecords::Advance() {
    if (++m_ulAt < m_bite.size()) return;
    m_bite.clear();  // lets go of the records read
    m_ulAt = 0;
    while (m_bite.empty() && !m_bDone) Fetch();
}

void CKeyRecords::Fetch() {
    m_source.ReadHistory([this](const CHistoryView& view) {
        if (!m_bStarted) Start(view);
        const CHistoryIndex& index = view.Index();
        for (std::size_t steps = 0; !m_bDone && m_bite.size() < m_ulBiteSize && steps < kStepsPerHold; ++steps) {
            if (m_ullNext < index.First()) {  // dropped since the last bite
                m_bDone = true;
                break;
            }
            if (view.Key(m_ullNext) == m_ulKey)
                if (TInfoPtr<CInfoContainer> record = view.At(m_ullNext))
                    m_bite.push_back({std::move(record), TimeOf(view, m_ullNext)});
            if (m_ullNext == index.First())
                m_bDone = true;
            else
                --m_ullNext;
        }
    });
    m_ulBiteSize = std::min(m_ulBiteSize * 2, kLargestBite);
}

void CKeyRecords::Start(const CHistoryView& view) {
    m_bStarted = true;
    const CHistoryIndex& index = view.Index();
    const std::optional<std::uint64_t> newestOfKey = index.NewestOf(m_ulKey);
    if (view.Empty() || !newestOfKey) {
        m_bDone = true;
        return;
    }
    m_ullNewest = index.End() - 1;
    m_ulNewestSecond = view.SecondsOfDay(m_ullNewest);
    std::int64_t age = ((m_llEndOfDay - std::int64_t{m_ulNewestSecond} * 1000) % kDayMs + kDayMs) % kDayMs;
    if (age > kDayMs - kLateMs) age -= kDayMs;
    m_llNewestMs = m_moment.llEndMs - age;
    m_ullLast = m_ullNewest;
    if (m_moment.bLeaveOutLater) {
        const std::optional<std::uint64_t> last = LastAtOrBefore(view, m_moment.llNowMs);
        if (!last) {
            m_bDone = true;
            return;
        }
        m_ullLast = *last;
    }
    // From the key's newest record, or from the moment's when the key has later ones.
    m_ullNext = std::min(*newestOfKey, m_ullLast);
}

std::int64_t CKeyRecords::TimeOf(const CHistoryView& view, std::uint64_t sequence) const {
    // Back from the newest record by the seconds between them, and a day for each
    // step back of the second of the day on the way.
    const std::int64_t seconds = std::int64_t{m_ulNewestSecond} - std::int64_t{view.SecondsOfDay(sequence)};
    const auto days = static_cast<std::int64_t>(view.Index().StepsBackIn(sequence, m_ullNewest));
    return m_llNewestMs - seconds * 1000 - days * kDayMs;
}

std::optional<std::uint64_t> CKeyRecords::LastAtOrBefore(const CHistoryView& view, std::int64_t limitMs) const {
    // The times only grow with the sequence.
    std::uint64_t low = view.Index().First(), high = m_ullNewest;
    if (TimeOf(view, high) <= limitMs) return high;
    if (TimeOf(view, low) > limitMs) return std::nullopt;
    while (high - low > 1) {
        const std::uint64_t middle = low + (high - low) / 2;
        (TimeOf(view, middle) <= limitMs ? low : high) = middle;
    }
    return low;
}

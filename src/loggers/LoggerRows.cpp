#include "loggers/LoggerRows.h"

#include "loggers/QueueDrain.h"

#include <limits>

CLoggerRows::~CLoggerRows() {
    Stop();
    m_source.SetPin(this, std::nullopt);
}

void CLoggerRows::Start() {
    if (!m_document.RefreshList()) return;
    Subscribe();
}

// The history and the live records follow one another in the new queue without
// a gap or a record twice, however fast records arrive.
void CLoggerRows::Subscribe() { m_queue = m_source.AddQueueWithHistory(&m_window, m_ulQueueMessage); }

void CLoggerRows::Stop() {
    m_source.RemoveQueue(&m_window);
    m_queue.reset();
}

std::size_t CLoggerRows::OnQueueMessage(std::uintptr_t wParam) {
    if (!m_queue || m_queue->Id() != wParam) return 0;
    // Names first: a filter on names filters on the names the user sees.
    IProjectDocument* owner = m_document.Owner();
    INameResolver* names = owner && owner->ReadsFromEditor() ? owner->NameResolver() : nullptr;
    DropGoneRows();
    const bool hadRows = !m_rows.empty();
    std::size_t added = 0;
    const std::size_t handled = m_source.TakeRecords(
        *m_queue, QV_DRAIN_BATCH + 1, names,
        [&](std::uint64_t sequence, const CInfoContainer& record) { added += AddRecord(sequence, record); }, true);
    if (added && !hadRows) PinRows();
    if (added && m_pObserver) m_pObserver->RowsInsertedAtTop(added);
    return handled;
}

bool CLoggerRows::AddRecord(std::uint64_t sequence, const CInfoContainer& record) {
    // Before the filter: a record outside the range must not count as a key's first occurrence.
    if (m_timeRange && !m_timeRange->Contains(record.SecondsOfDay())) return false;
    CFilter* current = m_document.GetCurrentFilter();
    if (current && !current->Accept(record)) return false;
    if (m_document.Columns().Order().empty()) return false;  // nothing to show it in
    return AddRow(sequence);
}

bool CLoggerRows::AddRow(std::uint64_t sequence) {
    if (m_rows.empty()) m_ullBase = sequence;
    if (sequence - m_ullBase > std::numeric_limits<std::uint32_t>::max()) {
        // Four thousand million records since the oldest row: the base moves up to
        // it, and rows older than four thousand million records before this one go.
        const std::uint64_t base = sequence - std::numeric_limits<std::uint32_t>::max();
        while (!m_rows.empty() && m_ullBase + m_rows.front() < base) m_rows.pop_front();
        const std::uint64_t shift = base - m_ullBase;
        m_rows.ForEach([shift](std::uint32_t& row) { row = static_cast<std::uint32_t>(row - shift); });
        m_ullBase = base;
        PinRows();
    }
    return m_rows.push_back(static_cast<std::uint32_t>(sequence - m_ullBase));  // false: no memory, not shown
}

std::string CLoggerRows::Cell(std::size_t row, std::int32_t column) const {
    const TInfoPtr<CInfoContainer> record = Row(row);
    return record ? m_cell(*record, column) : std::string();
}

std::size_t CLoggerRows::DropGoneRows() {
    if (m_rows.empty()) return 0;
    const std::uint64_t first = m_source.FirstKept();
    std::size_t gone = 0;
    while (!m_rows.empty() && m_ullBase + m_rows.front() < first) {
        m_rows.pop_front();
        ++gone;
    }
    if (gone == 0) return 0;
    PinRows();
    if (m_pObserver) m_pObserver->RowsRemovedAtBottom(gone);
    return gone;
}

void CLoggerRows::PinRows() {
    m_source.SetPin(this, m_rows.empty() ? std::nullopt : std::optional<std::uint64_t>(m_ullBase + m_rows.front()));
}

void CLoggerRows::Refresh() {
    if (CFilter* current = m_document.GetCurrentFilter()) current->ClearSeenKeys();
    m_document.SetRefreshList(true);
    EmptyList();
    Subscribe();
}

void CLoggerRows::DisableRefresh() {
    m_document.SetRefreshList(false);
    Stop();
}

void CLoggerRows::EmptyList() {
    ReleaseRows();
    if (m_pObserver) m_pObserver->RowsReset();
}

void CLoggerRows::Redisplay() {
    // The kept rows stay as they are, even while no column shows them: only the
    // list is drawn again.
    if (m_pObserver) m_pObserver->RowsReset();
}

void CLoggerRows::ReleaseRows() {
    m_rows.clear();
    PinRows();
}

void CLoggerRows::SetTimeRange(std::optional<CSecondsOfDaySet> range) {
    m_timeRange = std::move(range);
    if (m_queue) {
        Refresh();
        return;
    }
    if (!m_timeRange) return;
    m_rows.EraseIf([this](std::uint32_t row) {
        const std::optional<std::uint32_t> second = m_source.SecondsOfDayOf(m_ullBase + row);
        return !second || !m_timeRange->Contains(*second);
    });
    PinRows();
    if (m_pObserver) m_pObserver->RowsReset();
}

std::optional<std::size_t> CLoggerRows::NearestRow(std::int64_t msOfDay) const {
    return ::NearestRow(
        m_rows.size(), [this](std::size_t row) { return m_source.SecondsOfDayOf(Sequence(row)).value_or(0); },
        msOfDay);
}

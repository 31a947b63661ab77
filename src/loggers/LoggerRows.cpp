#include "loggers/LoggerRows.h"

#include "loggers/QueueDrain.h"

CLoggerRows::~CLoggerRows() { Stop(); }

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
    std::size_t added = 0;
    const std::size_t handled = DrainQueue(*m_queue, m_window, m_ulQueueMessage, [&](CInfoContainer* record) {
        if (AddRecord(record, true)) ++added;
    });
    if (added && m_pObserver) m_pObserver->RowsInsertedAtTop(added);
    return handled;
}

bool CLoggerRows::AddRecord(CInfoContainer* record, bool filter) {
    // Before the filter: a record outside the range must not count as a key's first occurrence.
    if (m_timeRange && !m_timeRange->Contains(record->SecondsOfDay())) return false;
    // Names first: a filter on names filters on the names the user sees.
    IProjectDocument* owner = m_document.Owner();
    if (owner && owner->ReadsFromEditor()) record->ResolveNames(owner->NameResolver());
    if (filter) {
        CFilter* current = m_document.GetCurrentFilter();
        if (current && !current->Accept(*record)) return false;
    }
    if (m_document.Columns().Order().empty()) return false;  // nothing to show it in
    record->AddRef();
    m_rows.emplace_back(record);
    return true;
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

void CLoggerRows::ReleaseRows() { m_rows.clear(); }

void CLoggerRows::SetTimeRange(std::optional<CSecondsOfDaySet> range) {
    m_timeRange = std::move(range);
    if (m_queue) {
        Refresh();
        return;
    }
    if (!m_timeRange) return;
    std::erase_if(m_rows, [this](const TInfoPtr<CInfoContainer>& row) {
        return !m_timeRange->Contains(row->SecondsOfDay());
    });
    if (m_pObserver) m_pObserver->RowsReset();
}

std::optional<std::size_t> CLoggerRows::NearestRow(std::int64_t msOfDay) const {
    return ::NearestRow(m_rows.size(), [this](std::size_t row) { return Row(row).SecondsOfDay(); }, msOfDay);
}

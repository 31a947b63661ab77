/*
 * Narrows and orders the diff model's rows for a view: the trimmed text and the chosen kind are
 * kept here, and each change re-runs the row filter. Sorting reads the model's sort role, not its
 * shown text.
 */
#include "shell/views/CaptureDiffFilter.h"

CCaptureDiffFilter::CCaptureDiffFilter(CCaptureDiffModel& rows, QObject* parent)
    : QSortFilterProxyModel(parent), m_rows(rows) {
    setSourceModel(&rows);
    setSortRole(QV_DIFF_SORT_ROLE);
}

void CCaptureDiffFilter::SetText(const QString& text) {
    const QString trimmed = text.trimmed();
    // Trimming first means typing a trailing space does not filter again.
    if (trimmed == m_text) return;
    m_text = trimmed;
    invalidateRowsFilter();
}

void CCaptureDiffFilter::SetKind(std::optional<EDiffWhat> kind) {
    if (kind == m_kind) return;
    m_kind = kind;
    invalidateRowsFilter();
}

bool CCaptureDiffFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (m_kind && m_rows.Row(sourceRow).line.eWhat != *m_kind) return false;
    return m_text.isEmpty() || m_rows.SearchText(sourceRow).contains(m_text, Qt::CaseInsensitive);
}

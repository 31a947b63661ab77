/*
 * Formats the count of oldest records a history dropped for its budget, and shows or hides a label
 * by polling the supplied count each time UpdateState runs.
 */
#include "loggers/views/HistoryBudgetBar.h"

std::string SpacedThousands(std::uint64_t count) {
    std::string digits = std::to_string(count);
    // Spaces go in every three digits from the right: 1234567 becomes 1234 567 and then 1 234 567.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ' ');
    return digits;
}

std::string DroppedRecordsText(std::uint64_t dropped) {
    return SpacedThousands(dropped) + (dropped == 1 ? " oldest record" : " oldest records") +
           " dropped to keep this history within its memory budget; record a capture to keep everything";
}

CHistoryBudgetBar::CHistoryBudgetBar(std::function<std::uint64_t()> dropped, QWidget* parent)
    : QLabel(parent), m_dropped(std::move(dropped)) {
    setObjectName("historyBudget");
    setWordWrap(true);
    setStyleSheet("QLabel { padding: 4px; background: palette(tooltip-base); }");
    setToolTip("The memory each logger's history may take is set in Project Settings (General).");
    hide();
}

void CHistoryBudgetBar::UpdateState() {
    const std::uint64_t dropped = m_dropped();
    // The text is rebuilt only when the count changed, or on the first call while the label is
    // still empty, because m_ullShown starts at zero.
    if (dropped != m_ullShown || text().isEmpty()) setText(QString::fromStdString(DroppedRecordsText(dropped)));
    m_ullShown = dropped;
    // A count of zero keeps the bar hidden.
    setVisible(dropped > 0);
}

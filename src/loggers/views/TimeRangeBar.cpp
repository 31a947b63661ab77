/*
 * Shows the time range's text beside a "Show All" button, and hides itself whenever no range is
 * set.
 */
#include "loggers/views/TimeRangeBar.h"

#include "loggers/LoggerTimeRange.h"
#include "viewers/views/NoticeBar.h"

CTimeRangeBar::CTimeRangeBar(std::function<void()> showAll, QWidget* parent) : QWidget(parent) {
    setObjectName("timeRangeBar");
    m_showAll = new QPushButton("Show All", this);
    m_showAll->setObjectName("timeRangeShowAll");
    m_showAll->setToolTip("Clear the time range: every logger and the timeline show the whole session again");
    m_text = SetUpNoticeBar(*this, *m_showAll);
    m_text->setWordWrap(true);
    // The callback is moved into the lambda and checked, so an empty one makes the button do
    // nothing.
    connect(m_showAll, &QPushButton::clicked, this, [call = std::move(showAll)] {
        if (call) call();
    });
    // Starts hidden with empty text.
    SetRange(std::nullopt);
}

void CTimeRangeBar::SetRange(const std::optional<STimeRange>& range) {
    setVisible(range.has_value());
    m_text->setText(range ? QString::fromStdString(TimeRangeText(*range)) : QString());
}

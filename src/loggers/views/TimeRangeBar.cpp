#include "loggers/views/TimeRangeBar.h"

#include <QHBoxLayout>

#include "loggers/LoggerTimeRange.h"

CTimeRangeBar::CTimeRangeBar(std::function<void()> showAll, QWidget* parent) : QWidget(parent) {
    setObjectName("timeRangeBar");
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    m_text = new QLabel(this);
    m_text->setForegroundRole(QPalette::ToolTipText);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_showAll = new QPushButton("Show All", this);
    m_showAll->setObjectName("timeRangeShowAll");
    m_showAll->setToolTip("Clear the time range: every logger and the timeline show the whole session again");
    layout->addWidget(m_text, 1);
    layout->addWidget(m_showAll);
    connect(m_showAll, &QPushButton::clicked, this, [call = std::move(showAll)] {
        if (call) call();
    });
    SetRange(std::nullopt);
}

void CTimeRangeBar::SetRange(const std::optional<STimeRange>& range) {
    setVisible(range.has_value());
    m_text->setText(range ? QString::fromStdString(TimeRangeText(*range)) : QString());
}

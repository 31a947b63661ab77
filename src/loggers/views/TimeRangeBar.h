#pragma once
// The bar over a logger's list while the session's time range is set: it names the
// range in local time (and the whole seconds the records keep), so that a list
// showing only some of its history says why, and "Show All" clears the range for
// every viewer that follows it. Hidden while no range is set.

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "viewers/TimeLink.h"

class CTimeRangeBar final : public QWidget {
    Q_OBJECT
public:
    // showAll clears the range.
    CTimeRangeBar(std::function<void()> showAll, QWidget* parent = nullptr);

    void SetRange(const std::optional<STimeRange>& range);
    QString Text() const { return m_text->text(); }
    QPushButton* ShowAllButton() const { return m_showAll; }

private:
    QLabel* m_text;
    QPushButton* m_showAll;
};

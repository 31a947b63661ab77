#pragma once
// The bar over a filtered list while one of its filters is current: it names the
// filter, so that a list showing only some rows says why even with the filter pane
// hidden, and its button turns filtering off. Hidden while no filter applies.

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>

#include "viewers/FilteredViewerDoc.h"

class CFilterBar final : public QWidget, private IFilterWatch {
    Q_OBJECT
public:
    // showAll runs after filtering was turned off: the list shows its rows again.
    CFilterBar(CFilteredViewerDoc& document, std::function<void()> showAll, QWidget* parent = nullptr);
    ~CFilterBar() override;

    QString Text() const { return m_text->text(); }
    QPushButton* OffButton() const { return m_off; }
    // No current filter, and the list shows every row it is given.
    void TurnFilteringOff();

private:
    void FiltersChanged() override { Update(); }
    void Update();

    CFilteredViewerDoc& m_document;
    std::function<void()> m_showAll;
    QLabel* m_text;
    QPushButton* m_off;
};

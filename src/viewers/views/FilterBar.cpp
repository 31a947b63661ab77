/*
 * Keeps the filter bar in step with the document's current filter. The bar registers as a filter
 * watch when built and unregisters when destroyed. Every change reruns Update, which hides the bar
 * when there is no filter and otherwise names the current one.
 */
#include "viewers/views/FilterBar.h"

#include "viewers/views/NoticeBar.h"

CFilterBar::CFilterBar(CFilteredViewerDoc& document, std::function<void()> showAll, QWidget* parent)
    : QWidget(parent), m_document(document), m_showAll(std::move(showAll)) {
    setObjectName("filterBar");
    m_off = new QPushButton("Filter Off", this);
    m_off->setObjectName("filterOff");
    m_off->setToolTip("Apply no filter: the list shows every row again");
    m_text = SetUpNoticeBar(*this, *m_off);
    connect(m_off, &QPushButton::clicked, this, &CFilterBar::TurnFilteringOff);
    m_document.AddFilterWatch(this);
    Update();
}

CFilterBar::~CFilterBar() { m_document.RemoveFilterWatch(this); }

void CFilterBar::TurnFilteringOff() {
    m_document.SetCurrentFilter(nullptr);
    // showAll runs after the document has dropped its current filter, so the list it refreshes
    // already sees none.
    if (m_showAll) m_showAll();
}

void CFilterBar::Update() {
    CFilter* filter = m_document.GetCurrentFilter();
    setVisible(filter != nullptr);
    if (!filter) {
        m_text->clear();
        return;
    }
    const QString name = QString::fromStdString(filter->GetName());
    QString text = filter->CanShowAny()
                       ? QString("Filter \"%1\" is on: only the rows it accepts are shown").arg(name)
                       : QString("Filter \"%1\" is on and shows no row: none of its include descriptors can match")
                             .arg(name);
    // For example: Filter "x" is on: only the rows it accepts are shown (first occurrence only).
    if (filter->DisplayOnlyFirstOccurrence()) text += " (first occurrence only)";
    m_text->setText(text + ".");
}

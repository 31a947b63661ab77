/*
 * Keeps the open viewers as the tabs of one QTabWidget. Each tab's widget carries its view class
 * in a dynamic property, and every lookup goes by that class. Viewers and their context-bar panes
 * come from the catalogue's SViewerWidgets factories. m_bSelecting is raised around selections the
 * code makes, so that only a user's tab change adds panes through OnUserSelected. The document is
 * given this object as its tab view in the constructor and loses it in the destructor.
 */
#include "shell/views/QuorvelView.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "base/StringTable.h"
#include "propagation/views/PropViewer.h"
#include "shell/views/OutputView.h"
#include "shell/views/ViewerCatalogue.h"
#include "viewers/views/Icons.h"
#include "viewers/views/ScreenStateView.h"

namespace {
const char* kViewClassProperty = "quorvelViewClass";
}

CQuorvelView::CQuorvelView(CQuorvelDoc& document, IPrompt& prompt, CContextBar& contextBar, QWidget* parent)
    : QWidget(parent), m_document(document), m_prompt(prompt), m_contextBar(contextBar), m_tabs(new QTabWidget(this)) {
    setObjectName("CQuorvelView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    m_tabs->setObjectName("1001");
    m_tabs->setDocumentMode(true);
    auto* close = new QToolButton(m_tabs);
    close->setObjectName("closeTab");
    close->setIcon(QvIcon(EIcon::CloseTab));
    close->setAutoRaise(true);
    close->setToolTip("Close the selected viewer");
    m_tabs->setCornerWidget(close, Qt::TopRightCorner);
    connect(close, &QToolButton::clicked, this, &CQuorvelView::CloseSelectedViewer);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CQuorvelView::OnUserSelected);
    document.SetTabs(this);
}

CQuorvelView::~CQuorvelView() {
    // The strip is destroyed after this object; its last selection changes must not reach it.
    disconnect(m_tabs, nullptr, this, nullptr);
    m_document.SetTabs(nullptr);
}

int CQuorvelView::FindTab(const std::string& viewClass) const {
    for (int i = 0; i < m_tabs->count(); ++i)
        if (m_tabs->widget(i)->property(kViewClassProperty).toString().toStdString() == viewClass) return i;
    return -1;
}

QWidget* CQuorvelView::FindViewerWidget(const std::string& viewClass) const {
    const int index = FindTab(viewClass);
    return index < 0 ? nullptr : m_tabs->widget(index);
}

QString CQuorvelView::SelectedViewClass() const {
    QWidget* current = m_tabs->currentWidget();
    return current ? current->property(kViewClassProperty).toString() : QString();
}

bool CQuorvelView::IsActive(const std::string& viewClass) const {
    // With no tabs, currentIndex is -1 and FindTab also gives -1; the first test keeps that pair
    // from counting as active.
    return m_tabs->currentIndex() >= 0 && m_tabs->currentIndex() == FindTab(viewClass);
}

void CQuorvelView::OpenViewer(const std::string& viewClass) {
    if (FindTab(viewClass) < 0) {
        if (!AddViewerTab(viewClass, true)) return;
    } else {
        SelectViewer(viewClass);
    }
    AddPanes(viewClass);
}

void CQuorvelView::OpenViewerBehind(const std::string& viewClass) {
    if (FindTab(viewClass) >= 0) return;
    // The first tab is in front whatever is asked: a strip with tabs always has one there.
    const bool first = m_tabs->count() == 0;
    // Panes are added only for a tab that went in front; a tab added behind gets its panes when
    // the user selects it.
    if (AddViewerTab(viewClass, first) && first) AddPanes(viewClass);
}

bool CQuorvelView::AddViewerTab(const std::string& viewClass, bool inFront) {
    const SModule* module = FindModuleByViewClass(viewClass);
    const SViewerWidgets* widgets = module ? FindViewerWidgets(module->eKind) : nullptr;
    // A non-empty reason from the module's whyUnavailable stops the opening and goes to the status
    // line.
    const std::string unavailable = widgets && widgets->whyUnavailable ? widgets->whyUnavailable() : std::string();
    if (!unavailable.empty()) {
        m_document.SetStatusMessage(unavailable);
        return false;
    }
    QWidget* view = widgets && widgets->createView ? widgets->createView(m_document, m_prompt, m_tabs) : nullptr;
    if (!view) {
        // Said rather than nothing at all: this viewer has no window in this version yet.
        if (module && module->nTitle)
            m_document.SetStatusMessage(std::string(QvString(module->nTitle)) + " is not available in this version yet");
        return false;
    }
    view->setProperty(kViewClassProperty, QString::fromStdString(viewClass));
    if (m_widgetMade) m_widgetMade(view);
    // Raised so that the currentChanged sent by addTab and setCurrentIndex does not make
    // OnUserSelected add panes; the caller decides about panes.
    m_bSelecting = true;
    // module is not null here, because a view exists only when a module was found.
    const QString title = QvString(module->nTitle);
    const int index = m_tabs->addTab(view, title);
    if (inFront) m_tabs->setCurrentIndex(index);
    // A view's window title is a state its tab shows after the viewer's name ("paused").
    connect(view, &QWidget::windowTitleChanged, m_tabs, [this, view, title](const QString& state) {
        const int at = m_tabs->indexOf(view);
        if (at >= 0) m_tabs->setTabText(at, state.isEmpty() ? title : title + " (" + state + ")");
    });
    // Sent once by hand so that a title set while the view was being made shows on the tab at
    // once; for a viewer T with the state paused, the tab reads "T (paused)".
    if (!view->windowTitle().isEmpty()) emit view->windowTitleChanged(view->windowTitle());
    m_bSelecting = false;
    // A newly made Output viewer is filled with the text the document already holds.
    if (viewClass == QV_OUTPUT_VIEW_CLASS) ShowOutput(m_document.OutputText());
    emit ViewersChanged();
    return true;
}

void CQuorvelView::SelectViewer(const std::string& viewClass) {
    const int index = FindTab(viewClass);
    if (index < 0 || index == m_tabs->currentIndex()) return;
    m_bSelecting = true;
    m_tabs->setCurrentIndex(index);
    m_bSelecting = false;
}

void CQuorvelView::OnUserSelected(int index) {
    // Ignores the changes the code makes itself, and the -1 sent when the last tab goes.
    if (m_bSelecting || index < 0) return;
    // A tab chosen by the user shows its viewer's panes.
    AddPanes(m_tabs->widget(index)->property(kViewClassProperty).toString().toStdString());
}

void CQuorvelView::AddPanes(const std::string& viewClass) {
    const SModule* module = FindModuleByViewClass(viewClass);
    const SViewerWidgets* widgets = module ? FindViewerWidgets(module->eKind) : nullptr;
    if (!widgets) return;
    QWidget* view = FindViewerWidget(viewClass);
    for (const SViewerWidgets::Pane& pane : widgets->panes) {
        // A pane that replaces clears the bar before it is made, so panes added earlier in this
        // same loop are dropped too.
        if (pane.bReplaces) m_contextBar.RemoveAllPanes();
        if (QWidget* widget = pane.create(m_document, m_prompt, &m_contextBar, view)) {
            if (m_widgetMade) m_widgetMade(widget);
            m_contextBar.AddPane(QvString(pane.nTitle), widget);
        }
    }
}

void CQuorvelView::CloseSelectedViewer() {
    const int index = m_tabs->currentIndex();
    if (index < 0) return;
    QWidget* view = m_tabs->widget(index);
    m_bSelecting = true;
    // The next tab, wrapping to the first, is selected before the removal. For example, closing
    // index 2 of 3 selects 0, which is still index 0 afterwards.
    if (m_tabs->count() > 1) m_tabs->setCurrentIndex((index + 1) % m_tabs->count());
    m_tabs->removeTab(index);
    m_bSelecting = false;
    // removeTab leaves the page widget alive, so it is deleted here, after it has left the strip.
    delete view;
    // The newly selected tab's panes are not added, because m_bSelecting hid that change; the bar
    // stays empty until a tab is chosen.
    m_contextBar.RemoveAllPanes();
    emit ViewersChanged();
}

void CQuorvelView::CloseAll() {
    while (m_tabs->count() > 0) CloseSelectedViewer();
}

bool CQuorvelView::StoreScreenState(int viewerKind) {
    const SModule* module = FindModule(viewerKind);
    // A kind with no module or no view class has nothing to store and still counts as success.
    if (!module || !module->pszViewClass) return true;
    QWidget* view = FindViewerWidget(module->pszViewClass);
    // A viewer that is not open, or is neither of these kinds, stores nothing; the result is true
    // in every case.
    if (auto* lists = dynamic_cast<IScreenStateView*>(view)) lists->StoreScreenState();
    if (auto* viewer = qobject_cast<CPROPViewer*>(view)) viewer->StoreScreenState();
    return true;
}

void CQuorvelView::ShowOutput(const std::string& text) {
    // Does nothing while the Output viewer is closed; AddViewerTab fills it from the document when
    // it opens.
    if (auto* output = qobject_cast<COutputView*>(FindViewerWidget(QV_OUTPUT_VIEW_CLASS))) output->SetText(text);
}

void CQuorvelView::AppendOutput(const std::string& text) {
    if (auto* output = qobject_cast<COutputView*>(FindViewerWidget(QV_OUTPUT_VIEW_CLASS))) output->AppendText(text);
}

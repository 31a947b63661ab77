#pragma once
// The main view: a strip of tabs, one per open viewer, only the selected one shown.
// It is the project document's view of its tabs (which are open and selected, what
// the Output viewer shows) and puts the selected viewer's panes into the context bar.

#include <QTabWidget>
#include <functional>

#include "base/Prompt.h"
#include "base/ViewerTabs.h"
#include "shell/QuorvelDoc.h"
#include "shell/views/ContextBar.h"

class CQuorvelView final : public QWidget, public IViewerTabs {
    Q_OBJECT
public:
    CQuorvelView(CQuorvelDoc& document, IPrompt& prompt, CContextBar& contextBar, QWidget* parent = nullptr);
    ~CQuorvelView() override;

    std::int32_t LoadedFlag(const std::string& viewClass) const override { return FindTab(viewClass) >= 0 ? 1 : 0; }
    bool IsActive(const std::string& viewClass) const override;
    // Selects the viewer's tab, opening it first when needed, and shows its panes.
    void OpenViewer(const std::string& viewClass) override;
    void OpenViewerBehind(const std::string& viewClass) override;
    void SelectViewer(const std::string& viewClass) override;
    void CloseAll() override;
    bool StoreScreenState(int viewerKind) override;
    void ShowOutput(const std::string& text) override;
    void AppendOutput(const std::string& text) override;

    // Told of every viewer and context pane made here, once, as it is made (the
    // frame routes their rows' sounds to the inspector).
    void SetWidgetMade(std::function<void(QWidget*)> made) { m_widgetMade = std::move(made); }

    void CloseSelectedViewer();
    QWidget* FindViewerWidget(const std::string& viewClass) const;
    QTabWidget* Tabs() const { return m_tabs; }

signals:
    // A viewer's tab was opened or closed.
    void ViewersChanged();

public:
    QString SelectedViewClass() const;

private:
    int FindTab(const std::string& viewClass) const;
    void AddPanes(const std::string& viewClass);
    // Adds the viewer's tab, in front or not; false when the viewer has no window.
    bool AddViewerTab(const std::string& viewClass, bool inFront);
    void OnUserSelected(int index);

    CQuorvelDoc& m_document;
    IPrompt& m_prompt;
    CContextBar& m_contextBar;
    QTabWidget* m_tabs;
    bool m_bSelecting = false;
    std::function<void(QWidget*)> m_widgetMade;
};

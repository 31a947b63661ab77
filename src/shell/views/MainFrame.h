#pragma once
// The main window: menu, two toolbars, the navigator bar (the "Quorvel" tree and
// the "Connections" tab), the context bar, the viewer tabs in the middle and the
// status bar with the connection's and the editor's state. It receives the
// project's status and connection-lost messages and hears every document update.

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QToolButton>

#include <optional>
#include <vector>

#include "base/KeyStore.h"
#include "base/Prompt.h"
#include "shell/QuorvelDoc.h"
#include "shell/views/AutoReconnect.h"
#include "shell/views/CaptureControls.h"
#include "shell/views/ContextBar.h"
#include "shell/views/ModuleView.h"
#include "shell/views/PrintCommands.h"
#include "shell/views/QuorvelView.h"
#include "viewers/views/MessageTarget.h"

class CConnectionView;

inline constexpr const char* QV_SETTINGS_KEY = "Software\\Tarnwick\\Quorvel\\";
inline constexpr const char* QV_BAR_STATES_KEY = "Software\\Tarnwick\\Quorvel\\BarStates\\";
inline constexpr int QV_RECENT_FILES = 4;
inline constexpr int QV_MIN_DOCK_WIDTH = 160;  // the navigator's and the context bar's

class CMainFrame final : public QMainWindow, public IDocumentView {
    Q_OBJECT
public:
    CMainFrame(CQuorvelDoc& document, IPrompt& prompt, CKeyStore& settings = CKeyStore::User());
    ~CMainFrame() override;

    void OnUpdate(int hint) override;
    void RefreshStatusBar();

    // File commands; false when the user's file could not be used (they were told why).
    bool NewProject();
    bool OpenProject(const QString& path);
    bool SaveProject();
    bool SaveProjectAs(const QString& path);
    // File > Export: the selected tab's rows into path, as JSON lines for a path
    // ending in .jsonl or .json, else as CSV; false (and said) when it cannot be
    // written or the tab shows no list.
    bool ExportRows(const QString& path);
    // File > Open Capture: a connection is closed first, when the user agrees; false
    // when the capture was not opened.
    bool OpenCapture(const QString& path);
    CCaptureControls& Captures() const { return *m_captures; }
    CPrintCommands& PrintCommands() const { return *m_print; }
    // After a lost link, the engine is asked again every 2 s unless switched off
    // (kept in the user's settings, on by default).
    bool ReconnectsAutomatically() const;
    void SetReconnectsAutomatically(bool on);
    CAutoReconnect& AutoReconnect() const { return *m_autoReconnect; }
    // Asks whether to save a modified project; false when saving failed or the user cancelled.
    bool SaveModified();
    QStringList RecentFiles() const { return m_recent; }
    // The command line's --connect: a connection record's name, or HOST[:PORT]
    // (the engine's default port when none is given).
    void ConnectAtStart(const QString& target);
    // Connects again to the engine last connected to, after the link was lost or a
    // project change closed it; false when there is none or the attempt failed.
    bool Reconnect();
    // The engine Reconnect would connect to, as "HOST:PORT"; empty when none.
    QString ReconnectTarget() const;
    bool ReconnectButtonShown() const { return !m_reconnectButton->isHidden(); }
    QString ReconnectButtonText() const { return m_reconnectButton->text(); }

    // The status bar's texts, left to right, for what is shown.
    QString MessageText() const { return m_message->text(); }
    QString ConnectionText() const { return ConnectionTextShown() ? m_connectionText->text() : QString(); }
    bool ConnectionTextShown() const { return !m_connectionText->isHidden(); }
    bool ConnectedIconShown() const { return m_bConnectedIcon; }
    QString EditorText() const { return m_editor->text(); }

    CQuorvelView& View() const { return *m_view; }
    CModuleView& Navigator() const { return *m_navigator; }
    CConnectionView& Connections() const { return *m_connections; }
    CContextBar& ContextBar() const { return *m_contextBar; }
    QAction* Action(int id) const;
    IMessageTarget& Target() { return m_target; }

    // The saved layout of bars, applied only when every bar it names exists.
    void SaveBarState();
    bool RestoreBarState();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The menus the open views contribute ("Resource Mixer"), in their places.
    void UpdateContributedMenus();
    const struct IExportableList* ExportableList() const;
    // What F6 moves between: the navigator, the selected tab, the context bar.
    std::vector<QWidget*> Panes() const;
    void CreateMenusAndToolbars();
    void CreateBars();
    void OnMessage(std::uint32_t message);
    void UpdateEditActions();
    void AddRecentFile(const QString& path);
    void RebuildRecentMenu();
    void LoadRecentFiles();
    void UpdateTitle();
    // The engine connected to now, as a record; none without a connection.
    std::optional<CConnectionRecord> ConnectedEngine() const;
    // After New or Open: a connection the change closed is said, and the user asked
    // whether to connect again.
    void OfferReconnect(const std::optional<CConnectionRecord>& engine);
    void OnConnectionLost();
    // The status line while the engine is asked again.
    void ShowReconnecting();

    CQuorvelDoc& m_document;
    IPrompt& m_prompt;
    CKeyStore& m_settings;
    CMessageTarget m_target;
    CContextBar* m_contextBar = nullptr;
    CQuorvelView* m_view = nullptr;
    CModuleView* m_navigator = nullptr;
    CConnectionView* m_connections = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_connectionText = nullptr;
    QLabel* m_connectionIcon = nullptr;
    QLabel* m_editor = nullptr;
    QToolButton* m_reconnectButton = nullptr;
    CCaptureControls* m_captures = nullptr;
    CPrintCommands* m_print = nullptr;
    CAutoReconnect* m_autoReconnect = nullptr;
    std::optional<CConnectionRecord> m_reconnect;
    QMenu* m_recentMenu = nullptr;
    std::vector<QPointer<QAction>> m_contributed;
    QObject* m_editWatcher = nullptr;
    QStringList m_recent;
    bool m_bConnectedIcon = false;
};

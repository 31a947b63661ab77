#pragma once
// The main window: menu, two toolbars, the navigator bar (the "Quorvel" tree and
// the "Connections" tab), the context bar, the viewer tabs in the middle and the
// status bar with the connection's and the editor's state. It receives the
// project's status and connection-lost messages and hears every document update.
// It owns the file commands and the offer to reconnect, and wires together the
// rooms that hold the rest: the menus and toolbars (MainMenus), the Edit commands
// (EditCommands), the recent files (RecentFiles), the status panes (StatusPanes),
// the bars' saved layout (BarLayout), the captures (CaptureControls) and printing
// (PrintCommands).

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "base/KeyStore.h"
#include "base/Prompt.h"
#include "shell/QuorvelDoc.h"
#include "shell/views/AutoReconnect.h"
#include "shell/views/BarLayout.h"
#include "shell/views/CaptureControls.h"
#include "shell/views/ContextBar.h"
#include "shell/views/ModuleView.h"
#include "shell/views/PrintCommands.h"
#include "shell/views/QuorvelView.h"
#include "shell/views/RecentFiles.h"
#include "shell/views/StatusPanes.h"
#include "viewers/views/MessageTarget.h"

class CConnectionView;
class CInspectorRouting;
class CLastMinutesControls;
class CMainMenus;
class CSoundInspectorPane;
class CEditActionsState;
struct IExportableList;

inline constexpr const char* QV_SETTINGS_KEY = "Software\\Tarnwick\\Quorvel\\";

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
    // The selected tab's list, when it shows one.
    const IExportableList* ExportableList() const;
    // File > Open Capture: a connection is closed first, when the user agrees; false
    // when the capture was not opened.
    bool OpenCapture(const QString& path);
    CCaptureControls& Captures() const { return *m_captures; }
    // File > Save Last Minutes... and the pane of what the last minutes hold.
    CLastMinutesControls& LastMinutes() const { return *m_lastMinutes; }
    CPrintCommands& PrintCommands() const { return *m_print; }
    // After a lost link, the engine is asked again every 2 s unless switched off
    // (kept in the user's settings, on by default).
    bool ReconnectsAutomatically() const;
    void SetReconnectsAutomatically(bool on);
    CAutoReconnect& AutoReconnect() const { return *m_autoReconnect; }
    // Asks whether to save a modified project; false when saving failed or the user cancelled.
    bool SaveModified();
    QStringList RecentFiles() const { return m_recent->Paths(); }
    // The command line's --connect: a connection record's name, or HOST[:PORT]
    // (the engine's default port when none is given).
    void ConnectAtStart(const QString& target);
    // Connects again to the engine last connected to, after the link was lost or a
    // project change closed it; false when there is none or the attempt failed.
    bool Reconnect();
    // File > Connect: the record focused in the Connections tab, else the engine last
    // connected to, else the default record. File > Disconnect closes the connection,
    // or stops asking a lost engine again.
    void ConnectFromMenu();
    void DisconnectFromMenu();
    // The engine Reconnect would connect to, as "HOST:PORT"; empty when none.
    QString ReconnectTarget() const;

    CStatusPanes& StatusPanes() const { return *m_status; }
    CQuorvelView& View() const { return *m_view; }
    CModuleView& Navigator() const { return *m_navigator; }
    CConnectionView& Connections() const { return *m_connections; }
    CContextBar& ContextBar() const { return *m_contextBar; }
    // The "Sound Inspector" pane, in a dock of its own beside the context bar (hidden
    // until asked for), and what routes the lists' sounds to it.
    CSoundInspectorPane& Inspector() const { return *m_inspector; }
    CInspectorRouting& InspectorRouting() const { return *m_inspectorRouting; }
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
    // The docks, the tabs between them and the status bar's panes.
    void CreateBars();
    void OnMessage(std::uint32_t message);
    void OpenRecentFile(const QString& path);
    void UpdateTitle();
    // The engine connected to now, as a record; none without a connection.
    std::optional<CConnectionRecord> ConnectedEngine() const;
    // After New or Open: a connection the change closed is said, and the user asked
    // whether to connect again.
    void OfferReconnect(const std::optional<CConnectionRecord>& engine);
    void OnConnectionLost();
    // Connects again, or stops asking when the engine is being asked already.
    void OnReconnectClicked();
    // The status line while the engine is asked again.
    void ShowReconnecting();
    // File > Connect while there is no connection, Disconnect while there is one or
    // one is being asked for again.
    void SyncConnectionActions();

    CQuorvelDoc& m_document;
    IPrompt& m_prompt;
    CKeyStore& m_settings;
    CMessageTarget m_target;
    CContextBar* m_contextBar = nullptr;
    CSoundInspectorPane* m_inspector = nullptr;
    CInspectorRouting* m_inspectorRouting = nullptr;
    CQuorvelView* m_view = nullptr;
    CModuleView* m_navigator = nullptr;
    CConnectionView* m_connections = nullptr;
    CStatusPanes* m_status = nullptr;
    CCaptureControls* m_captures = nullptr;
    CLastMinutesControls* m_lastMinutes = nullptr;
    CPrintCommands* m_print = nullptr;
    CAutoReconnect* m_autoReconnect = nullptr;
    std::optional<CConnectionRecord> m_reconnect;
    CRecentFiles* m_recent = nullptr;
    std::vector<QPointer<QAction>> m_contributed;
    std::vector<QPointer<QAction>> m_contributedView;
    CMainMenus* m_menus = nullptr;
    std::unique_ptr<CEditActionsState> m_editState;
};

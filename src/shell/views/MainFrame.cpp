/*
 * Builds the main window, ties its docks, status panes, menus and connection handling to the
 * shared document, and receives the document's posted messages through m_target, which forwards
 * them to OnMessage. m_reconnect holds the last engine left behind by a loss, a disconnect or a
 * closed project. Reconnect, ReconnectTarget, the status bar and CAutoReconnect all read it.
 * Project commands (new, open, save, close) ask through SaveModified before discarding changes,
 * and new and open projects offer to reconnect when they dropped a live link. ExportRows and the
 * print hooks work on whichever tab is current; UpdateContributedMenus rebuilds the menu entries
 * that the open viewers add.
 */
#include "shell/views/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QTabWidget>
#include <fstream>

#include "base/StringTable.h"
#include "connection/views/ConnectionView.h"
#include "shell/views/EditCommands.h"
#include "shell/views/InspectorRouting.h"
#include "shell/views/LastMinutesControls.h"
#include "shell/views/MainMenus.h"
#include "shell/views/SettingsDialog.h"
#include "viewers/views/ExportableList.h"
#include "viewers/views/FilterView.h"
#include "viewers/views/Icons.h"
#include "viewers/views/MenuContributor.h"
#include "viewers/views/PropertyGrid.h"

CMainFrame::CMainFrame(CQuorvelDoc& document, IPrompt& prompt, CKeyStore& settings)
    : m_document(document),
      m_prompt(prompt),
      m_settings(settings),
      m_target([this](std::uint32_t message, std::uintptr_t, std::intptr_t) { OnMessage(message); }) {
    setObjectName("CMainFrame");
    setWindowIcon(QvIcon(EIcon::Connected));
    m_document.SetFrame(&m_target);
    m_document.AddView(this);
    m_document.CheckProjectBudget();
    m_document.BoundHistories();
    CreateBars();
    CPrintCommands::SHooks print;
    // Yields null when the current tab is not an exportable list, so there is nothing to print.
    print.table = [this]() -> const QTableView* {
        const IExportableList* list = ExportableList();
        return list ? list->ShownTable() : nullptr;
    };
    print.title = [this] {
        QTabWidget* tabs = m_view->Tabs();
        return tabs->tabText(tabs->currentIndex()) + " - " + windowTitle();
    };
    print.status = [this](const std::string& text) { m_document.SetStatusMessage(text); };
    m_print = new CPrintCommands(std::move(print), this);
    m_menus = new CMainMenus(*this, m_document);
    // Picking a recent entry goes through OpenRecentFile, which asks about unsaved changes before
    // opening.
    m_recent = new CRecentFiles(m_settings, std::string(QV_SETTINGS_KEY) + "Recent File List\\", m_menus->RecentMenu(),
                                [this](const QString& path) { OpenRecentFile(path); }, this);
    m_recent->Load();
    RestoreBarState();
    resize(1200, 760);
    RefreshStatusBar();
    UpdateTitle();
    // Built last: the Cut, Copy and Paste actions are dereferenced without a check, so they must
    // exist by now.
    m_editState =
        std::make_unique<CEditActionsState>(*Action(ID_EDIT_CUT), *Action(ID_EDIT_COPY), *Action(ID_EDIT_PASTE));
}

CMainFrame::~CMainFrame() {
    // Focus and selections change while the window's children are destroyed: the
    // Edit actions' watcher goes first, taking its connections with it.
    m_editState.reset();
    // The worker thread posts to this window while the link runs: it ends first.
    m_document.StopLink();
    // Leaves the document holding no view or frame target that points at this window.
    m_document.RemoveView(this);
    m_document.SetFrame(nullptr);
    // The tabs go before the document forgets them.
    m_document.Tabs().CloseAll();
}

// Finds an action by an object name equal to the id's decimal text; yields null when no child has
// that name.
QAction* CMainFrame::Action(int id) const { return findChild<QAction*>(QString::number(id)); }

void CMainFrame::CreateBars() {
    m_contextBar = new CContextBar(this);
    m_view = new CQuorvelView(m_document, m_prompt, *m_contextBar, this);
    setCentralWidget(m_view);

    auto* navigatorDock = new QDockWidget(QvString(IDS_NAVIGATOR_TITLE), this);
    navigatorDock->setObjectName(QV_NAVIGATOR_DOCK);
    auto* navigatorTabs = new QTabWidget(navigatorDock);
    navigatorTabs->setObjectName("navigatorTabs");
    m_navigator = new CModuleView(m_document, m_prompt, navigatorTabs);
    m_navigator->SetOpenViewer([this](const std::string& viewClass) { m_view->OpenViewer(viewClass); });
    connect(m_view, &CQuorvelView::ViewersChanged, this, &CMainFrame::UpdateContributedMenus);
    m_navigator->SetEditSettings([this] {
        EditProjectSettings(m_document, m_prompt, this);
        RefreshStatusBar();
    });
    m_connections = new CConnectionView(m_document, m_prompt, navigatorTabs);
    connect(m_connections, &CConnectionView::ConnectionChanged, this, [this] {
        m_navigator->Refresh();
        RefreshStatusBar();
    });
    navigatorTabs->addTab(m_navigator, "Quorvel");
    navigatorTabs->addTab(m_connections, "Connections");
    // Index 1 is the Connections tab, which is the one shown at start.
    navigatorTabs->setCurrentIndex(1);
    navigatorDock->setWidget(navigatorTabs);
    // Neither bar can be squeezed, or restored from a squeezed layout, below a width
    // at which its trees can still be read.
    navigatorTabs->setMinimumWidth(QV_MIN_DOCK_WIDTH);
    addDockWidget(Qt::LeftDockWidgetArea, navigatorDock);

    auto* contextDock = new QDockWidget(QvString(IDS_CONTEXT_TITLE), this);
    contextDock->setObjectName(QV_CONTEXT_DOCK);
    contextDock->setWidget(m_contextBar);
    m_contextBar->setMinimumWidth(QV_MIN_DOCK_WIDTH);
    addDockWidget(Qt::RightDockWidgetArea, contextDock);

    // Under the context bar, in the same area; shown when asked for.
    auto* inspectorDock = new QDockWidget("Sound Inspector", this);
    inspectorDock->setObjectName(QV_INSPECTOR_DOCK);
    m_inspector = new CSoundInspectorPane(m_document, inspectorDock);
    m_inspector->setMinimumWidth(QV_MIN_DOCK_WIDTH);
    inspectorDock->setWidget(m_inspector);
    addDockWidget(Qt::RightDockWidgetArea, inspectorDock);
    // Stacks the inspector under the context bar, in the same right-hand area, and keeps it hidden
    // until asked for.
    splitDockWidget(contextDock, inspectorDock, Qt::Vertical);
    inspectorDock->hide();
    // The first time it is shown, the right edge widens to where a finding reads on
    // one or two lines, and the pane takes two thirds of its height beside the
    // context bar; changed again, it stays as the user leaves it.
    connect(inspectorDock, &QDockWidget::visibilityChanged, this, [this, contextDock, inspectorDock](bool visible) {
        // The dynamic "fitted" property stays set on the dock, so every later show returns here at
        // once.
        if (!visible || inspectorDock->property("fitted").toBool()) return;
        inspectorDock->setProperty("fitted", true);
        if (inspectorDock->width() < QV_INSPECTOR_WIDTH)
            resizeDocks({inspectorDock}, {QV_INSPECTOR_WIDTH}, Qt::Horizontal);
        if (!contextDock->isHidden()) {
            const int both = contextDock->height() + inspectorDock->height();
            // Example: with both = 901, the context bar gets 300 and the inspector gets 601,
            // because the inspector takes the remainder of the integer division.
            resizeDocks({contextDock, inspectorDock}, {both / 3, both - both / 3}, Qt::Vertical);
        }
    });
    m_inspectorRouting = new CInspectorRouting(m_document, *m_view, *m_inspector, *inspectorDock, this);

    m_status = new CStatusPanes(m_document, *this);
    connect(m_status, &CStatusPanes::ReconnectClicked, this, &CMainFrame::OnReconnectClicked);
    // Once a second, the document's budget clock advances and the last-minutes pane shows its new
    // size.
    connect(m_status, &CStatusPanes::SecondPassed, this, [this] {
        m_document.AdvanceBudgetClock();
        m_lastMinutes->Refresh();
    });
    // Each attempt calls Reconnect, whose result says whether the link was established.
    m_autoReconnect = new CAutoReconnect([this] { return Reconnect(); }, this);
    // Never over another dialog, nor while a connection is being made.
    m_autoReconnect->SetBusy([this] {
        return QApplication::activeModalWidget() != nullptr || m_document.ConnectionState() != CONNECTION_NONE;
    });
    connect(m_autoReconnect, &CAutoReconnect::StateChanged, this, [this] {
        // While attempts run, every state change rewrites the status message with the current
        // attempt count.
        if (m_autoReconnect->IsRunning()) ShowReconnecting();
        RefreshStatusBar();
    });
    m_captures = new CCaptureControls(m_document, m_prompt, *this);
    // Created last; RefreshStatusBar checks it for null because it does not exist before this
    // line.
    m_lastMinutes = new CLastMinutesControls(m_document, *this);
}

// Message ids that are not listed here are ignored.
void CMainFrame::OnMessage(std::uint32_t message) {
    if (message == UM_STATUS_REFRESH) {
        RefreshStatusBar();
    } else if (message == UM_MIXER_PUSHES_WAITING) {
        m_document.FlushMixerPushes();
    } else if (message == UM_MIXER_PUSHES_DONE) {
        m_document.ApplyMixerPushOutcomes();
    } else if (message == UM_CONNECTION_LOST) {
        OnConnectionLost();
    } else if (message == UM_CAPTURE_LOADED) {
        m_captures->OnCaptureLoaded();
    } else if (message == UM_CALLBACK_REFUSED) {
        m_document.ReportRefusedCallbacks();
    } else if (message == UM_BUDGET_BREACHES) {
        m_document.ShowBudgetBreaches();
    }
}

void CMainFrame::OnConnectionLost() {
    // Said where the user looks, with the engine it was: the icon alone goes unseen.
    const std::string engine =
        m_document.Worker().EngineAddress() + ":" + std::to_string(m_document.Worker().EnginePort());
    // ConnectedEngine yields a record only for an established link; a loss during connecting keeps
    // the engine remembered before.
    if (std::optional<CConnectionRecord> lost = ConnectedEngine()) m_reconnect = lost;
    m_document.Disconnect();
    m_document.StopLink();
    m_connections->Refresh();
    m_navigator->Refresh();
    m_document.AppendOutput("Connection lost with NORV at " + engine + ".\r\n", false);
    m_document.SetStatusMessage("Connection lost: " + engine);
    // The loggers keep their rows; the new session's records follow them.
    if (m_reconnect && ReconnectsAutomatically()) m_autoReconnect->Start(*m_reconnect);
    RefreshStatusBar();
}

void CMainFrame::ShowReconnecting() {
    std::string text = "Connection lost: " + ReconnectTarget().toStdString() + ". Reconnecting...";
    // The first attempt shows no count; the third reads "... Reconnecting... (attempt 3)".
    if (m_autoReconnect->Attempts() > 1) text += " (attempt " + std::to_string(m_autoReconnect->Attempts()) + ")";
    m_document.SetStatusMessage(text);
}

bool CMainFrame::ReconnectsAutomatically() const {
    // on starts at 1, so automatic reconnection counts as on whenever GetNumber does not set
    // another value.
    std::uint32_t on = 1;
    m_settings.GetNumber(QV_SETTINGS_KEY, "Reconnect", &on);
    return on != 0;
}

void CMainFrame::SetReconnectsAutomatically(bool on) {
    m_settings.Reload();
    m_settings.SetNumber(QV_SETTINGS_KEY, "Reconnect", on ? 1 : 0);
    m_settings.Save();
    // The menu check is changed only when it differs, which keeps it in step when the setting is
    // changed from somewhere other than the action.
    if (QAction* a = Action(ID_FILE_AUTO_RECONNECT); a && a->isChecked() != on) a->setChecked(on);
    // Turning the setting on starts nothing; it takes effect at the next lost connection.
    if (!on) m_autoReconnect->Stop();
}

bool CMainFrame::OpenCapture(const QString& path) {
    // Answering No keeps the connection and opens nothing.
    if (m_document.ConnectionState() != CONNECTION_NONE) {
        const std::string where = m_document.Worker().EngineAddress() + ":" + std::to_string(m_document.Worker().EnginePort());
        if (!m_prompt.AskYesNo("Opening a capture closes the connection with NORV at " + where + ". Open it?"))
            return false;
        m_document.Disconnect();
        m_document.StopLink();
        m_connections->Refresh();
        m_navigator->Refresh();
    }
    // Automatic attempts stop whether or not a link was open, so none can start while a capture is
    // being read.
    m_autoReconnect->Stop();
    if (!m_captures->OpenCapture(path)) {
        RefreshStatusBar();
        return false;
    }
    // A capture is read in its loggers: with none open, they open, the event logger in front.
    static constexpr const char* kLoggers[] = {"CAtomicLoadingLoggerView", "CResourceLoggerView", "CEventLoggerView"};
    bool anyOpen = false;
    // Short-circuits at the first logger found; only when none of the three is open are all three
    // opened, in the listed order.
    for (const char* viewClass : kLoggers) anyOpen = anyOpen || m_view->FindViewerWidget(viewClass);
    if (!anyOpen)
        for (const char* viewClass : kLoggers) m_view->OpenViewer(viewClass);
    RefreshStatusBar();
    return true;
}

void CMainFrame::OnUpdate(int hint) {
    // On an established link, the capture is closed and the remembered status message is replaced.
    if (hint == HINT_CONNECTION_ESTABLISHED) {
        m_autoReconnect->Stop();
        // Replaces whatever a lost or closed link left there ("Reconnecting..."), which is no longer true.
        m_document.SetStatusMessage("Connected: " + m_document.Worker().EngineAddress() + ":" +
                                    std::to_string(m_document.Worker().EnginePort()));
        // Live records follow the capture's in the lists; the capture is read no more.
        m_captures->CloseCapture();
        m_document.SwitchOnAgain();
    }
    m_navigator->Refresh();
    m_connections->Refresh();
    // Hint -1 comes from NewProject and OpenProject; only then are the context bar's filter panes
    // refreshed as well.
    if (hint == -1)
        for (auto* pane : m_contextBar->findChildren<CFilterView*>()) pane->Refresh();
    RefreshStatusBar();
}

// The status panes learn whether an engine is remembered, whether attempts run and the attempt
// number, so they can show the reconnect offer.
void CMainFrame::RefreshStatusBar() {
    setWindowModified(m_document.IsModified());
    SReconnectOffer offer;
    offer.bOffered = m_reconnect.has_value();
    offer.bAsking = m_autoReconnect->IsRunning();
    offer.nAttempt = m_autoReconnect->Attempts();
    offer.target = ReconnectTarget();
    m_status->Refresh(offer);
    m_captures->Refresh();
    if (m_lastMinutes) m_lastMinutes->Refresh();
    SyncConnectionActions();
}

void CMainFrame::SyncConnectionActions() {
    const bool idle = m_document.ConnectionState() == CONNECTION_NONE;
    if (QAction* a = Action(ID_FILE_CONNECT)) a->setEnabled(idle);
    // Disconnect stays enabled while attempts run, because DisconnectFromMenu stops them.
    if (QAction* a = Action(ID_FILE_DISCONNECT)) a->setEnabled(!idle || m_autoReconnect->IsRunning());
}

void CMainFrame::ConnectFromMenu() {
    if (m_document.ConnectionState() != CONNECTION_NONE) return;
    m_autoReconnect->Stop();
    // With no focused row in the Connections grid, a remembered engine is reconnected; otherwise
    // the connection view connects its own selection.
    if (!m_connections->Grid()->FocusedRow() && m_reconnect) Reconnect();
    else m_connections->OnConnect();
    RefreshStatusBar();
}

void CMainFrame::DisconnectFromMenu() {
    m_autoReconnect->Stop();
    // File > Connect, with nothing focused, goes back to this engine.
    if (std::optional<CConnectionRecord> engine = ConnectedEngine()) m_reconnect = engine;
    if (m_document.ConnectionState() != CONNECTION_NONE) m_connections->OnDisconnect();
    RefreshStatusBar();
}

void CMainFrame::UpdateTitle() {
    // Example: for a project at /shows/live.qvl, the title is "live.qvl" followed by the modified
    // marker and " - Quorvel".
    const QString name = m_document.PathName().empty() ? "Untitled"
                                                        : QFileInfo(QString::fromStdString(m_document.PathName())).fileName();
    // "[*]" is where the window shows that the project has unsaved changes.
    setWindowTitle(name + "[*] - Quorvel");
    setWindowModified(m_document.IsModified());
}

// Returns true to go on (no changes, No, or a successful save) and false for Cancel or a failed or
// cancelled save.
bool CMainFrame::SaveModified() {
    if (!m_document.IsModified()) return true;
    const std::string name = m_document.PathName().empty() ? "Quorvel" : m_document.PathName();
    switch (m_prompt.AskYesNoCancel("Save changes to " + name + "?")) {
        case ANSWER_YES: return SaveProject();
        case ANSWER_NO: return true;
        case ANSWER_CANCEL: break;
    }
    return false;
}

bool CMainFrame::NewProject() {
    if (!SaveModified()) return false;
    m_autoReconnect->Stop();
    // The engine is captured before OnNewDocument, so the offer can name a link that the new
    // project dropped.
    const std::optional<CConnectionRecord> engine = ConnectedEngine();
    m_document.OnNewDocument();
    OnUpdate(-1);
    UpdateTitle();
    OfferReconnect(engine);
    return true;
}

// Does not ask about unsaved changes itself; OpenRecentFile and other callers must call
// SaveModified first.
bool CMainFrame::OpenProject(const QString& path) {
    m_autoReconnect->Stop();
    const std::optional<CConnectionRecord> engine = ConnectedEngine();
    const bool ok = m_document.OnOpenDocument(path.toStdString());
    // Only a successful open enters the recent list, but the views and the title refresh either
    // way.
    if (ok) m_recent->Add(path);
    OnUpdate(-1);
    UpdateTitle();
    OfferReconnect(engine);
    return ok;
}

std::optional<CConnectionRecord> CMainFrame::ConnectedEngine() const {
    if (m_document.ConnectionState() != CONNECTION_ESTABLISHED) return std::nullopt;
    CConnectionRecord engine;
    engine.csName = m_document.ConnectionName();
    engine.csAddress = m_document.Worker().EngineAddress();
    // The port is kept as text, as in the Connections records.
    engine.csPort = std::to_string(m_document.Worker().EnginePort());
    return engine;
}

void CMainFrame::OfferReconnect(const std::optional<CConnectionRecord>& engine) {
    // Offers only when a link existed before and none exists now, that is, when closing the
    // project ended it.
    if (!engine || m_document.ConnectionState() != CONNECTION_NONE) return;
    m_reconnect = engine;
    const std::string where = engine->csAddress + ":" + engine->csPort;
    m_document.AppendOutput("Disconnected from NORV at " + where + ": the project was closed.\r\n", false);
    m_document.SetStatusMessage("Disconnected: " + where);
    RefreshStatusBar();
    if (m_prompt.AskYesNo("Reconnect to " + where + "?")) Reconnect();
}

bool CMainFrame::Reconnect() {
    if (!m_reconnect || m_document.ConnectionState() != CONNECTION_NONE) return false;
    const CConnectionRecord engine = *m_reconnect;  // the dialog's event loop may replace it
    m_connections->Connect(engine);
    m_navigator->Refresh();
    RefreshStatusBar();
    // Returns true only if the link is established by the time Connect returns.
    return m_document.ConnectionState() == CONNECTION_ESTABLISHED;
}

QString CMainFrame::ReconnectTarget() const {
    return m_reconnect ? QString::fromStdString(m_reconnect->csAddress + ":" + m_reconnect->csPort) : QString();
}

void CMainFrame::OnReconnectClicked() {
    // The status bar button starts a single reconnect when idle and stops the attempts when they
    // are running.
    if (!m_autoReconnect->IsRunning()) {
        Reconnect();
        return;
    }
    m_autoReconnect->Stop();
    m_document.SetStatusMessage("Stopped reconnecting to " + ReconnectTarget().toStdString());
}

bool CMainFrame::SaveProject() {
    if (m_document.PathName().empty()) {
        const QString path = QFileDialog::getSaveFileName(this, "Save As", "Quorvel.qvl", QV_PROJECT_FILE_FILTER);
        // Cancelling the Save As dialog returns false, so SaveModified and closeEvent keep the
        // window and the project open.
        return !path.isEmpty() && SaveProjectAs(path);
    }
    return SaveProjectAs(QString::fromStdString(m_document.PathName()));
}

void CMainFrame::OpenRecentFile(const QString& path) {
    if (SaveModified()) OpenProject(path);
}

bool CMainFrame::SaveProjectAs(const QString& path) {
    const bool ok = m_document.OnSaveDocument(path.toStdString());
    if (ok) m_recent->Add(path);
    UpdateTitle();
    return ok;
}

const IExportableList* CMainFrame::ExportableList() const {
    return dynamic_cast<const IExportableList*>(m_view->Tabs()->currentWidget());
}

bool CMainFrame::ExportRows(const QString& path) {
    const IExportableList* list = ExportableList();
    if (!list) return false;
    std::ofstream out(path.toStdString(), std::ios::binary);
    // The format follows the suffix and is case-sensitive: "rows.jsonl" and "rows.json" give JSON
    // lines, while "rows.JSON" or "rows.txt" give CSV.
    const bool json = path.endsWith(".jsonl") || path.endsWith(".json");
    // A file that cannot be opened writes no rows and leaves out failed, so the error is shown
    // below.
    const std::size_t rows = out ? list->WriteRows(out, json ? EExportFormat::JsonLines : EExportFormat::Csv) : 0;
    // Closing before the check lets a failed final flush show up in out's state.
    out.close();
    if (!out) {
        m_prompt.Show(PROMPT_ERROR, "Cannot write " + path.toStdString());
        return false;
    }
    m_document.SetStatusMessage("Exported " + std::to_string(rows) + " row(s) to " + path.toStdString());
    return true;
}

void CMainFrame::UpdateContributedMenus() {
    // QPointer skips actions already destroyed with their viewer, so only the surviving ones are
    // removed from the bar and the View menu.
    for (const QPointer<QAction>& action : m_contributed)
        if (action) menuBar()->removeAction(action);
    m_contributed.clear();
    // The View menu's part that open views add, at its end.
    QMenu& viewMenu = m_menus->ViewMenu();
    for (const QPointer<QAction>& action : m_contributedView)
        if (action) viewMenu.removeAction(action);
    m_contributedView.clear();
    QTabWidget* tabs = m_view->Tabs();
    // Contributions are added again in tab order, so each tab's entries follow those of the tabs
    // to its left.
    for (int i = 0; i < tabs->count(); ++i) {
        auto* contributor = dynamic_cast<IMenuContributor*>(tabs->widget(i));
        if (!contributor) continue;
        const QList<QAction*> viewActions = contributor->ContributedViewActions();
        for (QAction* action : viewActions) {
            viewMenu.addAction(action);
            m_contributedView.emplace_back(action);
        }
        QMenu* menu = contributor->ContributedMenu();
        if (!menu) continue;
        const QList<QAction*> bar = menuBar()->actions();
        const int at = contributor->ContributedMenuPosition();
        // The bar's actions are read again for each menu, so positions count earlier insertions. A
        // position of 2 inserts before the third entry, and a position past the end appends.
        if (at < bar.size()) menuBar()->insertMenu(bar[at], menu);
        else menuBar()->addMenu(menu);
        m_contributed.emplace_back(menu->menuAction());
    }
}

void CMainFrame::ConnectAtStart(const QString& target) {
    CConnectionViewDoc* records = m_document.Connections();
    if (!records) return;
    // A target that names a record connects to that record; otherwise it is read as host or
    // host:port.
    const int named = records->FindByName(target.toStdString());
    // Copies: the status dialog's event loop may change the list.
    if (named >= 0) {
        const CConnectionRecord chosen = *records->GetRecord(static_cast<std::size_t>(named));
        m_connections->Connect(chosen);
        return;
    }
    const int colon = target.lastIndexOf(':');
    CConnectionRecord record = CConnectionRecord::Default();
    record.csName = target.toStdString();
    record.csAddress = (colon < 0 ? target : target.left(colon)).toStdString();
    if (colon >= 0) record.csPort = target.mid(colon + 1).toStdString();
    // The target is kept as a record, so that the Connections tab can connect to it
    // again, unless one already names that engine.
    int index = -1;
    // The first record with the same address and the same port number is used.
    for (std::size_t i = 0; i < records->Count(); ++i) {
        const CConnectionRecord& r = *records->GetRecord(i);
        if (r.csAddress == record.csAddress && r.PortNumber() == record.PortNumber()) index = static_cast<int>(i);
        if (index >= 0) break;
    }
    if (index < 0) {
        records->AddUnique(record);
        // Takes the newly added record to be the last one in the list.
        index = static_cast<int>(records->Count()) - 1;
        records->SaveToRegistry();
        m_connections->Refresh();
    }
    const CConnectionRecord chosen = *records->GetRecord(static_cast<std::size_t>(index));
    m_connections->Connect(chosen);
}

void CMainFrame::SaveBarState() { SaveBarLayout(*this, m_settings); }

bool CMainFrame::RestoreBarState() { return RestoreBarLayout(*this, m_settings); }

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!SaveModified()) {
        event->ignore();
        return;
    }
    // The dock and bar layout is saved only when the close goes ahead.
    SaveBarState();
    event->accept();
}

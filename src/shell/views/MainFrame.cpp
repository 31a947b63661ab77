#include "shell/views/MainFrame.h"

#include <QApplication>
#include <fstream>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>

#include "base/StringTable.h"
#include "connection/views/ConnectionView.h"
#include "shell/views/AboutDialog.h"
#include "shell/views/SettingsDialog.h"
#include "viewers/views/CopyableList.h"
#include "viewers/views/FilterView.h"
#include "viewers/views/Icons.h"
#include "shell/views/PaneCycle.h"
#include "shell/views/PrintCommands.h"
#include "viewers/views/ExportableList.h"
#include "viewers/views/MenuContributor.h"

namespace {

// The list around the focused widget whose rows Edit > Copy copies, if any.
ICopyableList* CopyableListAround(QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (auto* list = dynamic_cast<ICopyableList*>(widget)) return list;
    return nullptr;
}

// The framework's command ids, kept as the actions' names.
enum ECommand : int {
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    // Ours: the shown list's rows as CSV or JSON lines, and captures.
    ID_FILE_EXPORT = 57700,
    ID_FILE_OPEN_CAPTURE = 57710,
    ID_FILE_CLOSE_CAPTURE = 57711,
    ID_FILE_RECORD_CAPTURE = 57712,
    ID_FILE_AUTO_RECONNECT = 57713,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_FILE_PRINT_SETUP = 57606,
    ID_APP_EXIT = 57665,
    ID_EDIT_UNDO = 57643,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_VIEW_NAVIGATOR = 32778,
    ID_VIEW_CONTEXT = 32779,
    ID_VIEW_TOOLBAR2 = 32781,
    ID_VIEW_TOOLBAR1 = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_APP_ABOUT = 57664,
};

constexpr const char* kFileFilter = "Quorvel (*.qvl)";
constexpr const char* kCaptureFilter = "Quorvel captures (*.qvc)";
constexpr const char* kCsvFilter = "CSV files (*.csv)";
constexpr const char* kJsonLinesFilter = "JSON lines (*.jsonl)";

QString Base64(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

}  // namespace

CMainFrame::CMainFrame(CQuorvelDoc& document, IPrompt& prompt, CKeyStore& settings)
    : m_document(document),
      m_prompt(prompt),
      m_settings(settings),
      m_target([this](std::uint32_t message, std::uintptr_t, std::intptr_t) { OnMessage(message); }) {
    setObjectName("CMainFrame");
    setWindowIcon(QvIcon(EIcon::Connected));
    m_document.SetFrame(&m_target);
    m_document.AddView(this);
    CreateBars();
    CPrintCommands::SHooks print;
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
    CreateMenusAndToolbars();
    LoadRecentFiles();
    RestoreBarState();
    resize(1200, 760);
    RefreshStatusBar();
    UpdateTitle();
    // Focus and selections change while the window's children are destroyed; the
    // watcher goes first, taking these connections with it.
    m_editWatcher = new QObject(this);
    connect(qApp, &QApplication::focusChanged, m_editWatcher, [this] { UpdateEditActions(); });
    connect(QApplication::clipboard(), &QClipboard::dataChanged, m_editWatcher, [this] { UpdateEditActions(); });
    UpdateEditActions();
}

CMainFrame::~CMainFrame() {
    delete m_editWatcher;
    // The worker thread posts to this window while the link runs: it ends first.
    m_document.StopLink();
    m_document.RemoveView(this);
    m_document.SetFrame(nullptr);
    // The tabs go before the document forgets them.
    m_document.Tabs().CloseAll();
}

QAction* CMainFrame::Action(int id) const { return findChild<QAction*>(QString::number(id)); }

void CMainFrame::CreateBars() {
    m_contextBar = new CContextBar(this);
    m_view = new CQuorvelView(m_document, m_prompt, *m_contextBar, this);
    setCentralWidget(m_view);

    auto* navigatorDock = new QDockWidget(QvString(IDS_NAVIGATOR_TITLE), this);
    navigatorDock->setObjectName("1007");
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
    navigatorTabs->setCurrentIndex(1);
    navigatorDock->setWidget(navigatorTabs);
    // Neither bar can be squeezed, or restored from a squeezed layout, below a width
    // at which its trees can still be read.
    navigatorTabs->setMinimumWidth(QV_MIN_DOCK_WIDTH);
    addDockWidget(Qt::LeftDockWidgetArea, navigatorDock);

    auto* contextDock = new QDockWidget(QvString(IDS_CONTEXT_TITLE), this);
    contextDock->setObjectName("1008");
    contextDock->setWidget(m_contextBar);
    m_contextBar->setMinimumWidth(QV_MIN_DOCK_WIDTH);
    addDockWidget(Qt::RightDockWidgetArea, contextDock);

    m_message = new QLabel(this);
    m_message->setObjectName("statusMessage");
    m_connectionText = new QLabel(this);
    m_connectionText->setObjectName("98723");
    m_connectionIcon = new QLabel(this);
    m_connectionIcon->setObjectName("98724");
    m_connectionIcon->setFixedWidth(20);
    m_editor = new QLabel(this);
    m_editor->setObjectName("98722");
    m_reconnectButton = new QToolButton(this);
    m_reconnectButton->setObjectName("reconnectButton");
    m_reconnectButton->setText("Reconnect");
    m_reconnectButton->setAutoRaise(true);
    m_reconnectButton->hide();
    connect(m_reconnectButton, &QToolButton::clicked, this, [this] {
        if (!m_autoReconnect->IsRunning()) {
            Reconnect();
            return;
        }
        m_autoReconnect->Stop();
        m_document.SetStatusMessage("Stopped reconnecting to " + ReconnectTarget().toStdString());
    });
    m_autoReconnect = new CAutoReconnect([this] { return Reconnect(); }, this);
    // Never over another dialog, nor while a connection is being made.
    m_autoReconnect->SetBusy([this] {
        return QApplication::activeModalWidget() != nullptr || m_document.ConnectionState() != CONNECTION_NONE;
    });
    connect(m_autoReconnect, &CAutoReconnect::StateChanged, this, [this] {
        if (m_autoReconnect->IsRunning()) ShowReconnecting();
        RefreshStatusBar();
    });
    statusBar()->addWidget(m_message, 1);
    statusBar()->addPermanentWidget(m_reconnectButton);
    statusBar()->addPermanentWidget(m_connectionText);
    statusBar()->addPermanentWidget(m_connectionIcon);
    statusBar()->addPermanentWidget(m_editor);
    m_captures = new CCaptureControls(m_document, m_prompt, *this);
}

void CMainFrame::CreateMenusAndToolbars() {
    auto action = [this](int id, const QString& text, const QKeySequence& keys = {}) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::number(id));
        if (!keys.isEmpty()) a->setShortcut(keys);
        return a;
    };
    QMenu* file = menuBar()->addMenu("&File");
    QAction* newFile = action(ID_FILE_NEW, "&New", QKeySequence::New);
    newFile->setIcon(QvIcon(EIcon::New));
    connect(newFile, &QAction::triggered, this, [this] { NewProject(); });
    QAction* open = action(ID_FILE_OPEN, "&Open...", QKeySequence::Open);
    open->setIcon(QvIcon(EIcon::Open));
    connect(open, &QAction::triggered, this, [this] {
        if (!SaveModified()) return;
        const QString path = QFileDialog::getOpenFileName(this, "Open", {}, kFileFilter);
        if (!path.isEmpty()) OpenProject(path);
    });
    QAction* save = action(ID_FILE_SAVE, "&Save", QKeySequence::Save);
    save->setIcon(QvIcon(EIcon::Save));
    connect(save, &QAction::triggered, this, [this] { SaveProject(); });
    QAction* saveAs = action(ID_FILE_SAVE_AS, "Save &As...");
    connect(saveAs, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, "Save As", {}, kFileFilter);
        if (!path.isEmpty()) SaveProjectAs(path.endsWith(".qvl") ? path : path + ".qvl");
    });
    QAction* exportRows = action(ID_FILE_EXPORT, "&Export...");
    connect(exportRows, &QAction::triggered, this, [this] {
        if (!ExportableList()) {
            m_document.SetStatusMessage("Export: the selected tab shows no list of rows");
            return;
        }
        QString chosen;
        QString path = QFileDialog::getSaveFileName(this, "Export", {}, QString(kCsvFilter) + ";;" + kJsonLinesFilter,
                                                    &chosen);
        if (path.isEmpty()) return;
        const bool json = chosen == kJsonLinesFilter || path.endsWith(".jsonl") || path.endsWith(".json");
        if (QFileInfo(path).suffix().isEmpty()) path += json ? ".jsonl" : ".csv";
        ExportRows(path);
    });
    QAction* openCapture = action(ID_FILE_OPEN_CAPTURE, "Open &Capture...");
    openCapture->setIcon(QvIcon(EIcon::OpenCapture));
    openCapture->setToolTip("Open a capture: the loggers show a recorded session, without the engine");
    connect(openCapture, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, "Open Capture", {}, kCaptureFilter);
        if (!path.isEmpty()) OpenCapture(path);
    });
    QAction* closeCapture = action(ID_FILE_CLOSE_CAPTURE, "C&lose Capture");
    connect(closeCapture, &QAction::triggered, this, [this] { m_captures->CloseCapture(); });
    QAction* record = action(ID_FILE_RECORD_CAPTURE, "&Record Capture...");
    record->setIcon(QvIcon(EIcon::Record));
    record->setCheckable(true);
    record->setToolTip("Record every notification of the session into a capture file");
    connect(record, &QAction::triggered, this, [this] {
        if (m_document.Recording()) {
            m_captures->StopRecording();
            return;
        }
        QString path = QFileDialog::getSaveFileName(this, "Record Capture", "session.qvc", kCaptureFilter);
        if (path.isEmpty()) {
            m_captures->Refresh();
            Action(ID_FILE_RECORD_CAPTURE)->setChecked(false);
            return;
        }
        m_captures->StartRecording(path.endsWith(".qvc") ? path : path + ".qvc");
    });
    QAction* autoReconnect = action(ID_FILE_AUTO_RECONNECT, "Reconnect &Automatically");
    autoReconnect->setCheckable(true);
    autoReconnect->setChecked(ReconnectsAutomatically());
    autoReconnect->setToolTip("When the link with the engine is lost, ask it again every 2 s");
    connect(autoReconnect, &QAction::toggled, this, [this](bool on) { SetReconnectsAutomatically(on); });
    const auto syncCaptureActions = [this] {
        Action(ID_FILE_RECORD_CAPTURE)->setChecked(m_document.Recording() != nullptr);
        Action(ID_FILE_RECORD_CAPTURE)->setText(m_document.Recording() ? "Stop &Recording" : "&Record Capture...");
        Action(ID_FILE_CLOSE_CAPTURE)->setEnabled(m_document.Capture() != nullptr);
    };
    connect(m_captures, &CCaptureControls::StateChanged, this, syncCaptureActions);
    file->addActions({newFile, open, save, saveAs});
    file->addSeparator();
    file->addActions({openCapture, closeCapture, record, autoReconnect});
    file->addSeparator();
    file->addAction(exportRows);
    file->addSeparator();
    QAction* print = action(ID_FILE_PRINT, "&Print...", QKeySequence::Print);
    connect(print, &QAction::triggered, m_print, &CPrintCommands::Print);
    QAction* preview = action(ID_FILE_PRINT_PREVIEW, "Print Pre&view");
    connect(preview, &QAction::triggered, m_print, &CPrintCommands::Preview);
    QAction* setup = action(ID_FILE_PRINT_SETUP, "P&rint Setup...");
    connect(setup, &QAction::triggered, m_print, &CPrintCommands::Setup);
    file->addActions({print, preview, setup});
    file->addSeparator();
    m_recentMenu = file->addMenu("Recent File");
    file->addSeparator();
    QAction* exit = action(ID_APP_EXIT, "E&xit");
    connect(exit, &QAction::triggered, this, &QWidget::close);
    file->addAction(exit);

    QMenu* edit = menuBar()->addMenu("&Edit");
    QAction* cut = action(ID_EDIT_CUT, "Cu&t", QKeySequence::Cut);
    cut->setIcon(QvIcon(EIcon::Cut));
    QAction* copy = action(ID_EDIT_COPY, "&Copy", QKeySequence::Copy);
    copy->setIcon(QvIcon(EIcon::Copy));
    QAction* paste = action(ID_EDIT_PASTE, "&Paste", QKeySequence::Paste);
    paste->setIcon(QvIcon(EIcon::Paste));
    // The older keys too (Shift+Delete, Ctrl+Insert, Shift+Insert), where the platform lacks them.
    auto withKey = [](QKeySequence::StandardKey standard, const QKeySequence& older) {
        QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
        if (!keys.contains(older)) keys.push_back(older);
        return keys;
    };
    cut->setShortcuts(withKey(QKeySequence::Cut, QKeySequence(Qt::SHIFT | Qt::Key_Delete)));
    copy->setShortcuts(withKey(QKeySequence::Copy, QKeySequence(Qt::CTRL | Qt::Key_Insert)));
    paste->setShortcuts(withKey(QKeySequence::Paste, QKeySequence(Qt::SHIFT | Qt::Key_Insert)));
    // Sent to the focused text field, as the system's own requests.
    connect(cut, &QAction::triggered, this, [] {
        if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget())) e->cut();
        else if (auto* t = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget())) t->cut();
    });
    connect(copy, &QAction::triggered, this, [] {
        if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget())) e->copy();
        else if (auto* t = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget())) t->copy();
        else if (ICopyableList* list = CopyableListAround(QApplication::focusWidget()))
            QApplication::clipboard()->setText(list->SelectionText());
    });
    connect(paste, &QAction::triggered, this, [] {
        if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget())) e->paste();
        else if (auto* t = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget())) t->paste();
    });
    edit->addActions({cut, copy, paste});
    // Undo in the focused field: Ctrl+Z and the older Alt+Backspace, which fields
    // do not know by themselves. Window-wide keys, without a menu item.
    QAction* undo = action(ID_EDIT_UNDO, "&Undo");
    undo->setShortcuts({QKeySequence::Undo, QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    connect(undo, &QAction::triggered, this, [] {
        if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget())) e->undo();
        else if (auto* t = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget())) t->undo();
    });
    QAction* nextPane = action(ID_NEXT_PANE, "Next Pane", QKeySequence(Qt::Key_F6));
    QAction* previousPane = action(ID_PREV_PANE, "Previous Pane", QKeySequence(Qt::SHIFT | Qt::Key_F6));
    connect(nextPane, &QAction::triggered, this, [this] { FocusNextPane(Panes(), false); });
    connect(previousPane, &QAction::triggered, this, [this] { FocusNextPane(Panes(), true); });
    addActions({undo, nextPane, previousPane});

    auto* toolbar1 = addToolBar("Toolbar 1");
    toolbar1->setObjectName("Toolbar1");
    toolbar1->setIconSize(QSize(16, 16));
    toolbar1->addActions({newFile, open, save});
    toolbar1->addSeparator();
    toolbar1->addActions({openCapture, record});
    toolbar1->addSeparator();
    toolbar1->addActions({cut, copy, paste});
    auto* toolbar2 = addToolBar("Toolbar 2");
    toolbar2->setObjectName("Toolbar2");
    toolbar2->setIconSize(QSize(16, 16));
    toolbar2->setAllowedAreas(Qt::TopToolBarArea);

    QMenu* view = menuBar()->addMenu("&View");
    auto toggle = [&](int id, const QString& text, QWidget* bar) {
        QAction* a = action(id, text);
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::toggled, bar, &QWidget::setVisible);
        view->addAction(a);
        return a;
    };
    QAction* navigator = toggle(ID_VIEW_NAVIGATOR, "&Quorvel Explorer", findChild<QDockWidget*>("1007"));
    navigator->setIcon(QvIcon(EIcon::Navigator));
    QAction* context = toggle(ID_VIEW_CONTEXT, "&Context Viewer", findChild<QDockWidget*>("1008"));
    context->setIcon(QvIcon(EIcon::Context));
    toggle(ID_VIEW_TOOLBAR1, "Control Bar S&tandard", toolbar1);
    toggle(ID_VIEW_TOOLBAR2, "Control Bar &User Interface", toolbar2);
    toggle(ID_VIEW_STATUS_BAR, "&Status Bar", statusBar());
    for (auto* dock : {findChild<QDockWidget*>("1007"), findChild<QDockWidget*>("1008")}) {
        QAction* a = dock == findChild<QDockWidget*>("1007") ? navigator : context;
        connect(dock, &QDockWidget::visibilityChanged, a, [a, dock] {
            if (!dock->isHidden() != a->isChecked()) a->setChecked(!dock->isHidden());
        });
    }
    toolbar2->addActions({navigator, context});

    QMenu* help = menuBar()->addMenu("&Help");
    QAction* about = action(ID_APP_ABOUT, "&About Quorvel...");
    about->setIcon(QvIcon(EIcon::About));
    connect(about, &QAction::triggered, this, [this] { CAboutDialog(false, this).exec(); });
    help->addAction(about);
    toolbar2->addAction(about);
    syncCaptureActions();
}

void CMainFrame::UpdateEditActions() {
    QWidget* focus = QApplication::focusWidget();
    auto* line = qobject_cast<QLineEdit*>(focus);
    auto* text = qobject_cast<QPlainTextEdit*>(focus);
    const bool field = line || text;
    const bool selection = line ? line->hasSelectedText() : text && text->textCursor().hasSelection();
    const bool writable = line ? !line->isReadOnly() : text && !text->isReadOnly();
    const bool clipboardText = !QApplication::clipboard()->text().isEmpty();
    ICopyableList* list = field ? nullptr : CopyableListAround(focus);
    const bool rows = list && list->CopyView()->selectionModel() && list->CopyView()->selectionModel()->hasSelection();
    if (QAction* a = Action(ID_EDIT_COPY)) a->setEnabled((field && selection) || rows);
    if (QAction* a = Action(ID_EDIT_CUT)) a->setEnabled(field && selection && writable);
    if (QAction* a = Action(ID_EDIT_PASTE)) a->setEnabled(field && writable && clipboardText);
    // Each field is watched once for its selection.
    if (field && !focus->property("quorvelEditWatched").toBool()) {
        focus->setProperty("quorvelEditWatched", true);
        if (line) connect(line, &QLineEdit::selectionChanged, m_editWatcher, [this] { UpdateEditActions(); });
        if (text) connect(text, &QPlainTextEdit::selectionChanged, m_editWatcher, [this] { UpdateEditActions(); });
    }
    QAbstractItemView* listView = list ? list->CopyView() : nullptr;
    if (listView && listView->selectionModel() && !listView->property("quorvelEditWatched").toBool()) {
        listView->setProperty("quorvelEditWatched", true);
        connect(listView->selectionModel(), &QItemSelectionModel::selectionChanged, m_editWatcher,
                [this] { UpdateEditActions(); });
    }
}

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
    }
}

void CMainFrame::OnConnectionLost() {
    // Said where the user looks, with the engine it was: the icon alone goes unseen.
    const std::string engine =
        m_document.Worker().EngineAddress() + ":" + std::to_string(m_document.Worker().EnginePort());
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
    if (m_autoReconnect->Attempts() > 1) text += " (attempt " + std::to_string(m_autoReconnect->Attempts()) + ")";
    m_document.SetStatusMessage(text);
}

bool CMainFrame::ReconnectsAutomatically() const {
    std::uint32_t on = 1;
    m_settings.GetNumber(QV_SETTINGS_KEY, "Reconnect", &on);
    return on != 0;
}

void CMainFrame::SetReconnectsAutomatically(bool on) {
    m_settings.Reload();
    m_settings.SetNumber(QV_SETTINGS_KEY, "Reconnect", on ? 1 : 0);
    m_settings.Save();
    if (QAction* a = Action(ID_FILE_AUTO_RECONNECT); a && a->isChecked() != on) a->setChecked(on);
    if (!on) m_autoReconnect->Stop();
}

bool CMainFrame::OpenCapture(const QString& path) {
    if (m_document.ConnectionState() != CONNECTION_NONE) {
        const std::string where = m_document.Worker().EngineAddress() + ":" + std::to_string(m_document.Worker().EnginePort());
        if (!m_prompt.AskYesNo("Opening a capture closes the connection with NORV at " + where + ". Open it?"))
            return false;
        m_document.Disconnect();
        m_document.StopLink();
        m_connections->Refresh();
        m_navigator->Refresh();
    }
    m_autoReconnect->Stop();
    if (!m_captures->OpenCapture(path)) {
        RefreshStatusBar();
        return false;
    }
    // A capture is read in its loggers: with none open, they open, the event logger in front.
    static constexpr const char* kLoggers[] = {"CAtomicLoadingLoggerView", "CResourceLoggerView", "CEventLoggerView"};
    bool anyOpen = false;
    for (const char* viewClass : kLoggers) anyOpen = anyOpen || m_view->FindViewerWidget(viewClass);
    if (!anyOpen)
        for (const char* viewClass : kLoggers) m_view->OpenViewer(viewClass);
    RefreshStatusBar();
    return true;
}

void CMainFrame::OnUpdate(int hint) {
    if (hint == HINT_CONNECTION_ESTABLISHED) {
        m_autoReconnect->Stop();
        // Live records follow the capture's in the lists; the capture is read no more.
        m_captures->CloseCapture();
        m_document.SwitchOnAgain();
    }
    m_navigator->Refresh();
    m_connections->Refresh();
    if (hint == -1)
        for (auto* pane : m_contextBar->findChildren<CFilterView*>()) pane->Refresh();
    RefreshStatusBar();
}

void CMainFrame::RefreshStatusBar() {
    setWindowModified(m_document.IsModified());
    const bool connected = m_document.ConnectionState() == CONNECTION_ESTABLISHED;
    m_message->setText(QString::fromStdString(m_document.StatusText()));
    m_editor->setText(QString::fromStdString(m_document.EditorPaneText()));
    m_editor->setMinimumWidth(m_editor->fontMetrics().horizontalAdvance(m_editor->text()) + 6);
    m_connectionIcon->setPixmap(QvIcon(connected ? EIcon::Connected : EIcon::NotConnected).pixmap(16, 16));
    m_connectionIcon->setToolTip(QvString(connected ? IDS_CONNECTED_ON : IDS_NOT_CONNECTED));
    m_bConnectedIcon = connected;
    char text[512];
    std::snprintf(text, sizeof text, QvString(IDS_CONNECTED_ON), m_document.ConnectionName().c_str());
    m_connectionText->setText(text);
    m_connectionText->setVisible(connected);
    const bool reconnecting = m_autoReconnect->IsRunning();
    m_reconnectButton->setText(reconnecting ? "Stop Reconnecting" : "Reconnect");
    m_reconnectButton->setToolTip((reconnecting ? "Stop asking " : "Reconnect to ") + ReconnectTarget());
    m_reconnectButton->setVisible(m_reconnect && m_document.ConnectionState() == CONNECTION_NONE);
    m_captures->Refresh();
}

void CMainFrame::UpdateTitle() {
    const QString name = m_document.PathName().empty() ? "Untitled"
                                                        : QFileInfo(QString::fromStdString(m_document.PathName())).fileName();
    // "[*]" is where the window shows that the project has unsaved changes.
    setWindowTitle(name + "[*] - Quorvel");
    setWindowModified(m_document.IsModified());
}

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
    const std::optional<CConnectionRecord> engine = ConnectedEngine();
    m_document.OnNewDocument();
    OnUpdate(-1);
    UpdateTitle();
    OfferReconnect(engine);
    return true;
}

bool CMainFrame::OpenProject(const QString& path) {
    m_autoReconnect->Stop();
    const std::optional<CConnectionRecord> engine = ConnectedEngine();
    const bool ok = m_document.OnOpenDocument(path.toStdString());
    if (ok) AddRecentFile(path);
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
    engine.csPort = std::to_string(m_document.Worker().EnginePort());
    return engine;
}

void CMainFrame::OfferReconnect(const std::optional<CConnectionRecord>& engine) {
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
    return m_document.ConnectionState() == CONNECTION_ESTABLISHED;
}

QString CMainFrame::ReconnectTarget() const {
    return m_reconnect ? QString::fromStdString(m_reconnect->csAddress + ":" + m_reconnect->csPort) : QString();
}

bool CMainFrame::SaveProject() {
    if (m_document.PathName().empty()) {
        const QString path = QFileDialog::getSaveFileName(this, "Save As", "Quorvel.qvl", kFileFilter);
        return !path.isEmpty() && SaveProjectAs(path);
    }
    return SaveProjectAs(QString::fromStdString(m_document.PathName()));
}

bool CMainFrame::SaveProjectAs(const QString& path) {
    const bool ok = m_document.OnSaveDocument(path.toStdString());
    if (ok) AddRecentFile(path);
    UpdateTitle();
    return ok;
}

void CMainFrame::LoadRecentFiles() {
    m_recent.clear();
    for (int i = 1; i <= QV_RECENT_FILES; ++i) {
        std::string path;
        if (m_settings.GetString(std::string(QV_SETTINGS_KEY) + "Recent File List\\", "File" + std::to_string(i), &path) &&
            !path.empty())
            m_recent.push_back(QString::fromStdString(path));
    }
    RebuildRecentMenu();
}

void CMainFrame::AddRecentFile(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_recent.removeAll(absolute);
    m_recent.push_front(absolute);
    while (m_recent.size() > QV_RECENT_FILES) m_recent.pop_back();
    const std::string key = std::string(QV_SETTINGS_KEY) + "Recent File List\\";
    m_settings.Reload();
    m_settings.DeleteKey(key);
    for (int i = 0; i < m_recent.size(); ++i)
        m_settings.SetString(key, "File" + std::to_string(i + 1), m_recent[i].toStdString());
    m_settings.Save();
    RebuildRecentMenu();
}

void CMainFrame::RebuildRecentMenu() {
    m_recentMenu->clear();
    for (int i = 0; i < m_recent.size(); ++i) {
        const QString path = m_recent[i];
        QAction* a = m_recentMenu->addAction(QString("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
        a->setToolTip(path);
        connect(a, &QAction::triggered, this, [this, path] {
            if (SaveModified()) OpenProject(path);
        });
    }
    m_recentMenu->setEnabled(!m_recent.isEmpty());
}

std::vector<QWidget*> CMainFrame::Panes() const {
    std::vector<QWidget*> panes;
    if (auto* navigator = findChild<QDockWidget*>("1007")) panes.push_back(navigator->widget());
    panes.push_back(m_view->Tabs()->currentWidget());
    if (auto* context = findChild<QDockWidget*>("1008")) panes.push_back(context->widget());
    return panes;
}

const IExportableList* CMainFrame::ExportableList() const {
    return dynamic_cast<const IExportableList*>(m_view->Tabs()->currentWidget());
}

bool CMainFrame::ExportRows(const QString& path) {
    const IExportableList* list = ExportableList();
    if (!list) return false;
    std::ofstream out(path.toStdString(), std::ios::binary);
    const bool json = path.endsWith(".jsonl") || path.endsWith(".json");
    const std::size_t rows = out ? list->WriteRows(out, json ? EExportFormat::JsonLines : EExportFormat::Csv) : 0;
    out.close();
    if (!out) {
        m_prompt.Show(PROMPT_ERROR, "Cannot write " + path.toStdString());
        return false;
    }
    m_document.SetStatusMessage("Exported " + std::to_string(rows) + " row(s) to " + path.toStdString());
    return true;
}

void CMainFrame::UpdateContributedMenus() {
    for (const QPointer<QAction>& action : m_contributed)
        if (action) menuBar()->removeAction(action);
    m_contributed.clear();
    QTabWidget* tabs = m_view->Tabs();
    for (int i = 0; i < tabs->count(); ++i) {
        auto* contributor = dynamic_cast<IMenuContributor*>(tabs->widget(i));
        QMenu* menu = contributor ? contributor->ContributedMenu() : nullptr;
        if (!menu) continue;
        const QList<QAction*> bar = menuBar()->actions();
        const int at = contributor->ContributedMenuPosition();
        if (at < bar.size()) menuBar()->insertMenu(bar[at], menu);
        else menuBar()->addMenu(menu);
        m_contributed.emplace_back(menu->menuAction());
    }
}

void CMainFrame::ConnectAtStart(const QString& target) {
    CConnectionViewDoc* records = m_document.Connections();
    if (!records) return;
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
    for (std::size_t i = 0; i < records->Count(); ++i) {
        const CConnectionRecord& r = *records->GetRecord(i);
        if (r.csAddress == record.csAddress && r.PortNumber() == record.PortNumber()) index = static_cast<int>(i);
        if (index >= 0) break;
    }
    if (index < 0) {
        records->AddUnique(record);
        index = static_cast<int>(records->Count()) - 1;
        records->SaveToRegistry();
        m_connections->Refresh();
    }
    const CConnectionRecord chosen = *records->GetRecord(static_cast<std::size_t>(index));
    m_connections->Connect(chosen);
}

void CMainFrame::SaveBarState() {
    QStringList bars;
    for (QDockWidget* dock : findChildren<QDockWidget*>()) bars << dock->objectName();
    for (QToolBar* bar : findChildren<QToolBar*>())
        if (bar->parent() == this) bars << bar->objectName();
    m_settings.Reload();
    m_settings.SetString(QV_BAR_STATES_KEY, "Bars", bars.join(',').toStdString());
    m_settings.SetString(QV_BAR_STATES_KEY, "State", Base64(saveState()).toStdString());
    m_settings.SetString(QV_BAR_STATES_KEY, "Geometry", Base64(saveGeometry()).toStdString());
    m_settings.Save();
}

bool CMainFrame::RestoreBarState() {
    std::string bars, state, geometry;
    if (!m_settings.GetString(QV_BAR_STATES_KEY, "Bars", &bars) ||
        !m_settings.GetString(QV_BAR_STATES_KEY, "State", &state))
        return false;
    // A layout naming a bar this window does not have is someone else's: keep ours.
    for (const QString& name : QString::fromStdString(bars).split(',', Qt::SkipEmptyParts)) {
        QObject* bar = findChild<QDockWidget*>(name);
        if (!bar) bar = findChild<QToolBar*>(name);
        if (!bar) return false;
    }
    if (m_settings.GetString(QV_BAR_STATES_KEY, "Geometry", &geometry))
        restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(geometry)));
    return restoreState(QByteArray::fromBase64(QByteArray::fromStdString(state)));
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!SaveModified()) {
        event->ignore();
        return;
    }
    SaveBarState();
    event->accept();
}

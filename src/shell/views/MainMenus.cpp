/*
 * Builds the frame's File, Edit, View and Help menus and its two toolbars, in a fixed order. The
 * File and Edit menus create the actions. The toolbars then fetch those same actions back through
 * the frame by id, and the View and Help menus append theirs to the second toolbar. Each action is
 * parented to the frame and named with its command id. File commands that need a path show a
 * dialog here, settle the extension and pass the path to the frame. Record Capture and Close
 * Capture are kept in step with the document each time the captures report a state change.
 */
#include "shell/views/MainMenus.h"

#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <utility>
#include <vector>

#include "shell/views/AboutDialog.h"
#include "shell/views/CaptureCompareDialog.h"
#include "shell/views/ComparedRowOpener.h"
#include "shell/views/EditCommands.h"
#include "shell/views/HelpPages.h"
#include "shell/views/LastMinutesControls.h"
#include "shell/views/MainFrame.h"
#include "shell/views/PaneCycle.h"
#include "viewers/views/Icons.h"

namespace {

// Filter strings for the file dialogs; kJsonLinesFilter is also compared with the filter the user
// picked in ChooseExportFile, so that check relies on it being passed to the dialog unchanged.
constexpr const char* kCaptureFilter = "Quorvel captures (*.qvc)";
constexpr const char* kCsvFilter = "CSV files (*.csv)";
constexpr const char* kJsonLinesFilter = "JSON lines (*.jsonl)";

// What F6 moves between: the navigator, the selected tab, the context bar and the
// Sound Inspector (its search box), those shown.
std::vector<QWidget*> Panes(const CMainFrame& frame) {
    // The order here is the F6 order. A dock not found among the frame's children is left out, but
    // the current tab widget is always pushed, and QTabWidget gives null for it when no tab is
    // open.
    std::vector<QWidget*> panes;
    if (auto* navigator = frame.findChild<QDockWidget*>(QV_NAVIGATOR_DOCK)) panes.push_back(navigator->widget());
    panes.push_back(frame.View().Tabs()->currentWidget());
    for (const char* dock : {QV_CONTEXT_DOCK, QV_INSPECTOR_DOCK})
        if (auto* bar = frame.findChild<QDockWidget*>(dock)) panes.push_back(bar->widget());
    return panes;
}

// The standard keys and an older one (Shift+Delete, Ctrl+Insert, Shift+Insert),
// where the platform lacks it.
QList<QKeySequence> WithKey(QKeySequence::StandardKey standard, const QKeySequence& older) {
    // The platform's bindings stay first, so the primary shortcut is still the standard one; the
    // older key is appended only when missing, so it is never bound twice.
    QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
    if (!keys.contains(older)) keys.push_back(older);
    return keys;
}

}  // namespace

// The order matters: BuildToolbars looks up actions the File and Edit menus created, and the View
// and Help menus fill m_interfaceBar, which BuildToolbars creates. SyncCaptureActions runs last so
// Record and Close Capture match a capture already open.
CMainMenus::CMainMenus(CMainFrame& frame, CQuorvelDoc& document)
    : QObject(&frame), m_frame(frame), m_document(document) {
    BuildFileMenu();
    BuildEditMenu();
    BuildToolbars();
    BuildViewMenu();
    BuildHelpMenu();
    SyncCaptureActions();
}

// Parenting to the frame rather than to this object makes the frame own the action. The id's
// decimal text becomes the object name, e.g. ID_FILE_NEW gives "57600". An empty sequence leaves
// the shortcut unset.
QAction* CMainMenus::NewAction(int id, const QString& text, const QKeySequence& keys) {
    auto* a = new QAction(text, &m_frame);
    a->setObjectName(QString::number(id));
    if (!keys.isEmpty()) a->setShortcut(keys);
    return a;
}

QAction* CMainMenus::Action(int id) const { return m_frame.Action(id); }

void CMainMenus::BuildFileMenu() {
    QMenu* file = m_frame.menuBar()->addMenu("&File");
    QAction* newFile = NewAction(ID_FILE_NEW, "&New", QKeySequence::New);
    newFile->setIcon(QvIcon(EIcon::New));
    // The frame's bool result is dropped, since the frame reports its own failures to the user.
    connect(newFile, &QAction::triggered, this, [this] { m_frame.NewProject(); });
    QAction* open = NewAction(ID_FILE_OPEN, "&Open...", QKeySequence::Open);
    open->setIcon(QvIcon(EIcon::Open));
    connect(open, &QAction::triggered, this, &CMainMenus::ChooseProjectToOpen);
    QAction* save = NewAction(ID_FILE_SAVE, "&Save", QKeySequence::Save);
    save->setIcon(QvIcon(EIcon::Save));
    connect(save, &QAction::triggered, this, [this] { m_frame.SaveProject(); });
    QAction* saveAs = NewAction(ID_FILE_SAVE_AS, "Save &As...");
    connect(saveAs, &QAction::triggered, this, &CMainMenus::ChooseProjectToSaveAs);
    QAction* exportRows = NewAction(ID_FILE_EXPORT, "&Export...");
    connect(exportRows, &QAction::triggered, this, &CMainMenus::ChooseExportFile);
    QAction* openCapture = NewAction(ID_FILE_OPEN_CAPTURE, "Open &Capture...");
    openCapture->setIcon(QvIcon(EIcon::OpenCapture));
    openCapture->setToolTip("Open a capture: the loggers show a recorded session, without the engine");
    connect(openCapture, &QAction::triggered, this, &CMainMenus::ChooseCaptureToOpen);
    QAction* closeCapture = NewAction(ID_FILE_CLOSE_CAPTURE, "C&lose Capture");
    connect(closeCapture, &QAction::triggered, this, [this] { m_frame.Captures().CloseCapture(); });
    QAction* compare = NewAction(ID_FILE_COMPARE_CAPTURES, "Co&mpare Captures...");
    compare->setToolTip("Compare two captures: what each event, resource and level did in A and in B");
    connect(compare, &QAction::triggered, this, &CMainMenus::ShowCaptureComparison);
    QAction* record = NewAction(ID_FILE_RECORD_CAPTURE, "&Record Capture...");
    record->setIcon(QvIcon(EIcon::Record));
    // Being checkable, a click flips the check before ToggleRecording runs, which is why that
    // method may have to clear it again.
    record->setCheckable(true);
    record->setToolTip("Record every notification of the session into a capture file");
    connect(record, &QAction::triggered, this, &CMainMenus::ToggleRecording);
    QAction* autoReconnect = NewAction(ID_FILE_AUTO_RECONNECT, "Reconnect &Automatically");
    autoReconnect->setCheckable(true);
    autoReconnect->setChecked(m_frame.ReconnectsAutomatically());
    autoReconnect->setToolTip("When the link with the engine is lost, ask it again every 2 s");
    // Connected after the initial setChecked, so building the menu does not write the setting back
    // through SetReconnectsAutomatically.
    connect(autoReconnect, &QAction::toggled, this, [this](bool on) { m_frame.SetReconnectsAutomatically(on); });
    // Each StateChanged from the captures reruns SyncCaptureActions, keeping the record check and
    // text and Close Capture's enabled state current.
    connect(&m_frame.Captures(), &CCaptureControls::StateChanged, this, &CMainMenus::SyncCaptureActions);
    QAction* lastMinutes =
        NewAction(ID_FILE_SAVE_LAST_MINUTES, "Save &Last Minutes...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    lastMinutes->setIcon(QvIcon(EIcon::SaveLastMinutes));
    lastMinutes->setToolTip("Save the session's last minutes, kept in memory, as a capture (Ctrl+Shift+S)");
    // Triggering goes straight to the last-minutes controls, which are also handed the action
    // itself.
    connect(lastMinutes, &QAction::triggered, &m_frame.LastMinutes(), &CLastMinutesControls::ChooseAndSave);
    m_frame.LastMinutes().SetAction(lastMinutes);
    QAction* connectEngine = NewAction(ID_FILE_CONNECT, "&Connect", QKeySequence(Qt::CTRL | Qt::Key_K));
    connectEngine->setIcon(QvIcon(EIcon::Connected));
    connectEngine->setToolTip("Connect to the record focused in the Connections tab, else to the engine last connected to");
    connect(connectEngine, &QAction::triggered, &m_frame, &CMainFrame::ConnectFromMenu);
    QAction* disconnectEngine =
        NewAction(ID_FILE_DISCONNECT, "&Disconnect", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    disconnectEngine->setToolTip("Close the connection with the engine, or stop asking a lost engine again");
    connect(disconnectEngine, &QAction::triggered, &m_frame, &CMainFrame::DisconnectFromMenu);
    file->addActions({newFile, open, save, saveAs});
    file->addSeparator();
    file->addActions({connectEngine, disconnectEngine});
    file->addSeparator();
    file->addActions({openCapture, closeCapture, compare, record, lastMinutes, autoReconnect});
    file->addSeparator();
    file->addAction(exportRows);
    file->addSeparator();
    QAction* print = NewAction(ID_FILE_PRINT, "&Print...", QKeySequence::Print);
    connect(print, &QAction::triggered, &m_frame.PrintCommands(), &CPrintCommands::Print);
    QAction* preview = NewAction(ID_FILE_PRINT_PREVIEW, "Print Pre&view");
    connect(preview, &QAction::triggered, &m_frame.PrintCommands(), &CPrintCommands::Preview);
    QAction* setup = NewAction(ID_FILE_PRINT_SETUP, "P&rint Setup...");
    connect(setup, &QAction::triggered, &m_frame.PrintCommands(), &CPrintCommands::Setup);
    file->addActions({print, preview, setup});
    file->addSeparator();
    // Left empty here; RecentMenu exposes it to be filled.
    m_recentMenu = file->addMenu("Recent File");
    file->addSeparator();
    QAction* exit = NewAction(ID_APP_EXIT, "E&xit");
    // Closing through QWidget::close runs the frame's closeEvent override rather than quitting
    // directly.
    connect(exit, &QAction::triggered, &m_frame, &QWidget::close);
    file->addAction(exit);
}

void CMainMenus::BuildEditMenu() {
    QMenu* edit = m_frame.menuBar()->addMenu("&Edit");
    QAction* cut = NewAction(ID_EDIT_CUT, "Cu&t", QKeySequence::Cut);
    cut->setIcon(QvIcon(EIcon::Cut));
    QAction* copy = NewAction(ID_EDIT_COPY, "&Copy", QKeySequence::Copy);
    copy->setIcon(QvIcon(EIcon::Copy));
    QAction* paste = NewAction(ID_EDIT_PASTE, "&Paste", QKeySequence::Paste);
    paste->setIcon(QvIcon(EIcon::Paste));
    // setShortcuts replaces the single shortcut NewAction set from the standard key, now with the
    // older key added where the platform's list lacks it.
    cut->setShortcuts(WithKey(QKeySequence::Cut, QKeySequence(Qt::SHIFT | Qt::Key_Delete)));
    copy->setShortcuts(WithKey(QKeySequence::Copy, QKeySequence(Qt::CTRL | Qt::Key_Insert)));
    paste->setShortcuts(WithKey(QKeySequence::Paste, QKeySequence(Qt::SHIFT | Qt::Key_Insert)));
    connect(cut, &QAction::triggered, this, &CutInFocus);
    connect(copy, &QAction::triggered, this, &CopyInFocus);
    connect(paste, &QAction::triggered, this, &PasteInFocus);
    edit->addActions({cut, copy, paste});
    // Undo in the focused field: Ctrl+Z and the older Alt+Backspace, which fields
    // do not know by themselves. Window-wide keys, without a menu item.
    QAction* undo = NewAction(ID_EDIT_UNDO, "&Undo");
    // Undo, Next Pane and Previous Pane are never put in a menu; adding them to the frame below is
    // what makes their shortcuts active, since a QAction's shortcut needs a widget to belong to.
    undo->setShortcuts({QKeySequence::Undo, QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    connect(undo, &QAction::triggered, this, &UndoInFocus);
    QAction* nextPane = NewAction(ID_NEXT_PANE, "Next Pane", QKeySequence(Qt::Key_F6));
    QAction* previousPane = NewAction(ID_PREV_PANE, "Previous Pane", QKeySequence(Qt::SHIFT | Qt::Key_F6));
    // Panes is rebuilt on each press, so it holds the docks and tab of that moment; the bool
    // chooses the backward direction.
    connect(nextPane, &QAction::triggered, this, [this] { FocusNextPane(Panes(m_frame), false); });
    connect(previousPane, &QAction::triggered, this, [this] { FocusNextPane(Panes(m_frame), true); });
    m_frame.addActions({undo, nextPane, previousPane});
}

void CMainMenus::BuildToolbars() {
    // The object name identifies the bar in a layout saved with QMainWindow::saveState, so
    // changing it stops saved layouts from matching this bar.
    m_standardBar = m_frame.addToolBar("Toolbar 1");
    m_standardBar->setObjectName("Toolbar1");
    m_standardBar->setIconSize(QSize(16, 16));
    // These lookups work only because BuildFileMenu and BuildEditMenu have already created these
    // ids.
    m_standardBar->addActions({Action(ID_FILE_NEW), Action(ID_FILE_OPEN), Action(ID_FILE_SAVE)});
    m_standardBar->addSeparator();
    m_standardBar->addActions(
        {Action(ID_FILE_OPEN_CAPTURE), Action(ID_FILE_RECORD_CAPTURE), Action(ID_FILE_SAVE_LAST_MINUTES)});
    m_standardBar->addSeparator();
    m_standardBar->addActions({Action(ID_EDIT_CUT), Action(ID_EDIT_COPY), Action(ID_EDIT_PASTE)});
    // Filled by the View and Help menus.
    m_interfaceBar = m_frame.addToolBar("Toolbar 2");
    m_interfaceBar->setObjectName("Toolbar2");
    m_interfaceBar->setIconSize(QSize(16, 16));
    // Limited to the top area, unlike the first bar, which may be docked anywhere.
    m_interfaceBar->setAllowedAreas(Qt::TopToolBarArea);
}

void CMainMenus::BuildViewMenu() {
    QMenu* view = m_frame.menuBar()->addMenu("&View");
    m_viewMenu = view;
    // Each item starts checked and drives its bar's visibility one way, through toggled; the loop
    // below carries changes back from the docks.
    auto toggle = [&](int id, const QString& text, QWidget* bar) {
        QAction* a = NewAction(id, text);
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::toggled, bar, &QWidget::setVisible);
        view->addAction(a);
        return a;
    };
    // The docks are found by object name, so the frame must have created them before this object
    // is built.
    auto* navigatorDock = m_frame.findChild<QDockWidget*>(QV_NAVIGATOR_DOCK);
    auto* contextDock = m_frame.findChild<QDockWidget*>(QV_CONTEXT_DOCK);
    QAction* navigator = toggle(ID_VIEW_NAVIGATOR, "&Quorvel Explorer", navigatorDock);
    navigator->setIcon(QvIcon(EIcon::Navigator));
    QAction* context = toggle(ID_VIEW_CONTEXT, "&Context Viewer", contextDock);
    context->setIcon(QvIcon(EIcon::Context));
    auto* inspectorDock = m_frame.findChild<QDockWidget*>(QV_INSPECTOR_DOCK);
    QAction* inspector = toggle(ID_VIEW_INSPECTOR, "Sound &Inspector", inspectorDock);
    // toggle has already checked the item and connected toggled, so this correction calls
    // setVisible with the dock's own current state and leaves the dock as it is.
    inspector->setChecked(!inspectorDock->isHidden());
    toggle(ID_VIEW_TOOLBAR1, "Control Bar S&tandard", m_standardBar);
    toggle(ID_VIEW_TOOLBAR2, "Control Bar &User Interface", m_interfaceBar);
    toggle(ID_VIEW_STATUS_BAR, "&Status Bar", m_frame.statusBar());
    // The items follow their docks, closed by their own buttons or by a restored layout.
    using SDockItem = std::pair<QDockWidget*, QAction*>;
    // isHidden is tested rather than the signal's argument, because visibilityChanged(false) also
    // comes when a tabbed dock is merely covered by another tab. Closing the navigator by its
    // button hides it, unchecks its item, and the resulting toggled(false) re-hides an already
    // hidden dock, so nothing loops.
    for (const SDockItem& item :
         {SDockItem{navigatorDock, navigator}, SDockItem{contextDock, context}, SDockItem{inspectorDock, inspector}})
        connect(item.first, &QDockWidget::visibilityChanged, item.second, [a = item.second, dock = item.first] {
            if (!dock->isHidden() != a->isChecked()) a->setChecked(!dock->isHidden());
        });
    // These come first on the second toolbar; BuildHelpMenu appends About after them.
    m_interfaceBar->addActions({navigator, context});
    // Before what open views add (the desk's zoom); alone at the end, it is not drawn.
    view->addSeparator();
}

void CMainMenus::BuildHelpMenu() {
    QMenu* help = m_frame.menuBar()->addMenu("&Help");
    QAction* about = NewAction(ID_APP_ABOUT, "&About Quorvel...");
    about->setIcon(QvIcon(EIcon::About));
    // Modal and built on the stack, so it is destroyed once exec returns.
    connect(about, &QAction::triggered, this, [this] { CAboutDialog(false, &m_frame).exec(); });
    QAction* gettingStarted = NewAction(ID_HELP_GETTING_STARTED, "&Getting Started", QKeySequence::HelpContents);
    connect(gettingStarted, &QAction::triggered, this, [this] { ShowGettingStarted(m_frame); });
    QAction* shortcuts = NewAction(ID_HELP_SHORTCUTS, "&Keyboard Shortcuts", QKeySequence(Qt::CTRL | Qt::Key_Slash));
    connect(shortcuts, &QAction::triggered, this, [this] { ShowKeyboardShortcuts(m_frame); });
    help->addActions({gettingStarted, shortcuts});
    help->addSeparator();
    help->addAction(about);
    m_interfaceBar->addAction(about);
}

void CMainMenus::SyncCaptureActions() {
    // setChecked does not emit triggered, so this cannot start ToggleRecording again.
    Action(ID_FILE_RECORD_CAPTURE)->setChecked(m_document.Recording() != nullptr);
    Action(ID_FILE_RECORD_CAPTURE)->setText(m_document.Recording() ? "Stop &Recording" : "&Record Capture...");
    Action(ID_FILE_CLOSE_CAPTURE)->setEnabled(m_document.Capture() != nullptr);
}

void CMainMenus::ChooseProjectToOpen() {
    // Cancelling or failing the save prompt leaves the current project, and no dialog is shown.
    if (!m_frame.SaveModified()) return;
    const QString path = QFileDialog::getOpenFileName(&m_frame, "Open", {}, QV_PROJECT_FILE_FILTER);
    if (!path.isEmpty()) m_frame.OpenProject(path);
}

void CMainMenus::ChooseProjectToSaveAs() {
    const QString path = QFileDialog::getSaveFileName(&m_frame, "Save As", {}, QV_PROJECT_FILE_FILTER);
    // ".qvl" is appended when missing, e.g. "mix" becomes "mix.qvl" while "mix.qvl" is kept.
    if (!path.isEmpty()) m_frame.SaveProjectAs(path.endsWith(".qvl") ? path : path + ".qvl");
}

void CMainMenus::ChooseExportFile() {
    // Checked before any dialog, so a tab without rows only gets a status-line message.
    if (!m_frame.ExportableList()) {
        m_document.SetStatusMessage("Export: the selected tab shows no list of rows");
        return;
    }
    QString chosen;
    QString path = QFileDialog::getSaveFileName(&m_frame, "Export", {}, QString(kCsvFilter) + ";;" + kJsonLinesFilter,
                                                &chosen);
    if (path.isEmpty()) return;
    // The JSON choice comes from the picked filter or the typed suffix. For example, "take" under
    // the JSON filter becomes "take.jsonl", and "take.json" under the CSV filter is kept and
    // counted as JSON.
    const bool json = chosen == kJsonLinesFilter || path.endsWith(".jsonl") || path.endsWith(".json");
    if (QFileInfo(path).suffix().isEmpty()) path += json ? ".jsonl" : ".csv";
    // ExportRows picks the format from the path alone. The suffix added above carries the filter's
    // choice for a bare name, while "take.txt" under the JSON filter keeps its suffix and is
    // written as CSV.
    m_frame.ExportRows(path);
}

void CMainMenus::ChooseCaptureToOpen() {
    // Unlike saving, opening adds no extension to the chosen path.
    const QString path = QFileDialog::getOpenFileName(&m_frame, "Open Capture", {}, kCaptureFilter);
    if (!path.isEmpty()) m_frame.OpenCapture(path);
}

void CMainMenus::ShowCaptureComparison() {
    // Only one comparison window is kept: one found among the frame's children by that object name
    // is brought forward instead of creating a second.
    if (auto* open = m_frame.findChild<CCaptureCompareDialog*>(QV_COMPARE_DIALOG)) {
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new CCaptureCompareDialog(
        [this]() -> INameResolver* { return m_document.ReadsFromEditor() ? m_document.NameResolver() : nullptr; },
        &m_frame);
    auto* opener = new CComparedRowOpener(m_frame, m_document, dialog);
    dialog->SetOpenRow([opener](const QString& capture, const SDiffLine& line) { opener->Open(capture, line); });
    // Deleted when closed, so after closing, the lookup above finds nothing and the next call
    // builds a fresh dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The open capture, if any, is filled in as A and B is left empty.
    if (const CCaptureLoader* capture = m_document.Capture())
        dialog->SetCaptures(QString::fromStdString(capture->Path()), {});
    dialog->show();
}

void CMainMenus::ToggleRecording() {
    if (m_document.Recording()) {
        m_frame.Captures().StopRecording();
        return;
    }
    QString path = QFileDialog::getSaveFileName(&m_frame, "Record Capture", "session.qvc", kCaptureFilter);
    // The click has already checked the action, so on cancel the controls are refreshed and the
    // check is cleared by hand, since no recording started.
    if (path.isEmpty()) {
        m_frame.Captures().Refresh();
        Action(ID_FILE_RECORD_CAPTURE)->setChecked(false);
        return;
    }
    // ".qvc" is appended when missing, e.g. "run" becomes "run.qvc".
    m_frame.Captures().StartRecording(path.endsWith(".qvc") ? path : path + ".qvc");
}

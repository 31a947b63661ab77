#pragma once
// The frame's File, Edit, View and Help menus and its two toolbars, built once, in
// the order they stand. Every action is named by its command id, by which the
// frame finds it again; the file commands ask for their file here and leave the
// work to the frame.

#include <QKeySequence>
#include <QObject>
#include <QString>

class CMainFrame;
class CQuorvelDoc;
class QAction;
class QMenu;
class QToolBar;

inline constexpr const char* QV_PROJECT_FILE_FILTER = "Quorvel (*.qvl)";

// The framework's command ids, kept as the actions' names.
enum EFrameCommand : int {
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
    ID_FILE_CONNECT = 57714,
    ID_FILE_DISCONNECT = 57715,
    ID_FILE_SAVE_LAST_MINUTES = 57716,
    ID_FILE_COMPARE_CAPTURES = 57717,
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
    ID_VIEW_INSPECTOR = 32782,
    ID_VIEW_TOOLBAR2 = 32781,
    ID_VIEW_TOOLBAR1 = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_APP_ABOUT = 57664,
    ID_HELP_GETTING_STARTED = 57720,
    ID_HELP_SHORTCUTS = 57721,
};

class CMainMenus final : public QObject {
public:
    // Builds them into the frame, whose docks and status bar exist already.
    CMainMenus(CMainFrame& frame, CQuorvelDoc& document);

    // File's submenu that the recent files fill.
    QMenu& RecentMenu() const { return *m_recentMenu; }
    // The View menu, to which open views add actions of their own.
    QMenu& ViewMenu() const { return *m_viewMenu; }
    // Record Capture's check and text, and Close Capture, as the captures stand.
    void SyncCaptureActions();

private:
    QAction* NewAction(int id, const QString& text, const QKeySequence& keys = {});
    QAction* Action(int id) const;
    void BuildFileMenu();
    void BuildEditMenu();
    void BuildToolbars();
    void BuildViewMenu();
    void BuildHelpMenu();

    // File's commands that ask for a file first; nothing happens when the user
    // cancels the dialog.
    void ChooseProjectToOpen();
    void ChooseProjectToSaveAs();
    void ChooseExportFile();
    void ChooseCaptureToOpen();
    // The window comparing two captures, the open one as A.
    void ShowCaptureComparison();
    // Stops the recording, or asks for the file to record into.
    void ToggleRecording();

    CMainFrame& m_frame;
    CQuorvelDoc& m_document;
    QMenu* m_recentMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QToolBar* m_standardBar = nullptr;
    QToolBar* m_interfaceBar = nullptr;
};

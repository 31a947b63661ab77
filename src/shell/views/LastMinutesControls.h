#pragma once
// The application's side of the last minutes: the project keeps the session's last
// minutes in memory (from the frame's start); File > Save Last Minutes... (Ctrl+Shift+S,
// and a toolbar button) writes them as a capture off the user's thread, and the
// status bar says where they went or why not. A pane beside the capture's shows what
// they hold in memory, refreshed with the other panes.

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QString>
#include <functional>

#include "shell/QuorvelDoc.h"

class CLastMinutesControls final : public QObject {
    Q_OBJECT
public:
    // Adds its pane to the frame's status bar; the project keeps the last minutes from now on.
    CLastMinutesControls(CQuorvelDoc& document, QMainWindow& frame);
    // Waits for a save under way, whose outcome is told to nobody then.
    ~CLastMinutesControls() override;

    // The action it enables while anything is kept and no save runs.
    void SetAction(QAction* action);
    // Asks for the file (the suggested name, in the last folder used), then saves.
    void ChooseAndSave();
    // Starts the save to path; false when nothing is kept or a save runs.
    bool Save(const QString& path);
    // The pane and the action as the last minutes stand now.
    void Refresh();

    // What asks for the file: the suggestion given, the answer empty for Cancel.
    // The default is a file dialog; tests answer for the user.
    using FileChooser = std::function<QString(const QString& suggested)>;
    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    QString PaneText() const { return m_pane->isHidden() ? QString() : m_pane->text(); }

signals:
    // A save ended (saved or not); the status bar says which.
    void SaveEnded(bool saved, const QString& pathOrError);

private:
    void OnSaved(const SLastMinutesSaved& saved);

    CQuorvelDoc& m_document;
    QMainWindow& m_frame;
    CLastMinutes& m_minutes;
    QLabel* m_pane;
    QAction* m_action = nullptr;
    FileChooser m_chooser;
    QString m_folder;  // of the last save
};

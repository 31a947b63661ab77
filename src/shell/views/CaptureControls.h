#pragma once
// The application's side of captures: opening one in place of the engine (the
// loggers emptied, then filled in the background, a progress bar in the status
// bar until the whole file is read) and recording the session into one (the
// status bar shows the file and its size, and a disk that fills up stops the
// recording with a message while the connection goes on).

#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QTimer>

#include "base/Prompt.h"
#include "shell/QuorvelDoc.h"

class CCaptureControls final : public QObject {
    Q_OBJECT
public:
    // Adds its panes to the frame's status bar.
    CCaptureControls(CQuorvelDoc& document, IPrompt& prompt, QMainWindow& frame);

    // False when the file is refused (the user is told why). The caller has
    // closed the connection first.
    bool OpenCapture(const QString& path);
    void CloseCapture();
    // The document read the whole capture: what it holds, and what was lost, is said.
    void OnCaptureLoaded();
    bool StartRecording(const QString& path);
    void StopRecording();
    // The panes after the document changed under them (a project closed).
    void Refresh();

    QString CaptureText() const { return m_capture->isHidden() ? QString() : m_capture->text(); }
    QString RecordingText() const { return m_recording->isHidden() ? QString() : m_recording->text(); }
    bool ProgressShown() const { return !m_progress->isHidden(); }

signals:
    // Recording or the open capture started or ended.
    void StateChanged();
    // The open capture was read to its end.
    void Loaded();

private:
    void Tick();

    CQuorvelDoc& m_document;
    IPrompt& m_prompt;
    QMainWindow& m_frame;
    QLabel* m_capture;
    QProgressBar* m_progress;
    QLabel* m_recording;
    QTimer m_timer;
    bool m_bWasRecording = false;
};

// "1.4 MB", "812 KB", "95 bytes"
QString ByteSizeText(std::uint64_t bytes);

/*
 * Adds three status bar panes (recording, capture and loading progress) and keeps them in step
 * with the document's capture and recorder. Opening, closing, starting and stopping each act on
 * the document, write to its output and status line, then call Refresh and emit StateChanged.
 * Refresh shows or hides each pane and runs a 250 ms timer only while a capture loads or a
 * recording runs. Tick, on that timer, stops a failed recording or refreshes again.
 */
#include "shell/views/CaptureControls.h"

#include <QFileInfo>
#include <QStatusBar>
#include <cctype>

#include "loggers/views/LoggerListView.h"

QString ByteSizeText(std::uint64_t bytes) {
    // 1000 gives "1000 bytes", and 5000 gives "4 KB" by whole division. From 1 MB on, one decimal:
    // 3355443 bytes gives "3.2 MB".
    if (bytes < 1024) return QString("%1 bytes").arg(bytes);
    if (bytes < 1024 * 1024) return QString("%1 KB").arg(bytes / 1024);
    return QString("%1 MB").arg(static_cast<double>(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

CCaptureControls::CCaptureControls(CQuorvelDoc& document, IPrompt& prompt, QMainWindow& frame)
    : QObject(&frame),
      m_document(document),
      m_prompt(prompt),
      m_frame(frame),
      m_capture(new QLabel(&frame)),
      m_progress(new QProgressBar(&frame)),
      m_recording(new QLabel(&frame)) {
    m_capture->setObjectName("capturePane");
    m_progress->setObjectName("captureProgress");
    // The bar shows the load in thousandths of the file, as Refresh computes it.
    m_progress->setRange(0, 1000);
    m_progress->setMaximumWidth(140);
    m_progress->setMaximumHeight(14);
    m_progress->setTextVisible(false);
    m_recording->setObjectName("recordingPane");
    m_recording->setStyleSheet("color: #c43b2f");
    // The panes are added in this order: recording, capture, progress.
    frame.statusBar()->addPermanentWidget(m_recording);
    frame.statusBar()->addPermanentWidget(m_capture);
    frame.statusBar()->addPermanentWidget(m_progress);
    m_timer.setInterval(250);
    connect(&m_timer, &QTimer::timeout, this, &CCaptureControls::Tick);
    // Refresh runs at once, so a frame with nothing open starts with all three panes hidden.
    Refresh();
}

bool CCaptureControls::OpenCapture(const QString& path) {
    // The recording's summary is written before the capture's lines.
    StopRecording();  // what it recorded is said; a capture is read, not recorded
    std::string error;
    if (!m_document.OpenCapture(path.toStdString(), &error)) {
        m_prompt.Show(PROMPT_ERROR, error);
        // When the open fails, only the error shows; the lists and panes keep what they had.
        return false;
    }
    // The lists show the capture alone; their own queues fill again from it.
    for (CLoggerListView* list : m_frame.findChildren<CLoggerListView*>()) list->Rows().EmptyList();
    const CCaptureLoader& capture = *m_document.Capture();
    std::string from;
    // The engine's version, address and port are added only when the header carries an address.
    if (!capture.Header().csEngineAddress.empty())
        from = " (engine " + capture.Header().csEngineVersion + " at " + capture.Header().csEngineAddress + ":" +
               std::to_string(capture.Header().ulEnginePort) + ")";
    m_document.AppendOutput("Opened the capture " + path.toStdString() + from + ".\r\n", false);
    m_document.SetStatusMessage("Loading the capture " + QFileInfo(path).fileName().toStdString() + "...");
    Refresh();
    emit StateChanged();
    return true;
}

void CCaptureControls::CloseCapture() {
    if (!m_document.Capture()) return;
    m_document.CloseCapture();
    Refresh();
    emit StateChanged();
}

void CCaptureControls::OnCaptureLoaded() {
    const CCaptureLoader* capture = m_document.Capture();
    // Ignored while no capture is open or its load has not finished.
    if (!capture || !capture->Finished()) return;
    const std::string name = QFileInfo(QString::fromStdString(capture->Path())).fileName().toStdString();
    m_document.AppendOutput("Capture " + name + ": " + capture->Summary() + ".\r\n", false);
    m_document.SetStatusMessage("Capture " + name + ": " + capture->Summary());
    Refresh();
    emit Loaded();
}

bool CCaptureControls::StartRecording(const QString& path) {
    std::string error;
    if (!m_document.StartRecording(path.toStdString(), &error)) {
        m_prompt.Show(PROMPT_ERROR, error);
        // Refresh runs even on failure, so the panes show what the document holds.
        Refresh();
        return false;
    }
    m_document.SetStatusMessage("Recording to " + path.toStdString());
    Refresh();
    emit StateChanged();
    return true;
}

void CCaptureControls::StopRecording() {
    std::unique_ptr<CCaptureRecorder> recorder = m_document.StopRecording();
    // With no recorder there is no message, no Refresh and no signal, which makes the call from
    // OpenCapture harmless.
    if (!recorder) return;
    // Cleared before Refresh, so Refresh does not report the recording as closed by the project.
    m_bWasRecording = false;
    std::string text = "Recorded " + std::to_string(recorder->Records()) + " record(s), " +
                       ByteSizeText(recorder->Bytes()).toStdString() + ", to " + recorder->Path();
    // The dropped count is added only when it is not zero.
    if (recorder->Dropped())
        text += "; " + std::to_string(recorder->Dropped()) + " record(s) dropped: the disk did not keep up";
    if (recorder->Failed()) text += "; " + recorder->Error();
    m_document.AppendOutput(text + ".\r\n", false);
    m_document.SetStatusMessage(text);
    Refresh();
    emit StateChanged();
}

void CCaptureControls::Refresh() {
    const CCaptureLoader* capture = m_document.Capture();
    m_capture->setVisible(capture != nullptr);
    if (capture) {
        const QString name = QFileInfo(QString::fromStdString(capture->Path())).fileName();
        m_capture->setText("Capture: " + name + " (read-only)");
        m_capture->setToolTip(QString::fromStdString(capture->Path()));
    }
    const bool loading = capture && !capture->Finished();
    m_progress->setVisible(loading);
    if (loading && capture->FileSize() > 0)
        m_progress->setValue(static_cast<int>(capture->Position() * 1000 / capture->FileSize()));

    const CCaptureRecorder* recorder = m_document.Recording();
    // The recorder went away without StopRecording. Since the flag is updated just below, this is
    // reported only once.
    if (m_bWasRecording && !recorder) {
        // The project was closed under it.
        m_document.AppendOutput("The recording stopped: the project was closed.\r\n", false);
    }
    m_bWasRecording = recorder != nullptr;
    m_recording->setVisible(recorder != nullptr);
    if (recorder) {
        m_recording->setText("\u25CF Recording " + QFileInfo(QString::fromStdString(recorder->Path())).fileName() +
                             ": " + ByteSizeText(recorder->Bytes()));
        m_recording->setToolTip(QString::fromStdString(recorder->Path()));
    }
    // The timer runs only while a pane has something that changes.
    if (loading || recorder) m_timer.start();
    else m_timer.stop();
}

void CCaptureControls::Tick() {
    const CCaptureRecorder* recorder = m_document.Recording();
    // Tick returns right after StopRecording, which has already refreshed the panes.
    if (recorder && recorder->Failed()) {
        // A full disk: the recording ends, the session goes on.
        std::string error = recorder->Error();
        // Capitalises the first letter, passing it through unsigned char as toupper needs.
        if (!error.empty()) error[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(error[0])));
        StopRecording();
        m_prompt.Show(PROMPT_ERROR, error + ". The connection and the loggers go on.");
        return;
    }
    Refresh();
}

/*
 * Shows the session's last minutes, kept in memory, as a status bar pane and saves them to a
 * capture file without blocking the window. The constructor makes the document keep the minutes
 * and binds the shared CLastMinutes object. ChooseAndSave gets a path from the file dialog or the
 * injected chooser and hands it to Save. Save starts the background save, and its outcome is
 * posted back to this object, where OnSaved reports it and emits SaveEnded. Refresh keeps the pane
 * and the action in step with whether anything is kept and whether a save runs.
 */
#include "shell/views/LastMinutesControls.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStatusBar>

#include "shell/CaptureRecords.h"
#include "shell/views/CaptureControls.h"

namespace {

// Runs inside the constructor's initializer list so that m_minutes can be bound as a reference;
// the keep call comes before LastMinutes() is dereferenced.
CLastMinutes& KeptBy(CQuorvelDoc& document) {
    document.KeepLastMinutes();
    return *document.LastMinutes();
}

}  // namespace

CLastMinutesControls::CLastMinutesControls(CQuorvelDoc& document, QMainWindow& frame)
    : QObject(&frame), m_document(document), m_frame(frame), m_minutes(KeptBy(document)), m_pane(new QLabel(&frame)) {
    m_pane->setObjectName("lastMinutesPane");
    m_pane->setToolTip("The session's last minutes kept in memory: File > Save Last Minutes... writes them as a capture");
    frame.statusBar()->addPermanentWidget(m_pane);
    Refresh();
}

CLastMinutesControls::~CLastMinutesControls() { m_minutes.WaitForSave(); }

void CLastMinutesControls::SetAction(QAction* action) {
    m_action = action;
    Refresh();
}

void CLastMinutesControls::ChooseAndSave() {
    // No dialog is shown when nothing is kept or a save is already running.
    if (!m_minutes.Kept() || m_minutes.Saving()) return;
    const QString name = QString::fromStdString(LastMinutesFileName(WallClockMs()));
    // m_folder stays empty until a save has started, so the first suggestion is the bare generated
    // name.
    const QString suggested = m_folder.isEmpty() ? name : QDir(m_folder).filePath(name);
    QString path = m_chooser ? m_chooser(suggested)
                             : QFileDialog::getSaveFileName(&m_frame, "Save Last Minutes", suggested,
                                                            "Quorvel captures (*.qvc)");
    if (path.isEmpty()) return;
    // Only a missing suffix is filled in: "take1" becomes "take1.qvc", while "take1.bin" is kept
    // as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += ".qvc";
    Save(path);
}

bool CLastMinutesControls::Save(const QString& path) {
    if (!m_minutes.Kept()) return false;
    // The outcome comes back to the user's thread; the window waits for no disk.
    const bool started = m_minutes.SaveInBackground(
        path.toStdString(), m_document.SessionHeader(), [this](const SLastMinutesSaved& saved) {
            // saved is copied into the queued call, so OnSaved does not depend on the worker's
            // object outliving the callback.
            QMetaObject::invokeMethod(this, [this, saved] { OnSaved(saved); }, Qt::QueuedConnection);
        });
    // When the save did not start, the folder, the status message and the action are all left as
    // they were.
    if (!started) return false;
    // The folder is remembered once the save has started, even if the save later fails.
    m_folder = QFileInfo(path).absolutePath();
    m_document.SetStatusMessage("Saving the last " + std::to_string(m_minutes.Minutes()) + " minutes to " +
                                path.toStdString() + "...");
    Refresh();
    return true;
}

void CLastMinutesControls::OnSaved(const SLastMinutesSaved& saved) {
    const std::string text =
        saved.bSaved ? "Saved the last " + std::to_string(m_minutes.Minutes()) + " minutes (" +
                           std::to_string(saved.ullRecords) + " record(s)) to " + saved.csPath
                     : "Save Last Minutes failed: " + saved.csError;
    m_document.AppendOutput(text + ".\r\n", false);
    m_document.SetStatusMessage(text);
    Refresh();
    emit SaveEnded(saved.bSaved, QString::fromStdString(saved.bSaved ? saved.csPath : saved.csError));
}

void CLastMinutesControls::Refresh() {
    // While a save runs, the action is disabled; OnSaved's Refresh enables it again. A hidden pane
    // makes PaneText return an empty string.
    const bool kept = m_minutes.Kept();
    m_pane->setVisible(kept);
    if (kept) m_pane->setText(QString("Last %1 min: %2").arg(m_minutes.Minutes()).arg(ByteSizeText(m_minutes.Bytes())));
    if (m_action) m_action->setEnabled(kept && !m_minutes.Saving());
}

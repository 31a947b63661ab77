/*
 * Parses the command line into start options and runs the application's life. A lock file in the
 * runtime folder lets one instance run; a later launch sends its project, capture or connection to
 * that instance over a socket beside the lock. Start builds the settings, document, frame and
 * listener in order, and Shutdown takes them down in reverse.
 */
#include "shell/views/QuorvelApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "base/StringTable.h"
#include "capture/CaptureFormat.h"
#include "connection/views/ConnectionView.h"
#include "shell/views/AboutDialog.h"

namespace {

// A window that takes no request within this is taken for hung.
constexpr int kHandOverTimeoutMs = 3000;

SHandOver HandOverOf(const SStartOptions& options) {
    SHandOver request;
    // Paths are made absolute here, in the launching process, so they do not depend on the working
    // folder of the process that receives them.
    if (!options.csProject.isEmpty()) request.csProject = QFileInfo(options.csProject).absoluteFilePath();
    if (!options.csCapture.isEmpty()) request.csCapture = QFileInfo(options.csCapture).absoluteFilePath();
    request.csConnect = options.csConnect;
    return request;
}

// A capture by its name, or by its header's magic when a file manager hands over
// one that was renamed.
bool IsCaptureFile(const QString& path) {
    if (path.endsWith(".qvc", Qt::CaseInsensitive)) return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Reads only as many bytes as the magic holds; a shorter file gives fewer bytes and fails the
    // comparison.
    const QByteArray start = file.read(sizeof QV_CAPTURE_MAGIC);
    return start == QByteArray(QV_CAPTURE_MAGIC, sizeof QV_CAPTURE_MAGIC);
}

}  // namespace

SStartOptions ParseStartOptions(const QStringList& arguments) {
    SStartOptions options;
    // Starts at 1 to skip the program name. A later fault overwrites an earlier one, so csError
    // keeps the last fault found.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == "--connect" && i + 1 < arguments.size()) {
            options.csConnect = arguments[++i];
        } else if (a == "--no-splash") {
            options.bSplash = false;
        } else if (a == "--help" || a == "-h") {
            options.bHelp = true;
        } else if (a == "--version") {
            options.bVersion = true;
        } else if (!a.startsWith("--") && IsCaptureFile(a)) {
            if (!options.csCapture.isEmpty()) options.csError = "one capture at a time: " + a;
            else options.csCapture = a;
        } else if (!a.startsWith("--")) {
            if (!options.csProject.isEmpty()) options.csError = "one project at a time: " + a;
            else options.csProject = a;
        } else {
            options.csError = "unknown option or missing value: " + a;
        }
    }
    return options;
}

CQuorvelApp::CQuorvelApp(IPrompt& prompt, CKeyStore& settings) : m_prompt(prompt), m_settings(settings) {}

CQuorvelApp::~CQuorvelApp() { Shutdown(); }

bool CQuorvelApp::Start(const SStartOptions& options) {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) runtime = QDir::tempPath();
    const QString guard = runtime + "/" + QV_INSTANCE_GUARD;
    m_guard = std::make_unique<QLockFile>(guard + ".lock");
    m_guard->setStaleLockTime(0);
    if (!m_guard->tryLock(0)) {
        m_guard.reset();
        // Reached only when the lock is held elsewhere. The request is sent and waited on for up
        // to 3000 ms, and the warning appears only when the running instance did not take it.
        m_bHandedOver = HandOverToRunningInstance(guard + ".sock", HandOverOf(options), kHandOverTimeoutMs);
        if (!m_bHandedOver) m_prompt.Show(PROMPT_WARNING, QvString(IDS_ALREADY_OPEN));
        return false;
    }
    m_settings.Reload();
    m_document = std::make_unique<CQuorvelDoc>(m_settings, &m_prompt);
    m_frame = std::make_unique<CMainFrame>(*m_document, m_prompt, m_settings);
    // A project that cannot be opened falls back to a new one, so the frame always has a project
    // before it is shown. A capture wins over --connect.
    if (options.csProject.isEmpty() || !m_frame->OpenProject(options.csProject)) m_frame->NewProject();
    m_frame->show();
    if (!options.csCapture.isEmpty()) m_frame->OpenCapture(options.csCapture);
    else if (!options.csConnect.isEmpty()) m_frame->ConnectAtStart(options.csConnect);
    // The listener is made only after the frame exists, because TakeHandOver acts on m_frame.
    m_listener = std::make_unique<CInstanceListener>(guard + ".sock",
                                                     [this](const SHandOver& request) { TakeHandOver(request); });
    if (options.bSplash) CAboutDialog(true, m_frame.get()).exec();
    return true;
}

void CQuorvelApp::TakeHandOver(const SHandOver& request) {
    if (!m_frame) return;
    if (m_frame->isMinimized()) m_frame->showNormal();
    m_frame->raise();
    m_frame->activateWindow();
    // The requested project is opened only when SaveModified returns true; a capture or connection
    // is handled either way.
    if (!request.csProject.isEmpty() && m_frame->SaveModified()) m_frame->OpenProject(request.csProject);
    if (!request.csCapture.isEmpty()) m_frame->OpenCapture(request.csCapture);
    else if (!request.csConnect.isEmpty()) m_frame->ConnectAtStart(request.csConnect);
}

void CQuorvelApp::Shutdown() {
    // The listener goes first, so no request reaches a frame being destroyed. The guard goes last,
    // so another launch still finds this instance running until the document's contents are
    // deleted.
    m_listener.reset();
    m_frame.reset();
    if (m_document) m_document->DeleteContents();
    m_document.reset();
    m_guard.reset();
}

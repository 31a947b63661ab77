/*
 * Opens a compared line in the main window. Open makes the line's capture current, reusing it when
 * it is already shown, then brings the frame forward and picks the logger that holds the line's
 * records. ShowRecord asks the inspector routing to select the newest record of the line's id.
 * While the capture is still being read, a one-shot connection to the capture controls' Loaded
 * signal shows the record again when reading ends.
 */
#include "shell/views/ComparedRowOpener.h"

#include <QFileInfo>

#include "guard/DiffLineNames.h"
#include "shell/views/InspectorRouting.h"
#include "shell/views/MainFrame.h"

namespace {

bool SameFile(const QString& a, const std::string& b) {
    const QFileInfo x(a), y(QString::fromStdString(b));
    // Canonical paths resolve links and relative parts, but they are empty for a file that does
    // not exist. In that case the absolute paths are compared instead.
    return x.canonicalFilePath().isEmpty() ? x.absoluteFilePath() == y.absoluteFilePath()
                                           : x.canonicalFilePath() == y.canonicalFilePath();
}

}  // namespace

const char* LoggerOfDiffLine(const SDiffLine& line) {
    if (!DiffLineHasRecordId(line)) return nullptr;
    switch (line.eWhat) {
        case EDiffWhat::Event: return "CEventLoggerView";
        case EDiffWhat::Resource: return "CResourceLoggerView";
        case EDiffWhat::Loaded:
        case EDiffWhat::LoadFailures: return "CAtomicLoadingLoggerView";
        default: return nullptr;
    }
}

CComparedRowOpener::CComparedRowOpener(CMainFrame& frame, const CQuorvelDoc& document, QObject* parent)
    : QObject(parent), m_frame(frame), m_document(document) {}

CComparedRowOpener::~CComparedRowOpener() { disconnect(m_waiting); }

bool CComparedRowOpener::Open(const QString& capture, const SDiffLine& line) {
    disconnect(m_waiting);  // a row opened before is no longer looked for
    const CCaptureLoader* open = m_document.Capture();
    // The capture shown already is not read again: its rows and filters stay.
    if (!(open && SameFile(capture, open->Path())) && !m_frame.OpenCapture(capture)) return false;
    m_frame.raise();
    m_frame.activateWindow();
    // The logger and the key stay in members because the Loaded handler reads them later. A second
    // Open first drops the earlier wait and then overwrites them.
    m_pszLogger = LoggerOfDiffLine(line);
    m_ulKey = static_cast<std::uint32_t>(line.llId);
    if (!m_pszLogger) return true;
    open = m_document.Capture();
    if (open && !open->Finished())
        m_waiting = connect(&m_frame.Captures(), &CCaptureControls::Loaded, this, [this] {
            disconnect(m_waiting);
            ShowRecord();
        });
    // Shown at once from what was read, then again at its end.
    ShowRecord();
    return true;
}

void CComparedRowOpener::ShowRecord() {
    if (m_pszLogger) m_frame.InspectorRouting().ShowNewestRecord(m_pszLogger, m_ulKey);
}

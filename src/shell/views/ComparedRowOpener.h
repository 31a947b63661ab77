#pragma once
// A line of two compared captures opened in the main window: the capture that
// line is read from opens as File > Open Capture opens it (unless it is open
// already), and once it is read the logger of the line's records comes forward
// at the newest record of its id, through the inspector's routing: the event
// logger for an event, the resource logger for a resource, the atomic loading
// logger for a loaded or failing object. A line of no id opens the capture only.

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <cstdint>

#include "guard/CaptureDiff.h"

class CMainFrame;
class CQuorvelDoc;

class CComparedRowOpener final : public QObject {
public:
    CComparedRowOpener(CMainFrame& frame, const CQuorvelDoc& document, QObject* parent);
    ~CComparedRowOpener() override;

    // False when the capture could not be opened (the user was told why, or
    // declined to close the connection).
    bool Open(const QString& capture, const SDiffLine& line);

private:
    void ShowRecord();

    CMainFrame& m_frame;
    const CQuorvelDoc& m_document;
    // The open capture's end, awaited before its newest record is looked for.
    QMetaObject::Connection m_waiting;
    const char* m_pszLogger = nullptr;
    std::uint32_t m_ulKey = 0;
};

// The logger view class that holds the line's records; none for a line of no id.
const char* LoggerOfDiffLine(const SDiffLine& line);

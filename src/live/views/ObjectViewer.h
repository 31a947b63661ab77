#pragma once
// The object and micro viewer: the engine's microphones above its sound objects,
// two virtual lists with their own column menus, refreshed twice a second.

#include <QWidget>

#include "live/ObjectCommander.h"
#include "live/ObjectViewerDoc.h"
#include "live/views/CommanderPoller.h"
#include "loggers/views/SourceOffBar.h"
#include "viewers/views/RecordListView.h"

inline constexpr int ID_MICRO_COLUMN_FIRST = 10250;
inline constexpr int ID_OBJECT_COLUMN_FIRST = 10350;
inline constexpr int QV_LIVE_LIST_POLL_MS = 500;

class CObjectViewer final : public QWidget {
    Q_OBJECT
public:
    CObjectViewer(CObjectViewerDoc& document, CObjectCommander& commander, QWidget* parent = nullptr);

    // After a poll: the document takes the commander's lists and the lists their counts.
    void OnPolled();
    CRecordListView* MicroList() const { return m_micros; }
    CRecordListView* ObjectList() const { return m_objects; }
    CSourceOffBar* SourceOffBar() const { return m_sourceOff; }
    CCommanderPoller& Poller() { return *m_poller; }

private:
    CObjectViewerDoc& m_document;
    CObjectCommander& m_commander;
    CSourceOffBar* m_sourceOff;
    CRecordListView* m_micros;
    CRecordListView* m_objects;
    CCommanderPoller* m_poller;
};

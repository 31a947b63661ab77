#pragma once
// The voice list: the voices the engine plays, refreshed twice a second, with the
// resource's name from the editor when the project reads from it.

#include <QWidget>

#include "live/VoiceListCommander.h"
#include "live/VoiceListViewDoc.h"
#include "live/views/CommanderPoller.h"
#include "loggers/views/SourceOffBar.h"
#include "viewers/views/RecordListView.h"

inline constexpr int ID_VOICE_COLUMN_FIRST = 10150;

class CVoiceListView final : public QWidget {
    Q_OBJECT
public:
    CVoiceListView(CVoiceListViewDoc& document, CVoiceListCommander& commander, QWidget* parent = nullptr);

    // After a poll: the document takes the commander's list and the list its count.
    void OnPolled();
    CRecordListView* List() const { return m_list; }
    CSourceOffBar* SourceOffBar() const { return m_sourceOff; }
    CCommanderPoller& Poller() { return *m_poller; }

private:
    CVoiceListViewDoc& m_document;
    CVoiceListCommander& m_commander;
    CSourceOffBar* m_sourceOff;
    CRecordListView* m_list;
    CCommanderPoller* m_poller;
};

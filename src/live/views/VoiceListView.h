#pragma once
// The voice list: the voices the engine plays, refreshed twice a second, with the
// resource's name from the editor when the project reads from it. The selection
// follows its voices (by voice id) from one poll to the next; while a mouse button
// is held on the list the polls wait for its release.

#include "live/VoiceListCommander.h"
#include "live/VoiceListViewDoc.h"
#include "live/views/PolledView.h"
#include "viewers/views/RecordListView.h"
#include "viewers/views/ScreenStateView.h"
#include "viewers/SubjectChoice.h"

inline constexpr int ID_VOICE_COLUMN_FIRST = 10150;

// The row's tint by the voice's status: audible and virtual voices apart at a glance.
QVariant VoiceRowBackground(std::uint32_t status);

class CVoiceListView final : public CPolledView, public IScreenStateView, public ISubjectSource {
    Q_OBJECT
public:
    CVoiceListView(CVoiceListViewDoc& document, CVoiceListCommander& commander, QWidget* parent = nullptr);

    CRecordListView* List() const { return m_list; }
    void StoreScreenState() override { m_list->SaveLayout(); }
    // A voice names the resource it plays.
    CSubjectChoice& SubjectChoice() override { return m_subjectChoice; }
    // Selects the first voice that plays the resource: now, else after the next poll
    // if one plays it then (a list just opened has not polled yet). Whether it was now.
    bool SelectVoiceOf(std::uint32_t resourceId);

protected:
    // The document takes the commander's list and the list its count.
    void OnPolled() override;

private:
    CVoiceListViewDoc& m_document;
    CVoiceListCommander& m_commander;
    CRecordListView* m_list;
    bool m_bPollWaiting = false;  // a poll ended while the list was held
    CSubjectChoice m_subjectChoice;
    std::optional<std::uint32_t> m_selectAfterPoll;  // a resource whose voice to select
};

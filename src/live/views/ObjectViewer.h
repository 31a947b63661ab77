#pragma once
// The object and micro viewer: the engine's microphones above its sound objects,
// two virtual lists with their own column menus, refreshed twice a second. Each
// list's selection follows its records (by id) from one poll to the next; while a
// mouse button is held on either list the polls wait for its release.

#include "live/ObjectCommander.h"
#include "live/ObjectViewerDoc.h"
#include "live/views/PolledView.h"
#include "viewers/views/RecordListView.h"
#include "viewers/views/ScreenStateView.h"
#include "viewers/SubjectChoice.h"

inline constexpr int ID_MICRO_COLUMN_FIRST = 10250;
inline constexpr int ID_OBJECT_COLUMN_FIRST = 10350;

class CObjectViewer final : public CPolledView, public IScreenStateView, public ISubjectSource {
    Q_OBJECT
public:
    CObjectViewer(CObjectViewerDoc& document, CObjectCommander& commander, QWidget* parent = nullptr);

    CRecordListView* MicroList() const { return m_micros; }
    CRecordListView* ObjectList() const { return m_objects; }
    // Both lists' layouts into the document.
    void StoreScreenState() override {
        m_micros->SaveLayout();
        m_objects->SaveLayout();
    }

    // An object names no sound of its own: it is chosen as an object, which the
    // shell may tie to the sound it fired last.
    CSubjectChoice& SubjectChoice() override { return m_subjectChoice; }
    // Selects the object's row: now, else after the next poll if it has the object
    // then (a viewer just opened has not polled yet). Whether it was now.
    bool SelectObject(std::uint32_t objectId);

protected:
    // The document takes the commander's lists and the lists their counts.
    void OnPolled() override;

private:
    CObjectViewerDoc& m_document;
    CObjectCommander& m_commander;
    CRecordListView* m_micros;
    CRecordListView* m_objects;
    bool m_bPollWaiting = false;  // a poll ended while a list was held
    CSubjectChoice m_subjectChoice;
    std::optional<std::uint32_t> m_selectAfterPoll;  // an object to select
};

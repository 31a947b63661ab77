/*
 * Builds two record lists over the document's micro and object vectors, keys their rows by id and
 * sets up the object list's subject choice. It then starts the poll timer. Each poll copies both
 * commander lists into the document while the lists are between BeginReplace and EndReplace, then
 * retries any pending object selection.
 */
#include "live/views/ObjectViewer.h"

#include <utility>

#include "viewers/views/InspectAction.h"

namespace {

// A list over records the document keeps (the vector stays, its contents change).
template <class Record>
CRecordListView* RecordList(CColumnSet& columns, int commandBase, const std::vector<Record>& records,
                            std::string (*cell)(const Record&, std::int32_t), QWidget* parent) {
    // The cell function captures the vector by reference, so each repaint reads whatever the
    // document holds then; a row past its end shows empty text.
    return new CRecordListView(
        columns, commandBase,
        [&records, cell](std::size_t row, std::int32_t column) {
            return row < records.size() ? QString::fromStdString(cell(records[row], column)) : QString();
        },
        parent);
}

}  // namespace

CObjectViewer::CObjectViewer(CObjectViewerDoc& document, CObjectCommander& commander, QWidget* parent)
    : CPolledView(commander, parent), m_document(document), m_commander(commander) {
    m_micros = RecordList(document.MicroColumns(), ID_MICRO_COLUMN_FIRST, document.Micros(), MicroCellText, this);
    m_micros->setObjectName("micros");
    m_objects = RecordList(document.ObjectColumns(), ID_OBJECT_COLUMN_FIRST, document.Objects(), ObjectCellText, this);
    m_objects->setObjectName("objects");
    // Row keys are the record ids, or 0 past the end.
    m_micros->Model()->SetRowKey([&micros = document.Micros()](std::size_t row) {
        return row < micros.size() ? micros[row].m_ulMicroId : 0u;
    });
    m_objects->Model()->SetRowKey([&objects = document.Objects()](std::size_t row) {
        return row < objects.size() ? objects[row].m_ulObjectId : 0u;
    });
    for (CRecordListView* list : {m_micros, m_objects})
        connect(list, &CRecordListView::Released, this, [this] {
            // Because exchange clears the flag, a release runs at most the one deferred poll.
            if (std::exchange(m_bPollWaiting, false)) OnPolled();
        });
    // The micros take the top sixth.
    Layout()->addWidget(m_micros, 1);
    Layout()->addWidget(m_objects, 5);
    m_micros->SetRowCount(document.Micros().size());
    m_objects->SetRowCount(document.Objects().size());
    // An object row names the object by id alone, with no name text.
    const auto subjectAt = [this](int row) -> std::optional<SChosenSubject> {
        const auto& objects = m_document.Objects();
        if (row < 0 || static_cast<std::size_t>(row) >= objects.size()) return std::nullopt;
        return SChosenSubject{ESubjectKind::Object, objects[static_cast<std::size_t>(row)].m_ulObjectId, {}};
    };
    ChooseCurrentRow(*m_objects->Table(), m_subjectChoice, subjectAt);
    m_objects->SetOwnMenuItems([this, subjectAt](QMenu& menu) {
        AddInspectAction(menu, m_subjectChoice, *m_objects->Table(), subjectAt);
    });
    Poller().Start(QV_LIVE_LIST_POLL_MS);
}

void CObjectViewer::OnPolled() {
    // Rows do not move under a held mouse button; the last poll is taken at its release.
    if (m_micros->Held() || m_objects->Held()) {
        m_bPollWaiting = true;
        return;
    }
    // Both lists open their replacement before the document swaps the vectors their cell functions
    // read, and close it with the new counts.
    m_micros->BeginReplace();
    m_objects->BeginReplace();
    m_document.SetLists(m_commander.CopyMicroList(), m_commander.CopyObjectList());
    m_micros->EndReplace(m_document.Micros().size());
    m_objects->EndReplace(m_document.Objects().size());
    // The pending id is cleared before the attempt; when the object is still absent, SelectObject
    // stores it again, so it is tried after every poll until found.
    if (const std::optional<std::uint32_t> object = std::exchange(m_selectAfterPoll, std::nullopt))
        SelectObject(*object);
}

bool CObjectViewer::SelectObject(std::uint32_t objectId) {
    const auto& objects = m_document.Objects();
    for (std::size_t row = 0; row < objects.size(); ++row)
        if (objects[row].m_ulObjectId == objectId) {
            m_objects->SelectRow(static_cast<int>(row));
            return true;
        }
    m_selectAfterPoll = objectId;
    return false;
}

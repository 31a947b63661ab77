/*
 * Shows the document's voices in one record list, tinted by status and keyed by voice id, and
 * polls the commander on a timer. A poll that ends while the list is held waits for the release.
 * Otherwise the document takes a copy of the commander's voices between BeginReplace and
 * EndReplace. Selection by resource id is retried after each poll until a voice with that resource
 * appears.
 */
#include "live/views/VoiceListView.h"

#include <QBrush>
#include <QColor>
#include <utility>

#include "viewers/views/InspectAction.h"

// Audible and virtual voices get a tint; any other status returns an empty variant, which leaves
// the default background.
QVariant VoiceRowBackground(std::uint32_t status) {
    // Soft tints, so the text keeps its contrast in either.
    switch (status) {
        case VOICE_STATUS_AUDIBLE: return QBrush(QColor(214, 245, 214));
        case VOICE_STATUS_VIRTUAL: return QBrush(QColor(228, 228, 236));
        default: return {};
    }
}

CVoiceListView::CVoiceListView(CVoiceListViewDoc& document, CVoiceListCommander& commander, QWidget* parent)
    : CPolledView(commander, parent), m_document(document), m_commander(commander) {
    m_list = new CRecordListView(
        document.Columns(), ID_VOICE_COLUMN_FIRST,
        [this](std::size_t row, std::int32_t column) { return QString::fromStdString(m_document.CellText(row, column)); },
        this);
    m_list->Model()->SetRowBackground([this](std::size_t row) { return VoiceRowBackground(m_document.Status(row)); });
    m_list->Model()->SetRowKey([this](std::size_t row) {
        // The signed voice id is cast to the unsigned key; rows past the end key 0.
        return row < m_document.Voices().size() ? static_cast<std::uint32_t>(m_document.Voices()[row].m_lVoiceId) : 0u;
    });
    connect(m_list, &CRecordListView::Released, this, [this] {
        // Runs the deferred poll only once per release, because exchange clears the flag.
        if (std::exchange(m_bPollWaiting, false)) OnPolled();
    });
    Layout()->addWidget(m_list, 1);
    const auto subjectAt = [this](int row) -> std::optional<SChosenSubject> {
        const auto& voices = m_document.Voices();
        if (row < 0 || static_cast<std::size_t>(row) >= voices.size()) return std::nullopt;
        const CNorvVoiceRecord& voice = voices[static_cast<std::size_t>(row)];
        // The name copy stops at the stored length, capped at NORV_VOICE_NAME_MAX characters.
        return SChosenSubject{ESubjectKind::Resource, static_cast<std::uint32_t>(voice.m_lResourceId),
                              std::string(voice.m_szName, std::min(voice.m_ulNameLength, NORV_VOICE_NAME_MAX))};
    };
    ChooseCurrentRow(*m_list->Table(), m_subjectChoice, subjectAt);
    m_list->SetOwnMenuItems([this, subjectAt](QMenu& menu) {
        AddInspectAction(menu, m_subjectChoice, *m_list->Table(), subjectAt);
    });
    // The list starts at whatever count the document holds before the first poll.
    m_list->SetRowCount(document.Voices().size());
    Poller().Start(QV_LIVE_LIST_POLL_MS);
}

void CVoiceListView::OnPolled() {
    // Rows do not move under a held mouse button; the last poll is taken at its release.
    if (m_list->Held()) {
        m_bPollWaiting = true;
        return;
    }
    m_list->BeginReplace();
    m_document.SetVoices(m_commander.CopyVoiceList());
    m_list->EndReplace(m_document.Voices().size());
    if (const std::optional<std::uint32_t> resource = std::exchange(m_selectAfterPoll, std::nullopt))
        SelectVoiceOf(*resource);
}

bool CVoiceListView::SelectVoiceOf(std::uint32_t resourceId) {
    const auto& voices = m_document.Voices();
    for (std::size_t row = 0; row < voices.size(); ++row)
        if (static_cast<std::uint32_t>(voices[row].m_lResourceId) == resourceId) {
            m_list->SelectRow(static_cast<int>(row));
            return true;
        }
    m_selectAfterPoll = resourceId;
    return false;
}

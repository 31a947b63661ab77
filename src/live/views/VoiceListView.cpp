#include "live/views/VoiceListView.h"

CVoiceListView::CVoiceListView(CVoiceListViewDoc& document, CVoiceListCommander& commander, QWidget* parent)
    : CPolledView(commander, parent), m_document(document), m_commander(commander) {
    m_list = new CRecordListView(
        document.Columns(), ID_VOICE_COLUMN_FIRST,
        [this](std::size_t row, std::int32_t column) { return QString::fromStdString(m_document.CellText(row, column)); },
        this);
    Layout()->addWidget(m_list, 1);
    m_list->SetRowCount(document.Voices().size());
    Poller().Start(QV_LIVE_LIST_POLL_MS);
}

void CVoiceListView::OnPolled() {
    m_document.SetVoices(m_commander.CopyVoiceList());
    m_list->SetRowCount(m_document.Voices().size());
}

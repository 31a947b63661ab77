#include "live/views/VoiceListView.h"

#include <QVBoxLayout>

#include "live/views/ObjectViewer.h"

CVoiceListView::CVoiceListView(CVoiceListViewDoc& document, CVoiceListCommander& commander, QWidget* parent)
    : QWidget(parent), m_document(document), m_commander(commander) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_sourceOff = new CSourceOffBar([this] { return m_commander.IsEnabled(); }, this);
    layout->addWidget(m_sourceOff);
    m_list = new CRecordListView(
        document.Columns(), ID_VOICE_COLUMN_FIRST,
        [this](std::size_t row, std::int32_t column) { return QString::fromStdString(m_document.CellText(row, column)); },
        this);
    layout->addWidget(m_list, 1);
    m_list->SetRowCount(document.Voices().size());
    m_poller = new CCommanderPoller(commander, [this] { OnPolled(); }, this);
    m_poller->Start(QV_LIVE_LIST_POLL_MS);
    commander.RequestEnable(true);
}

void CVoiceListView::OnPolled() {
    m_document.SetVoices(m_commander.CopyVoiceList());
    m_list->SetRowCount(m_document.Voices().size());
}

#include "live/views/ObjectViewer.h"

#include <QVBoxLayout>

CObjectViewer::CObjectViewer(CObjectViewerDoc& document, CObjectCommander& commander, QWidget* parent)
    : QWidget(parent), m_document(document), m_commander(commander) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_sourceOff = new CSourceOffBar([this] { return m_commander.IsEnabled(); }, this);
    layout->addWidget(m_sourceOff);
    m_micros = new CRecordListView(
        document.MicroColumns(), ID_MICRO_COLUMN_FIRST,
        [this](std::size_t row, std::int32_t column) {
            const auto& micros = m_document.Micros();
            return row < micros.size() ? QString::fromStdString(MicroCellText(micros[row], column)) : QString();
        },
        this);
    m_micros->setObjectName("micros");
    m_objects = new CRecordListView(
        document.ObjectColumns(), ID_OBJECT_COLUMN_FIRST,
        [this](std::size_t row, std::int32_t column) {
            const auto& objects = m_document.Objects();
            return row < objects.size() ? QString::fromStdString(ObjectCellText(objects[row], column)) : QString();
        },
        this);
    m_objects->setObjectName("objects");
    // The micros take the top sixth.
    layout->addWidget(m_micros, 1);
    layout->addWidget(m_objects, 5);
    m_micros->SetRowCount(document.Micros().size());
    m_objects->SetRowCount(document.Objects().size());
    m_poller = new CCommanderPoller(commander, [this] { OnPolled(); }, this);
    m_poller->Start(QV_LIVE_LIST_POLL_MS);
    commander.RequestEnable(true);
}

void CObjectViewer::OnPolled() {
    m_document.SetLists(m_commander.CopyMicroList(), m_commander.CopyObjectList());
    m_micros->SetRowCount(m_document.Micros().size());
    m_objects->SetRowCount(m_document.Objects().size());
}

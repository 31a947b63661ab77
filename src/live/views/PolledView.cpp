#include "live/views/PolledView.h"

CPolledView::CPolledView(const IEngineModule& module, IPolledCommander& commander, QWidget* parent)
    : QWidget(parent) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // A capture's state shown stands for the module's.
    m_sourceOff = new CSourceOffBar([&module, &commander] { return module.IsEnabled() || commander.ShowsCapture(); },
                                    this);
    m_layout->addWidget(m_sourceOff);
    // The poll's message comes back through the event loop, once the subclass is built.
    m_poller = new CCommanderPoller(commander, [this] { OnPolled(); }, this);
    commander.RequestEnable(true);
}

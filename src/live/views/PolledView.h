#pragma once
// What the viewers over a polled commander share: their column of widgets, the
// bar that says the commander is off, the poller that asks for polls, and the
// commander switched on when the viewer opens.

#include <QVBoxLayout>
#include <QWidget>

#include "connection/EngineModule.h"
#include "live/views/CommanderPoller.h"
#include "loggers/views/SourceOffBar.h"

inline constexpr int QV_LIVE_LIST_POLL_MS = 500;

class CPolledView : public QWidget {
    Q_OBJECT
public:
    CSourceOffBar* SourceOffBar() const { return m_sourceOff; }
    CCommanderPoller& Poller() { return *m_poller; }

protected:
    // The bar is the layout's first widget; the subclass adds the rest.
    template <class Commander>
    CPolledView(Commander& commander, QWidget* parent) : CPolledView(commander, commander, parent) {}
    // After a poll asked for here ended: the view takes the commander's state.
    virtual void OnPolled() = 0;
    QVBoxLayout* Layout() const { return m_layout; }

private:
    CPolledView(const IEngineModule& module, IPolledCommander& commander, QWidget* parent);

    QVBoxLayout* m_layout;
    CSourceOffBar* m_sourceOff;
    CCommanderPoller* m_poller;
};

#pragma once
// A viewer's side of a polled commander: a timer that asks for polls (the engine
// is called on the engine-call thread, never here), and the message that comes
// back when a poll ended, on which the viewer copies the commander's state.

#include <QObject>
#include <QTimer>
#include <functional>

#include "live/PolledCommander.h"
#include "viewers/views/MessageTarget.h"

class CCommanderPoller final : public QObject {
public:
    // polled runs on this thread after each poll asked for here.
    CCommanderPoller(IPolledCommander& commander, std::function<void()> polled, QObject* parent = nullptr);
    ~CCommanderPoller() override;

    void Start(int intervalMs);
    void Stop() { m_timer.stop(); }
    bool IsRunning() const { return m_timer.isActive(); }
    int Interval() const { return m_timer.interval(); }
    // A poll now (unless one is under way); false when none was asked for.
    bool PollNow() { return m_commander.RequestPoll(); }

private:
    IPolledCommander& m_commander;
    std::function<void()> m_polled;
    CMessageTarget m_window;
    QTimer m_timer;
};

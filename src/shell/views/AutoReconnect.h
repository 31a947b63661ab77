#pragma once
// After the link with an engine is lost (the game quit or crashed), asks every
// 2 s whether that engine answers again, and once it does, connects to it as the
// user would. It asks on a thread of its own, so a host that does not answer
// holds the window up for no time at all. It goes on until it connects, the user
// stops it, or the project changes.

#include <QObject>
#include <QTimer>
#include <functional>

#include "connection/ConnectionRecord.h"
#include "connection/EngineProbe.h"
#include "viewers/views/MessageTarget.h"

inline constexpr int QV_RECONNECT_INTERVAL_MS = 2000;

class CAutoReconnect final : public QObject {
    Q_OBJECT
public:
    // connectToEngine makes the connection once the engine answers; true when it did.
    CAutoReconnect(std::function<bool()> connectToEngine, QObject* parent = nullptr);

    void Start(const CConnectionRecord& engine);
    void Stop();
    bool IsRunning() const { return m_bRunning; }
    // Probes so far in this run (for the status bar and tests).
    int Attempts() const { return m_nAttempts; }
    void SetInterval(int ms) { m_timer.setInterval(ms); }
    // When it may not start a connection now (a dialog is open): it waits for the next turn.
    void SetBusy(std::function<bool()> busy) { m_busy = std::move(busy); }

signals:
    // Started, stopped, or connected.
    void StateChanged();

private:
    void Tick();
    void OnProbed(bool answered);

    std::function<bool()> m_connect;
    std::function<bool()> m_busy;
    CMessageTarget m_target;
    CEngineProbe m_probe;
    QTimer m_timer;
    CConnectionRecord m_engine;
    bool m_bRunning = false;
    int m_nAttempts = 0;
};

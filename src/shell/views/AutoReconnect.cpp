#include "shell/views/AutoReconnect.h"

#include <chrono>

namespace {
// A probe gives up after this: an engine that is up answers a connection at once.
constexpr std::chrono::milliseconds kProbeLimit{1500};
}  // namespace

CAutoReconnect::CAutoReconnect(std::function<bool()> connectToEngine, QObject* parent)
    : QObject(parent),
      m_connect(std::move(connectToEngine)),
      m_target([this](std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
          if (message == UM_ENGINE_PROBED) OnProbed(wParam != 0);
      }),
      m_probe(&m_target, UM_ENGINE_PROBED) {
    m_timer.setInterval(QV_RECONNECT_INTERVAL_MS);
    connect(&m_timer, &QTimer::timeout, this, &CAutoReconnect::Tick);
}

void CAutoReconnect::Start(const CConnectionRecord& engine) {
    m_engine = engine;
    m_bRunning = true;
    m_nAttempts = 0;
    m_timer.start();
    emit StateChanged();
}

void CAutoReconnect::Stop() {
    if (!m_bRunning) return;
    m_bRunning = false;
    m_timer.stop();
    m_probe.Cancel();
    emit StateChanged();
}

void CAutoReconnect::Tick() {
    if (!m_bRunning || m_probe.Busy() || (m_busy && m_busy())) return;
    ++m_nAttempts;
    m_probe.Probe(m_engine.csAddress, m_engine.PortNumber(), kProbeLimit);
    emit StateChanged();
}

void CAutoReconnect::OnProbed(bool answered) {
    if (!m_bRunning || !answered) return;
    // The connection's own dialog runs its event loop: the timer waits meanwhile.
    m_timer.stop();
    const bool connected = m_connect();
    if (!m_bRunning) return;  // stopped meanwhile
    if (connected) {
        Stop();
        return;
    }
    m_timer.start();
}

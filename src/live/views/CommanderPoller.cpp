/*
 * Connects a commander's polls to a viewer: the commander's poll-ended message reaches the
 * viewer's callback through a message target, and a timer requests polls.
 */
#include "live/views/CommanderPoller.h"

CCommanderPoller::CCommanderPoller(IPolledCommander& commander, std::function<void()> polled, QObject* parent)
    : QObject(parent),
      m_commander(commander),
      m_polled(std::move(polled)),
      m_window([this](std::uint32_t message, std::uintptr_t, std::intptr_t) {
          if (message == UM_COMMANDER_POLLED) m_polled();
      }) {
    m_commander.SetPollListener(&m_window, UM_COMMANDER_POLLED);
    connect(&m_timer, &QTimer::timeout, this, [this] { PollNow(); });
}

// Clears the listener the constructor set.
CCommanderPoller::~CCommanderPoller() { m_commander.SetPollListener(nullptr, 0); }

void CCommanderPoller::Start(int intervalMs) {
    m_timer.start(intervalMs);
}

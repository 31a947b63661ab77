#include "mixer/views/VoiceActivityPoll.h"

#include "live/VoiceListCommander.h"

CVoiceActivityPoll::CVoiceActivityPoll(std::function<void()> changed, QObject* parent)
    : QObject(parent), m_changed(std::move(changed)) {
    connect(&m_timer, &QTimer::timeout, this, &CVoiceActivityPoll::Tick);
}

void CVoiceActivityPoll::SetCommander(CVoiceListCommander* commander) {
    m_pCommander = commander;
    const bool known = !m_activity.empty();
    m_activity.clear();
    if (known && m_changed) m_changed();
    if (!commander) return m_timer.stop();
    m_ullPolls = commander->PollCount();
    m_timer.start(QV_MIXER_VOICE_POLL_MS);
    commander->RequestPoll();
}

SVoiceActivity CVoiceActivityPoll::Of(std::uint32_t resourceId) const {
    const auto it = m_activity.find(resourceId);
    return it == m_activity.end() ? SVoiceActivity{} : it->second;
}

void CVoiceActivityPoll::Tick() {
    if (!m_pCommander) return;
    auto activity = m_activity;
    if (!m_pCommander->IsEnabled()) {
        activity.clear();  // no link, or switched off: no voice is known
    } else if (const std::uint64_t polls = m_pCommander->PollCount(); polls != m_ullPolls) {
        // Taken only when a poll ended since the last tick: an engine that does not
        // answer leaves the counts as they were, and is asked once, not once a tick.
        m_ullPolls = polls;
        activity = CountVoicesByResource(m_pCommander->CopyVoiceList());
    }
    if (m_pCommander->IsEnabled()) m_pCommander->RequestPoll();
    if (activity == m_activity) return;
    m_activity = std::move(activity);
    if (m_changed) m_changed();
}

#pragma once
// The desk's side of the engine's voice list: while it is given the voice list's
// commander, a timer asks for a poll every QV_MIXER_VOICE_POLL_MS (the engine is
// called on the engine-call thread, never here), and the list the last poll left
// is counted by resource. Without the link, or with the commander off, no voice is known.

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "mixer/MixerVoiceActivity.h"

class CVoiceListCommander;

inline constexpr int QV_MIXER_VOICE_POLL_MS = 500;

class CVoiceActivityPoll final : public QObject {
public:
    // changed runs on this thread when the counts differ from the last ones.
    explicit CVoiceActivityPoll(std::function<void()> changed, QObject* parent = nullptr);

    // None stops the polls and forgets the counts.
    void SetCommander(CVoiceListCommander* commander);
    bool Polling() const { return m_pCommander != nullptr; }
    SVoiceActivity Of(std::uint32_t resourceId) const;

private:
    void Tick();

    std::function<void()> m_changed;
    CVoiceListCommander* m_pCommander = nullptr;
    QTimer m_timer;
    std::uint64_t m_ullPolls = 0;  // the commander's poll count when its list was last taken
    std::unordered_map<std::uint32_t, SVoiceActivity> m_activity;  // by resource id
};

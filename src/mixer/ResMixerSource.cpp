/*
 * Queues each mixer notice for every registered window under one lock, and the window drains its
 * queue later with TakeNotices. Registration, posting, draining and the dropped count all take
 * that same lock, so the worker thread and the window threads never see a queue half changed.
 * Taking notices for a window that isn't registered gives an empty list.
 */
#include "mixer/ResMixerSource.h"

CResMixerSource::CResMixerSource(IEngineInfoProvider* owner) : CLoggerSource(NORV_LISTENER_MIXER, owner) {
    RegisterCookie<IMixerNoticeSource>(this);
}

CResMixerSource::~CResMixerSource() { UnregisterCookie(); }

RpcResult CResMixerSource::PostToTargets(std::uint32_t code, std::uint32_t value) {
    WithTap([&](INotificationTap& tap) { tap.OnMixerNotice(code, value); });
    std::lock_guard lock(m_targetsLock);
    for (auto& [window, target] : m_targets) {
        // Decided before the push, so only the notice that finds the queue empty posts a message.
        // A full queue loses its oldest notice, which is counted.
        const bool wake = target.waiting.empty();
        if (target.waiting.size() >= kMaxWaiting) {
            target.waiting.pop_front();
            ++m_ulDropped;
        }
        target.waiting.push_back({code, value});
        // Posting only queues the message, so it is safe under the lock.
        if (wake) window->PostMessage(target.message, code, static_cast<std::intptr_t>(value));
    }
    return 0;
}

void CResMixerSource::AddTarget(IMessageTarget* window, std::uint32_t message) {
    std::lock_guard lock(m_targetsLock);
    // Registering a window again replaces its message and empties its queue.
    m_targets[window] = Target{message, {}};
}

void CResMixerSource::RemoveTarget(IMessageTarget* window) {
    std::lock_guard lock(m_targetsLock);
    m_targets.erase(window);
}

std::vector<CResMixerSource::SNotice> CResMixerSource::TakeNotices(IMessageTarget* window) {
    std::lock_guard lock(m_targetsLock);
    const auto at = m_targets.find(window);
    if (at == m_targets.end()) return {};
    std::vector<SNotice> notices(at->second.waiting.begin(), at->second.waiting.end());
    at->second.waiting.clear();
    return notices;
}

std::uint64_t CResMixerSource::Dropped() const {
    std::lock_guard lock(m_targetsLock);
    return m_ulDropped;
}

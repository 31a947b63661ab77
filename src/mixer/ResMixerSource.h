#pragma once
// The engine's mixer notices (codes 10 to 13 with a resource id; 12 playing, 13
// stopped) for the windows registered with it. It keeps no history. Notices arrive
// on the connection worker's thread and wait in a queue per window; a window is
// woken once per burst (when its queue was empty) and takes the whole queue on its
// own thread, so a flood of notices costs one message, not one each.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "base/WindowMessages.h"
#include "loggers/LoggerSource.h"

class CResMixerSource final : public CLoggerSource, public IMixerNoticeSource {
public:
    struct SNotice {
        std::uint32_t ulCode;
        std::uint32_t ulResourceId;
        bool operator==(const SNotice&) const = default;
    };
    // What waits for a window that does not take its notices: the oldest go first.
    static constexpr std::size_t kMaxWaiting = 65536;

    explicit CResMixerSource(IEngineInfoProvider* owner);
    ~CResMixerSource() override;
    std::string GetName() const override { return "Resource Mixer"; }

    RpcResult PostToTargets(std::uint32_t code, std::uint32_t value) override;

    // The window is woken with this message (wParam: the code, lParam: the resource
    // id of the burst's first notice) and then takes its notices.
    void AddTarget(IMessageTarget* window, std::uint32_t message);
    void RemoveTarget(IMessageTarget* window);
    std::vector<SNotice> TakeNotices(IMessageTarget* window);
    // Notices dropped because a window let more than kMaxWaiting wait.
    std::uint64_t Dropped() const;

private:
    struct Target {
        std::uint32_t message;
        std::deque<SNotice> waiting;
    };
    mutable std::mutex m_targetsLock;
    std::map<IMessageTarget*, Target> m_targets;
    std::uint64_t m_ulDropped = 0;
};

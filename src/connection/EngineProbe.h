#pragma once
// Asks whether an engine that was lost answers again, without linking to it: a
// TCP connection to its port opened and closed at once, on a thread of the
// probe's own, so that a host that does not answer holds nobody up. The real
// connection follows only once the engine answers.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "base/WindowMessages.h"

class CEngineProbe {
public:
    // The target hears message when a probe ends: wParam 1 when the engine answered.
    CEngineProbe(IMessageTarget* target, std::uint32_t message) : m_pTarget(target), m_ulMessage(message) {}
    // A probe under way is given up (within 50 ms) and waited for.
    ~CEngineProbe() { Cancel(); }
    CEngineProbe(const CEngineProbe&) = delete;
    CEngineProbe& operator=(const CEngineProbe&) = delete;

    // Starts a probe unless one runs; false when one does.
    bool Probe(const std::string& host, std::int32_t port, std::chrono::milliseconds limit);
    bool Busy() const { return m_bBusy; }
    // Gives a probe under way up; its target hears nothing more.
    void Cancel();

    // Whether something accepts TCP connections at host:port within the limit (or
    // until cancel is set); the connection is closed at once.
    static bool Answers(const std::string& host, std::int32_t port, std::chrono::milliseconds limit,
                        const std::atomic<bool>& cancel);

private:
    IMessageTarget* const m_pTarget;
    const std::uint32_t m_ulMessage;
    std::atomic<bool> m_bBusy{false};
    std::atomic<bool> m_bCancel{false};
    std::thread m_thread;
};

/*
 * Runs one reachability check at a time on a thread of its own. Probe starts the thread, which
 * posts the answer to the target unless Cancel was called, and either Cancel or the next Probe
 * joins the finished thread. Answers can also be called directly, without a thread.
 */
#include "connection/EngineProbe.h"

#include "transport/RpcHost.h"

bool CEngineProbe::Probe(const std::string& host, std::int32_t port, std::chrono::milliseconds limit) {
    if (m_bBusy) return false;
    if (m_thread.joinable()) m_thread.join();  // the last probe has ended: it said so
    m_bCancel = false;
    m_bBusy = true;
    m_thread = std::thread([this, host, port, limit] {
        const bool answered = Answers(host, port, limit, m_bCancel);
        // The cancel flag is read before busy clears, so a probe cancelled while it ran posts
        // nothing, even if its host answered.
        const bool cancelled = m_bCancel;
        m_bBusy = false;
        if (!cancelled && m_pTarget) m_pTarget->PostMessage(m_ulMessage, answered ? 1 : 0, 0);
    });
    return true;
}

void CEngineProbe::Cancel() {
    m_bCancel = true;
    if (m_thread.joinable()) m_thread.join();
    m_bBusy = false;
}

bool CEngineProbe::Answers(const std::string& host, std::int32_t port, std::chrono::milliseconds limit,
                           const std::atomic<bool>& cancel) {
    if (port <= 0 || port > 65535) return false;
    std::string dotted;
    if (!RpcResolveIPv4(host, &dotted)) return false;
    SRpcOpenLimits limits;
    limits.ulTimeoutMs = static_cast<std::uint32_t>(limit.count());
    // This hands the cancel flag to RpcAcceptsConnections, so Cancel can cut a connection attempt
    // short.
    limits.abandoned = [&cancel] { return cancel.load(); };
    return RpcAcceptsConnections(dotted, port, limits);
}

/*
 * Runs the client side of a link. It connects its own endpoint, sends LINK_OPEN and pumps the
 * endpoint itself until the first link message settles the open. After that it routes incoming
 * calls to the binding's owner thread through the host. Reading pauses when the open settles and
 * resumes in SetBindingId; later it pauses whenever a post finds the owner's queue high, and Poll
 * resumes it once that queue reports low.
 */
#include "transport/RpcClientLink.h"

#include <poll.h>

#include <chrono>
#include <thread>

#include "transport/RpcClock.h"
#include "transport/RpcFrame.h"

namespace {
constexpr std::uint32_t kOpenCheckMs = 10;
}

CRpcClientLink::~CRpcClientLink() { Stop(); }

RpcResult CRpcClientLink::Start() {
    const RpcResult r = m_endpoint.Start();
    if (RpcFailed(r)) return r;
    m_endpoint.SetDelayFlag(0);
    return RPC_S_OK;
}

void CRpcClientLink::Stop() {
    if (m_endpoint.IsConnected()) {
        // A close notice is only a header: kind LINK_CLOSE and a body length of 0. Its send result
        // is not checked, because the endpoint is disconnected next either way.
        auto close = CRpcBuffer::Create(RPC_LINK_HEADER_SIZE, true);
        if (close) {
            RpcStore32(close->Payload(), LINK_CLOSE);
            RpcStore32(close->Payload() + 4, 0);
            m_endpoint.Send(close.Get());
        }
    }
    m_endpoint.Disconnect();
    m_endpoint.CleanUp();
}

RpcResult CRpcClientLink::Connect(const char* address, std::int32_t port, const SRpcOpenLimits& limits) {
    const CRpcChannelHandlers handlers = Handlers();
    return m_endpoint.Connect(address, port, &handlers, limits);
}

RpcResult CRpcClientLink::Open(const GUID& clsid, std::uint32_t timeoutMs, const SRpcOpenLimits& limits) {
    auto open = CRpcBuffer::Create(RPC_LINK_HEADER_SIZE + RPC_CLSID_SIZE, true);
    if (!open) return RPC_E_OUTOFMEMORY;
    RpcStore32(open->Payload(), LINK_OPEN);
    RpcStore32(open->Payload() + 4, RPC_CLSID_SIZE);
    GuidToBytes(clsid, open->Payload() + RPC_LINK_HEADER_SIZE);

    // Set before sending, so whatever the endpoint delivers during the wait below is taken as the
    // open's answer; a failed send clears it again.
    m_bOpenWait = true;
    m_bOpenSettled = false;
    const RpcResult sent = m_endpoint.Send(open.Get());
    if (RpcFailed(sent)) {
        m_bOpenWait = false;
        return sent;
    }

    // Checks at least every 10 ms, but an answer that arrives in between is seen at
    // once. A connection the server closes does not end the wait before its time-out.
    const std::uint32_t start = RpcClockMs();
    for (;;) {
        m_endpoint.Poll();
        if (m_bOpenSettled) return m_lOpenResult;
        if (limits.Abandoned()) break;
        const std::uint32_t elapsed = RpcClockMs() - start;
        if (elapsed > timeoutMs) break;
        // The pause never runs past the deadline by more than 1 ms: with timeoutMs 25 and 20 ms
        // elapsed, pause is min(10, 6) = 6. When elapsed equals timeoutMs the loop still runs once
        // with a 1 ms pause; only elapsed above it ends the wait.
        const std::uint32_t pause = std::min<std::uint32_t>(kOpenCheckMs, timeoutMs - elapsed + 1);
        const int fd = m_endpoint.Fd();
        if (fd >= 0) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(pause));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
        }
    }
    m_bOpenWait = false;
    return limits.Abandoned() ? RPC_E_OPEN_ABANDONED : RPC_E_OPEN_TIMEOUT;
}

RpcResult CRpcClientLink::SendAsClient(const void* data, std::uint32_t length, std::uint32_t mode) {
    auto message = BuildCallMessage(data, length, mode);
    if (!message) return RPC_E_OUTOFMEMORY;
    // Only two-way calls expect an answer; every other mode goes out as one-way.
    return m_endpoint.Send(message.Get(), mode != RPC_CALL_MODE_TWOWAY);
}

void CRpcClientLink::DataReceived(CRpcChannel*, CRpcBuffer* frame) {
    if (m_bOpenWait) {
        // The first link message of any kind settles the open.
        m_bOpenWait = false;
        m_bOpenSettled = true;
        m_lOpenResult = OpenResultOf(frame);
        // A frame that came in the same read as the status has no binding to go to
        // yet: it stays staged until SetBindingId.
        m_endpoint.SetReceivePaused(true);
        return;
    }
    LinkMessage message;
    if (!ParseLinkMessage(frame, &message)) return;
    SRpcQueueLoad load;
    switch (message.ulKind) {
    case LINK_CALL:
        // Answers reach the owner as MSG_ANSWER, and LINK_CALL_MODE1 and one-way calls as
        // MSG_NOTIFY; any other kind is dropped.
        m_pHost->PostToOwner(m_ulBindingId, MSG_ANSWER, frame, message.ulOffset, message.ulLength, &load);
        break;
    case LINK_CALL_MODE1:
    case LINK_CALL_ONEWAY:
        m_pHost->PostToOwner(m_ulBindingId, MSG_NOTIFY, frame, message.ulOffset, message.ulLength, &load);
        break;
    default:
        break;
    }
    if (load.High()) m_endpoint.SetReceivePaused(true);
}

void CRpcClientLink::Poll(const std::vector<pollfd>* polled) {
    m_endpoint.Poll(polled);
    if (m_endpoint.IsReceivePaused() && m_pHost->OwnerQueueLoad(m_ulBindingId).Low())
        m_endpoint.SetReceivePaused(false);
}

RpcResult CRpcClientLink::OpenResultOf(CRpcBuffer* frame) {
    const std::uint32_t length = frame->PayloadLength();
    // A frame shorter than the header plus the status body, or of any kind but LINK_STATUS, is a
    // bad answer; otherwise the word right after the header is the status.
    if (length < RPC_LINK_HEADER_SIZE + RPC_STATUS_BODY_SIZE || RpcLoad32(frame->Payload()) != LINK_STATUS)
        return RPC_E_BAD_OPEN_ANSWER;
    return static_cast<RpcResult>(RpcLoad32(frame->Payload() + RPC_LINK_HEADER_SIZE));
}

// With CRpcInstance as host, an id of 0 (before SetBindingId) matches no binding, because
// NewBindingId never hands out 0, so the wake does nothing.
void CRpcClientLink::ChannelClosed(CRpcChannel*) { m_pHost->WakeOwner(m_ulBindingId); }

/*
 * Serves one accepted channel for its link host. Each incoming frame is parsed into a link
 * message. An open request is answered with a status frame built here. Calls are posted to the
 * binding owner's queue, and receiving pauses when that queue's load is high. Poll resumes
 * receiving once the load is low. When the channel closes, the binding is closed and the link is
 * removed from its host.
 */
#include "transport/RpcServerLink.h"

#include "transport/RpcFrame.h"

// With no channel the message is built but not sent, and RPC_S_OK is still returned. Any mode
// other than RPC_CALL_MODE_TWOWAY is sent one-way.
RpcResult CRpcServerLink::SendAsServer(const void* data, std::uint32_t length, std::uint32_t mode) {
    auto message = BuildCallMessage(data, length, mode);
    if (!message) return RPC_E_OUTOFMEMORY;
    if (m_pChannel) m_pHost->SendOnChannel(m_pChannel, message.Get(), mode != RPC_CALL_MODE_TWOWAY);
    return RPC_S_OK;
}

void CRpcServerLink::SendStatus(RpcResult status) {
    auto message = CRpcBuffer::Create(RPC_LINK_HEADER_SIZE + RPC_STATUS_BODY_SIZE, true);
    if (!message || !m_pChannel) return;
    // The status frame carries the kind, the body length and the status, as 32-bit values at
    // offsets 0, 4 and 8.
    RpcStore32(message->Payload(), LINK_STATUS);
    RpcStore32(message->Payload() + 4, RPC_STATUS_BODY_SIZE);
    RpcStore32(message->Payload() + 8, static_cast<std::uint32_t>(status));
    m_pHost->SendOnChannel(m_pChannel, message.Get(), false);
}

void CRpcServerLink::DataReceived(CRpcChannel*, CRpcBuffer* frame) {
    LinkMessage message;
    if (!ParseLinkMessage(frame, &message)) return;
    switch (message.ulKind) {
    case LINK_OPEN: {
        if (message.ulLength < RPC_CLSID_SIZE) return;  // the opener times out
        const GUID clsid = GuidFromBytes(frame->Payload() + message.ulOffset);
        SendStatus(m_pHost->AcceptOpen(this, clsid));
        break;
    }
    case LINK_CLOSE:
        // A close before any binding exists is ignored.
        if (m_binding) m_pHost->CloseBinding(this, m_binding->m_ulId);
        break;
    case LINK_CALL:
    case LINK_CALL_ONEWAY: {
        // Calls that arrive before an open succeeded are dropped.
        if (!m_binding) break;
        SRpcQueueLoad load;
        m_pHost->PostToOwner(m_binding->m_ulId, MSG_REQUEST, frame, message.ulOffset, message.ulLength, &load);
        // Flow control: the channel stops reading while the owner's queue is loaded high.
        if (load.High() && m_pChannel) m_pChannel->SetReceivePaused(true);
        break;
    }
    default:
        break;
    }
}

void CRpcServerLink::Poll(const std::vector<pollfd>*) {
    // Receiving resumes when there is no binding left to post to, or when the owner's queue has
    // drained to low.
    if (m_pChannel && m_pChannel->IsReceivePaused() &&
        (!m_binding || m_pHost->OwnerQueueLoad(m_binding->m_ulId).Low()))
        m_pChannel->SetReceivePaused(false);
}

void CRpcServerLink::ChannelClosed(CRpcChannel*) {
    if (m_binding) m_pHost->CloseBinding(this, m_binding->m_ulId);
    m_pChannel = nullptr;
    // RemoveLink is the last step; this object is not touched after it.
    m_pHost->RemoveLink(this);
}

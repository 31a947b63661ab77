/*
 * Adapts the link interface onto one channel that the endpoint owns. m_pChannel is a plain
 * pointer, cleared by ChannelClosed or ForgetChannel, and each method that forwards to the channel
 * checks it for null first. The binding is created elsewhere and handed over through SetBinding,
 * which retains it. Stop releases the binding.
 */
#pragma once
// The link of an accepted channel: creates the served object on LINK_OPEN, queues
// requests for the binding's owner thread and sends answers back.

#include "transport/RpcBinding.h"
#include "transport/RpcLink.h"
#include "transport/RpcLinkHost.h"

class CRpcServerLink : public CRpcLink {
public:
    CRpcServerLink(IRpcLinkHost* host, CRpcChannel* channel) : m_pHost(host), m_pChannel(channel) {}

    RpcResult Start() override { return RPC_S_OK; }
    void Stop() override { m_binding.Reset(); }
    RpcResult SendAsServer(const void* data, std::uint32_t length, std::uint32_t mode) override;
    void DataReceived(CRpcChannel* channel, CRpcBuffer* frame) override;
    void ChannelClosed(CRpcChannel* channel) override;
    void Poll(const std::vector<pollfd>* polled) override;
    // A link whose channel is gone counts as closed.
    int IsClosed() override { return !m_pChannel || m_pChannel->IsClosed() ? 1 : 0; }
    bool HasPendingSend() override { return m_pChannel && m_pChannel->HasPendingSend(); }
    bool TakeIoRequest() override { return m_pChannel && m_pChannel->TakeIoRequest(); }
    void HoldSends(bool hold) override {
        // Goes through the host, so the channel is checked against the endpoint's list before it
        // is used.
        if (m_pChannel) m_pHost->HoldSendsOn(m_pChannel, hold);
    }
    std::size_t PendingBytes() override { return m_pChannel ? m_pChannel->PendingBytes() : 0; }

    bool HasBinding() const { return static_cast<bool>(m_binding); }
    // Retain takes a reference of its own, so the caller keeps its own reference.
    void SetBinding(CRpcBinding* binding) { m_binding = RpcPtr<CRpcBinding>::Retain(binding); }
    void ForgetChannel() override { m_pChannel = nullptr; }

private:
    void SendStatus(RpcResult status);

    IRpcLinkHost* const m_pHost;
    CRpcChannel* m_pChannel;
    RpcPtr<CRpcBinding> m_binding;
};

#pragma once
// The link of a remote object that this side opened: its own client endpoint, and
// the open exchange that the opening thread runs before anyone else sees the link.

#include <atomic>

#include "transport/RpcClientEndpoint.h"
#include "transport/RpcLink.h"
#include "transport/RpcLinkHost.h"

class CRpcClientLink : public CRpcLink {
public:
    explicit CRpcClientLink(IRpcLinkHost* host) : m_pHost(host) {}
    ~CRpcClientLink() override;

    RpcResult Start() override;
    void Stop() override;
    RpcResult Connect(const char* address, std::int32_t port, const SRpcOpenLimits& limits = {});
    // Sends LINK_OPEN and waits for the first link message, polling the endpoint
    // itself. The result is the status that came back, RPC_E_BAD_OPEN_ANSWER,
    // RPC_E_OPEN_TIMEOUT, or RPC_E_OPEN_ABANDONED when the limits' caller gave up.
    RpcResult Open(const GUID& clsid, std::uint32_t timeoutMs, const SRpcOpenLimits& limits = {});
    // Reading, paused when the open settled, goes on: what followed the status is
    // queued for the binding from now on.
    void SetBindingId(std::uint32_t id) {
        m_ulBindingId = id;
        m_endpoint.SetReceivePaused(false);
    }
    // What the first link message after LINK_OPEN says about the open.
    static RpcResult OpenResultOf(CRpcBuffer* frame);

    RpcResult SendAsClient(const void* data, std::uint32_t length, std::uint32_t mode) override;
    void DataReceived(CRpcChannel* channel, CRpcBuffer* frame) override;
    void ChannelClosed(CRpcChannel* channel) override;
    void Poll(const std::vector<pollfd>* polled) override;
    int IsClosed() override { return m_endpoint.IsConnected() ? 0 : 1; }
    void AddPollDescriptors(std::vector<pollfd>& fds) override { m_endpoint.AddPollDescriptors(fds); }
    bool HasPendingSend() override { return m_endpoint.HasPendingSend(); }
    bool TakeIoRequest() override { return m_endpoint.TakeIoRequest(); }
    void HoldSends(bool hold) override { m_endpoint.HoldSends(hold); }
    std::size_t PendingBytes() override { return m_endpoint.PendingBytes(); }
    bool LocalAddress(char (&address)[RPC_TEXT_SIZE]) override {
        return RpcSocketLocalAddress(m_endpoint.Fd(), address);
    }

private:
    IRpcLinkHost* const m_pHost;
    CRpcClientEndpoint m_endpoint;
    std::uint32_t m_ulBindingId = 0;
    bool m_bOpenWait = false;
    bool m_bOpenSettled = false;
    RpcResult m_lOpenResult = RPC_E_BAD_OPEN_ANSWER;
};

#pragma once
// The connecting side: one channel to a remote address. Every operation holds the
// endpoint's recursive lock for its whole run.

#include <poll.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "transport/RpcChannel.h"
#include "transport/RpcOpenLimits.h"
#include "transport/RpcResult.h"
#include "transport/RpcSocket.h"

class CRpcClientEndpoint : public CRpcAllocated {
public:
    CRpcClientEndpoint();
    ~CRpcClientEndpoint();  // disconnects and cleans up
    CRpcClientEndpoint(const CRpcClientEndpoint&) = delete;
    CRpcClientEndpoint& operator=(const CRpcClientEndpoint&) = delete;

    RpcResult Start();
    void CleanUp();
    // Connects to a dotted IPv4 address (names are resolved by the caller), waiting
    // at most the limits' time: RPC_E_CONNECT_TIMEOUT, or RPC_E_OPEN_ABANDONED when
    // the caller gives up first.
    RpcResult Connect(const char* address, std::int32_t port, const CRpcChannelHandlers* handlers,
                      const SRpcOpenLimits& limits = {});
    void Disconnect();
    bool IsConnected();
    const char* PeerAddress();
    std::int32_t Port();
    // oneWay: see CRpcChannel::SendData.
    RpcResult Send(CRpcBuffer* buffer, bool oneWay = false);
    RpcResult Ping();
    const char* LocalAddress();
    const char* LocalHostName();
    // polled: what the I/O thread's last poll() said of every descriptor, so that an
    // empty socket is not read again for nothing; none pumps as if it were readable.
    void Poll(const std::vector<pollfd>* polled = nullptr);
    void SetDelayFlag(int value);
    int GetDelayFlag();

    bool HasPendingSend();
    std::size_t PendingBytes();
    // The channel's hold on small frames (CRpcChannel::HoldSends).
    void HoldSends(bool hold);
    bool TakeIoRequest();
    void SetReceivePaused(bool paused);
    bool IsReceivePaused();
    // The connected channel's descriptor, or -1.
    int Fd();
    void AddPollDescriptors(std::vector<pollfd>& fds);

private:
    std::recursive_mutex m_lock;
    bool m_bStarted = false;
    int m_nDelayFlag = 1;
    CRpcSocket m_socket;  // only while connecting; the channel owns it afterwards
    std::int32_t m_lPort = -1;
    char m_szPeerAddress[RPC_TEXT_SIZE] = {};
    std::unique_ptr<CRpcChannel> m_channel;
    char m_szLocalAddress[RPC_TEXT_SIZE];
    char m_szLocalHostName[RPC_TEXT_SIZE];
};

#pragma once
// The listening side: accepts any number of channels on a local port and pumps
// them. Every operation holds the endpoint's recursive lock for its whole run;
// handlers called from a poll may call back into the endpoint.

#include <poll.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "transport/RpcChannel.h"
#include "transport/RpcResult.h"
#include "transport/RpcSocket.h"

struct CRpcEndpointHandlers {
    // Fills the handler record of a newly accepted channel.
    void (*pfnAccept)(CRpcChannel* channel, void* user, CRpcChannelHandlers* toFill) = nullptr;
    void* pvAcceptUser = nullptr;
    void (*pfnChannelAdded)(CRpcChannel* channel, void* user) = nullptr;
    void* pvAddedUser = nullptr;
    // Used for channels whose accept handler left the closed pair empty.
    void (*pfnDefaultClosed)(CRpcChannel* channel, void* user) = nullptr;
    void* pvClosedUser = nullptr;
    // Asked before anything is read from a new connection (peer: host-order IPv4);
    // false closes it at once. None admits everyone.
    bool (*pfnAdmit)(std::uint32_t peer, void* user) = nullptr;
    void* pvAdmitUser = nullptr;
};

class CRpcServerEndpoint {
public:
    CRpcServerEndpoint();
    ~CRpcServerEndpoint();  // cleans up
    CRpcServerEndpoint(const CRpcServerEndpoint&) = delete;
    CRpcServerEndpoint& operator=(const CRpcServerEndpoint&) = delete;

    RpcResult Start();
    void CleanUp();
    // Port 0 asks the system for a free port; GetPort then tells which.
    RpcResult Listen(std::int32_t port, const CRpcEndpointHandlers* handlers);
    void Stop();
    RpcResult GetPort(std::int32_t* port);
    const char* LocalAddress();
    const char* LocalHostName();
    RpcResult ChannelCount(std::uint32_t* count);
    RpcResult ListPeers(std::vector<CRpcPeerInfo>* peers);
    RpcResult PeerOfChannel(CRpcChannel* channel, CRpcPeerInfo* info);
    RpcResult CloseChannel(CRpcChannel* channel);
    RpcResult PingChannel(CRpcChannel* channel);
    // oneWay: see CRpcChannel::SendData.
    RpcResult SendOnChannel(CRpcChannel* channel, CRpcBuffer* buffer, bool oneWay = false);
    // The channel's hold on small frames (CRpcChannel::HoldSends); true when the
    // I/O thread should be woken for it (CRpcChannel::TakeIoRequest).
    bool HoldSendsOn(CRpcChannel* channel, bool hold);
    RpcResult Broadcast(CRpcBuffer* buffer);
    // polled: what the I/O thread's last poll() said of every descriptor: a new
    // connection is accepted, and a channel read, only when poll() said there is
    // something; none accepts and pumps as if everything were readable.
    void Poll(const std::vector<pollfd>* polled = nullptr);
    void SetDelayFlag(int value);
    int GetDelayFlag();

    bool IsListening();
    // Adds the descriptors a poll() should watch: the listening socket and every channel.
    void AddPollDescriptors(std::vector<pollfd>& fds);

private:
    RpcResult CheckChannel(CRpcChannel* channel);
    void AcceptPending();
    void PumpChannels(const std::vector<pollfd>* polled);

    std::recursive_mutex m_lock;
    bool m_bStarted = false;
    bool m_bListening = false;
    CRpcSocket m_socket;
    std::int32_t m_lPort = -1;
    int m_nDelayFlag = 1;
    CRpcEndpointHandlers m_handlers;
    std::vector<std::unique_ptr<CRpcChannel>> m_channels;
    char m_szLocalAddress[RPC_TEXT_SIZE];
    char m_szLocalHostName[RPC_TEXT_SIZE];
};

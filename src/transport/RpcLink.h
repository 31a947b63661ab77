#pragma once
// The connection behind a binding. A client link owns the connection it opened to
// a peer; a server link speaks for a channel that the instance accepted.

#include <poll.h>

#include <cstdint>
#include <vector>

#include "transport/RpcBuffer.h"
#include "transport/RpcChannel.h"
#include "transport/RpcSocket.h"
#include "transport/RpcUnknown.h"

class CRpcLink : public CRpcInternalObject {
public:
    virtual RpcResult Start() = 0;
    virtual void Stop() = 0;
    virtual RpcResult SendAsClient(const void* data, std::uint32_t length, std::uint32_t mode);
    virtual RpcResult SendAsServer(const void* data, std::uint32_t length, std::uint32_t mode);
    virtual void DataReceived(CRpcChannel* channel, CRpcBuffer* frame) = 0;
    virtual void PongReceived(CRpcChannel* /*channel*/, std::uint32_t /*latencyMs*/) {}
    virtual void ChannelClosed(CRpcChannel* channel) = 0;
    // Run by the I/O thread each pass; polled as for CRpcClientEndpoint::Poll.
    virtual void Poll(const std::vector<pollfd>* /*polled*/) {}
    // 1 when the connection is gone, 0 while it is up.
    virtual int IsClosed() = 0;
    virtual void AddPollDescriptors(std::vector<pollfd>& /*fds*/) {}
    virtual bool HasPendingSend() { return false; }
    // Whether to wake the I/O thread for the link's frames (CRpcChannel::TakeIoRequest).
    virtual bool TakeIoRequest() { return false; }
    // Holds small frames back until more follow or the hold ends (CRpcChannel::HoldSends).
    virtual void HoldSends(bool /*hold*/) {}
    virtual std::size_t PendingBytes() { return 0; }
    // Called when the channel was destroyed behind the link's back (the instance stopped).
    virtual void ForgetChannel() {}
    // The local address of the link's connection; false when it has none.
    virtual bool LocalAddress(char (&/*address*/)[RPC_TEXT_SIZE]) { return false; }

    // A handler record that routes a channel's frames to this link.
    CRpcChannelHandlers Handlers();

    // A data frame holding one call link message: kind LINK_CALL + mode, length, body.
    static RpcPtr<CRpcBuffer> BuildCallMessage(const void* data, std::uint32_t length, std::uint32_t mode);

protected:
    // The body of a link message, or false when the frame holds no well-formed one.
    struct LinkMessage {
        std::uint32_t ulKind;
        std::uint32_t ulOffset;  // of the body, within the frame's payload
        std::uint32_t ulLength;
    };
    static bool ParseLinkMessage(CRpcBuffer* frame, LinkMessage* message);
};

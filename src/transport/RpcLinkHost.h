#pragma once
// What a link may ask of the instance that owns it: to bind or unbind the object
// of an accepted connection, to queue a received message for the thread that owns
// its binding (and how long that queue is, for back-pressure), to wake that thread,
// and to send on an accepted channel, or hold its small frames back, under the
// instance's lock.

#include <cstddef>
#include <cstdint>

#include "transport/RpcGuid.h"
#include "transport/RpcQueuedMessage.h"
#include "transport/RpcResult.h"

class CRpcBuffer;
class CRpcChannel;
class CRpcLink;
class CRpcServerLink;

// A connection stops being read while its owner thread has this many messages, or
// this many bytes of them, waiting, and is read again once the thread has worked
// them down to the second figures: a peer cannot make us hold more than that.
inline constexpr std::size_t RPC_QUEUE_HIGH_WATER = 4096;
inline constexpr std::size_t RPC_QUEUE_LOW_WATER = 2048;
inline constexpr std::size_t RPC_QUEUE_HIGH_WATER_BYTES = std::size_t{64} << 20;
inline constexpr std::size_t RPC_QUEUE_LOW_WATER_BYTES = std::size_t{32} << 20;

// What waits in a thread's queue.
struct SRpcQueueLoad {
    std::size_t ulMessages = 0;
    std::size_t ulBytes = 0;
    bool High() const { return ulMessages >= RPC_QUEUE_HIGH_WATER || ulBytes >= RPC_QUEUE_HIGH_WATER_BYTES; }
    bool Low() const { return ulMessages <= RPC_QUEUE_LOW_WATER && ulBytes <= RPC_QUEUE_LOW_WATER_BYTES; }
};

struct IRpcLinkHost {
    virtual RpcResult AcceptOpen(CRpcServerLink* link, const GUID& clsid) = 0;
    virtual void CloseBinding(CRpcServerLink* link, std::uint32_t bindingId) = 0;
    virtual void RemoveLink(CRpcLink* link) = 0;
    // *load tells what waits in the owner's queue afterwards.
    virtual RpcResult PostToOwner(std::uint32_t bindingId, ERpcMessageKind kind, CRpcBuffer* frame,
                                  std::uint32_t offset, std::uint32_t length, SRpcQueueLoad* load) = 0;
    virtual SRpcQueueLoad OwnerQueueLoad(std::uint32_t bindingId) = 0;
    virtual void WakeOwner(std::uint32_t bindingId) = 0;
    // oneWay: see CRpcChannel::SendData.
    virtual RpcResult SendOnChannel(CRpcChannel* channel, CRpcBuffer* buffer, bool oneWay) = 0;
    // The hold on an accepted channel's small frames, under the instance's lock.
    virtual void HoldSendsOn(CRpcChannel* channel, bool hold) = 0;

protected:
    ~IRpcLinkHost() = default;
};

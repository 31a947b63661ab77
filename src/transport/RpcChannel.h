#pragma once
// One connected TCP socket carrying frames: a send queue that never offers a
// socket more than 16 384 bytes at once (small frames queued together leave in
// one send), and a receive state machine that assembles frames across as many
// reads and pumps as the socket needs.

#include <cstdint>
#include <deque>

#include "transport/RpcAllocator.h"
#include "transport/RpcBuffer.h"
#include "transport/RpcFrame.h"
#include "transport/RpcResult.h"
#include "transport/RpcSocket.h"

class CRpcChannel;

// How long a pump leaves held frames waiting for their followers.
inline constexpr std::uint32_t RPC_SEND_HOLD_MS = 1;
// A one-way frame queued this soon after the channel's previous frame, with nothing
// received in between, belongs to a stream.
inline constexpr std::uint64_t RPC_STREAM_GAP_US = 100;

// Three (function, user value) pairs; any may be empty.
struct CRpcChannelHandlers {
    void (*pfnDataReceived)(CRpcChannel* channel, CRpcBuffer* frame, void* user) = nullptr;
    void* pvDataUser = nullptr;
    void (*pfnPongReceived)(CRpcChannel* channel, std::uint32_t latencyMs, void* user) = nullptr;
    void* pvPongUser = nullptr;
    void (*pfnClosed)(CRpcChannel* channel, void* user) = nullptr;
    void* pvClosedUser = nullptr;
};

// Describes one accepted channel: its handle and its peer as dotted IPv4 text.
struct CRpcPeerInfo {
    CRpcChannel* pChannel = nullptr;
    char szAddress[16] = {};
};

class CRpcChannel : public CRpcAllocated {
public:
    // Takes a connected socket and switches it to non-blocking mode. An invalid
    // socket gives a channel that is closed from the start.
    explicit CRpcChannel(CRpcSocket socket);
    ~CRpcChannel();  // closes without notification
    CRpcChannel(const CRpcChannel&) = delete;
    CRpcChannel& operator=(const CRpcChannel&) = delete;

    RpcResult SetHandlers(const CRpcChannelHandlers* handlers);
    // Writes the data frame header into the buffer's header room and queues it, and
    // sends at once what the socket takes. A one-way frame (oneWay: nobody waits for
    // an answer to it) that comes in a stream is left to the I/O thread instead,
    // which sends the stream's frames together: a stream of small frames costs a
    // send per 16 384 bytes instead of one each, while a frame that ends a pause, or
    // that someone waits on, still goes at once.
    RpcResult SendData(CRpcBuffer* buffer, bool oneWay = false);
    RpcResult Ping();
    // Sends what the socket takes, then reads what it has: until a read brings less
    // than it asked for, which means the socket is empty, rather than until the
    // socket refuses.
    void Pump();
    // Pumps as the I/O thread does after poll(), given what poll() said of the
    // socket: an empty socket is read again only once poll() says more came (or an
    // end, or an error), not merely to be told that it would block.
    void PumpPolled(short revents);
    // Takes bytes as if they had been read from the socket: frames are cut and
    // handed on the same way. Feeds the receive path from memory (fuzzing); stops
    // when the channel closes or pauses its receiving.
    void ReceiveBytes(const std::uint8_t* data, std::size_t size);
    RpcResult PeerInfo(CRpcPeerInfo* info) const;
    void Close(bool notify);

    bool IsClosed() const { return m_bClosed; }
    int Fd() const { return m_socket.Fd(); }
    bool HasPendingSend() const { return !m_sendQueue.empty(); }
    // While held, frames that together make less than a full send wait in the queue
    // for those that follow, so that a run of small frames costs a few sends instead
    // of one each; a full send's worth goes at once. Releasing sends what waits. A
    // pump sends frames held longer than RPC_SEND_HOLD_MS, so that a holder busy
    // elsewhere delays nothing for long.
    void HoldSends(bool hold);
    bool IsHoldingSends() const { return m_bHoldSends; }
    // Frames wait that only room in the socket can move (not merely held ones): the
    // I/O thread should watch for the socket becoming writable.
    bool WaitsForRoom() const { return !m_sendQueue.empty() && !HeldBack(); }
    // True once when frames begin to wait for the I/O thread (for room, or a stream
    // to send), until its next pump: whoever queued them wakes it then, not for
    // every frame.
    bool TakeIoRequest();
    // While paused the channel reads nothing more from its socket (bytes already
    // read stay staged), so a peer that sends faster than its messages are handled
    // is held back by TCP instead of growing our queues.
    void SetReceivePaused(bool paused) { m_bReceivePaused = paused; }
    bool IsReceivePaused() const { return m_bReceivePaused; }
    // Bytes queued and not yet taken by the socket.
    std::size_t PendingBytes() const { return m_ulPendingBytes; }

private:
    struct SendEntry {
        RpcPtr<CRpcBuffer> buffer;
        std::uint32_t ulCursor;
        std::uint32_t ulRemaining;
    };

    RpcResult Queue(CRpcBuffer* frame, bool leaveToPump = false);
    bool HeldBack() const { return m_bHoldSends && m_ulPendingBytes < RPC_MAX_SEND_CHUNK; }
    // Sends while the socket takes bytes; held frames too when evenHeld is set.
    void SendRoutine(bool evenHeld);
    // Copies the queued bytes of as many frames as fit into one send to the
    // gathering block; their count, or 0 when the block cannot be had.
    std::uint32_t Gather();
    // Drops the bytes the socket took from the head of the queue.
    void Advance(std::uint32_t sent);
    void ReceiveRoutine();
    // Moves staged bytes into the frame being assembled; false when the channel closed.
    bool ConsumeStaged();
    // Cuts frames out of bytes[position, end), advancing position; false once the
    // channel closed.
    bool Consume(const std::uint8_t* bytes, std::uint32_t& position, std::uint32_t end);
    bool CompleteHeader();
    // Grows the frame being received to hold this many payload bytes; false (and
    // the channel closed) when memory runs out.
    bool MakeRoom(std::uint32_t payloadBytes);
    void DispatchFrame(CRpcBuffer* frame);

    CRpcSocket m_socket;
    bool m_bClosed = false;
    bool m_bReceivePaused = false;
    CRpcChannelHandlers m_handlers;
    std::deque<SendEntry> m_sendQueue;
    std::size_t m_ulPendingBytes = 0;
    bool m_bHoldSends = false;
    // The socket refused the last send: frames queued meanwhile wait for the next
    // pump (the I/O thread's, once the socket has room) instead of each being refused.
    bool m_bSocketFull = false;
    bool m_bIoRequested = false;       // since the last pump
    std::uint64_t m_ulLastQueuedUs = 0;
    bool m_bReceivedSinceQueued = true;  // a frame arrived after the last one queued
    bool m_bDrained = false;             // the last read emptied the socket
    std::uint32_t m_ulHeldSinceMs = 0;  // when the oldest frame held back was queued
    RpcUniqueBlock<std::uint8_t> m_gather;

    // Frame being assembled: cursor and missing count are relative to its storage.
    RpcPtr<CRpcBuffer> m_rxFrame;
    std::uint32_t m_ulRxCursor = 0;
    std::uint32_t m_ulRxMissing = 0;
    std::uint32_t m_ulRxLength = 0;  // the payload length the frame's header announced
    bool m_bRxHeaderComplete = false;

    // Bytes read from the socket and not yet moved into a frame. Reading in large
    // blocks keeps a stream of small frames at one read call per block.
    RpcUniqueBlock<std::uint8_t> m_stage;
    std::uint32_t m_ulStagePos = 0;
    std::uint32_t m_ulStageEnd = 0;
};

/*
 * Moves frames between one non-blocking TCP socket and reference-counted buffers, and takes no
 * lock of its own. Sending keeps a queue of entries, each a buffer with a cursor and a remaining
 * count: SendRoutine offers the socket at most one chunk at a time, gathering small frames into
 * one block, and Advance drops what the socket took. Receiving reads large blocks into a stage,
 * and Consume cuts them into frames, header first and then a payload grown as it arrives. Each
 * finished frame goes to DispatchFrame, and Close empties both directions.
 */
#include "transport/RpcChannel.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "transport/RpcClock.h"
#include "transport/RpcFrame.h"

namespace {
constexpr std::uint32_t kStageSize = 64 * 1024;
// A frame's buffer starts this large and grows as its bytes arrive: a header alone
// must not make us allocate the 16 MiB it may announce.
constexpr std::uint32_t kFirstFrameBlock = 64 * 1024;

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }
}  // namespace

CRpcChannel::CRpcChannel(CRpcSocket socket) : m_socket(std::move(socket)) {
    m_bClosed = !m_socket.IsValid() || !RpcSetNonBlocking(m_socket.Fd());
    if (m_bClosed) m_socket.Close();
}

CRpcChannel::~CRpcChannel() { Close(false); }

RpcResult CRpcChannel::SetHandlers(const CRpcChannelHandlers* handlers) {
    if (!handlers) return RPC_E_CHANNEL_HANDLERS;
    m_handlers = *handlers;
    return RPC_S_CHANNEL_OK;
}

RpcResult CRpcChannel::SendData(CRpcBuffer* buffer, bool oneWay) {
    if (m_bClosed) return RPC_E_CHANNEL_CLOSED;
    if (!buffer || !buffer->HasHeaderRoom() || !buffer->Storage()) return RPC_E_INVALIDARG;
    // The header fills the 8 bytes of header room, so the storage from offset 0 is the whole frame
    // as sent.
    RpcStore32(buffer->Storage(), FRAME_DATA);
    RpcStore32(buffer->Storage() + 4, buffer->PayloadLength());
    const std::uint64_t now = RpcClockUs();
    // Example: a one-way frame queued 40 µs after the previous one, with nothing received since,
    // is left to the pump; at 150 µs, or after a received frame, it goes at once. The flag starts
    // true, so a channel's first frame is never part of a stream.
    const bool stream = oneWay && !m_bReceivedSinceQueued && now - m_ulLastQueuedUs < RPC_STREAM_GAP_US;
    m_ulLastQueuedUs = now;
    m_bReceivedSinceQueued = false;
    return Queue(buffer, stream);
}

bool CRpcChannel::TakeIoRequest() {
    if (m_bIoRequested || m_bClosed || !WaitsForRoom()) return false;
    m_bIoRequested = true;
    return true;
}

RpcResult CRpcChannel::Ping() {
    if (m_bClosed) return RPC_E_CHANNEL_CLOSED;
    auto ping = CRpcBuffer::Create(RPC_PING_PAYLOAD_SIZE, true);
    if (!ping) return RPC_E_OUTOFMEMORY;
    std::memset(ping->Storage(), 0, ping->StorageSize());
    RpcStore32(ping->Storage(), FRAME_PING);
    RpcStore32(ping->Storage() + 4, RPC_PING_PAYLOAD_SIZE);
    RpcStore32(ping->Payload(), RpcClockMs());
    return Queue(ping.Get());
}

RpcResult CRpcChannel::Queue(CRpcBuffer* frame, bool leaveToPump) {
    if (m_bHoldSends && m_sendQueue.empty()) m_ulHeldSinceMs = RpcClockMs();
    // The entry holds its own reference and counts the header too, so it sends StorageSize bytes
    // starting at offset 0.
    m_sendQueue.push_back(SendEntry{RpcPtr<CRpcBuffer>::Retain(frame), 0, frame->StorageSize()});
    m_ulPendingBytes += frame->StorageSize();
    // When the socket refused the last send, the frame waits for the pump instead of being offered
    // again now.
    if (!m_bSocketFull && !leaveToPump) SendRoutine(false);
    return m_bClosed ? RPC_E_CHANNEL_CLOSED : RPC_S_CHANNEL_OK;
}

void CRpcChannel::HoldSends(bool hold) {
    if (hold == m_bHoldSends) return;
    m_bHoldSends = hold;
    if (hold) m_ulHeldSinceMs = RpcClockMs();
    else if (!m_bSocketFull) SendRoutine(false);
}

void CRpcChannel::Pump() { PumpPolled(POLLIN); }

void CRpcChannel::PumpPolled(short revents) {
    // A pump runs when the socket may have room, so sending is retried, and frames queued after it
    // may ask for the I/O thread again.
    m_bSocketFull = false;
    m_bIoRequested = false;
    // Example: frames held since 10 ms and pumped at 12 ms have waited 2 > 1 ms and are sent
    // though the hold is still on.
    SendRoutine(m_bHoldSends && RpcClockMs() - m_ulHeldSinceMs > RPC_SEND_HOLD_MS);
    // Only fresh readability lifts the drained mark; without it a drained socket is not read
    // again.
    if (RpcPolledReadable(revents)) m_bDrained = false;
    ReceiveRoutine();
}

void CRpcChannel::SendRoutine(bool evenHeld) {
    while (!m_bClosed && !m_sendQueue.empty() && (evenHeld || !HeldBack())) {
        SendEntry& head = m_sendQueue.front();
        const std::uint8_t* data = head.buffer->Storage() + head.ulCursor;
        // A head with less than a chunk left shares its send with the frames behind it: 300 bytes
        // of head and a 1 000-byte frame leave in one 1 300-byte send.
        std::uint32_t offer = std::min(RPC_MAX_SEND_CHUNK, head.ulRemaining);
        if (offer < RPC_MAX_SEND_CHUNK && m_sendQueue.size() > 1) {
            if (const std::uint32_t gathered = Gather()) {
                data = m_gather.get();
                offer = gathered;
            }
        }
        const ssize_t sent = RpcSocketSend(m_socket.Fd(), data, offer);
        if (sent < 0) {
            if (errno == EINTR) continue;
            // A full socket is not an error: the frames wait, and WaitsForRoom has the I/O thread
            // watch for POLLOUT.
            if (WouldBlock(errno) || errno == ENOBUFS) {
                m_bSocketFull = true;
                return;
            }
            Close(true);
            return;
        }
        if (sent == 0) return;  // nothing taken: try again at the next pump
        Advance(static_cast<std::uint32_t>(sent));
    }
}

std::uint32_t CRpcChannel::Gather() {
    if (!m_gather) {
        m_gather.reset(static_cast<std::uint8_t*>(RpcAlloc(RPC_MAX_SEND_CHUNK)));
        if (!m_gather) return 0;  // the head frame alone, then
    }
    std::uint32_t filled = 0;
    // Copying starts with the head itself and removes nothing, so a partial send is settled by
    // Advance walking the entries in the same order.
    for (const SendEntry& entry : m_sendQueue) {
        const std::uint32_t take = std::min(RPC_MAX_SEND_CHUNK - filled, entry.ulRemaining);
        std::memcpy(m_gather.get() + filled, entry.buffer->Storage() + entry.ulCursor, take);
        filled += take;
        if (filled == RPC_MAX_SEND_CHUNK) break;
    }
    return filled;
}

void CRpcChannel::Advance(std::uint32_t sent) {
    m_ulPendingBytes -= sent;
    // Example: 1 300 bytes taken from entries with 300 and 1 000 left pop both; 1 000 taken would
    // pop the first and leave 300 of the second.
    while (sent > 0) {
        SendEntry& head = m_sendQueue.front();
        const std::uint32_t taken = std::min(sent, head.ulRemaining);
        head.ulCursor += taken;
        head.ulRemaining -= taken;
        sent -= taken;
        if (head.ulRemaining == 0) m_sendQueue.pop_front();
    }
}

void CRpcChannel::ReceiveRoutine() {
    while (!m_bClosed && !m_bReceivePaused) {
        if (m_ulStagePos == m_ulStageEnd) {
            // Drained means the last read filled less than the stage, so the socket is left alone
            // until a pump reports it readable.
            if (m_bDrained) return;
            if (!m_stage) {
                m_stage.reset(static_cast<std::uint8_t*>(RpcAlloc(kStageSize)));
                if (!m_stage) return;  // try again at the next pump
            }
            const ssize_t got = ::recv(m_socket.Fd(), m_stage.get(), kStageSize, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && WouldBlock(errno)) {
                m_bDrained = true;
                return;
            }
            if (got <= 0) {
                Close(true);
                return;
            }
            m_bDrained = static_cast<std::uint32_t>(got) < kStageSize;
            m_ulStagePos = 0;
            m_ulStageEnd = static_cast<std::uint32_t>(got);
        }
        if (!ConsumeStaged()) return;
    }
}

void CRpcChannel::ReceiveBytes(const std::uint8_t* data, std::size_t size) {
    // Bytes still staged from the socket come first.
    if (m_bClosed || m_bReceivePaused || m_ulStagePos != m_ulStageEnd) return;
    std::uint32_t position = 0;
    const auto end = static_cast<std::uint32_t>(std::min<std::size_t>(size, UINT32_MAX));
    Consume(data, position, end);
}

bool CRpcChannel::ConsumeStaged() { return Consume(m_stage.get(), m_ulStagePos, m_ulStageEnd); }

bool CRpcChannel::Consume(const std::uint8_t* bytes, std::uint32_t& position, std::uint32_t end) {
    while (position < end) {
        // A new frame starts with an empty payload, its storage just the header room that the
        // header is read into.
        if (!m_rxFrame) {
            m_rxFrame = CRpcBuffer::Create(0, true);
            if (!m_rxFrame) {
                Close(true);
                return false;
            }
            m_ulRxCursor = 0;
            m_ulRxMissing = RPC_FRAME_HEADER_SIZE;
            m_bRxHeaderComplete = false;
        }
        const std::uint32_t take = std::min(m_ulRxMissing, end - position);
        // Payload bytes already in are the announced length minus the missing count; room is made
        // for them plus this piece before the copy.
        if (m_bRxHeaderComplete && !MakeRoom(m_ulRxLength - m_ulRxMissing + take)) return false;
        std::memcpy(m_rxFrame->Storage() + m_ulRxCursor, bytes + position, take);
        position += take;
        m_ulRxCursor += take;
        m_ulRxMissing -= take;
        if (m_ulRxMissing > 0) return true;
        // CompleteHeader sets the missing count to the payload length; a length of zero falls
        // through to dispatch an empty frame.
        if (!m_bRxHeaderComplete && !CompleteHeader()) return false;
        if (m_ulRxMissing > 0) continue;

        // Moving the frame out lets the next pass start a new one, while the local reference keeps
        // it alive through dispatch.
        RpcPtr<CRpcBuffer> frame = std::move(m_rxFrame);
        m_bReceivedSinceQueued = true;
        DispatchFrame(frame.Get());
        // The handler may close or pause the channel; on a pause the unused bytes stay staged for
        // a later pump.
        if (m_bClosed) return false;
        if (m_bReceivePaused) return true;
    }
    return true;
}

bool CRpcChannel::CompleteHeader() {
    const std::uint32_t tag = RpcLoad32(m_rxFrame->Storage());
    const std::uint32_t length = RpcLoad32(m_rxFrame->Storage() + 4);
    // An oversized frame would make us allocate on the peer's word, and an empty
    // data frame is something no sender produces: both end the connection.
    if (length > RPC_MAX_FRAME_LENGTH || (tag == FRAME_DATA && length == 0) ||
        !m_rxFrame->Resize(std::min(length, kFirstFrameBlock))) {
        m_rxFrame.Reset();
        Close(true);
        return false;
    }
    RpcStore32(m_rxFrame->Storage(), tag);
    RpcStore32(m_rxFrame->Storage() + 4, length);
    // The announced length is kept while the payload starts at most 64 KiB: a header announcing 1
    // 000 000 bytes gets 65 536 first.
    m_ulRxLength = length;
    m_ulRxMissing = length;
    m_bRxHeaderComplete = true;
    return true;
}

// Example: with 65 536 payload bytes, needing 65 600 of an announced 1 000 000 grows to min(1 000
// 000, max(65 600, 131 072)) = 131 072.
bool CRpcChannel::MakeRoom(std::uint32_t payloadBytes) {
    const std::uint32_t have = m_rxFrame->PayloadLength();
    if (payloadBytes <= have) return true;
    // Doubling keeps the copies of a large frame to about its own size.
    const std::uint32_t grown = std::min(m_ulRxLength, std::max(payloadBytes, have * 2));
    if (m_rxFrame->Resize(grown)) return true;
    m_rxFrame.Reset();
    Close(true);
    return false;
}

void CRpcChannel::DispatchFrame(CRpcBuffer* frame) {
    switch (RpcLoad32(frame->Storage())) {
    case FRAME_DATA:
        if (m_handlers.pfnDataReceived) m_handlers.pfnDataReceived(this, frame, m_handlers.pvDataUser);
        break;
    case FRAME_PING:
        // Echoed with the length it came with, so that the stream stays in step
        // whatever the peer chose to send.
        RpcStore32(frame->Storage(), FRAME_PONG);
        // The received buffer itself is queued; its entry's reference keeps it alive after Consume
        // lets go of it.
        Queue(frame);
        // Not held: the peer measures how long it took.
        if (!m_bSocketFull) SendRoutine(true);
        break;
    case FRAME_PONG:
        if (m_handlers.pfnPongReceived && frame->PayloadLength() >= 4) {
            // Half the round trip, in unsigned ms so a wrapped clock still subtracts right:
            // stamped at 1 000 and back at 1 030 gives 15.
            const std::uint32_t latency = (RpcClockMs() - RpcLoad32(frame->Payload())) >> 1;
            m_handlers.pfnPongReceived(this, latency, m_handlers.pvPongUser);
        }
        break;
    default:
        break;
    }
}

RpcResult CRpcChannel::PeerInfo(CRpcPeerInfo* info) const {
    if (!info) return RPC_E_INVALIDARG;
    info->pChannel = const_cast<CRpcChannel*>(this);
    std::memset(info->szAddress, 0, sizeof info->szAddress);
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    if (m_socket.IsValid() && ::getpeername(m_socket.Fd(), reinterpret_cast<sockaddr*>(&peer), &size) == 0) {
        const auto* b = reinterpret_cast<const std::uint8_t*>(&peer.sin_addr.s_addr);
        std::snprintf(info->szAddress, sizeof info->szAddress, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    }
    return RPC_S_CHANNEL_OK;
}

void CRpcChannel::Close(bool notify) {
    // Returns early only once closed with the socket gone; the handler runs once, for an open
    // channel, before the socket closes.
    if (m_bClosed && !m_socket.IsValid()) return;
    const bool wasOpen = !m_bClosed;
    m_bClosed = true;
    if (notify && wasOpen && m_handlers.pfnClosed) m_handlers.pfnClosed(this, m_handlers.pvClosedUser);
    m_socket.Close();
    m_rxFrame.Reset();
    m_sendQueue.clear();
    m_ulPendingBytes = 0;
    m_ulStagePos = m_ulStageEnd = 0;
}

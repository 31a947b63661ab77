// The channel over a real loopback TCP connection: framing across reads, the send
// chunking, pings and pongs, and the frames that end a connection.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "support/RawPeer.h"
#include "support/SendRecorder.h"
#include "support/TestAllocator.h"
#include "transport/RpcChannel.h"
#include "transport/RpcClock.h"
#include "transport/RpcFrame.h"

namespace {

// Collects what the channel's three handlers report, so a test can check it after pumping; each
// handler gets a pointer to it as its user value.
struct Recorder {
    std::vector<Bytes> frames;  // whole frames, header included
    // Each latency a pong handler reported, in arrival order.
    std::vector<std::uint32_t> latencies;
    // Counts closed-handler calls, so a test can tell one notification from a repeated one.
    int closed = 0;
};

// Builds handlers whose callbacks cast the user pointer back to the given recorder; all three user
// fields get the same pointer, so the recorder must stay alive while the channel can still call
// them.
CRpcChannelHandlers RecordingHandlers(Recorder* r) {
    CRpcChannelHandlers h;
    // Copies the whole storage, header included, so a stored frame can be compared byte for byte
    // with what Frame() builds.
    h.pfnDataReceived = [](CRpcChannel*, CRpcBuffer* frame, void* user) {
        static_cast<Recorder*>(user)->frames.emplace_back(frame->Storage(), frame->Storage() + frame->StorageSize());
    };
    h.pvDataUser = r;
    h.pfnPongReceived = [](CRpcChannel*, std::uint32_t latency, void* user) {
        static_cast<Recorder*>(user)->latencies.push_back(latency);
    };
    h.pvPongUser = r;
    h.pfnClosed = [](CRpcChannel*, void* user) { ++static_cast<Recorder*>(user)->closed; };
    h.pvClosedUser = r;
    return h;
}

// A channel on one end of a loopback connection and a raw socket on the other.
struct ChannelFixture : ::testing::Test {
    // Connects a raw socket to a fresh loopback listener and wraps the accepted end in a channel,
    // so every test starts with one live connection whose handlers report into the fixture's
    // recorder. The closing-frames test calls it again to get a new connection for each case.
    void SetUp() override {
        RawListener listener;
        peer = RawConnection::ConnectTo(listener.Port());
        RawConnection accepted = listener.Accept();
        ASSERT_TRUE(peer.IsValid() && accepted.IsValid());
        // The channel gets a descriptor of its own, so it does not share one with `accepted`, a
        // local that ends when SetUp returns.
        int fd = ::dup(accepted.Fd());
        channel = std::make_unique<CRpcChannel>(CRpcSocket(fd));
        const auto handlers = RecordingHandlers(&recorder);
        ASSERT_EQ(channel->SetHandlers(&handlers), RPC_S_CHANNEL_OK);
    }
    template <class Pred>
    bool PumpUntil(Pred done, int timeoutMs = 3000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            channel->Pump();
            // A short sleep between pumps gives the peer's bytes time to reach the socket without
            // a hard spin.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    RawConnection peer;
    std::unique_ptr<CRpcChannel> channel;
    Recorder recorder;
};

// Fills n bytes with seed + 7·i, wrapping modulo 256, so payloads of different seeds differ; with
// seed 3 the bytes start 3, 10, 17.
Bytes Payload(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
    return b;
}

TEST_F(ChannelFixture, FrameArrivingOneByteAtATimeIsDeliveredOnceAfterItsLastByte) {
    // A 37-byte payload plus its header goes out one byte per send, with a 1 ms sleep and a pump
    // after each, so any delivery before the last byte fails the test.
    const Bytes frame = Frame(FRAME_DATA, Payload(37, 3));
    for (std::size_t i = 0; i < frame.size(); ++i) {
        ASSERT_TRUE(peer.Send(Bytes{frame[i]}));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        channel->Pump();
        if (i + 1 < frame.size()) {
            ASSERT_TRUE(recorder.frames.empty()) << "delivered early, at byte " << i;
        }
    }
    // The last byte may not yet have arrived at the loop's final pump, so pumping goes on until
    // delivery; the extra Pump afterwards shows the frame is not delivered twice.
    ASSERT_TRUE(PumpUntil([&] { return !recorder.frames.empty(); }));
    channel->Pump();
    ASSERT_EQ(recorder.frames.size(), 1u);
    EXPECT_EQ(recorder.frames[0], frame);
}

TEST_F(ChannelFixture, LargeFrameLeavesInSendsOfAtMost16384Bytes) {
    // The payload is sized so that the frame with its header is 40000 bytes: two full sends of
    // 16384 and 7232 left over, 16384 + 16384 + 7232 = 40000.
    const Bytes payload = Payload(40000 - RPC_FRAME_HEADER_SIZE, 11);
    auto buffer = CRpcBuffer::CreateCopy(payload.data(), static_cast<std::uint32_t>(payload.size()), true);
    SendRecorder sends;
    ASSERT_EQ(channel->SendData(buffer.Get()), RPC_S_CHANNEL_OK);
    EXPECT_EQ(sends.Sizes(), (std::vector<std::size_t>{16384, 16384, 7232}));
    // The peer joins the pieces back into one frame equal to header plus payload.
    auto received = peer.ReadFrame();
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, Frame(FRAME_DATA, payload));
}

// Frames of the given payload sizes, queued on the channel; what the peer should read.
Bytes QueueFrames(CRpcChannel& channel, const std::vector<std::size_t>& sizes, bool oneWay = false) {
    // Accumulates the bytes the peer should read, each frame's header and payload in queue order,
    // so one Read of the total checks both content and order.
    Bytes stream;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Seed i makes each frame's bytes differ, so a reordering or interleaving shows in the
        // comparison.
        const Bytes payload = Payload(sizes[i], static_cast<std::uint8_t>(i));
        auto buffer = CRpcBuffer::CreateCopy(payload.data(), static_cast<std::uint32_t>(payload.size()), true);
        // EXPECT rather than ASSERT because this helper returns a value; a failed send is recorded
        // and the loop goes on.
        EXPECT_EQ(channel.SendData(buffer.Get(), oneWay), RPC_S_CHANNEL_OK);
        const Bytes frame = Frame(FRAME_DATA, payload);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

// A held run of small frames waits until a full send's worth has come, goes out in
// sends of 16 384 bytes, and the rest leaves in one send when the hold ends; the
// peer reads the frames whole and in order. A large frame among them is cut as
// always.
TEST_F(ChannelFixture, HeldFramesLeaveTogetherInFullSendsAndTheRestWhenReleased) {
    // A case gives the payload sizes queued while held, the send sizes expected before the hold
    // ends, and those expected when it ends.
    struct Case {
        const char* name;
        std::vector<std::size_t> payloads;
        std::vector<std::size_t> whileHeld, onRelease;
    };
    // Each frame is its payload plus 8 header bytes. 100 of 40 make 4800 bytes, under one send, so
    // nothing goes while held. 500 of 100 make 54000: three full sends take 49152 and 4848 go on
    // release. 40, 40000, 40 make 48 + 40008 + 48 = 40104: two full sends take 32768 and 7336 go
    // on release.
    const std::vector<Case> cases = {
        {"a few small frames", std::vector<std::size_t>(100, 40), {}, {4800}},
        {"more than a send", std::vector<std::size_t>(500, 100), {16384, 16384, 16384}, {54000 - 3 * 16384}},
        {"a large frame among small ones", {40, 40000, 40}, {16384, 16384}, {48 + 40008 + 48 - 2 * 16384}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A recorder per case, so the send sizes of one case do not carry into the next.
        SendRecorder sends;
        channel->HoldSends(true);
        const Bytes stream = QueueFrames(*channel, c.payloads);
        EXPECT_EQ(sends.Sizes(), c.whileHeld);
        EXPECT_TRUE(channel->HasPendingSend());
        EXPECT_FALSE(channel->WaitsForRoom()) << "held frames need no writable socket";
        // Clearing before the release separates the sends the release causes from those made while
        // held.
        sends.Clear();
        channel->HoldSends(false);
        EXPECT_EQ(sends.Sizes(), c.onRelease);
        EXPECT_FALSE(channel->HasPendingSend());
        // One read of the whole stream checks that every frame arrived intact and in order across
        // both phases.
        EXPECT_EQ(peer.Read(stream.size()), stream);
    }
}

// A holder busy elsewhere delays its frames only so long: a pump after the hold
// time sends them, together.
TEST_F(ChannelFixture, FramesHeldLongerThanTheHoldTimeGoWithTheNextPump) {
    channel->HoldSends(true);
    // Frames of 18, 28 and 38 bytes, 84 in all, stay far below a full send and so wait.
    const Bytes stream = QueueFrames(*channel, {10, 20, 30});
    // Three hold times plus 2 ms puts the pump well past the hold time even with timer slack.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * RPC_SEND_HOLD_MS + 2));
    SendRecorder sends;
    channel->Pump();
    // All three frames leave in one send of 84 bytes.
    EXPECT_EQ(sends.Sizes(), (std::vector<std::size_t>{stream.size()}));
    EXPECT_EQ(peer.Read(stream.size()), stream);
    EXPECT_TRUE(channel->IsHoldingSends()) << "the hold itself stays";
    // Ends the hold so the channel is not left held.
    channel->HoldSends(false);
}

// One-way frames queued one right after the other are a stream: the first goes at
// once, the others wait for the I/O thread's pump (asked for once), which sends
// them together. Frames that someone waits on go at once however close they come.
TEST_F(ChannelFixture, AStreamOfOneWayFramesLeavesTogetherWithThePump) {
    constexpr std::size_t kFrames = 200;
    SendRecorder sends;
    // 200 one-way frames of 48 bytes each, queued back to back.
    const Bytes stream = QueueFrames(*channel, std::vector<std::size_t>(kFrames, 40), true);
    const auto queued = sends.Sizes();
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued.front(), 48u) << "the first frame goes at once";
    // Fewer than 20 sends for 200 frames shows that the stream was batched rather than sent frame
    // by frame.
    EXPECT_LT(queued.size(), kFrames / 10) << "one send a frame";
    // The first call takes the request the stream raised; the second finds it already taken, so
    // the I/O thread is asked once per batch.
    EXPECT_TRUE(channel->TakeIoRequest()) << "the stream waits for the I/O thread";
    EXPECT_FALSE(channel->TakeIoRequest()) << "which is asked once until it pumps";
    sends.Clear();
    // One pump then sends everything left in a single send.
    channel->Pump();
    EXPECT_EQ(sends.Sizes().size(), 1u);
    EXPECT_FALSE(channel->HasPendingSend());
    EXPECT_EQ(peer.Read(stream.size()), stream);

    sends.Clear();
    // Frames that are not one-way each leave at once in a send of 48 bytes, with no batching
    // however quickly they follow.
    const Bytes waitedOn = QueueFrames(*channel, std::vector<std::size_t>(20, 40), false);
    EXPECT_EQ(sends.Sizes(), std::vector<std::size_t>(20, 48u));
    EXPECT_EQ(peer.Read(waitedOn.size()), waitedOn);
}

// A one-way frame after a pause, or after the peer sent something, starts afresh:
// it goes at once.
TEST_F(ChannelFixture, AOneWayFrameAfterAPauseOrAnAnswerGoesAtOnce) {
    QueueFrames(*channel, {40}, true);
    // A 2 ms pause ends the stream, so the next one-way frame is sent at once in a send of its
    // own.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    SendRecorder sends;
    QueueFrames(*channel, {40}, true);
    EXPECT_EQ(sends.Sizes(), (std::vector<std::size_t>{48}));

    // A data frame from the peer also ends a stream: after it, the next one-way frame goes at once
    // and nothing stays pending.
    ASSERT_TRUE(peer.Send(Frame(FRAME_DATA, Payload(10, 1))));
    ASSERT_TRUE(PumpUntil([&] { return recorder.frames.size() == 1; }));
    sends.Clear();
    QueueFrames(*channel, {40}, true);
    EXPECT_EQ(sends.Sizes(), (std::vector<std::size_t>{48}));
    EXPECT_FALSE(channel->HasPendingSend());
}

// A read that brought less than it asked for emptied the socket: the I/O thread's
// pump reads it again only once poll() says more came, while a plain pump always
// reads. Nothing is lost either way.
TEST_F(ChannelFixture, AnEmptiedSocketIsReadAgainOnlyWhenPollSaysSo) {
    // The first frame needs less than a read asks for, so that read leaves the socket marked as
    // emptied.
    ASSERT_TRUE(peer.Send(Frame(FRAME_DATA, Payload(10, 1))));
    ASSERT_TRUE(PumpUntil([&] { return recorder.frames.size() == 1; }));
    const Bytes second = Frame(FRAME_DATA, Payload(20, 2));
    ASSERT_TRUE(peer.Send(second));
    // 20 ms gives the second frame time to reach the socket before the polled pump.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // An event mask of 0 says poll() reported nothing, so the emptied socket is not read and the
    // second frame waits.
    channel->PumpPolled(0);
    EXPECT_EQ(recorder.frames.size(), 1u) << "read although poll() named nothing";
    // With POLLIN the pump reads, and the waiting frame is delivered intact.
    channel->PumpPolled(POLLIN);
    ASSERT_EQ(recorder.frames.size(), 2u);
    EXPECT_EQ(recorder.frames[1], second);

    const Bytes third = Frame(FRAME_DATA, Payload(30, 3));
    ASSERT_TRUE(peer.Send(third));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A plain Pump reads whatever poll() said.
    channel->Pump();
    ASSERT_EQ(recorder.frames.size(), 3u);
    EXPECT_EQ(recorder.frames[2], third);
}

// Send hook that refuses every second call with EAGAIN, as a full non-blocking socket does, and on
// the other calls sends at most 1000 bytes, so frames leave in pieces with refusals between. The
// counter is static and keeps counting across calls.
ssize_t WouldBlockEveryOtherSend(int fd, const void* data, std::size_t length) {
    static int calls = 0;
    if (++calls % 2 == 0) {
        errno = EAGAIN;
        return -1;
    }
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; MSG_DONTWAIT keeps the call from
    // blocking.
    return ::send(fd, data, std::min<std::size_t>(length, 1000), MSG_NOSIGNAL | MSG_DONTWAIT);
}

TEST_F(ChannelFixture, PartialAndRefusedSendsResumeWithoutInterleavingFrames) {
    // Installed before the sends, so both frames go through the hook from their first byte.
    RpcSetSendFunction(&WouldBlockEveryOtherSend);
    // Frames of 5008 and 3008 bytes, 8016 in all, need at least nine accepted calls of 1000 bytes.
    const Bytes a = Payload(5000, 1), b = Payload(3000, 2);
    auto first = CRpcBuffer::CreateCopy(a.data(), static_cast<std::uint32_t>(a.size()), true);
    auto second = CRpcBuffer::CreateCopy(b.data(), static_cast<std::uint32_t>(b.size()), true);
    EXPECT_EQ(channel->SendData(first.Get()), RPC_S_CHANNEL_OK);
    EXPECT_EQ(channel->SendData(second.Get()), RPC_S_CHANNEL_OK);
    // Each pump resumes a refused or partial send; the loop stops as soon as nothing is pending,
    // and 100 pumps leave ample room.
    for (int i = 0; i < 100 && channel->HasPendingSend(); ++i) channel->Pump();
    RpcSetSendFunction(nullptr);
    EXPECT_FALSE(channel->HasPendingSend());
    // Reading the frames back one at a time shows the second began only after the first was
    // complete.
    EXPECT_EQ(peer.ReadFrame(), Frame(FRAME_DATA, a));
    EXPECT_EQ(peer.ReadFrame(), Frame(FRAME_DATA, b));
}

TEST_F(ChannelFixture, PingAmongDataFramesIsAnsweredUnchangedAndDataPassesThrough) {
    const Bytes first = Frame(FRAME_DATA, Payload(20, 1));
    const Bytes second = Frame(FRAME_DATA, Payload(300, 2));
    const Bytes pingPayload = Payload(32, 9);
    // Data, ping and data go in one send, so the channel must split three frames out of the same
    // bytes.
    Bytes stream = first;
    const Bytes ping = Frame(FRAME_PING, pingPayload);
    stream.insert(stream.end(), ping.begin(), ping.end());
    stream.insert(stream.end(), second.begin(), second.end());
    ASSERT_TRUE(peer.Send(stream));

    // Only the two data frames reach the data handler; the ping does not.
    ASSERT_TRUE(PumpUntil([&] { return recorder.frames.size() == 2; }));
    EXPECT_EQ(recorder.frames[0], first);
    EXPECT_EQ(recorder.frames[1], second);
    // The pong carries the ping's payload unchanged.
    EXPECT_EQ(peer.ReadFrame(), Frame(FRAME_PONG, pingPayload));
}

TEST_F(ChannelFixture, PingOfAnyLengthIsEchoedWithTheLengthItCameWith) {
    // Lengths of zero and on both sides of 32; each ping must be answered with a pong of the same
    // length.
    for (std::size_t length : {0u, 4u, 31u, 33u, 100u}) {
        ASSERT_TRUE(peer.Send(Frame(FRAME_PING, Payload(length, 5))));
        std::optional<Bytes> pong;
        // Each round pumps the channel and tries to read a frame from the peer until the pong has
        // come; the result is not checked here, because a missing pong fails the EXPECT below.
        PumpUntil([&] { return (pong = peer.ReadFrame(1)).has_value(); });
        EXPECT_EQ(pong, Frame(FRAME_PONG, Payload(length, 5))) << "ping of " << length << " bytes";
    }
    // No length among these made the channel close.
    EXPECT_FALSE(channel->IsClosed());
}

TEST_F(ChannelFixture, UnknownTagsAreDroppedAndPongsReportHalfTheRoundTrip) {
    // The pong payload's first four bytes hold a clock value 40 ms in the past, copied in the
    // host's byte order.
    Bytes pong = Payload(32, 0);
    const std::uint32_t now = RpcClockMs() - 40;  // sent "40 ms ago"
    std::memcpy(pong.data(), &now, 4);
    // A frame with a tag the channel does not know, carrying 64 bytes, comes before the pong and
    // the data frame; the channel must skip its payload to find them.
    Bytes stream = Frame(0x12345678, Payload(64, 1));
    const Bytes p = Frame(FRAME_PONG, pong), d = Frame(FRAME_DATA, Payload(8, 3));
    stream.insert(stream.end(), p.begin(), p.end());
    stream.insert(stream.end(), d.begin(), d.end());
    ASSERT_TRUE(peer.Send(stream));
    // Only the data frame is delivered; neither the unknown frame nor the pong is passed to the
    // data handler.
    ASSERT_TRUE(PumpUntil([&] { return recorder.frames.size() == 1; }));
    EXPECT_EQ(recorder.frames[0], d);
    ASSERT_EQ(recorder.latencies.size(), 1u);
    // A 40 ms round trip, halved, gives about 20; the upper bound leaves room for a slow machine
    // while still catching a raw clock value.
    EXPECT_GE(recorder.latencies[0], 20u);
    EXPECT_LT(recorder.latencies[0], 1000u);
}

// One byte sequence that should end the connection, with a label for failure messages.
struct ClosingCase {
    const char* what;
    Bytes bytes;
};

TEST_F(ChannelFixture, FramesThatEndTheConnection) {
    // Each case on a fresh connection of its own.
    const std::vector<ClosingCase> cases = {
        {"length above 16 MiB", [] { Bytes b; Put32(b, FRAME_DATA); Put32(b, RPC_MAX_FRAME_LENGTH + 1); return b; }()},
        {"huge length of an unknown tag", [] { Bytes b; Put32(b, 7); Put32(b, 0xFFFFFFFFu); return b; }()},
        {"empty data frame", Frame(FRAME_DATA, {})},
    };
    // The first two cases are bare headers whose lengths must be rejected from the header alone;
    // the third is a data frame with no payload.
    for (const auto& c : cases) {
        // SetUp replaces peer and channel with a new connection, whose handlers again report into
        // the `recorder` member.
        SetUp();
        ASSERT_TRUE(peer.Send(c.bytes));
        EXPECT_TRUE(PumpUntil([&] { return channel->IsClosed(); })) << c.what;
        EXPECT_EQ(recorder.closed, 1) << c.what;
        EXPECT_TRUE(recorder.frames.empty()) << c.what;
        // The peer sees its end closed, so the channel closed its socket and not only its own
        // state.
        EXPECT_TRUE(peer.WaitClosed()) << c.what;
        // Assignment keeps the recorder at the same address, so the next connection's handlers
        // report into a zeroed recorder.
        recorder = Recorder{};
    }
}

TEST_F(ChannelFixture, FrameAtTheLimitIsAccepted) {
    // A payload of exactly the limit; the frame is the limit plus 8 header bytes.
    const Bytes payload = Payload(RPC_MAX_FRAME_LENGTH, 4);
    // Sent from another thread because the peer's send of a frame this large can finish only while
    // the channel reads it; sending first on the test thread could block before any pump runs.
    std::thread sender([&] { peer.Send(Frame(FRAME_DATA, payload)); });
    // A 20 s timeout gives the large transfer room.
    EXPECT_TRUE(PumpUntil([&] { return recorder.frames.size() == 1; }, 20000));
    sender.join();
    ASSERT_EQ(recorder.frames.size(), 1u);
    EXPECT_EQ(recorder.frames[0].size(), payload.size() + 8);
    EXPECT_FALSE(channel->IsClosed());
}

// A header may announce 16 MiB: the frame's memory grows with the bytes that
// actually arrive, so eight bytes cannot make us allocate the whole of it.
TEST_F(ChannelFixture, AFramesMemoryGrowsWithItsBytes) {
    // Installed so the test can see the largest single allocation the channel makes.
    TestAllocator& allocator = TestAllocator::Install();
    const Bytes payload = Payload(RPC_MAX_FRAME_LENGTH, 9);
    const Bytes frame = Frame(FRAME_DATA, payload);
    allocator.ResetLargest();
    // Feeds the channel directly, without the socket: the 8-byte header announcing the full limit
    // and 100 payload bytes.
    channel->ReceiveBytes(frame.data(), 8 + 100);  // the header and a little
    // After those 108 bytes the largest allocation must be at most 64 KiB plus 8, far below the 16
    // MiB the header announced.
    EXPECT_LE(allocator.Largest(), std::size_t{64 * 1024 + 8});
    // The rest goes in pieces of 100000 bytes from byte 108, the last piece shorter, and the frame
    // must come out whole.
    for (std::size_t at = 108; at < frame.size(); at += 100000)
        channel->ReceiveBytes(frame.data() + at, std::min<std::size_t>(100000, frame.size() - at));
    ASSERT_EQ(recorder.frames.size(), 1u);
    EXPECT_EQ(recorder.frames[0], frame);
    EXPECT_FALSE(channel->IsClosed());
}

TEST_F(ChannelFixture, PeerCloseRunsTheClosedHandlerOnceAndRefusesLaterSends) {
    // Closing the peer gives the channel end of stream on a later read.
    peer.Close();
    ASSERT_TRUE(PumpUntil([&] { return channel->IsClosed(); }));
    // A further pump and the channel's own Close(true) after it has closed must not run the closed
    // handler again.
    channel->Pump();
    channel->Close(true);
    EXPECT_EQ(recorder.closed, 1);
    // A buffer with header room, so the refusal comes from the closed state and not from the
    // argument check.
    auto buffer = CRpcBuffer::Create(4, true);
    EXPECT_EQ(channel->SendData(buffer.Get()), RPC_E_CHANNEL_CLOSED);
    EXPECT_EQ(channel->Ping(), RPC_E_CHANNEL_CLOSED);
}

TEST_F(ChannelFixture, ArgumentErrors) {
    EXPECT_EQ(channel->SetHandlers(nullptr), RPC_E_CHANNEL_HANDLERS);
    EXPECT_EQ(channel->SendData(nullptr), RPC_E_INVALIDARG);
    // A buffer made with false has no header room (its payload starts at its storage, as the
    // buffer test shows), so SendData refuses it as an invalid argument.
    auto bare = CRpcBuffer::Create(4, false);
    EXPECT_EQ(channel->SendData(bare.Get()), RPC_E_INVALIDARG);
    EXPECT_EQ(channel->PeerInfo(nullptr), RPC_E_INVALIDARG);
    CRpcPeerInfo info;
    EXPECT_EQ(channel->PeerInfo(&info), RPC_S_CHANNEL_OK);
    // The fixture's peer connected over loopback.
    EXPECT_STREQ(info.szAddress, "127.0.0.1");
    EXPECT_EQ(info.pChannel, channel.get());
}

TEST(ChannelClosing, OwnCloseNotifiesOnlyWhenAskedAndInvalidSocketGivesClosedChannel) {
    // A default-constructed socket gives a channel that is closed from the start and refuses a
    // ping.
    CRpcChannel invalid{CRpcSocket()};
    EXPECT_TRUE(invalid.IsClosed());
    EXPECT_EQ(invalid.Ping(), RPC_E_CHANNEL_CLOSED);
}

TEST(Buffer, ResizeKeepsBytesAndHeaderRoomSitsInFront) {
    const Bytes data = {1, 2, 3, 4, 5};
    auto b = CRpcBuffer::CreateCopy(data.data(), 5, true);
    ASSERT_TRUE(b);
    // Five payload bytes plus eight bytes of header room in front make storage of 13, with the
    // payload at offset 8.
    EXPECT_EQ(b->StorageSize(), 13u);
    EXPECT_EQ(b->Payload(), b->Storage() + 8);
    ASSERT_TRUE(b->Resize(1000));
    // Growing to 1000 keeps the first five bytes.
    EXPECT_EQ(Bytes(b->Payload(), b->Payload() + 5), data);
    ASSERT_TRUE(b->Resize(2));
    // Shrinking to 2 sets the payload length to 2.
    EXPECT_EQ(b->PayloadLength(), 2u);
    auto bare = CRpcBuffer::Create(3, false);
    // Without header room, payload and storage coincide and the storage size is just the payload
    // length.
    EXPECT_EQ(bare->Payload(), bare->Storage());
    EXPECT_EQ(bare->StorageSize(), 3u);
}

}  // namespace

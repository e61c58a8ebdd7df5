/*
 * Tests NetworkChannelHelper on a real channel connected to a local peer, from raw bytes on the
 * socket up to the events raised. The fixture creates the channel, subscribes to the network
 * events and records what arrives; each test then drives frames by hand, since received data and
 * events move only when Frame runs. Tests that wait for the network use RunUntil, while those
 * whose result needs no reply run a fixed number of frames. Expected frames are often written out
 * as bytes: three length bytes, a flag, a two-byte id, then the body, with the length covering id
 * and body.
 */
#include "game/network/network_channel_helper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "framework/network/network_channel_manager.h"
#include "game/network/event_helper.h"
#include "game/network/msg_def.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "tests/support/log_capture.h"
#include "tests/support/network/test_peer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

class ChannelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        channel =
            channels.CreateNetworkChannel("main", std::make_unique<NetworkChannelHelper>(events));
        // A failed assertion in SetUp keeps the test body from running, so tests can use the
        // channel without checking it.
        ASSERT_NE(channel, nullptr);
        // The downcast holds because the channel was created with this very helper type just
        // above.
        helper = static_cast<NetworkChannelHelper*>(&channel->Helper());
        subscriber.Subscribe(
            framework::NetworkErrorEventArgs::EventId,
            [this](void*, const framework::GameEventArgs& e) {
                errors.push_back(static_cast<const framework::NetworkErrorEventArgs&>(e).errorCode);
            });
        subscriber.Subscribe(framework::NetworkClosedEventArgs::EventId,
                             [this](void*, const framework::GameEventArgs&) { ++closed; });
        subscriber.Subscribe(framework::NetworkConnectedEventArgs::EventId,
                             [this](void*, const framework::GameEventArgs&) { ++connected; });
        NetworkChannelHelper::SetDisconnectNotice(
            [this](const std::string& key) { notices.push_back(key); });
    }

    // The notice is static and its lambda holds a pointer to this fixture, so it must be cleared
    // before the fixture goes away.
    void TearDown() override { NetworkChannelHelper::SetDisconnectNotice(nullptr); }

    // One client frame: channel update, then event delivery, as the frame loop orders them.
    void Frame(float realSeconds = 0.016f) {
        channels.Update(realSeconds, realSeconds);
        events.Update();
    }

    // Runs frames until the condition holds; the bound only keeps a broken build from hanging.
    bool RunUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // The condition is tested before a frame runs, so one that already holds costs no frame.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            Frame();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    void ConnectToPeer() {
        channel->Connect("127.0.0.1", peer.Port());
        peer.Accept();
        // Waits for the event and not just the channel's state, so the connected event has been
        // delivered by the time a test goes on.
        ASSERT_TRUE(RunUntil([this] { return connected > 0; }));
        ASSERT_TRUE(channel->Connected());
    }

    // Declared before the channels and the subscriber because both refer to it; members are
    // destroyed in reverse order, so the pool outlives them.
    framework::EventPool events;
    framework::NetworkChannelManager channels{events};
    EventHelper subscriber{events};
    framework::NetworkChannel* channel = nullptr;
    NetworkChannelHelper* helper = nullptr;
    TestPeer peer;
    std::vector<framework::NetworkErrorCode> errors;
    std::vector<std::string> notices;
    int closed = 0;
    int connected = 0;
};

TEST_F(ChannelFixture, InitializeRegistersOneHandlerPerMessageAndTheNetworkEvents) {
    EXPECT_EQ(MsgDef::Instance().MsgDict().size(), 96u);
    // Destroying the channel brings the count from 2 to 1, leaving just the fixture's own
    // subscription. The channel and helper pointers are not used after that.
    EXPECT_EQ(events.Count(framework::NetworkErrorEventArgs::EventId), 2u);  // helper and test
    channels.DestroyNetworkChannel("main");
    EXPECT_EQ(events.Count(framework::NetworkErrorEventArgs::EventId), 1u)
        << "Shutdown unsubscribes";
}

TEST_F(ChannelFixture, FramesTravelBothWays) {
    ConnectToPeer();

    ptm::MoveReq request;
    request.mutable_pos()->set_x(3.0f);
    request.set_stoped(true);
    // Sends a copy, which leaves the request at hand for building the expected bytes below.
    channel->Send(
        std::make_unique<ProtoPacket>(ptm::Cmd_MoveReq, std::make_shared<ptm::MoveReq>(request)));
    channel->Send(
        std::make_unique<ProtoPacket>(ptm::Cmd_DropBoomReq, std::make_shared<ptm::DropBoomReq>()));
    Frame();
    Bytes expected;
    PacketCodec::AppendFrame(ptm::Cmd_MoveReq, request, expected);
    EXPECT_EQ(peer.ReadFrame(), expected);
    // Written out by hand, unlike the frame above, which comes from the codec itself. An empty
    // body leaves a length of 2, just the id: 0x2760 is 10080.
    EXPECT_EQ(peer.ReadFrame(), (Bytes{0x02, 0x00, 0x00, 0x00, 0x60, 0x27}));

    std::vector<std::uint64_t> moved;
    subscriber.Subscribe(ptm::Cmd_MoveUpdate, [&](void* sender, const framework::GameEventArgs& e) {
        // Events for received messages name the helper as their sender.
        EXPECT_EQ(sender, helper);
        moved.push_back(EventHelper::GetUserData<ptm::MoveUpdate>(e)->entityid());
    });
    for (std::uint64_t id : {7u, 8u, 9u}) {
        ptm::MoveUpdate update;
        update.set_entityid(id);
        peer.Send(ptm::Cmd_MoveUpdate, update);
    }
    ASSERT_TRUE(RunUntil([&] { return moved.size() == 3; }));
    EXPECT_EQ(moved, (std::vector<std::uint64_t>{7, 8, 9})) << "arrival order";
    EXPECT_TRUE(errors.empty());
}

TEST_F(ChannelFixture, UnknownIdIsSkippedAndTheNextFrameDecodes) {
    LogCapture log;
    ConnectToPeer();
    int rankBoards = 0;
    subscriber.Subscribe(ptm::Cmd_RankBoardResp,
                         [&](void*, const framework::GameEventArgs&) { ++rankBoards; });

    // Length 5 is two id bytes and three body bytes. All of them must be consumed although the id
    // is unknown, or the next frame would be read from the wrong place.
    peer.Write({0x05, 0x00, 0x00, 0x00, 0x14, 0x29, 0xAA, 0xBB, 0xCC});  // id 10516
    peer.Send(ptm::Cmd_RankBoardResp, ptm::RankBoardResp());
    ASSERT_TRUE(RunUntil([&] { return rankBoards == 1; }));
    // One more frame, so that an event still queued is delivered before the log is checked.
    Frame();
    EXPECT_TRUE(log.Contains("error dont exist cmd 10516"));
    EXPECT_TRUE(log.Contains("error [OnNetworkCustomError] dont exist cmd 10516"));
    EXPECT_TRUE(channel->Connected());
    EXPECT_TRUE(errors.empty());
}

TEST_F(ChannelFixture, CorruptBodyRaisesTheErrorAndTheDisconnectNotice) {
    ConnectToPeer();
    // The frame is complete but its body is not: 0A opens field 1 as length-delimited, 7F claims
    // 127 bytes, and a single byte follows.
    peer.Write(
        {0x05, 0x00, 0x00, 0x00, 0x50, 0x27, 0x0A, 0x7F, 0x01});  // MoveUpdate, truncated pos
    ASSERT_TRUE(RunUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors.front(), framework::NetworkErrorCode::DeserializePacketError);
    EXPECT_EQ(notices, (std::vector<std::string>{"UIMsgBox.Disconnect"}));
    // A body that cannot be decoded ends the connection, unlike an unknown id, which is skipped.
    EXPECT_FALSE(channel->Connected());
}

// Whoever keeps the link takes a lost connection with its reason; the notice shows only when
// nothing takes it.
TEST_F(ChannelFixture, ALostConnectionGoesToItsKeeperBeforeTheNotice) {
    const struct {
        const char* what;
        bool closeByPeer;
        // Three states: a keeper that takes the loss, one that declines it, and no keeper set.
        std::optional<bool> keeperTakesIt;  // none: no keeper
        std::vector<std::string> notices;
        std::string reasonStart;
    } cases[] = {
        {"error, kept", false, true, {}, "DeserializePacketError: "},
        {"error, not taken", false, false, {"UIMsgBox.Disconnect"}, "DeserializePacketError: "},
        {"error, no keeper", false, std::nullopt, {"UIMsgBox.Disconnect"}, ""},
        {"closed, kept", true, true, {}, "closed by the server"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one channel and connect again each time, so the records are cleared
        // first. With connected still at 1, ConnectToPeer would not wait for the new connected
        // event.
        notices.clear();
        errors.clear();
        closed = 0;
        connected = 0;
        std::vector<std::string> reasons;
        if (c.keeperTakesIt) {
            // The answer is copied into the lambda, while the reasons are collected by reference
            // in this pass of the loop.
            helper->SetConnectionLost([&reasons, takes = *c.keeperTakesIt](const std::string& why) {
                reasons.push_back(why);
                return takes;
            });
        } else {
            // Removes the keeper left by the case before.
            helper->SetConnectionLost(nullptr);
        }
        ConnectToPeer();
        if (c.closeByPeer) {
            peer.Close();
            ASSERT_TRUE(RunUntil([&] { return closed == 1; }));
        } else {
            peer.Write({0x05, 0x00, 0x00, 0x00, 0x50, 0x27, 0x0A, 0x7F, 0x01});
            ASSERT_TRUE(RunUntil([&] { return !errors.empty(); }));
        }
        EXPECT_EQ(notices, c.notices);
        if (c.keeperTakesIt) {
            // The keeper is asked exactly once per lost connection, even when it declines.
            ASSERT_EQ(reasons.size(), 1u);
            EXPECT_TRUE(reasons[0].starts_with(c.reasonStart)) << reasons[0];
        }
    }
}

TEST_F(ChannelFixture, LengthOverTheLimitIsAnErrorBeforeTheBodyIsRead) {
    channel->SetMaxPacketLength(1024);
    ConnectToPeer();
    // Announces 16777215 bytes against a limit of 1024. Only six bytes are ever sent, so the error
    // cannot depend on the body arriving.
    peer.Write({0xFF, 0xFF, 0xFF, 0x00, 0x50, 0x27});
    ASSERT_TRUE(RunUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors.front(), framework::NetworkErrorCode::PacketTooLargeError);
}

TEST_F(ChannelFixture, PeerCloseRaisesOnlyTheClosedEvent) {
    LogCapture log;
    ConnectToPeer();
    peer.Close();
    ASSERT_TRUE(RunUntil([&] { return closed == 1; }));
    EXPECT_TRUE(log.Contains("error OnNetworkClosed"));
    EXPECT_TRUE(errors.empty());
    // No keeper is set here, yet a close by the peer shows no notice; of the two kinds of loss,
    // only an error leads to one.
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(channel->Connected());
}

TEST_F(ChannelFixture, HeartBeatIsSentEveryIntervalOfRealTime) {
    ConnectToPeer();
    channel->SetHeartBeatInterval(0.5f);
    // 0.3 s is below the interval of 0.5 s, so nothing has been sent and the count stays at 0.
    Frame(0.3f);
    EXPECT_EQ(channel->MissHeartBeatCount(), 0);
    Frame(0.3f);  // 0.6 s: first heartbeat
    EXPECT_EQ(peer.ReadFrame(), (Bytes{0x02, 0x00, 0x00, 0x00, 0x12, 0x27}));
    EXPECT_EQ(channel->MissHeartBeatCount(), 1);

    int missed = 0;
    // Subscribed after the first heartbeat, so the expected single event belongs to the second
    // one.
    subscriber.Subscribe(framework::NetworkMissHeartBeatEventArgs::EventId,
                         [&](void*, const framework::GameEventArgs&) { ++missed; });
    Frame(0.5f);  // second heartbeat with no frame received in between
    // Adds no time, so no further heartbeat falls due, but still runs one round of channel update
    // and event delivery.
    Frame(0.0f);
    EXPECT_EQ(peer.ReadFrame(), (Bytes{0x02, 0x00, 0x00, 0x00, 0x12, 0x27}));
    EXPECT_EQ(missed, 1);

    peer.Send(ptm::Cmd_HeartBeat, ptm::HeartBeat());
    // A frame received from the peer sets the count back to 0.
    ASSERT_TRUE(RunUntil([&] { return channel->MissHeartBeatCount() == 0; }));
}

TEST_F(ChannelFixture, RpcMessageIsLoggedAndStillRaised) {
    LogCapture log;
    ConnectToPeer();
    int raised = 0;
    subscriber.Subscribe(ptm::Cmd_RPCMsg,
                         [&](void*, const framework::GameEventArgs&) { ++raised; });
    ptm::RPCMsg rpc;
    rpc.set_methodname("Ping");
    peer.Send(ptm::Cmd_RPCMsg, rpc);
    // The log line does not replace the event: a subscriber to the command still gets it once.
    ASSERT_TRUE(RunUntil([&] { return raised == 1; }));
    EXPECT_TRUE(log.Contains("warning RPC:Ping"));
}

TEST_F(ChannelFixture, SendWithoutASocketRaisesTheError) {
    // The channel was created but never connected, and one frame is enough for the error to
    // arrive.
    channel->Send(
        std::make_unique<ProtoPacket>(ptm::Cmd_HeartBeat, std::make_shared<ptm::HeartBeat>()));
    Frame();
    EXPECT_EQ(errors, (std::vector{framework::NetworkErrorCode::SendError}));
}

TEST_F(ChannelFixture, ConnectFailureRaisesTheError) {
    // A port the system just handed out and that nobody listens on any more.
    std::uint16_t freePort = 0;
    {
        // The inner scope destroys the peer before Connect is called, and only the number of its
        // port is kept.
        TestPeer closedAtOnce;
        freePort = closedAtOnce.Port();
    }
    channel->Connect("127.0.0.1", freePort);
    ASSERT_TRUE(RunUntil([&] { return !errors.empty(); }));
    EXPECT_EQ(errors.front(), framework::NetworkErrorCode::ConnectError);
}

TEST_F(ChannelFixture, NonIpv4AddressIsAnError) {
    // The text fails as an address, so no peer takes part and a single frame delivers the error.
    channel->Connect("not-an-address", 2800);
    Frame();
    EXPECT_EQ(errors, (std::vector{framework::NetworkErrorCode::AddressFamilyError}));
}

}  // namespace

/*
 * Checks the requests that ClientAPI frames and sends over the channel "main" to a loopback peer.
 * A request is made on the shared instance, the host runs a frame, and the peer reads the bytes
 * back to compare the command id and the body. The instance looks for its channel when it is
 * created and keeps that result until Reset, so the order of Reset, connecting and the first
 * Instance call decides where requests go. The later tests change that order or remove the
 * channel, and expect a warning in the log in place of a frame.
 */
#include "game/network/client/client_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "framework/network/network_channel_manager.h"
#include "game/network/msg_helper.h"
#include "game/network/network_channel_helper.h"
#include "game/network/packet_codec.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "ptm/lobby.pb.h"
#include "tests/game/network/main_channel.h"
#include "tests/game/services/game_host.h"
#include "tests/support/log_capture.h"
#include "tests/support/network/test_peer.h"

namespace {

using Bytes = TestPeer::Bytes;

using Frame = TestPeer::Frame;
constexpr auto Split = &TestPeer::Split;

// A headless game whose channel "main" is connected to a loopback peer.
class ClientAPIFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The instance outlives a single test, so one bound during an earlier test would still
        // refer to that test's channel.
        ClientAPI::Reset();
        host.StartServices();
    }
    // Runs before the fixture's members are destroyed, so the instance is dropped while the host
    // still exists.
    void TearDown() override { ClientAPI::Reset(); }

    // Creates the channel "main" and connects it to the given peer.
    framework::NetworkChannel& ConnectMain(TestPeer& peer) {
        framework::NetworkChannel* channel = ConnectMainChannel(host, peer);
        // The fatal ASSERT macros need a function that returns void, so this one uses EXPECT.
        EXPECT_NE(channel, nullptr);
        return *channel;
    }

    GameHost host;
};

// The id is written as a plain number and not taken from the Cmd enum, so a renumbered command
// fails the test. Both functions run late: request when its case is reached, expected when the
// body is compared.
struct RequestCase {
    const char* name;
    std::function<void()> request;
    int id;
    std::function<std::shared_ptr<google::protobuf::Message>()> expected;
};

// Builds a message with no field set, which serializes to zero bytes. The table uses it for
// requests that should carry no body.
template <typename M>
std::shared_ptr<google::protobuf::Message> Empty() {
    return std::make_shared<M>();
}

// Built once, on the first call. The entries hold functions, so building the table sends nothing
// and does not create the ClientAPI instance.
const std::vector<RequestCase>& RequestCases() {
    static const std::vector<RequestCase> cases = {
        {"CheckVersion", [] { ClientAPI::Instance().RequestCheckVersion("VRK.1.0"); }, 10093,
         [] {
             auto m = std::make_shared<ptm::CheckGameVersionReq>();
             m->set_version("VRK.1.0");
             return m;
         }},
        {"SetPlayerName", [] { ClientAPI::Instance().RequestSetPlayerName("小明"); }, 10078,
         [] {
             auto m = std::make_shared<ptm::SetPlayerNameReq>();
             m->set_playername("小明");
             return m;
         }},
        {"EnterWorld", [] { ClientAPI::Instance().RequestEnterWorld(); }, 10014,
         Empty<ptm::EnterCellReq>},
        {"Move",
         [] {
             auto move = std::make_shared<ptm::MoveReq>();
             move->mutable_pos()->set_x(1.5f);
             move->mutable_rota()->set_y(90.0f);
             move->set_stoped(true);
             move->set_timestamp(12.25f);
             ClientAPI::Instance().RequestMove(move);
         },
         10055,
         [] {
             auto m = std::make_shared<ptm::MoveReq>();
             m->mutable_pos()->set_x(1.5f);
             m->mutable_rota()->set_y(90.0f);
             m->set_stoped(true);
             m->set_timestamp(12.25f);
             return m;
         }},
        {"DropBoom", [] { ClientAPI::Instance().RequestDropBoom(); }, 10080,
         Empty<ptm::DropBoomReq>},
        {"UseSkill",
         [] {
             ClientAPI::Instance().RequestUseSkill({1.0f, 0.5f, -2.0f}, {0.0f, 270.0f, 0.0f});
         },
         10082,
         [] {
             auto m = std::make_shared<ptm::UseSkillReq>();
             m->mutable_usepoint()->set_x(1.0f);
             m->mutable_usepoint()->set_y(0.5f);
             m->mutable_usepoint()->set_z(-2.0f);
             // The call passes 0 for the x and z of the direction, and they stay unset here: a
             // zero field takes no bytes, so both bodies must come out the same.
             m->mutable_direction()->set_y(270.0f);
             return m;
         }},
        {"TouchShield", [] { ClientAPI::Instance().RequestTouchShield(0xFFFFFFFFFFFFFFFFull); },
         10084,
         [] {
             auto m = std::make_shared<ptm::TouchShieldReq>();
             // The largest unsigned 64-bit value shows that the id keeps its full width on the way
             // to the wire.
             m->set_targetentityid(0xFFFFFFFFFFFFFFFFull);
             return m;
         }},
        {"TouchShieldNone", [] { ClientAPI::Instance().RequestTouchShield(0); }, 10084,
         Empty<ptm::TouchShieldReq>},
        {"TakeProp", [] { ClientAPI::Instance().RequestTakeProp(42); }, 10088,
         [] {
             auto m = std::make_shared<ptm::TakePropReq>();
             m->set_propentityid(42);
             return m;
         }},
        {"DetonateBoom", [] { ClientAPI::Instance().RequestDetonateBoom(1ull << 40); }, 10090,
         [] {
             auto m = std::make_shared<ptm::DetonateBoomReq>();
             // Bit 40 lies outside 32 bits, so an id narrowed on the way would arrive as 0.
             m->set_boomentityid(1ull << 40);
             return m;
         }},
        {"Relive", [] { ClientAPI::Instance().RequestRelive(); }, 10086, Empty<ptm::ReliveReq>},
        {"RankBoard", [] { ClientAPI::Instance().RequestRankBoardData(); }, 10073,
         Empty<ptm::RankBoardReq>},
        {"AdReward", [] { ClientAPI::Instance().RequestAdReward(7); }, 10076,
         [] {
             auto m = std::make_shared<ptm::AdRewardReq>();
             m->set_resid(7);
             return m;
         }},
        {"DebugAOI", [] { ClientAPI::Instance().RequestDebugAOIData(); }, 10016,
         Empty<ptm::DebugAOIReq>},
        {"DebugCmdText", [] { ClientAPI::Instance().RequestDebugCmd("freeze"); }, 10018,
         [] {
             auto m = std::make_shared<ptm::DebugCmd>();
             m->set_cmd("freeze");
             return m;
         }},
        {"DebugCmdBuilt",
         [] {
             // This overload takes a finished message, so it can carry a val, which the text
             // overload above has no argument for.
             auto cmd = std::make_shared<ptm::DebugCmd>();
             cmd->set_cmd("prop");
             cmd->set_val(3);
             ClientAPI::Instance().RequestDebugCmd(cmd);
         },
         10018,
         [] {
             auto m = std::make_shared<ptm::DebugCmd>();
             m->set_cmd("prop");
             m->set_val(3);
             return m;
         }},
    };
    return cases;
}

TEST_F(ClientAPIFixture, EachRequestWritesItsIdAndBody) {
    TestPeer peer;
    ConnectMain(peer);
    for (const RequestCase& c : RequestCases()) {
        SCOPED_TRACE(c.name);
        c.request();
        // Running a frame and reading once per case keeps the frames in step with the table; a
        // request that sent two would shift the cases after it.
        host.Frames(1);
        const Frame frame = Split(peer.ReadFrame());
        EXPECT_EQ(frame.id, c.id);
        // Generated messages have no equality operator, so the bytes are compared. An extra field
        // in the request would show up here as well.
        EXPECT_EQ(frame.body, c.expected()->SerializeAsString());
    }
}

TEST_F(ClientAPIFixture, EmptyRequestsFrameNoBody) {
    TestPeer peer;
    ConnectMain(peer);
    ClientAPI::Instance().RequestEnterWorld();
    ClientAPI::Instance().RequestTouchShield(0);
    host.Frames(1);
    // The first four bytes are the length in little-endian order, here 2, which counts the id and
    // not itself. The id follows, low byte first: 1E 27 is 0x271E, or 10014, and in the next frame
    // 64 27 is 0x2764, or 10084.
    EXPECT_EQ(peer.ReadFrame(), (Bytes{0x02, 0x00, 0x00, 0x00, 0x1E, 0x27}));
    EXPECT_EQ(peer.ReadFrame(), (Bytes{0x02, 0x00, 0x00, 0x00, 0x64, 0x27}));
}

TEST_F(ClientAPIFixture, RequestsOfOneFrameLeaveInTheOrderMade) {
    TestPeer peer;
    ConnectMain(peer);
    ClientAPI::Instance().RequestDetonateBoom(5);
    ClientAPI::Instance().RequestDropBoom();
    // The general Send goes into the same order as the named requests. Two DropBoomReq in a row
    // must both arrive, since equal requests are not merged.
    ClientAPI::Instance().Send(ptm::Cmd_DropBoomReq, std::make_shared<ptm::DropBoomReq>());
    ClientAPI::Instance().RequestTakeProp(6);
    host.Frames(1);
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) {
        ids.push_back(Split(peer.ReadFrame()).id);
    }
    EXPECT_EQ(ids, (std::vector<int>{10090, 10080, 10080, 10088}));
}

TEST_F(ClientAPIFixture, AfterResetTheNextRequestGoesToTheNewChannel) {
    TestPeer oldPeer;
    ConnectMain(oldPeer);
    ClientAPI::Instance().RequestRelive();
    host.Frames(1);
    EXPECT_EQ(Split(oldPeer.ReadFrame()).id, ptm::Cmd_ReliveReq);

    // The old channel has to go before ConnectMain creates another one under the same name.
    GameEntry::Network().DestroyNetworkChannel(Constant::Network::MainChannel);
    // Without this the instance would stay bound to the destroyed channel. The next Instance call
    // comes after ConnectMain, so the new instance finds the new channel.
    ClientAPI::Reset();
    TestPeer newPeer;
    ConnectMain(newPeer);
    ClientAPI::Instance().RequestRankBoardData();
    host.Frames(1);
    EXPECT_EQ(Split(newPeer.ReadFrame()).id, ptm::Cmd_RankBoardReq);

    // The old connection ends without another frame.
    EXPECT_THROW(oldPeer.ReadFrame(), std::system_error);
}

TEST_F(ClientAPIFixture, WithoutAChannelARequestIsDroppedWithOneWarning) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
    };
    // The case that clears GameEntry has to stay last, because nothing in the loop starts the
    // services again.
    const std::vector<Case> cases = {
        {"no channel at creation", [] {}},
        {"services gone", [] { GameEntry::Clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientAPI::Reset();
        c.setUp();
        // Capturing starts after setUp, so whatever the setup logs is not counted among the
        // expected lines.
        LogCapture log;
        ClientAPI::Instance().RequestCheckVersion("VRK.1.0");
        EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                                   "warning ClientAPI: no channel \"main\"; CheckGameVersionReq "
                                   "dropped"}));
    }
}

TEST_F(ClientAPIFixture, AChannelCreatedLaterIsNotUsedBeforeReset) {
    ClientAPI::Instance();  // bound while no channel exists
    TestPeer peer;
    ConnectMain(peer);
    LogCapture log;
    ClientAPI::Instance().RequestDropBoom();
    EXPECT_EQ(
        log.Lines(),
        (std::vector<std::string>{"warning ClientAPI: no channel \"main\"; DropBoomReq dropped"}));
    // Drops the instance that found no channel; the next call creates one that looks again and
    // finds the connected channel.
    ClientAPI::Reset();
    ClientAPI::Instance().RequestRelive();
    host.Frames(1);
    // The first frame the peer reads is the ReliveReq, which shows that the earlier DropBoomReq
    // was discarded and not kept for later.
    EXPECT_EQ(Split(peer.ReadFrame()).id, ptm::Cmd_ReliveReq);
}

TEST_F(ClientAPIFixture, ARequestAfterItsChannelWasDestroyedIsDropped) {
    TestPeer peer;
    ConnectMain(peer);
    // Binds the instance to a live channel first, so the warning below comes from a channel that
    // went away and not from one that was absent at creation.
    ClientAPI::Instance().RequestRelive();
    GameEntry::Network().DestroyNetworkChannel(Constant::Network::MainChannel);
    LogCapture log;
    ClientAPI::Instance().RequestRelive();
    EXPECT_EQ(
        log.Lines(),
        (std::vector<std::string>{"warning ClientAPI: no channel \"main\"; ReliveReq dropped"}));
}

}  // namespace

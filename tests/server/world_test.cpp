/*
 * Plays clients against a World, from the first login to a restart on the same account file, and
 * checks each answer. A device id is logged in for a UID and token, a FakeLink is connected for a
 * session, the proof ties the two together, and later packets go in on that session. Replies are
 * read back from the link, which also holds the reason for a close. Reading takes the replies
 * away, so a test often empties a link before the step it measures.
 */
#include "server/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <ostream>
#include <set>

#include "game/world/config/map_cfg_reader.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/lobby.pb.h"
#include "tests/server/open_world_fixture.h"
#include "tests/support/case_table.h"
#include "tests/support/log_capture.h"
#include "tests/support/process_temp.h"

namespace {

using namespace world_fixture;

class WorldTest : public OpenWorldTest {};

// --- verification ---------------------------------------------------------------------------

TEST_F(WorldTest, VerifySendsTheFullPropertyStreamOfANewAccount) {
    const auto login = world_->Login("device-a", now_);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->Token.size(), 32u);
    FakeLink link;
    const World::SessionId session = world_->Connect(link);
    SendProof(*world_, session, login->UID, login->Token, now_);
    const std::vector<Received> replies = link.Take();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].id, ptm::Cmd_ClientVertifySucceedRet);
    ASSERT_EQ(replies[1].id, ptm::Cmd_MRolePropsSyncClient);
    const auto& props = replies[1].As<ptm::MRolePropsSyncClient>();
    EXPECT_NE(props.entityid(), 0u);
    EXPECT_EQ(props.entitydbid(), login->UID);
    // Numbers arrive as text, so a float is compared in std::to_string form: 4.0f becomes
    // "4.000000". An unnamed account shows the name "nil" here, though its stored name is an empty
    // string.
    const std::map<std::string, std::string> expected{
        {"Name", "nil"}, {"State", "0"},  {"Speed", std::to_string(4.0f)}, {"Power", "1"},
        {"Count", "1"},  {"RoleID", "1"}, {"AdRewardTimes", "0"},          {"BuffState", "0"}};
    EXPECT_EQ(ReadPawnProperties(props.num(), props.data()), expected);
    // The map keeps one entry for each name, so a property sent twice would still compare equal
    // above; the count is what rules that out.
    EXPECT_EQ(props.num(), 8u);
    EXPECT_TRUE(link.closed.empty());
}

struct RefusalCase {
    const char* label;
    bool wrongUid;
    bool wrongToken;
    // Time between login and proof, added to now_ so that a token can age without a wait.
    Clock::duration delay;
};

using VerifyRefusal = CaseTable<WorldTest, RefusalCase>;

TEST_P(VerifyRefusal, ClosesWithoutAnswering) {
    const RefusalCase& c = GetParam();
    const auto login = world_->Login("device-a", now_);
    ASSERT_TRUE(login);
    FakeLink link;
    const World::SessionId session = world_->Connect(link);
    // One account is logged in here, so the next UID is not its own. The wrong token keeps the
    // real one's length, so a length check alone could not explain the refusal.
    SendProof(*world_, session, login->UID + (c.wrongUid ? 1 : 0),
              c.wrongToken ? std::string(login->Token.size(), '0') : login->Token, now_ + c.delay);
    EXPECT_TRUE(link.bytes.empty());
    EXPECT_FALSE(link.closed.empty());
}

// An empty duration means no delay. The label ends up in the test's name, so it may hold only
// letters, digits and underscores and must differ from row to row.
INSTANTIATE_TEST_SUITE_P(Cases, VerifyRefusal,
                         testing::Values(RefusalCase{"wrong_uid", true, false, {}},
                                         RefusalCase{"wrong_token", false, true, {}},
                                         RefusalCase{"expired_token", false, false,
                                                     std::chrono::minutes(11)}),
                         [](const auto& info) { return std::string(info.param.label); });

// The same device id leads back to the same account, but with a new token. The UID sent is still
// right, so the close comes from the stale token alone.
TEST_F(WorldTest, ASecondLoginMakesTheFirstTokenInvalid) {
    const auto first = world_->Login("device-a", now_);
    const auto second = world_->Login("device-a", now_);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->UID, second->UID);
    FakeLink link;
    const World::SessionId session = world_->Connect(link);
    SendProof(*world_, session, first->UID, first->Token, now_);
    EXPECT_FALSE(link.closed.empty());
}

TEST_F(WorldTest, AnyRequestBeforeVerificationCloses) {
    for (const int id : {ptm::Cmd_EnterCellReq, ptm::Cmd_RankBoardReq, ptm::Cmd_HeartBeat}) {
        FakeLink link;
        const World::SessionId session = world_->Connect(link);
        // An empty message of the type registered for the id makes the packet well formed, so the
        // refusal comes from the missing proof and not from a wrong payload.
        const google::protobuf::Descriptor* type = Registry().GetMsgType(id);
        world_->OnPacket(
            session,
            ProtoPacket(id, std::shared_ptr<google::protobuf::Message>(MsgDef::NewMessage(type))),
            now_);
        EXPECT_TRUE(link.bytes.empty()) << id;
        EXPECT_FALSE(link.closed.empty()) << id;
        // The link lives only for this pass of the loop, so its session is ended before it goes
        // out of scope.
        world_->Disconnect(session, now_);
    }
}

// Verification does not help here: the id is known, but not as something a client may send. The
// reason names the message type and its number.
TEST_F(WorldTest, AMessageOnlyTheServerSendsCloses) {
    Client& a = Verify("device-a");
    Send(a, ptm::Cmd_MoveUpdate, ptm::MoveUpdate());
    EXPECT_EQ(a.link.closed, "unexpected message ptm.MoveUpdate (10056)");
}

// --- naming ---------------------------------------------------------------------------------

struct NameCase {
    const char* label;
    // A view with its own length and not a C string, since one row has a NUL inside the name.
    std::string_view sent;
    ptm::ESrvErrCode code;
    const char* stored;
};

using Naming = CaseTable<WorldTest, NameCase>;

// The length is counted in UTF-16 units after trimming and must be from 2 to 6. An emoji outside
// the basic plane takes two units, so three make 6 and pass while four make 8 and fail; six
// Chinese characters are 6 units, though 18 bytes in UTF-8.
TEST_P(Naming, TrimsCountsUtf16UnitsAndAnswersTwice) {
    const NameCase& c = GetParam();
    Client& a = Verify("device-a");
    ptm::SetPlayerNameReq req;
    req.set_playername(std::string(c.sent));
    Send(a, ptm::Cmd_SetPlayerNameReq, req);
    const std::vector<Received> replies = a.link.Take();
    ASSERT_GE(replies.size(), 2u);
    EXPECT_EQ(replies[0].As<ptm::SetPlayerNameResp>().err(), c.code);
    EXPECT_EQ(replies[1].As<ptm::ServerError>().errcode(), c.code);
    EXPECT_EQ(replies.size(), c.code == ptm::NoneError ? 3u : 2u);
    EXPECT_EQ(store_->Get(1)->Name, c.stored);
}

// The first rows try the length limits and the trimming: six spaces shrink to nothing and are
// refused. The rows from the terminal escape on have 3 to 5 units, which is within the limits;
// they are refused for a control, invisible, private or unassigned character, with the same code
// as a bad length.
INSTANTIATE_TEST_SUITE_P(
    Cases, Naming,
    testing::Values(NameCase{"two_letters", "ab", ptm::NoneError, "ab"},
                    NameCase{"six_letters", "abcdef", ptm::NoneError, "abcdef"},
                    NameCase{"trimmed", "  ab\t", ptm::NoneError, "ab"},
                    NameCase{"ideographic_space_trimmed", "\u3000ab\u3000", ptm::NoneError, "ab"},
                    NameCase{"one_letter", "a", ptm::ErrorNameLen, ""},
                    NameCase{"seven_letters", "abcdefg", ptm::ErrorNameLen, ""},
                    NameCase{"only_spaces", "      ", ptm::ErrorNameLen, ""},
                    NameCase{"six_chinese", "炸弹人大作战", ptm::NoneError, "炸弹人大作战"},
                    NameCase{"three_astral_is_six_units", "😀😀😀", ptm::NoneError, "😀😀😀"},
                    NameCase{"four_astral_is_eight_units", "😀😀😀😀", ptm::ErrorNameLen, ""},
                    NameCase{"terminal_escape", "\x1b[2J", ptm::ErrorNameLen, ""},
                    NameCase{"nul", std::string_view("ab\0", 3), ptm::ErrorNameLen, ""},
                    NameCase{"c1_control", "a\u0085b", ptm::ErrorNameLen, ""},
                    NameCase{"right_to_left_override", "\u202e1toB", ptm::ErrorNameLen, ""},
                    NameCase{"zero_width_space", "Bot1\u200b", ptm::ErrorNameLen, ""},
                    NameCase{"private_use", "ab\ue000", ptm::ErrorNameLen, ""},
                    NameCase{"unassigned", "ab\u0378", ptm::ErrorNameLen, ""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(WorldTest, ANameTakenByAnotherAccountIsRefusedAndKeptByItsOwner) {
    Client& a = Enter("device-a");
    Client& b = Enter("device-b");
    ptm::SetPlayerNameReq req;
    req.set_playername("bomber");
    Send(a, ptm::Cmd_SetPlayerNameReq, req);
    a.link.Take();
    b.link.Take();
    // The added spaces show that the name is trimmed before it is compared with the names in use.
    req.set_playername(" bomber ");
    Send(b, ptm::Cmd_SetPlayerNameReq, req);
    const std::vector<Received> replies = b.link.Take();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].As<ptm::SetPlayerNameResp>().err(), ptm::NameAlreadyExist);
    EXPECT_EQ(replies[1].As<ptm::ServerError>().errcode(), ptm::NameAlreadyExist);
    EXPECT_EQ(store_->Get(1)->Name, "bomber");
    EXPECT_EQ(store_->Get(2)->Name, "");
}

TEST_F(WorldTest, ANewNameReachesTheOwnerAndEveryoneWhoSeesThePawn) {
    Client& a = Enter("device-a");
    Client& b = Enter("device-b");
    Client& far = Enter("device-c");  // third spawn point, out of a's view
    Walk(b, 20.5f, 8.5f);             // next to a
    a.link.Take();
    far.link.Take();
    ptm::SetPlayerNameReq req;
    req.set_playername("runner");
    Send(b, ptm::Cmd_SetPlayerNameReq, req);
    for (FakeLink* link : {&a.link, &b.link}) {
        const std::vector<Received> got = link->Take();
        // b's link was not emptied and may still hold older messages, so the sync is searched for
        // by id and not taken from a fixed place.
        const auto sync = std::find_if(got.begin(), got.end(), [](const Received& r) {
            return r.id == ptm::Cmd_PropsSyncClient;
        });
        ASSERT_NE(sync, got.end());
        const auto& msg = sync->As<ptm::PropsSyncClient>();
        EXPECT_EQ(msg.entityid(), b.entity);
        EXPECT_EQ(ReadPawnProperties(msg.num(), msg.data()),
                  (std::map<std::string, std::string>{{"Name", "runner"}}));
    }
    EXPECT_EQ(CountOf(far.link.Take(), ptm::Cmd_PropsSyncClient), 0);
}

// --- rank board, ad rewards, debug commands, version --------------------------------------------

TEST_F(WorldTest, RankBoardListsAtMostSevenNamedAccountsFromIndexZero) {
    // Nine accounts with number 4 left unnamed give eight named ones, one more than the board
    // shows, so both the limit and the filter are put to work.
    for (int i = 0; i < 9; ++i) {
        Client& c = Verify("device-" + std::to_string(i));
        if (i != 4) {
            ptm::SetPlayerNameReq req;
            req.set_playername("p" + std::to_string(i));
            Send(c, ptm::Cmd_SetPlayerNameReq, req);
        }
    }
    Client& asker = clients_.front();
    asker.link.Take();
    Send(asker, ptm::Cmd_RankBoardReq, ptm::RankBoardReq());
    const std::vector<Received> replies = asker.link.Take();
    ASSERT_EQ(replies.size(), 1u);
    const auto& board = replies[0].As<ptm::RankBoardResp>();
    ASSERT_EQ(board.items_size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(board.items(i).index(), static_cast<std::uint32_t>(i));
        EXPECT_EQ(board.items(i).score(), 0u);
        EXPECT_NE(board.items(i).playername(), "p4") << "unnamed accounts are not listed";
    }
}

TEST_F(WorldTest, AdRewardsStopAtTheDailyLimit) {
    Client& a = Verify("device-a");
    std::vector<ptm::ESrvErrCode> codes;
    for (int i = 0; i < 3; ++i) {
        Send(a, ptm::Cmd_AdRewardReq, ptm::AdRewardReq());
        for (const Received& r : a.link.Take()) {
            if (r.id == ptm::Cmd_AdRewardResp) {
                codes.push_back(r.As<ptm::AdRewardResp>().err());
            }
        }
    }
    EXPECT_EQ(codes,
              (std::vector<ptm::ESrvErrCode>{ptm::NoneError, ptm::NoneError, ptm::AdRewardLimit}));
    EXPECT_EQ(store_->Get(1)->AdRewardTimes, 2u);
}

// Outside development mode a debug command is ignored without a word: no reply, no close and no
// change to the stored role.
TEST_F(WorldTest, RoleCommandNeedsDevelopmentMode) {
    Client& a = Verify("device-a");
    ptm::DebugCmd cmd;
    cmd.set_cmd("Role");
    cmd.set_val(2);
    Send(a, ptm::Cmd_DebugCmd, cmd);
    EXPECT_TRUE(a.link.Take().empty());
    EXPECT_TRUE(a.link.closed.empty());
    EXPECT_EQ(store_->Get(1)->RoleID, 1u);
}

TEST_F(WorldTest, RoleCommandSwitchesToTheRolesBaseValues) {
    WorldSettings settings;
    settings.dev = true;
    // The settings go in when the world is built, so this comes before the client is verified in
    // it.
    Build(settings);
    Client& a = Verify("device-a");
    ptm::DebugCmd cmd;
    cmd.set_cmd("Role");
    cmd.set_val(2);
    Send(a, ptm::Cmd_DebugCmd, cmd);
    const std::vector<Received> replies = a.link.Take();
    ASSERT_EQ(replies.size(), 1u);
    const auto& sync = replies[0].As<ptm::PropsSyncClient>();
    // One sync carries the role id and the values that come with it: Speed goes from 4 to 5, Power
    // from 1 to 2 and Count from 1 to 3. Unchanged properties are left out.
    EXPECT_EQ(
        ReadPawnProperties(sync.num(), sync.data()),
        (std::map<std::string, std::string>{
            {"RoleID", "2"}, {"Speed", std::to_string(5.0f)}, {"Power", "2"}, {"Count", "3"}}));
    EXPECT_EQ(store_->Get(1)->RoleID, 2u);
    cmd.set_val(99);
    Send(a, ptm::Cmd_DebugCmd, cmd);
    EXPECT_TRUE(a.link.Take().empty());
}

TEST_F(WorldTest, PlayerTowerIsLoggedAndChangesNothing) {
    WorldSettings settings;
    settings.dev = true;
    Build(settings);
    Client& a = Verify("device-a");
    ptm::DebugCmd cmd;
    cmd.set_cmd("PlayerTower");
    LogCapture log;
    Send(a, ptm::Cmd_DebugCmd, cmd);
    EXPECT_TRUE(a.link.Take().empty());
    EXPECT_TRUE(a.link.closed.empty());
    const auto lines = log.Lines();
    // A captured line starts with its level. The entity's id in the middle is not fixed by the
    // test, so only the two ends are matched, and exactly one line must fit.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.rfind("info entity ", 0) == 0 &&
                                       l.ends_with(": PlayerTower");
                            }),
              1);
}

struct VersionCase {
    const char* label;
    const char* version;
    ptm::ESrvErrCode code;
};

using VersionCheck = CaseTable<WorldTest, VersionCase>;

// Versions are compared number by number and not as text: in "VRK.1.10" the 10 beats the 2 of
// "VRK.1.2", and "VRK.2" is newer from its first number on. A version without numbers, the empty
// one included, counts as too old.
TEST_P(VersionCheck, OlderThanTheMinimumIsSentToTheDownloadPage) {
    WorldSettings settings;
    settings.minVersion = "VRK.1.2";
    Build(settings);
    Client& a = Verify("device-a");
    ptm::CheckGameVersionReq req;
    req.set_version(GetParam().version);
    Send(a, ptm::Cmd_CheckGameVersionReq, req);
    const std::vector<Received> replies = a.link.Take();
    ASSERT_EQ(replies.size(), 1u);
    const auto& resp = replies[0].As<ptm::CheckGameVersionResp>();
    EXPECT_EQ(resp.errcode(), GetParam().code);
    EXPECT_EQ(resp.androiddownloadurl().empty(), GetParam().code == ptm::NoneError);
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionCheck,
                         testing::Values(VersionCase{"older", "VRK.1.0", ptm::LowVerClient},
                                         VersionCase{"equal", "VRK.1.2", ptm::NoneError},
                                         VersionCase{"numeric_not_text", "VRK.1.10",
                                                     ptm::NoneError},
                                         VersionCase{"shorter_but_newer", "VRK.2", ptm::NoneError},
                                         VersionCase{"empty", "", ptm::LowVerClient},
                                         VersionCase{"no_numbers", "garbage", ptm::LowVerClient}),
                         [](const auto& info) { return std::string(info.param.label); });

// --- persistence ------------------------------------------------------------------------------

TEST(WorldPersistence, NameAndRoleSurviveARestartOnTheSameFile) {
    const std::string path = ProcessTempPath("world_persistence.db");
    std::remove(path.c_str());
    MapCfgReader maps;
    RoleCfgReader roles;
    ASSERT_TRUE(maps.Init(kOpenMap));
    ASSERT_TRUE(roles.Init(kOpenRoles));
    WorldSettings settings;
    settings.dev = true;
    const auto now = Clock::now();
    // This test needs two worlds in turn, so it logs in and verifies by hand. The device id is the
    // same both times, which leads the second world to the same account.
    const auto verify = [&](World& world, FakeLink& link) {
        const auto login = world.Login("device-a", now);
        const World::SessionId session = world.Connect(link);
        SendProof(world, session, login->UID, login->Token, now);
        return session;
    };
    {
        // The end of this block destroys the first world and then its store, in reverse order of
        // declaration, so below the account can only come from the file.
        AccountStore store;
        ASSERT_TRUE(store.Open(path));
        World world(*maps.GetItem(1), roles, store, settings);
        FakeLink link;
        const World::SessionId session = verify(world, link);
        ptm::SetPlayerNameReq name;
        name.set_playername("keeper");
        world.OnPacket(
            session,
            ProtoPacket(ptm::Cmd_SetPlayerNameReq, std::make_shared<ptm::SetPlayerNameReq>(name)),
            now);
        ptm::DebugCmd role;
        role.set_cmd("Role");
        role.set_val(2);
        world.OnPacket(session,
                       ProtoPacket(ptm::Cmd_DebugCmd, std::make_shared<ptm::DebugCmd>(role)), now);
    }
    AccountStore store;
    ASSERT_TRUE(store.Open(path));
    World world(*maps.GetItem(1), roles, store, settings);
    FakeLink link;
    verify(world, link);
    const std::vector<Received> replies = link.Take();
    ASSERT_EQ(replies.size(), 2u);
    const auto& props = replies[1].As<ptm::MRolePropsSyncClient>();
    const auto values = ReadPawnProperties(props.num(), props.data());
    EXPECT_EQ(values.at("Name"), "keeper");
    EXPECT_EQ(values.at("RoleID"), "2");
    EXPECT_EQ(values.at("Speed"), std::to_string(5.0f));
    // SQLite can keep a write-ahead log and a shared memory file next to the database, so all
    // three names are removed. A missing one only makes std::remove fail, which is ignored.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::remove((path + suffix).c_str());
    }
}

}  // namespace

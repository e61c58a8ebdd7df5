/*
 * Starts real servers on loopback and drives them from outside, over game sockets through
 * TestClient and over HTTP through httplib. Most tests adjust a ServerOptions before the Server is
 * built from it, start the server, and call Join for a player with a client, an entity id and its
 * first properties. A wait on a client drops the frames it passes over, so the waits on one
 * connection must follow the order in which the server sends. The two clients of a test queue
 * their frames separately, so their waits may be interleaved freely.
 */
#include "server/server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/lobby.pb.h"
#include "tests/server/loopback.h"
#include "tests/server/test_client.h"
#include "tests/support/log_capture.h"
#include "tests/support/process_temp.h"

namespace {

using namespace loopback;

TEST(ServerLoopback, TwoClientsSeeEachOtherEnterMoveAndLeave) {
    ServerOptions options = LoopbackOptions();
    // Without a grace period a closed connection's pawn leaves at once.
    options.world.grace = std::chrono::seconds(0);
    Server server(options);
    ASSERT_TRUE(server.Start());
    JoinedPlayer a = Join(server, "device-a");
    JoinedPlayer b = Join(server, "device-b");
    // The steps below dereference both clients, so a failed join has to end the test here.
    ASSERT_TRUE(a.client && b.client);
    // A device that has not chosen a name yet carries the literal text nil.
    EXPECT_EQ(a.props.at("Name"), "nil");

    // Both players pass the version check and take different names, which the rank board has to
    // show later on.
    for (JoinedPlayer* p : {&a, &b}) {
        ptm::CheckGameVersionReq version;
        version.set_version("VRK.1.0");
        p->client->Send(ptm::Cmd_CheckGameVersionReq, version);
        const auto resp = p->client->WaitFor(ptm::Cmd_CheckGameVersionResp);
        ASSERT_TRUE(resp);
        EXPECT_EQ(resp->As<ptm::CheckGameVersionResp>().errcode(), ptm::NoneError);
        ptm::SetPlayerNameReq name;
        name.set_playername(p == &a ? "alpha" : "bravo");
        p->client->Send(ptm::Cmd_SetPlayerNameReq, name);
        const auto named = p->client->WaitFor(ptm::Cmd_SetPlayerNameResp);
        ASSERT_TRUE(named);
        EXPECT_EQ(named->As<ptm::SetPlayerNameResp>().err(), ptm::NoneError);
    }

    // B asks to enter only after A's entry is confirmed. This fixes who gets the first spawn point
    // and who gets the second.
    a.client->Send(ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
    ASSERT_TRUE(a.client->WaitFor(ptm::Cmd_EnterCellOk));
    b.client->Send(ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
    const auto bOk = b.client->WaitFor(ptm::Cmd_EnterCellOk);
    ASSERT_TRUE(bOk);
    // The first two spawn points of the arena lie in neighbouring AOI cells.
    EXPECT_TRUE(b.client->WaitFor(ptm::Cmd_EntityAOIS,
                                  [&](const Received& r) { return HasRecord(r, true, a.entity); }));
    EXPECT_TRUE(a.client->WaitFor(ptm::Cmd_EntityAOIS,
                                  [&](const Received& r) { return HasRecord(r, true, b.entity); }));

    // B moves 0.25 along x, a little under the 4 / 15 = 0.267 that a pawn at speed 4 covers in
    // 1/15 s. The start is the position the server confirmed, not an assumed one.
    ptm::MoveReq move;
    move.mutable_pos()->set_x(bOk->As<ptm::EnterCellOk>().pos().x() + 0.25f);
    move.mutable_pos()->set_z(bOk->As<ptm::EnterCellOk>().pos().z());
    move.mutable_velocity()->set_x(4);
    move.set_timestamp(1.0f / 15);
    b.client->Send(ptm::Cmd_MoveReq, move);
    const auto update = a.client->WaitFor(ptm::Cmd_MoveUpdate);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->As<ptm::MoveUpdate>().entityid(), b.entity);
    EXPECT_FLOAT_EQ(update->As<ptm::MoveUpdate>().pos().x(), move.pos().x());
    EXPECT_FLOAT_EQ(update->As<ptm::MoveUpdate>().velocity().x(), 4);

    a.client->Send(ptm::Cmd_RankBoardReq, ptm::RankBoardReq());
    const auto board = a.client->WaitFor(ptm::Cmd_RankBoardResp);
    ASSERT_TRUE(board);
    // A set makes the check independent of the order of the rows.
    std::set<std::string> names;
    for (const auto& item : board->As<ptm::RankBoardResp>().items()) {
        names.insert(item.playername());
    }
    EXPECT_EQ(names, (std::set<std::string>{"alpha", "bravo"}));

    // B goes without any leaving message. A must still receive a record for B with the enter flag
    // false.
    b.client->Close();
    EXPECT_TRUE(a.client->WaitFor(
        ptm::Cmd_EntityAOIS, [&](const Received& r) { return HasRecord(r, false, b.entity); }));
    server.Stop();
}

TEST(ServerLoopback, ABombFreezesAPawnThatIsTouchedDiesAndRelives) {
    ServerOptions options = LoopbackOptions();
    options.configFolder = OpenMapConfig();
    // The fuse is short enough to burn down well within one wait of the client. The thaw is far
    // longer than such a wait, so A is still frozen when B comes to touch it.
    options.world.fuse = std::chrono::milliseconds(300);
    options.world.thaw = std::chrono::seconds(60);
    Server server(options);
    ASSERT_TRUE(server.Start());
    JoinedPlayer a = Join(server, "device-a");
    JoinedPlayer b = Join(server, "device-b");
    ASSERT_TRUE(a.client && b.client);
    a.client->Send(ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
    const auto aOk = a.client->WaitFor(ptm::Cmd_EnterCellOk);
    b.client->Send(ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
    const auto bOk = b.client->WaitFor(ptm::Cmd_EnterCellOk);
    ASSERT_TRUE(aOk && bOk);
    const float ax = aOk->As<ptm::EnterCellOk>().pos().x();
    const float az = aOk->As<ptm::EnterCellOk>().pos().z();
    // B's coordinates stay mutable, unlike A's, because each walk below takes them as the place B
    // starts from.
    float bx = bOk->As<ptm::EnterCellOk>().pos().x();
    float bz = bOk->As<ptm::EnterCellOk>().pos().z();

    // The cell north of A is open; the blast of a bomb there reaches A's cell.
    WalkTo(*b.client, bx, bz, ax, az + 1);
    b.client->Send(ptm::Cmd_DropBoomReq, ptm::DropBoomReq());
    // B goes on to a place two cells east of the bomb, since it must still be able to walk and
    // touch after the blast.
    WalkTo(*b.client, bx, bz, ax + 2, az + 1);
    // Waits on one player's connection for a property sync that sets A's state. In this test 1 is
    // frozen, 2 is dead and 0 is alive again. Asking both players shows that the change reaches
    // the onlooker as well as A.
    const auto stateOfA = [&](JoinedPlayer& p, std::uint32_t state) {
        return p.client
            ->WaitFor(ptm::Cmd_PropsSyncClient,
                      [&](const Received& r) { return SetsState(r, a.entity, state); })
            .has_value();
    };
    EXPECT_TRUE(stateOfA(a, 1));
    EXPECT_TRUE(stateOfA(b, 1));

    // B stops diagonally beside A, one cell east and one north, which is near enough for the touch
    // to count.
    WalkTo(*b.client, bx, bz, ax + 1, az + 1);
    ptm::TouchShieldReq touch;
    touch.set_targetentityid(a.entity);
    b.client->Send(ptm::Cmd_TouchShieldReq, touch);
    EXPECT_TRUE(stateOfA(a, 2));
    EXPECT_TRUE(stateOfA(b, 2));

    // Only A asks, yet both clients must get the answer, and it names A's entity in both cases.
    a.client->Send(ptm::Cmd_ReliveReq, ptm::ReliveReq());
    for (JoinedPlayer* p : {&a, &b}) {
        const auto relive = p->client->WaitFor(ptm::Cmd_ReliveResp);
        ASSERT_TRUE(relive);
        EXPECT_EQ(relive->As<ptm::ReliveResp>().entityid(), a.entity);
        // The answer is awaited before the state. If the server sent the state first, the wait for
        // the answer would drop it and this check would time out.
        EXPECT_TRUE(stateOfA(*p, 0));
    }
    server.Stop();
}

TEST(ServerLoopback, BadFramesCloseOnlyTheirOwnConnection) {
    Server server(LoopbackOptions());
    ASSERT_TRUE(server.Start());
    // This player stays connected throughout and shows at the end that the other connections'
    // failures did not touch it.
    JoinedPlayer a = Join(server, "device-a");
    ASSERT_TRUE(a.client);

    // Each frame is a four-byte little-endian length, a two-byte little-endian id and the body,
    // and the length counts the id. So 02 00 00 00 0F 27 has length 2, id 0x270F = 9999 and no
    // body. In the third row the length 5 covers the id and three bytes: 0A opens a
    // length-delimited field, and the two FF bytes are a size that never ends, as both say another
    // byte follows.
    const std::vector<std::vector<std::uint8_t>> offending{
        {0x02, 0x00, 0x00, 0x00, 0x0F, 0x27},                    // id 9999: not a message
        {0x72, 0x11, 0x01, 0x00, 0x37, 0x27},                    // length 70002: over 64 KiB
        {0x05, 0x00, 0x00, 0x00, 0x47, 0x27, 0x0A, 0xFF, 0xFF},  // MoveReq, body cut short
        {0x02, 0x00, 0x00, 0x00, 0x59, 0x27},                    // RankBoardReq before verification
    };
    for (const auto& bytes : offending) {
        // Each frame gets a connection of its own, so one closing cannot be mistaken for the
        // effect of an earlier frame.
        TestClient intruder(server.GamePort());
        intruder.SendRaw(bytes);
        EXPECT_TRUE(intruder.WaitClosed()) << bytes.size();
    }
    a.client->Send(ptm::Cmd_RankBoardReq, ptm::RankBoardReq());
    EXPECT_TRUE(a.client->WaitFor(ptm::Cmd_RankBoardResp));
}

TEST(ServerLoopback, AClientThatDoesNotReadIsDropped) {
    Server server(UnbudgetedOptions());
    ASSERT_TRUE(server.Start());
    JoinedPlayer a = Join(server, "device-a");
    JoinedPlayer greedy = Join(server, "device-greedy");
    ASSERT_TRUE(a.client && greedy.client);
    FloodWithDebugRequests(*greedy.client);
    // WaitClosed reads whatever replies still arrive before it notices the end of the connection,
    // and all of that has to fit into its time limit.
    EXPECT_TRUE(greedy.client->WaitClosed());
    a.client->Send(ptm::Cmd_RankBoardReq, ptm::RankBoardReq());
    EXPECT_TRUE(a.client->WaitFor(ptm::Cmd_RankBoardResp));
}

TEST(ServerLoopback, SilentConnectionsAreClosedAndHeartbeatsKeepThemOpen) {
    ServerOptions options = LoopbackOptions();
    // The heartbeats below come about every 100 ms, so several fit into one idle period even on a
    // slow machine.
    options.game.idleTimeout = std::chrono::milliseconds(600);
    Server server(options);
    ASSERT_TRUE(server.Start());
    JoinedPlayer a = Join(server, "device-a");
    ASSERT_TRUE(a.client);
    // This client connects and never sends a byte.
    TestClient silent(server.GamePort());
    // Twelve rounds of 100 ms take at least 1.2 s, twice the idle timeout. A would be closed by
    // now if its heartbeats did not count as activity.
    for (int i = 0; i < 12; ++i) {
        a.client->Send(ptm::Cmd_HeartBeat, ptm::HeartBeat());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(silent.WaitClosed());
    a.client->Send(ptm::Cmd_RankBoardReq, ptm::RankBoardReq());
    EXPECT_TRUE(a.client->WaitFor(ptm::Cmd_RankBoardResp));
    // A verified client hears each heartbeat echoed.
    for (int i = 0; i < 3; ++i) {
        // Echoes that came ahead of the rank board reply were dropped by the wait for it. Sending
        // one beat at a time then pairs each wait with its own echo.
        a.client->Send(ptm::Cmd_HeartBeat, ptm::HeartBeat());
        EXPECT_TRUE(a.client->WaitFor(ptm::Cmd_HeartBeat)) << i;
    }
}

TEST(ServerLoopback, HttpAnswersStatusAndRefusesBadLogins) {
    ServerOptions options = LoopbackOptions();
    // This text has to come back as Content, together with Status 1.
    options.closed = "maintenance until noon";
    Server server(options);
    ASSERT_TRUE(server.Start());
    httplib::Client http("127.0.0.1", server.HttpPort());
    http.set_read_timeout(5, 0);

    const auto status = http.Post("/srvstatus", "", "application/json");
    ASSERT_TRUE(status);
    // Comparing parsed values leaves key order and spacing out of the test.
    EXPECT_EQ(nlohmann::json::parse(status->body),
              (nlohmann::json{{"Status", 1}, {"Content", "maintenance until noon"}}));

    struct Case {
        std::string body;
        int status;
    };
    // The cases are a wrong password, a refused user name with the right password, a missing
    // field, a field of the wrong type, a body that is not JSON, and a body of more than 5000
    // bytes, over the limit of 4096.
    const std::vector<Case> cases{
        {R"({"User":"d", "Password":"wrong"})", 401},
        {std::string(R"({"User":"bot-1", "Password":")") + kDefaultLoginPassword + "\"}", 403},
        {R"({"User":"d"})", 400},
        {R"({"User":7, "Password":"x"})", 400},
        {"not json", 400},
        {"{\"User\":\"" + std::string(5000, 'x') + "\", \"Password\":\"x\"}", 413},
    };
    for (const Case& c : cases) {
        const auto reply = http.Post("/login", c.body, "application/json");
        // Only the first 40 characters are printed, because the last body is thousands of
        // characters long.
        ASSERT_TRUE(reply) << c.body.substr(0, 40);
        EXPECT_EQ(reply->status, c.status) << c.body.substr(0, 40);
        // With exceptions turned off, a reply that is not JSON becomes a discarded value. It then
        // fails the is_object check instead of throwing.
        const nlohmann::json json = nlohmann::json::parse(reply->body, nullptr, false);
        EXPECT_TRUE(json.is_object() && json.contains("ResultMsg")) << reply->body;
        EXPECT_EQ(reply->body.find("Token"), std::string::npos);
    }
    // A refused login created no account: the first real one gets UID 1.
    const auto ok = http.Post(
        "/login", std::string("{\"User\":\"d\", \"Password\":\"") + kDefaultLoginPassword + "\"}",
        "application/json");
    // The login succeeds although options.closed is set, so the closing text alone does not refuse
    // a player.
    ASSERT_TRUE(ok && ok->status == 200);
    EXPECT_EQ(nlohmann::json::parse(ok->body).at("UID"), 1);
}

TEST(ServerLoopback, ANameIsFoundAgainAfterARestartOnTheSameDatabase) {
    const std::string path = ProcessTempPath("server_restart.db");
    // SQLite may keep -wal and -shm files beside the database. Leftovers from an earlier run could
    // already hold the name, so all three go; removing a file that does not exist does no harm.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::remove((path + suffix).c_str());
    }
    ServerOptions options = LoopbackOptions();
    options.db = path;
    {
        // The inner scope destroys the first server before the second one opens the same file.
        Server server(options);
        ASSERT_TRUE(server.Start());
        JoinedPlayer a = Join(server, "device-a");
        ASSERT_TRUE(a.client);
        ptm::SetPlayerNameReq name;
        name.set_playername("keeper");
        a.client->Send(ptm::Cmd_SetPlayerNameReq, name);
        // The reply shows that the request was handled before the server goes down.
        ASSERT_TRUE(a.client->WaitFor(ptm::Cmd_SetPlayerNameResp));
    }
    Server server(options);
    ASSERT_TRUE(server.Start());
    JoinedPlayer a = Join(server, "device-a");
    EXPECT_EQ(a.props.at("Name"), "keeper");
    // The server object lives until the end of the test, so it is stopped explicitly before its
    // files are removed.
    server.Stop();
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::remove((path + suffix).c_str());
    }
}

TEST(ServerLoopback, StartLogsItsPortsDatabaseBotsAndLimits) {
    ServerOptions options = LoopbackOptions();
    options.world.bots = 3;
    // The capture has to exist before Start, which writes the lines checked below.
    LogCapture log;
    Server server(options);
    ASSERT_TRUE(server.Start());
    // The ports are read back from the running server, so this text can only be put together after
    // Start.
    const std::string ports =
        "info server: http on 127.0.0.1:" + std::to_string(server.HttpPort()) +
        ", game on 127.0.0.1:" + std::to_string(server.GamePort()) + ", database :memory:, 3 bots";
    EXPECT_TRUE(log.Contains(ports)) << ports;
    EXPECT_TRUE(log.Contains(
        "info server: http limits: 256 connections, 16 per address, headers 16384 bytes, body "
        "4096 bytes, closed after 5 s of silence; new accounts per address 10 a minute, burst "
        "20"));
}

TEST(ServerLoopback, StartFailsWithoutTheTables) {
    ServerOptions options = LoopbackOptions();
    options.configFolder = "/nonexistent";
    Server server(options);
    EXPECT_FALSE(server.Start());
    // After a failed start the game port reads 0.
    EXPECT_EQ(server.GamePort(), 0);
}

TEST(ServerLoopback, StartFailsWhenAPortIsTaken) {
    Server first(LoopbackOptions());
    ASSERT_TRUE(first.Start());
    for (const bool takeHttp : {false, true}) {
        // Only one port is set to a port that first already holds, the game port in the first
        // round and the HTTP port in the second. The other keeps its loopback default, so the
        // failure can be tied to one service.
        ServerOptions options = LoopbackOptions();
        (takeHttp ? options.httpPort : options.gamePort) =
            takeHttp ? first.HttpPort() : first.GamePort();
        // A new capture in each round keeps the game service's warning from satisfying the HTTP
        // round.
        LogCapture log;
        Server second(options);
        EXPECT_FALSE(second.Start()) << (takeHttp ? "http" : "game");
        // Stop must also be callable after a Start that failed.
        second.Stop();
        // The caller may take other ports, so a taken one is only a warning.
        const std::vector<std::string> lines = log.Lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.starts_with(takeHttp ? "warning http service: cannot listen"
                                             : "warning game service: cannot listen");
        })) << (takeHttp ? "http" : "game");
        EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("error");
        })) << (takeHttp ? "http" : "game");
    }
    // The first server is unaffected.
    JoinedPlayer a = Join(first, "device-a");
    // A new player can still join, so neither failed start disturbed the listening ports of first.
    EXPECT_NE(a.entity, 0u);
}

TEST(ServerOptions, DefaultPasswordIsTheOneTheClientShips) {
    std::ifstream in(std::string(BLASTGRID_SOURCE_DIR) + "/assets/config/client.json");
    // A missing or malformed file gives a discarded value here, which the next check reports.
    const nlohmann::json settings = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(settings.is_object());
    // The password is stored both in the client's settings and in the server's constant. Changing
    // one without the other breaks logins with the default settings.
    EXPECT_EQ(settings.value("loginPassword", ""), kDefaultLoginPassword);
}

}  // namespace

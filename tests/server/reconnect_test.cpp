/*
 * Cuts and restores player connections over real sockets and checks what survives. Most tests run
 * the server inside the test process: two players join, one is cut or replaced, and a second
 * Verify with the same login must bring back the same pawn, or be refused once the grace period is
 * over. The last test runs the server as a child process and kills it, so that only what reached
 * the database can come back. Since the server works on its own threads, the tests wait for a
 * message that proves a step has happened before taking the next one.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "ptm/lobby.pb.h"
#include "tests/server/loopback.h"
#include "tests/support/log_capture.h"
#include "tests/support/process_temp.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// inherits the environment.
extern char** environ;

namespace {

using namespace loopback;
using std::chrono::milliseconds;

struct Spot {
    float x = 0;
    float z = 0;
};

// One message carries several records, and those with enter unset report entities leaving, so both
// the flag and the type must match.
bool EntersType(const Received& r, const std::string& type) {
    for (const AoiEntry& e : ReadAoiRecords(r.As<ptm::EntityAOIS>())) {
        if (e.enter && e.entity.entitytype() == type) {
            return true;
        }
    }
    return false;
}

// True once the watcher is told that the entity's BuffState has this value, false if WaitFor gives
// up first. In these tests 1 marks a pawn whose connection is cut and 0 one whose player is back.
// Properties travel as text, hence to_string.
bool WaitBuff(JoinedPlayer& watcher, std::uint64_t entity, int buff) {
    return watcher.client
        ->WaitFor(ptm::Cmd_PropsSyncClient,
                  [&](const Received& r) {
                      return SetsProperty(r, entity, "BuffState", std::to_string(buff));
                  })
        .has_value();
}

// Works like WaitBuff for the pawn's state: 0 is normal, 1 frozen and 2 dead.
bool WaitState(JoinedPlayer& watcher, std::uint64_t entity, std::uint32_t state) {
    return watcher.client
        ->WaitFor(ptm::Cmd_PropsSyncClient,
                  [&](const Received& r) { return SetsState(r, entity, state); })
        .has_value();
}

// Returns the place the server chose for the pawn, or nothing if no answer came, so callers must
// check before they use it.
std::optional<Spot> Enter(JoinedPlayer& p) {
    p.client->Send(ptm::Cmd_EnterCellReq, ptm::EnterCellReq());
    const auto ok = p.client->WaitFor(ptm::Cmd_EnterCellOk);
    if (!ok) {
        return std::nullopt;
    }
    return Spot{ok->As<ptm::EnterCellOk>().pos().x(), ok->As<ptm::EnterCellOk>().pos().z()};
}

void Name(JoinedPlayer& p, const std::string& name) {
    ptm::SetPlayerNameReq req;
    req.set_playername(name);
    p.client->Send(ptm::Cmd_SetPlayerNameReq, req);
    // Waiting for the answer makes sure the name is set before the caller goes on. A failed assert
    // leaves only this helper, not the test that called it.
    ASSERT_TRUE(p.client->WaitFor(ptm::Cmd_SetPlayerNameResp));
}

// The scores of the rank board by name.
std::map<std::string, std::uint32_t> Board(JoinedPlayer& p) {
    p.client->Send(ptm::Cmd_RankBoardReq, ptm::RankBoardReq());
    std::map<std::string, std::uint32_t> scores;
    // Without an answer the map stays empty, and at() in the callers then throws, which fails the
    // test. Players sharing a name would share one entry, with the last one kept.
    if (const auto board = p.client->WaitFor(ptm::Cmd_RankBoardResp)) {
        for (const auto& item : board->As<ptm::RankBoardResp>().items()) {
            scores[item.playername()] = item.score();
        }
    }
    return scores;
}

// The cell north of the target is open: a bomb there freezes the target, then the toucher
// touches it, scores and stands beside it at the end.
void FreezeAndTouch(JoinedPlayer& toucher, Spot& at, JoinedPlayer& target, Spot targetAt) {
    // WalkTo moves the coordinates in at along, so each walk starts where the last one ended. For
    // a target at (2.5, 2.5) the bomb goes to (2.5, 3.5), the toucher waits at (4.5, 3.5) and then
    // touches from (3.5, 3.5).
    WalkTo(*toucher.client, at.x, at.z, targetAt.x, targetAt.z + 1);
    toucher.client->Send(ptm::Cmd_DropBoomReq, ptm::DropBoomReq());
    WalkTo(*toucher.client, at.x, at.z, targetAt.x + 2, targetAt.z + 1);
    // The touch has to wait for the freeze, since only a frozen pawn is killed by it.
    ASSERT_TRUE(WaitState(toucher, target.entity, 1));
    WalkTo(*toucher.client, at.x, at.z, targetAt.x + 1, targetAt.z + 1);
    ptm::TouchShieldReq touch;
    touch.set_targetentityid(target.entity);
    toucher.client->Send(ptm::Cmd_TouchShieldReq, touch);
    ASSERT_TRUE(WaitState(toucher, target.entity, 2));
}

// Alpha and bravo name themselves and enter; bravo scores on alpha. Where bravo stands then.
std::optional<Spot> BravoScoresOnAlpha(JoinedPlayer& a, JoinedPlayer& b) {
    Name(a, "alpha");
    Name(b, "bravo");
    const std::optional<Spot> aAt = Enter(a);
    std::optional<Spot> bAt = Enter(b);
    if (!aAt || !bAt) {
        return std::nullopt;
    }
    FreezeAndTouch(b, *bAt, a, *aAt);
    return bAt;
}

// Players whose connections are cut and who verify again, on a real server on loopback.
class ReconnectTest : public testing::Test {
protected:
    // The short fuse keeps the tests quick. The thaw of 60 s is far longer than a test takes, so a
    // frozen pawn does not recover on its own halfway through. The grace period is what the tests
    // vary.
    void StartServer(milliseconds grace, milliseconds fuse = milliseconds(300)) {
        ServerOptions options = LoopbackOptions();
        options.configFolder = OpenMapConfig();
        options.world.fuse = fuse;
        options.world.thaw = std::chrono::seconds(60);
        options.world.grace = grace;
        server_ = std::make_unique<Server>(options);
        ASSERT_TRUE(server_->Start());
    }

    // The server's threads log until it has stopped: the capture outlives it.
    std::optional<LogCapture> log_;
    // Members are destroyed in reverse order, so this stays below log_.
    std::unique_ptr<Server> server_;
};

TEST_F(ReconnectTest, ACutInMidGameResumesThePawnWithItsPlaceScoreAndView) {
    // The capture starts before the server, so that it also covers the lines logged while the
    // players log in.
    log_.emplace();
    StartServer(std::chrono::seconds(20));
    JoinedPlayer a = Join(*server_, "device-a");
    JoinedPlayer b = Join(*server_, "device-b");
    ASSERT_TRUE(a.client && b.client);
    const std::optional<Spot> scored = BravoScoresOnAlpha(a, b);
    ASSERT_TRUE(scored);
    const Spot left = *scored;

    b.client->Close();
    // Shows that the server has noticed the cut. Verifying earlier could replace a live connection
    // instead of resuming an absent player's pawn, which is another test's subject.
    EXPECT_TRUE(WaitBuff(a, b.entity, 1));
    JoinedPlayer back = Verify(server_->GamePort(), b.login);
    ASSERT_NE(back.entity, 0u);
    // Type 1 means that a running session was resumed; a fresh login gives 0.
    EXPECT_EQ(back.verifyType, 1u);
    EXPECT_EQ(back.entity, b.entity);
    EXPECT_EQ(back.props.at("Name"), "bravo");
    EXPECT_EQ(back.props.at("BuffState"), "0");
    // Unasked, the view of a pawn in the world: where it stood, and who it sees.
    const auto ok = back.client->WaitFor(ptm::Cmd_EnterCellOk);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->As<ptm::EnterCellOk>().entityid(), b.entity);
    EXPECT_FLOAT_EQ(ok->As<ptm::EnterCellOk>().pos().x(), left.x);
    EXPECT_FLOAT_EQ(ok->As<ptm::EnterCellOk>().pos().z(), left.z);
    EXPECT_TRUE(back.client->WaitFor(
        ptm::Cmd_EntityAOIS, [&](const Received& r) { return HasRecord(r, true, a.entity); }));
    // The other player must see the pawn marked as present again, not just the returning one.
    EXPECT_TRUE(WaitBuff(a, b.entity, 0));
    EXPECT_EQ(Board(back).at("bravo"), 1u);

    // The client's own enter request, crossing that view, gets it once more.
    const std::optional<Spot> again = Enter(back);
    ASSERT_TRUE(again);
    EXPECT_FLOAT_EQ(again->x, left.x);
    EXPECT_TRUE(back.client->WaitFor(
        ptm::Cmd_EntityAOIS, [&](const Received& r) { return HasRecord(r, true, a.entity); }));
    // The pawn answers its player again.
    Spot at = left;
    // A short step of half a cell is enough: if the server still tied the pawn to the old
    // connection, A would get no update for it.
    WalkTo(*back.client, at.x, at.z, left.x + 0.5f, left.z);
    EXPECT_TRUE(a.client->WaitFor(ptm::Cmd_MoveUpdate, [&](const Received& r) {
        return r.As<ptm::MoveUpdate>().entityid() == b.entity;
    }));
    // Stopping first lets the server's threads write their last lines, so the search for the token
    // covers the whole log.
    server_->Stop();
    for (const std::string& line : log_->Lines()) {
        EXPECT_EQ(line.find(b.login.token), std::string::npos) << line;
    }
}

TEST_F(ReconnectTest, PastTheGracePeriodThePawnLeavesAndTheTokenIsRefused) {
    // The grace period is short enough to run out during the test, yet leaves time for A to see
    // the pawn marked as away first.
    StartServer(milliseconds(400));
    JoinedPlayer a = Join(*server_, "device-a");
    JoinedPlayer b = Join(*server_, "device-b");
    ASSERT_TRUE(a.client && b.client);
    ASSERT_TRUE(Enter(a) && Enter(b));
    b.client->Close();
    EXPECT_TRUE(WaitBuff(a, b.entity, 1));
    // The leave record proves that the grace period has ended, so the Verify after it needs no
    // sleep.
    EXPECT_TRUE(a.client->WaitFor(
        ptm::Cmd_EntityAOIS, [&](const Received& r) { return HasRecord(r, false, b.entity); }));
    JoinedPlayer refused = Verify(server_->GamePort(), b.login);
    // Entity 0 means that no pawn was given; the server then closes the connection.
    EXPECT_EQ(refused.entity, 0u);
    EXPECT_TRUE(refused.client->WaitClosed());
    // A fresh login enters a fresh pawn.
    JoinedPlayer fresh = Join(*server_, "device-b");
    EXPECT_EQ(fresh.verifyType, 0u);
    // The same device gets a new entity, so nothing of the expired pawn is taken over.
    EXPECT_NE(fresh.entity, b.entity);
    EXPECT_NE(fresh.entity, 0u);
    server_->Stop();
}

TEST_F(ReconnectTest, ASecondVerifyOnALiveSessionReplacesTheOldConnection) {
    StartServer(std::chrono::seconds(20));
    JoinedPlayer a = Join(*server_, "device-a");
    JoinedPlayer b = Join(*server_, "device-b");
    ASSERT_TRUE(a.client && b.client);
    ASSERT_TRUE(Enter(a));
    const std::optional<Spot> bAt = Enter(b);
    ASSERT_TRUE(bAt);
    // B's first connection is still open here, unlike in the tests that call Close before they
    // verify.
    JoinedPlayer newer = Verify(server_->GamePort(), b.login);
    EXPECT_EQ(newer.verifyType, 1u);
    EXPECT_EQ(newer.entity, b.entity);
    EXPECT_TRUE(b.client->WaitClosed());
    ASSERT_TRUE(newer.client->WaitFor(ptm::Cmd_EnterCellOk));
    // The old connection's close did not send the pawn away: it moves for the newer one.
    Spot at = *bAt;
    WalkTo(*newer.client, at.x, at.z, bAt->x + 0.5f, bAt->z);
    const auto moved = a.client->WaitFor(ptm::Cmd_MoveUpdate, [&](const Received& r) {
        return r.As<ptm::MoveUpdate>().entityid() == b.entity;
    });
    EXPECT_TRUE(moved);
    server_->Stop();
}

TEST_F(ReconnectTest, AnAwayPawnSitsOutABlastAndBombsInFlightComeBackInTheView) {
    // The fuse of 1.5 s has to outlast B's walk away, its cut and its second Verify, or the bomb
    // would be gone before B could see it again.
    StartServer(std::chrono::seconds(20), milliseconds(1500));
    JoinedPlayer a = Join(*server_, "device-a");
    JoinedPlayer b = Join(*server_, "device-b");
    ASSERT_TRUE(a.client && b.client);
    const std::optional<Spot> aAt = Enter(a);
    std::optional<Spot> bAt = Enter(b);
    ASSERT_TRUE(aAt && bAt);
    a.client->Close();
    // A must be marked as away before the bomb is dropped, since the test is about a blast that
    // finds an absent player.
    ASSERT_TRUE(WaitBuff(b, a.entity, 1));

    // The same cell from which a bomb freezes a present player in FreezeAndTouch, so only A's
    // absence can spare it.
    WalkTo(*b.client, bAt->x, bAt->z, aAt->x, aAt->z + 1);
    b.client->Send(ptm::Cmd_DropBoomReq, ptm::DropBoomReq());
    const auto bomb = b.client->WaitFor(
        ptm::Cmd_EntityAOIS, [](const Received& r) { return EntersType(r, "BombEntity"); });
    ASSERT_TRUE(bomb);
    const std::uint64_t bombId = ReadAoiRecords(bomb->As<ptm::EntityAOIS>())[0].entity.entityid();
    WalkTo(*b.client, bAt->x, bAt->z, aAt->x + 2, aAt->z + 1);
    b.client->Close();
    JoinedPlayer bBack = Verify(server_->GamePort(), b.login);
    ASSERT_EQ(bBack.entity, b.entity);
    EXPECT_TRUE(bBack.client->WaitFor(
        ptm::Cmd_EntityAOIS, [&](const Received& r) { return HasRecord(r, true, bombId); }));
    // The bomb leaving the view means that it has gone off. A verifies only after this, so it was
    // away during the blast.
    EXPECT_TRUE(bBack.client->WaitFor(
        ptm::Cmd_EntityAOIS, [&](const Received& r) { return HasRecord(r, false, bombId); }));

    JoinedPlayer aBack = Verify(server_->GamePort(), a.login);
    ASSERT_EQ(aBack.entity, a.entity);
    // With a thaw of 60 s, state 0 cannot come from a freeze that has already worn off.
    EXPECT_EQ(aBack.props.at("State"), "0");
    server_->Stop();
}

// The real server binary, killed with SIGKILL: nothing is shut down in order. Its standard
// output, where it names its ports and logs, goes to a file: a pipe left unread would stall it.
class ServerProcess {
public:
    ServerProcess(const std::string& db, const std::string& assets) {
        const std::string output = db + ".out";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Truncating matters on the second start with the same database: the port lines of the
        // killed server would otherwise still be in the file and be read as the new ones.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Port 0 lets the system pick free ports, so parallel runs do not collide. The real
        // numbers are read back from the output below.
        std::vector<std::string> args{BLASTGRID_SERVER_BINARY,
                                      "--http-port",
                                      "0",
                                      "--game-port",
                                      "0",
                                      "--db",
                                      db,
                                      "--assets",
                                      assets,
                                      "--fuse",
                                      "0.3",
                                      "--thaw",
                                      "60"};
        // posix_spawn wants writable C strings ended by a null pointer. These point into args,
        // which must therefore stay unchanged until the call returns.
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            // A pid of 0 stands for no child: the wait below is skipped and Kill does nothing.
            pid_ = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        // "http <address>:<port>" and "game <address>:<port>", once it serves.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Ends when both ports are known or after ten seconds. The constructor reports no failure,
        // so callers check Serving.
        while (pid_ != 0 && !Serving() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(20));
            // The file is opened anew and read from its start on each round, because the child may
            // have added lines since.
            std::ifstream in(output);
            for (std::string line; std::getline(in, line);) {
                const bool http = line.starts_with("http ");
                if (http || line.starts_with("game ")) {
                    (http ? http_ : game_) =
                        static_cast<std::uint16_t>(std::stoi(line.substr(line.rfind(':') + 1)));
                }
            }
        }
    }
    ~ServerProcess() { Kill(); }
    // A copy would hold the same pid, and both objects would try to kill and reap it.
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    void Kill() {
        if (pid_ != 0) {
            // The check for 0 is needed here, because kill with pid 0 signals the caller's whole
            // process group. Waiting afterwards reaps the child, so it is gone when Kill returns
            // and its files can be reopened or removed. Resetting the pid makes a second call
            // harmless, such as the destructor's.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }
    // Tells whether both ports were read. They are kept after Kill, so this does not show that the
    // process is still alive.
    bool Serving() const { return http_ != 0 && game_ != 0; }
    std::uint16_t Http() const { return http_; }
    std::uint16_t Game() const { return game_; }

private:
    pid_t pid_ = 0;
    std::uint16_t http_ = 0;
    std::uint16_t game_ = 0;
};

TEST(ServerRestart, AKilledServerKeepsNameAndScoreOnTheSameDatabase) {
    const std::string db = ProcessTempPath("reconnect_restart.db");
    // Removes the database with its write-ahead log and shared memory files, so that no name or
    // score from an earlier run can make the test pass.
    for (const char* suffix : {"", "-wal", "-shm", ".out"}) {
        std::remove((db + suffix).c_str());
    }
    const std::string assets = OpenMapAssets().string();
    Login old;
    {
        // The inner block ends the first server and its players before the second one starts; only
        // the login is carried out of it.
        ServerProcess server(db, assets);
        ASSERT_TRUE(server.Serving());
        JoinedPlayer a = Verify(server.Game(), LogIn(server.Http(), "device-a"));
        JoinedPlayer b = Verify(server.Game(), LogIn(server.Http(), "device-b"));
        ASSERT_TRUE(a.entity != 0 && b.entity != 0);
        ASSERT_TRUE(BravoScoresOnAlpha(a, b));
        EXPECT_EQ(Board(b).at("bravo"), 1u);
        old = b.login;
        server.Kill();
    }
    ServerProcess server(db, assets);
    ASSERT_TRUE(server.Serving());
    // The old token is refused since the killed process took its sessions with it, while the
    // account itself is found again by device below.
    JoinedPlayer refused = Verify(server.Game(), old);
    EXPECT_EQ(refused.entity, 0u);
    EXPECT_TRUE(refused.client->WaitClosed());
    const Login login = LogIn(server.Http(), "device-b");
    EXPECT_EQ(login.uid, old.uid);
    JoinedPlayer b = Verify(server.Game(), login);
    ASSERT_NE(b.entity, 0u);
    // Type 0 shows a new session, so the name and score checked next must have come from the
    // database.
    EXPECT_EQ(b.verifyType, 0u);
    EXPECT_EQ(b.props.at("Name"), "bravo");
    EXPECT_EQ(Board(b).at("bravo"), 1u);
    // The server has to be gone before its files are removed.
    server.Kill();
    for (const char* suffix : {"", "-wal", "-shm", ".out"}) {
        std::remove((db + suffix).c_str());
    }
}

}  // namespace

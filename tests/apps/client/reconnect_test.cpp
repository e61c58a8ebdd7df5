// A headless client plays through a relay that breaks its link to a real server, on loopback.

#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ptm/cmd.pb.h"
#include "server/account_store.h"
#include "server/server.h"
#include "tests/apps/client/client_process.h"
#include "tests/support/fault_relay.h"
#include "tests/support/png_image.h"
#include "tests/support/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using Direction = FaultRelay::Direction;
using client_process::EntityIn;
using client_process::PlayerIn;
using client_process::ReadDump;

constexpr const char* kHud = "Assets/ProjectRes/UI/UIGame.morv";
constexpr int kScore = 7;

// Waits (in real time) until the client has written the dump.
nlohmann::json AwaitDump(const fs::path& file, double seconds = 60) {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    nlohmann::json state = ReadDump(file);
    while (!state.is_object() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        state = ReadDump(file);
    }
    return state;
}

int Count(const nlohmann::json& state, const std::string& logic) {
    int count = 0;
    for (const auto& entity : state["entities"]) {
        count += entity["logic"] == logic ? 1 : 0;
    }
    return count;
}

// Server ids of the entities the server's view showed; each must be shown once.
std::multiset<std::uint64_t> ServerIds(const nlohmann::json& state) {
    std::multiset<std::uint64_t> ids;
    for (const auto& entity : state["entities"]) {
        if (entity["server_id"] != 0 && entity["logic"] != "PlayerEntity") {
            ids.insert(entity["server_id"].get<std::uint64_t>());
        }
    }
    return ids;
}

// The score the rank board shows for that name (its text).
// "+id" for a server id shown only in `after`, "-id" for one shown only in `before`.
std::string Difference(const std::multiset<std::uint64_t>& before,
                       const std::multiset<std::uint64_t>& after) {
    std::string text;
    for (const std::uint64_t id : after) {
        text += before.count(id) == 0 ? " +" + std::to_string(id) : "";
    }
    for (const std::uint64_t id : before) {
        text += after.count(id) == 0 ? " -" + std::to_string(id) : "";
    }
    return text;
}

std::optional<int> RankScore(const nlohmann::json& state, const std::string& name) {
    for (const auto& row : state["hud"]["rank"]) {
        if (row["name"] == name) {
            return std::stoi(row["score"].get<std::string>());
        }
    }
    return std::nullopt;
}

// One client process; its output goes to a file so that a long run never blocks on a pipe.
class ClientRun {
public:
    ClientRun(const std::string& command, fs::path log) : log_(std::move(log)) {
        pipe_ = ::popen((command + " > '" + log_.string() + "' 2>&1").c_str(), "r");
    }
    ~ClientRun() { Wait(); }
    int Wait() {
        if (pipe_ != nullptr) {
            status_ = client_process::ExitStatus(::pclose(pipe_));
            pipe_ = nullptr;
        }
        return status_;
    }
    std::string Output() const {
        std::ifstream in(log_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    fs::path log_;
    FILE* pipe_ = nullptr;
    int status_ = -1;
};

class ClientReconnectTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir);
        Seed("reconnect-ada", "Ada");
        Seed("reconnect-bea", "Bea");
    }
    void TearDown() override {
        if (serverPid > 0) {
            ::kill(serverPid, SIGKILL);
        }
        relay.reset();
        server.reset();
        fs::remove_all(dir);
    }

    // Known players, so that no naming dialog comes, each with a score to keep.
    void Seed(const std::string& device, const std::string& name) {
        AccountStore store;
        ASSERT_TRUE(store.Open(Database().string()));
        const std::optional<Account> account = store.FindOrCreate(device);
        ASSERT_TRUE(account);
        ASSERT_EQ(store.SetName(account->DBID, name), AccountStore::NameResult::Ok);
        ASSERT_TRUE(store.AddScore(account->DBID, kScore));
    }
    fs::path Database() const { return dir / "server.db"; }

    ServerOptions Options() const {
        ServerOptions options;
        options.httpPort = 0;
        options.gamePort = 0;
        options.db = Database().string();
        options.configFolder = std::string(BLASTGRID_SOURCE_DIR) + "/assets/ProjectRes/Config";
        return options;
    }
    // The server in this process, the relay in front of its game port.
    void StartServer(ServerOptions options) {
        server = std::make_unique<Server>(std::move(options));
        ASSERT_TRUE(server->Start());
        httpPort = server->HttpPort();
        relay = std::make_unique<FaultRelay>(server->GamePort());
        ASSERT_NE(relay->Port(), 0);
    }

    // The server as a process of its own, on fixed ports so that a restart is found again;
    // its output goes to a file. Waits until it serves.
    void StartServerProcess(int http, int game) {
        const fs::path log = dir / ("server-" + std::to_string(++serverStarts) + ".log");
        const std::string command = std::string("exec '") + BLASTGRID_SERVER_BINARY +
                                    "' --http-port " + std::to_string(http) + " --game-port " +
                                    std::to_string(game) + " --db '" + Database().string() +
                                    "' --bots 0 --assets '" + BLASTGRID_SOURCE_DIR +
                                    "/assets' > '" + log.string() + "' 2>&1 & echo $!";
        FILE* shell = ::popen(command.c_str(), "r");
        ASSERT_NE(shell, nullptr);
        serverPid = std::stoi(client_process::ReadAll(shell));
        ::pclose(shell);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream in(log);
            const std::string text(std::istreambuf_iterator<char>(in), {});
            if (text.find("http 127.0.0.1:" + std::to_string(http)) != std::string::npos) {
                httpPort = http;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << "the server did not start";
    }

    fs::path Script(const std::string& name, const std::string& text) {
        const fs::path file = dir / (name + ".script");
        std::ofstream(file) << text;
        return file;
    }
    fs::path DumpFile(const std::string& name) const { return dir / (name + ".json"); }
    std::string Dump(const std::string& name) const {
        return "dump-state \"" + DumpFile(name).string() + "\"\n";
    }

    // The client's options for that device and script; through the relay unless `direct`.
    std::string Arguments(const std::string& device, const std::string& script, bool direct,
                          const std::string& options) {
        const int gamePort = direct ? server->GamePort() : relay->Port();
        return "--server 127.0.0.1 --http-port " + std::to_string(httpPort) + " --game-port " +
               std::to_string(gamePort) + " --device-id " + device + " --settings '" +
               (dir / (device + ".json")).string() + "' --assets '" + BLASTGRID_SOURCE_DIR +
               "/assets' --script '" + Script(device, script).string() + "' " + options;
    }
    std::string Environment() const {
        return "XDG_DATA_HOME='" + dir.string() + "' XDG_CONFIG_HOME='" +
               (dir / "config").string() + "' ";
    }
    // A headless client of that device.
    std::unique_ptr<ClientRun> Client(const std::string& device, const std::string& script,
                                      bool direct = false, const std::string& options = "") {
        return std::make_unique<ClientRun>(Environment() + "'" + BLASTGRID_CLIENT_BINARY +
                                               "' --headless " +
                                               Arguments(device, script, direct, options),
                                           dir / (device + ".log"));
    }

    // In the game, a moment of play, then the dump `before`.
    static std::string Playing() { return std::string("wait-form ") + kHud + " 60\nseconds 2.5\n"; }
    // Waits for the loss and for play to go on, with the dumps `lost` and `after`.
    std::string LostAndBack() const {
        return "wait-log \"connection lost\" 30\n" + Dump("lost") +
               "wait-log \"reconnect: back in the game\" 60\nseconds 2.5\n" + Dump("after");
    }

    // The client played on with its own pawn and score, and nothing of the old view is left.
    static void ExpectPlayingOn(const nlohmann::json& after, const std::string& name) {
        ASSERT_TRUE(after.is_object());
        EXPECT_EQ(after["connection"]["state"], "connected") << after["connection"].dump();
        EXPECT_TRUE(after["msgbox"].is_null()) << after["msgbox"];
        EXPECT_EQ(after["hud"]["reconnecting"], false);
        EXPECT_EQ(Count(after, "PlayerEntity"), 1) << after["entities"].dump();
        EXPECT_EQ(after["player"]["Name"], name);
        EXPECT_EQ(RankScore(after, name), kScore) << after["hud"]["rank"].dump();
        const std::multiset<std::uint64_t> ids = ServerIds(after);
        for (const std::uint64_t id : ids) {
            EXPECT_EQ(ids.count(id), 1u) << "server entity " << id << " is shown twice";
        }
        const nlohmann::json* player = PlayerIn(after);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ((*player)["server_id"], after["player"]["EntityId"]);
        EXPECT_EQ((*player)["pawn"]["can_move"], true);
        // Every name label belongs to a pawn that is shown; the player's carries its name.
        std::set<int> shown;
        for (const auto& entity : after["entities"]) {
            shown.insert(entity["id"].get<int>());
        }
        for (const auto& label : after["labels"]) {
            EXPECT_EQ(shown.count(label["entity"].get<int>()), 1u) << label.dump();
            if (label["entity"] == (*player)["id"]) {
                EXPECT_EQ(label["name"], name);
            }
        }
    }

    fs::path dir = fs::temp_directory_path() /
                   ("blastgrid_reconnect_" +
                    std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "_" + std::to_string(::getpid()));
    std::unique_ptr<Server> server;
    std::unique_ptr<FaultRelay> relay;
    int httpPort = 0;
    int serverPid = 0;
    int serverStarts = 0;
};

TEST_F(ClientReconnectTest, ACutInMidGameResumesThePawnWhereItWasWithItsScore) {
    StartServer(Options());
    auto client = Client("reconnect-ada", Playing() + Dump("before") + LostAndBack());
    const nlohmann::json before = AwaitDump(DumpFile("before"));
    ASSERT_TRUE(before.is_object()) << client->Output();
    relay->Cut();
    ASSERT_EQ(client->Wait(), 0) << client->Output();

    const nlohmann::json lost = ReadDump(DumpFile("lost"));
    EXPECT_EQ(lost["connection"]["state"], "reconnecting");
    EXPECT_EQ(lost["hud"]["reconnecting"], true);
    EXPECT_TRUE(lost["msgbox"].is_null());

    const nlohmann::json after = ReadDump(DumpFile("after"));
    ExpectPlayingOn(after, "Ada");
    EXPECT_EQ(after["connection"]["reconnects"], 1);
    EXPECT_EQ(after["connection"]["rejoins"], 0);
    const nlohmann::json* was = PlayerIn(before);
    const nlohmann::json* is = PlayerIn(after);
    ASSERT_NE(was, nullptr);
    ASSERT_NE(is, nullptr);
    EXPECT_EQ((*is)["server_id"], (*was)["server_id"]);
    for (int axis : {0, 2}) {
        EXPECT_NEAR((*is)["position"][axis].get<float>(), (*was)["position"][axis].get<float>(),
                    0.05f);
    }
    // The same world, once: nothing came and went with bots asleep.
    EXPECT_EQ(ServerIds(after), ServerIds(before))
        << Difference(ServerIds(before), ServerIds(after));
    EXPECT_GE(relay->Connections(), 2);
}

// Back only after the server has let the pawn go: the token is refused, so the client logs
// in again and plays on with a fresh pawn, its name and its score from the database.
TEST_F(ClientReconnectTest, ACutPastTheGracePeriodLogsInAgain) {
    ServerOptions options = Options();
    options.world.grace = std::chrono::milliseconds(500);
    StartServer(std::move(options));
    auto client = Client("reconnect-ada", Playing() + Dump("before") + LostAndBack());
    const nlohmann::json before = AwaitDump(DumpFile("before"));
    ASSERT_TRUE(before.is_object()) << client->Output();
    relay->RefuseFor(std::chrono::milliseconds(1500));
    relay->Cut();
    ASSERT_EQ(client->Wait(), 0) << client->Output();
    const nlohmann::json after = ReadDump(DumpFile("after"));
    ExpectPlayingOn(after, "Ada");
    EXPECT_EQ(after["connection"]["reconnects"], 0);
    EXPECT_EQ(after["connection"]["rejoins"], 1);
    EXPECT_NE(after["connection"]["last_error"].dump().find("verify refused"), std::string::npos)
        << after["connection"].dump();
    EXPECT_NE(after["player"]["EntityId"], before["player"]["EntityId"]);
    EXPECT_NE(client->Output().find("reconnect: logged in again as UID"), std::string::npos)
        << client->Output();
}

// A connection broken during the enter exchange, on either side of the server's EnterCellOk:
// the client enters once more (or is given the view again) and plays.
TEST_F(ClientReconnectTest, ACutDuringTheEnterExchangeStillEntersOnce) {
    // A player of its own for each case: a pawn left in its grace by the other would be taken
    // back at login.
    const struct {
        const char* what;
        const char* device;
        const char* name;
        Direction direction;
        int message;
    } cases[] = {
        {"the enter request never reaches the server", "reconnect-ada", "Ada", Direction::ToServer,
         ptm::Cmd_EnterCellReq},
        {"the server's answer never reaches the client", "reconnect-bea", "Bea",
         Direction::ToClient, ptm::Cmd_EnterCellOk},
    };
    StartServer(Options());
    for (const auto& c : cases) {
        relay->DropAtMessage(c.direction, c.message);
        auto client =
            Client(c.device, "wait-log \"connection lost\" 60\n" + Playing() + Dump(c.device));
        ASSERT_EQ(client->Wait(), 0) << c.what << client->Output();
        const nlohmann::json after = ReadDump(DumpFile(c.device));
        ExpectPlayingOn(after, c.name);
        EXPECT_EQ(after["connection"]["reconnects"], 1) << c.what;
        EXPECT_EQ(after["loading"]["visible"], false) << c.what;
    }
}

TEST_F(ClientReconnectTest, AStalledLinkIsCaughtByTheHeartbeat) {
    StartServer(Options());
    auto client = Client("reconnect-ada", Playing() + Dump("before") + LostAndBack());
    ASSERT_TRUE(AwaitDump(DumpFile("before")).is_object()) << client->Output();
    // The client's frames still reach the server; nothing comes back.
    relay->Stall(Direction::ToClient);
    ASSERT_EQ(client->Wait(), 0) << client->Output();
    const nlohmann::json after = ReadDump(DumpFile("after"));
    ExpectPlayingOn(after, "Ada");
    EXPECT_EQ(after["connection"]["reconnects"], 1);
    EXPECT_NE(after["connection"]["last_error"].dump().find("no frame received"), std::string::npos)
        << after["connection"].dump();
}

TEST_F(ClientReconnectTest, AnotherPlayerSeesTheDroppedPawnDimmedThenBack) {
    StartServer(Options());
    auto ada = Client("reconnect-ada", Playing() + Dump("ready") + LostAndBack());
    auto bea = Client("reconnect-bea",
                      Playing() + "wait-entity PawnEntity 30\n" + Dump("seen") +
                          "wait-log \"is away\" 30\n" + Dump("away") + "wait-log \"is back\" 30\n" +
                          Dump("back"),
                      true);
    const nlohmann::json ready = AwaitDump(DumpFile("ready"));
    ASSERT_TRUE(ready.is_object()) << ada->Output();
    ASSERT_TRUE(AwaitDump(DumpFile("seen")).is_object()) << bea->Output();
    relay->Cut();
    relay->RefuseFor(std::chrono::seconds(2));
    ASSERT_EQ(ada->Wait(), 0) << ada->Output();
    ASSERT_EQ(bea->Wait(), 0) << bea->Output();

    const nlohmann::json& adaId = ready["player"]["EntityId"];
    const nlohmann::json away = ReadDump(DumpFile("away"));
    const nlohmann::json* dimmed = EntityIn(away, adaId);
    ASSERT_NE(dimmed, nullptr) << away["entities"].dump();
    EXPECT_EQ((*dimmed)["pawn"]["dimmed"], true);
    const nlohmann::json back = ReadDump(DumpFile("back"));
    const nlohmann::json* undimmed = EntityIn(back, adaId);
    ASSERT_NE(undimmed, nullptr) << back["entities"].dump();
    EXPECT_EQ((*undimmed)["pawn"]["dimmed"], false);
    ExpectPlayingOn(ReadDump(DumpFile("after")), "Ada");
}

// The server dies without a word and comes back on the same database: its tokens are gone,
// so the client logs in again and plays on with a fresh pawn, its name and its score.
TEST_F(ClientReconnectTest, AServerKilledAndRestartedOnTheSameDatabaseIsJoinedAgain) {
    const int http = client_process::FreePort();
    const int game = client_process::FreePort();
    StartServerProcess(http, game);
    relay = std::make_unique<FaultRelay>(game);
    auto client = Client("reconnect-ada", Playing() + Dump("before") + LostAndBack());
    ASSERT_TRUE(AwaitDump(DumpFile("before")).is_object()) << client->Output();
    ::kill(serverPid, SIGKILL);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    StartServerProcess(http, game);
    ASSERT_EQ(client->Wait(), 0) << client->Output();
    const nlohmann::json after = ReadDump(DumpFile("after"));
    ExpectPlayingOn(after, "Ada");
    EXPECT_EQ(after["connection"]["rejoins"], 1);
    EXPECT_EQ(after["connection"]["reconnects"], 0);
    EXPECT_NE(after["connection"]["last_error"].dump().find("verify refused"), std::string::npos)
        << after["connection"].dump();
}

// Only a minute without the server brings the box; its OK starts the game over. The clock
// runs unpaced, so that the minute passes in seconds.
TEST_F(ClientReconnectTest, AMinuteWithoutTheServerShowsTheBoxWhoseOkStartsOver) {
    StartServer(Options());
    auto client = Client("reconnect-ada",
                         Playing() + Dump("ready") + "wait-log \"giving up\" 60\n" +
                             "wait-form Assets/ProjectRes/UI/UIMsgBox.morv 10\n" + Dump("failed") +
                             "press UIMsgBox/OkBtn\nwait-procedure ProcedureLogin 30\n",
                         false, "--fast --language English");
    ASSERT_TRUE(AwaitDump(DumpFile("ready")).is_object()) << client->Output();
    relay->RefuseFor(std::chrono::minutes(10));
    relay->Cut();
    ASSERT_EQ(client->Wait(), 0) << client->Output();
    const nlohmann::json failed = ReadDump(DumpFile("failed"));
    EXPECT_EQ(failed["connection"]["state"], "failed");
    EXPECT_EQ(failed["msgbox"], "The connection to the server was lost. Press OK to reconnect.");
    EXPECT_EQ(failed["hud"]["reconnecting"], true);
    const std::string output = client->Output();
    EXPECT_NE(output.find("no connection for 60 s; giving up"), std::string::npos) << output;
    // The pauses between attempts double from a quarter second to 4 s, then stay there. The
    // unpaced clock may see a stall of its own before the cut: the last loss is the cut.
    ASSERT_NE(output.find("connection lost"), std::string::npos) << output;
    std::vector<std::string> pauses;
    const std::regex pause("(reconnecting|trying again) in ([0-9.]+) s");
    const auto lastLoss =
        output.begin() + static_cast<std::ptrdiff_t>(output.rfind("connection lost"));
    for (auto it = std::sregex_iterator(lastLoss, output.end(), pause);
         it != std::sregex_iterator() && pauses.size() < 7; ++it) {
        pauses.push_back((*it)[2]);
    }
    EXPECT_EQ(pauses, (std::vector<std::string>{"0.25", "0.5", "1", "2", "4", "4", "4"}));
}

// What the player sees: the world stands still behind a dark veil that says so.
TEST_F(ClientReconnectTest, TheReconnectingNoticeVeilsTheFrozenWorld) {
    if (!VirtualDisplay::Available())
        GTEST_SKIP() << VirtualDisplay::kMissing;
    StartServer(Options());
    const fs::path playing = dir / "playing.png";
    const fs::path veiled = dir / "reconnecting.png";
    // The loading screen gone and the arena drawn, as the arena's own screenshot waits.
    const std::string script = Playing() + "wait-entity BlockEntity\nframes 90\nscreenshot \"" +
                               playing.string() + "\"\n" + Dump("ready") +
                               "wait-log \"connection lost\" 30\nframes 30\n" + "screenshot \"" +
                               veiled.string() + "\"\n" + Dump("lost");
    ClientRun client(VirtualDisplay::Command("SDL_AUDIODRIVER=dummy " + Environment(), 1280, 720,
                                             BLASTGRID_CLIENT_BINARY,
                                             "--window 1280x720 --mute --language English " +
                                                 Arguments("reconnect-ada", script, false, "")),
                     dir / "windowed.log");
    ASSERT_TRUE(AwaitDump(DumpFile("ready")).is_object()) << client.Output();
    relay->RefuseFor(std::chrono::minutes(1));
    relay->Cut();
    ASSERT_EQ(client.Wait(), 0) << client.Output();
    EXPECT_EQ(ReadDump(DumpFile("lost"))["hud"]["reconnecting"], true);

    PngImage before;
    PngImage after;
    ASSERT_TRUE(before.Load(playing, 3)) << stbi_failure_reason();
    ASSERT_TRUE(after.Load(veiled, 3)) << stbi_failure_reason();
    ASSERT_EQ(before.width, after.width);
    // Away from the notice's text the picture is the same world, only darker.
    const auto brightness = [](const PngImage& image, int x0, int y0, int x1, int y1) {
        long sum = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = image.At(x, y);
                sum += p[0] + p[1] + p[2];
            }
        }
        return static_cast<double>(sum) / ((x1 - x0) * (y1 - y0) * 3);
    };
    const int w = before.width;
    const int h = before.height;
    const double lit = brightness(before, 0, 0, w, h / 3);
    const double dark = brightness(after, 0, 0, w, h / 3);
    EXPECT_LT(dark, lit * 0.7) << lit << " " << dark;
    EXPECT_GT(dark, lit * 0.3) << "the world is still to be seen";
    // The notice: white letters in the middle band.
    int white = 0;
    for (int y = h / 2 - 40; y < h / 2 + 40; ++y) {
        for (int x = w / 2 - 300; x < w / 2 + 300; ++x) {
            const unsigned char* p = after.At(x, y);
            white += p[0] > 230 && p[1] > 230 && p[2] > 230 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 300) << "no notice text in the middle";
}

// A named player plays by itself for 65 s through a link cut both ways every 15 s and refused
// for a second after each cut: it takes its pawn back every time, keeps its name and never
// sees its score drop, and the server answers a new verify within 3 s of every cut.
TEST_F(ClientReconnectTest, AnAutopilotPlaysOnThroughACutEveryFifteenSeconds) {
    ServerOptions options = Options();
    options.world.bots = 3;
    StartServer(std::move(options));
    constexpr int kDumps = 13;
    std::string script = Playing() + Dump("autopilot-0");
    for (int i = 1; i <= kDumps; ++i) {
        script += "seconds 5\n" + Dump("autopilot-" + std::to_string(i));
    }
    auto client = Client("reconnect-ada", script, false, "--autopilot --seed 19");
    ASSERT_TRUE(AwaitDump(DumpFile("autopilot-0")).is_object()) << client->Output();
    const auto start = std::chrono::steady_clock::now();
    for (int cut = 1; cut <= 4; ++cut) {
        std::this_thread::sleep_until(start + std::chrono::seconds(15 * cut));
        relay->Cut();
        relay->RefuseFor(std::chrono::seconds(1));
    }
    ASSERT_EQ(client->Wait(), 0) << client->Output();

    const nlohmann::json last = ReadDump(DumpFile("autopilot-" + std::to_string(kDumps)));
    ExpectPlayingOn(last, "Ada");
    EXPECT_GE(last["connection"]["reconnects"].get<int>(), 3) << last["connection"].dump();
    EXPECT_EQ(last["connection"]["rejoins"], 0);
    int best = kScore;
    for (int i = 0; i <= kDumps; ++i) {
        const nlohmann::json state = ReadDump(DumpFile("autopilot-" + std::to_string(i)));
        EXPECT_TRUE(state["msgbox"].is_null()) << i;
        if (const std::optional<int> score = RankScore(state, "Ada")) {
            EXPECT_GE(*score, best) << "dump " << i;
            best = std::max(best, *score);
        }
    }
    const std::vector<FaultRelay::Frame> frames = relay->Frames();
    for (const auto& cut : relay->Cuts()) {
        const auto answered = std::find_if(frames.begin(), frames.end(), [&](const auto& f) {
            return f.direction == Direction::ToClient && f.id == ptm::Cmd_ClientVertifySucceedRet &&
                   f.at > cut;
        });
        ASSERT_NE(answered, frames.end());
        EXPECT_LE(answered->at - cut, std::chrono::seconds(3));
    }
}

}  // namespace

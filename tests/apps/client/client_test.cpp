/*
 * Runs the client as a child process through shell command lines and checks its exit status, its
 * console output and the JSON state dumps it writes. The fixture gives each test a temporary
 * folder for scripts, settings, data and a copy of the assets, builds the command lines and waits
 * for the process to end. A typical test writes a script, runs it and compares the dump it left.
 * Where two processes must overlap, one is started in the background and its output or dump file
 * tells when the other may start. Tests that draw are skipped without a virtual display.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "tests/apps/client/client_process.h"
#include "tests/support/png_image.h"
#include "tests/support/virtual_display.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using client_process::EntityIn;
using client_process::ExitStatus;
using client_process::FreePort;
using client_process::PlayerIn;
using client_process::ReadAll;
using client_process::ReadDump;

// A status of -1 means that the shell could not be started or did not exit normally, so it cannot
// be mistaken for an exit code, which is 0 to 255.
struct RunResult {
    int status = -1;
    std::string output;  // standard output and error together
};

// A new fixture object is made for each test, so ports, flags and folder do not carry over. The
// folder's name is worked out during construction, when googletest already knows the current test;
// SetUp then creates the folder and TearDown removes it with all that the client wrote there.
class ClientTest : public testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    // The client as this test runs it: its own data and config folders, and (unless the
    // arguments name assets or settings) the test's settings file and a copy of the assets
    // whose embedded server takes ports of its own, so that no other client's server answers
    // there and is joined.
    std::string Command(const std::string& arguments) {
        // The variables stand before the program's name, so they hold for this one command and
        // leave the test process's own environment alone. The config folder is redirected only
        // when the client is to choose its settings file itself.
        std::string command =
            "XDG_DATA_HOME='" + dir.string() + "' " +
            (useDefaultSettings ? "XDG_CONFIG_HOME='" + (dir / "config").string() + "' "
                                : std::string()) +
            "'" + BLASTGRID_CLIENT_BINARY + "' " + arguments;
        // Calling Assets() here also picks the ports on the first use. A test that names its own
        // --assets therefore leaves httpPort and gamePort at zero.
        if (arguments.find("--assets") == std::string::npos) {
            command += " --assets '" + Assets().string() + "'";
        }
        // The showroom refuses --settings, so nothing is added to a --demo command. With
        // useDefaultSettings the option would defeat the purpose, as the client must find its file
        // in the config folder.
        if (arguments.find("--settings") == std::string::npos &&
            arguments.find("--demo") == std::string::npos && !useDefaultSettings) {
            command += " --settings '" + (dir / "settings.json").string() + "'";
        }
        // popen passes on standard output alone; without the redirection, error messages would be
        // missing from RunResult::output.
        return command + " 2>&1";
    }
    RunResult Run(const std::string& arguments) { return RunShell(Command(arguments)); }
    // Blocks until the command has ended. The output is read to its end before pclose, because a
    // client that fills the pipe would otherwise wait for a reader while the test waits for the
    // client.
    static RunResult RunShell(const std::string& command) {
        RunResult result;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            return result;
        }
        result.output = ReadAll(pipe);
        result.status = ExitStatus(::pclose(pipe));
        return result;
    }
    // The assets with the embedded server's ports of this test; made on first use.
    fs::path Assets() {
        // The folder itself marks that the work is done: later calls in the same test return it
        // unchanged. Two clients of one test thus share their ports, which is how the second finds
        // the server of the first.
        const fs::path assets = dir / "assets";
        if (!fs::exists(assets)) {
            fs::copy(fs::path(BLASTGRID_SOURCE_DIR) / "assets", assets,
                     fs::copy_options::recursive);
            httpPort = FreePort();
            gamePort = FreePort();
            // Opening the stream truncates a client.json that came with the copy, so the file
            // holds just these keys. The source tree's assets are not touched.
            std::ofstream(assets / "config" / "client.json")
                << R"({"loginPassword": "Bg7kQ2mX9pLd", "embeddedServer": true, "httpPort": )"
                << httpPort << R"(, "gamePort": )" << gamePort << "}";
        }
        return assets;
    }
    // The client in a window of a virtual display, with the test's assets and settings.
    RunResult RunWindowed(int width, int height, const std::string& arguments,
                          const std::string& script) {
        // One size serves both the display and the client's window, so the window fills the screen
        // it is shown on.
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        // The dummy audio driver lets the client run on a machine without a sound device. The
        // settings file is given by name here whatever useDefaultSettings says, and the script is
        // written to disk while this line is being built.
        const std::string command =
            VirtualDisplay::Command("SDL_AUDIODRIVER=dummy XDG_DATA_HOME='" + dir.string() + "' ",
                                    width, height, BLASTGRID_CLIENT_BINARY,
                                    "--window " + size + " --mute " + arguments + " --assets '" +
                                        Assets().string() + "' --settings '" +
                                        (dir / "settings.json").string() + "' --script '" +
                                        Script(script).string() + "'") +
            " 2>&1";
        return RunShell(command);
    }
    // The temporary stream closes at the end of its statement, so the text is on disk before a
    // client can read it. Calls with the default name overwrite each other, which suits runs that
    // follow one another; tests with two clients at once give each script its own name.
    fs::path Script(const std::string& text, const std::string& name = "run.script") {
        const fs::path file = dir / name;
        std::ofstream(file) << text;
        return file;
    }
    // Both ports are zero until Assets() has run, so a test may compare output with them only
    // after it has built a command.
    int httpPort = 0;
    int gamePort = 0;
    // Run without --settings: the client picks its file in the config folder.
    bool useDefaultSettings = false;

    // The process id too: other checkouts on the machine run the same tests at the same time.
    fs::path dir = fs::temp_directory_path() /
                   ("blastgrid_client_" +
                    std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    "_" + std::to_string(::getpid()));
};

// At 60 frames a second the 600 frames make ten seconds of game time. No script is given: the run
// ends by its frame count and the dump is written by --dump-state.
TEST_F(ClientTest, HeadlessFramesWriteADumpWithEveryKey) {
    const fs::path dump = dir / "state.json";
    const RunResult run = Run("--headless --frames 600 --dump-state '" + dump.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(dump);
    const auto state = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(state.is_object());
    for (const char* key : {"procedure", "language", "forms", "entities", "player", "tables",
                            "loading", "msgbox", "log", "settings", "grid"}) {
        // Only the key's presence is asked for. A null value passes, as msgbox is null while no
        // message box is open.
        EXPECT_TRUE(state.contains(key)) << key;
    }
    // Only a run with --autopilot has its section.
    EXPECT_FALSE(state.contains("autopilot"));
    EXPECT_EQ(state["settings"], (dir / "settings.json").string());
    ASSERT_FALSE(state["log"].empty());
    const auto& log = state["log"];
    // Matches just the start of the line, so what follows the frame rate may change freely.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const nlohmann::json& line) {
        return line.get<std::string>().starts_with("[info] blastgrid headless at 60 fps");
    })) << log.dump();
}

// Pins down the exit codes that the other tests rely on: 0 for a script that finished or quit, 2
// for one refused before it runs, and 3 for a wait that ran out of time.
TEST_F(ClientTest, ScriptExitStatuses) {
    struct Case {
        std::string script;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {"frames 10\n# done\n", 0, ""},
        {"frames 1\nquit\nwait-log never 0.1\n", 0, ""},
        {"frames 1\nteleport 3 4\n", 2, "blastgrid: script line 2: unknown command 'teleport'"},
        {"frames x\n", 2, "blastgrid: script line 1: frames needs a whole number"},
        {"frames 5\nwait-log \"never said\" 0.2\n", 3,
         "script line 2: timed out after 0.2 s waiting for a log line containing \"never said\""},
        {"wait-procedure ProcedureGame 0.2\n", 3,
         "script line 1: timed out after 0.2 s waiting for procedure ProcedureGame"},
    };
    // The script and the output go into the failure message, since the cases share one loop and
    // the line number alone would not tell them apart.
    for (const Case& c : cases) {
        const RunResult run = Run("--headless --script '" + Script(c.script).string() + "'");
        EXPECT_EQ(run.status, c.status) << c.script << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.script << run.output;
    }
}

TEST_F(ClientTest, LanguageNamesMatchWithoutRegardToCase) {
    const std::pair<const char*, const char*> cases[] = {
        {"korean", "Korean"}, {"CHINESETRADITIONAL", "ChineseTraditional"}};
    // Both cases write to the same dump path. The status is asserted before the dump is read, so a
    // run that failed cannot be judged by the file of the one before it.
    for (const auto& [given, language] : cases) {
        const fs::path dump = dir / "state.json";
        const RunResult run = Run(std::string("--headless --fast --frames 1 --language ") + given +
                                  " --dump-state '" + dump.string() + "'");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(ReadDump(dump)["language"], language) << given;
    }
}

TEST_F(ClientTest, BootsIntoLoginInTheLanguageAskedFor) {
    const fs::path dump = dir / "state.json";
    // The script does the dump itself, right after the login procedure is reached; a dump at the
    // end of a fixed number of frames could catch an earlier or later procedure.
    const RunResult run =
        Run("--headless --language Korean --script '" +
            Script("wait-procedure ProcedureLogin 20\ndump-state \"" + dump.string() + "\"\n")
                .string() +
            "'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(dump);
    const auto state = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["procedure"], "ProcedureLogin");
    EXPECT_EQ(state["language"], "Korean");
    EXPECT_EQ(state["tables"], (nlohmann::json{{"MapCfg", 1}, {"RoleCfg", 5}}));
    // At this point the loading screen is still up, and no message box has opened over it.
    EXPECT_EQ(state["loading"]["visible"], true);
    EXPECT_TRUE(state["msgbox"].is_null());
}

// What a new player's first run does: name the player and enter the game.
constexpr const char* kNamingScript = R"(wait-form Assets/ProjectRes/UI/UISetNamePanel.morv
type UISetNamePanel/NameField Ada
press UISetNamePanel/ConfirmBtn
wait-procedure ProcedureGame
)";

// The same for a second player, whose name must differ from the first one's.
std::string NamingAs(const std::string& name) {
    // Looks for the name with the space before it and the newline after it, five characters in
    // all, so only the argument of the type line is replaced. For Bea that line becomes "type
    // UISetNamePanel/NameField Bea".
    std::string script = kNamingScript;
    script.replace(script.find(" Ada\n"), 5, " " + name + "\n");
    return script;
}

// The record holds the name given in the lobby.
void ExpectPlayerInTheGame(const fs::path& dump, const std::string& name) {
    // A failed ASSERT leaves this helper but not the test that called it, so the caller's later
    // checks still run. The dump must be complete, which holds once the client that wrote it has
    // ended or moved on in its script.
    std::ifstream in(dump);
    const auto state = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["procedure"], "ProcedureGame");
    // The naming dialog went with the lobby; the game's own forms may be open by now.
    for (const auto& form : state["forms"]) {
        EXPECT_NE(form["asset"], "Assets/ProjectRes/UI/UISetNamePanel.morv")
            << state["forms"].dump();
    }
    const auto& player = state["player"];
    // Checked before its fields are read, because looking up a key in a null value throws and
    // would hide the dump that this message prints.
    ASSERT_TRUE(player.is_object()) << state.dump();
    EXPECT_EQ(player["Name"], name);
    // Lower bounds only, so the checks hold whichever role the player has and whatever values its
    // table row gives.
    EXPECT_GE(player["RoleID"].get<int>(), 1);
    EXPECT_GT(player["Speed"].get<double>(), 0.0);
    EXPECT_GT(player["Power"].get<int>(), 0);
    EXPECT_GT(player["Count"].get<int>(), 0);
}

// Both runs use the same folder and so the same settings file and database. That makes the second
// one a return of the same device rather than a new player.
TEST_F(ClientTest, NewPlayerIsNamedOnTheEmbeddedServerAndKeepsTheNameNextTime) {
    const fs::path dump = dir / "state.json";
    const RunResult first =
        Run("--headless --script '" +
            Script(std::string(kNamingScript) + "dump-state \"" + dump.string() + "\"\n").string() +
            "'");
    ASSERT_EQ(first.status, 0) << first.output;
    ExpectPlayerInTheGame(dump, "Ada");
    // The data folder was redirected to the test's own, so finding the database there shows that
    // the embedded server stored its world in it.
    EXPECT_TRUE(fs::exists(dir / "blastgrid" / "server.db"));

    // Same device, same world on disk: the name is known and the dialog does not come.
    const RunResult second = Run(
        "--headless --script '" +
        Script("wait-procedure ProcedureGame\ndump-state \"" + dump.string() + "\"\n").string() +
        "'");
    ASSERT_EQ(second.status, 0) << second.output;
    ExpectPlayerInTheGame(dump, "Ada");
}

// Cells of map row 1 that hold a block, each counted once.
std::size_t DistinctBlockCells() {
    // Reads the map from the source tree, which the client's copy was made from. This parse throws
    // on bad JSON, so a broken map ends the test instead of yielding a count of zero.
    std::ifstream in(fs::path(BLASTGRID_SOURCE_DIR) / "assets/ProjectRes/Config/MapCfg.bytes");
    const auto maps = nlohmann::json::parse(in);
    std::set<std::pair<int, int>> cells;
    for (const auto& map : maps) {
        if (map["Id"] == 1) {
            for (const auto& item : map["BlockItem"]) {
                // The set drops repeats: two items at X 3, Y 4 add one cell, not two.
                cells.emplace(item["X"].get<int>(), item["Y"].get<int>());
            }
        }
    }
    return cells.size();
}

TEST_F(ClientTest, ANamedPlayerReachesTheHudAmongBlocksBotsAndProps) {
    const fs::path dump = dir / "world.json";
    // Each wait makes sure that its kind of entity is there before the dump. Props get 90 seconds
    // because this player does nothing to produce one: blocks have to be destroyed first, and only
    // a share of them leaves a prop.
    const RunResult run =
        Run("--headless --device-id world-test --script '" +
            Script(std::string(kNamingScript) +
                   "wait-form Assets/ProjectRes/UI/UIGame.morv\nwait-entity BlockEntity\n"
                   "wait-entity PawnEntity\nwait-entity PropEntity 90\nseconds 1\ndump-state \"" +
                   dump.string() + "\"\n")
                .string() +
            "'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(dump);
    const auto state = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(state.is_object());
    // Reading a kind that was not seen gives 0 from the map, so the checks below fail with a count
    // instead of an exception.
    std::map<std::string, int> logics;
    const nlohmann::json* player = nullptr;
    bool botWithServerId = false;
    for (const auto& entity : state["entities"]) {
        const std::string logic = entity["logic"];
        ++logics[logic];
        if (logic == "PlayerEntity") {
            player = &entity;
        }
        // The local player is listed as PlayerEntity, so a PawnEntity is somebody else. A nonzero
        // server_id shows that it is known to the server.
        botWithServerId = botWithServerId || (logic == "PawnEntity" && entity["server_id"] != 0);
    }
    EXPECT_EQ(logics["PlayerEntity"], 1) << state["entities"].dump();
    EXPECT_GT(logics["BlockEntity"], 0);
    EXPECT_GT(logics["PropEntity"], 0);
    EXPECT_TRUE(botWithServerId);
    ASSERT_NE(player, nullptr);
    // A copy, because two keys are erased from it below. The id is compared first, while it is
    // still in the record.
    nlohmann::json record = state["player"];
    EXPECT_EQ(record["Name"], "Ada");
    EXPECT_EQ((*player)["server_id"], record["EntityId"]);
    record.erase("EntityId");
    record.erase("EntityDBID");
    // The entity's properties leave out the two ids, so they had to go before the objects could be
    // compared whole. A property added on one side only fails here.
    EXPECT_EQ((*player)["properties"], record);
    EXPECT_EQ(state["loading"]["visible"], false);
    // The expected number counts cells, not map items, since items that share a cell count once.
    EXPECT_EQ(state["grid"]["blocks"], DistinctBlockCells());
    const auto& forms = state["forms"];
    EXPECT_TRUE(std::any_of(forms.begin(), forms.end(), [](const nlohmann::json& form) {
        return form["asset"] == "Assets/ProjectRes/UI/UIPawnTop.morv";
    })) << forms.dump();
}

TEST_F(ClientTest, APushedStickWalksThePawnAndASecondClientSeesItGo) {
    // Two clients run at once and each needs a settings file of its own. Named by --settings, both
    // would ask for the same file, which a running client keeps to itself.
    useDefaultSettings = true;
    const fs::path ready = dir / "ready.json", before = dir / "before.json",
                   moved = dir / "moved.json", seen = dir / "seen.json";
    // The mover runs the server, waits for the watcher's pawn, walks, and stays a while so
    // that the watcher can look.
    const fs::path moverScript =
        Script(std::string(kNamingScript) +
                   "wait-form Assets/ProjectRes/UI/UIGame.morv\ndump-state \"" + ready.string() +
                   "\"\nwait-entity PawnEntity 60\nseconds 1\ndump-state \"" + before.string() +
                   "\"\nstick 1 0\nseconds 2\nstick-release\nseconds 0.5\ndump-state \"" +
                   moved.string() + "\"\nseconds 4\n",
               "mover.script");
    // Starts in the background, as popen does not wait. With no bots, the first PawnEntity that
    // the mover sees must be the watcher's, so its wait really does hold the walk back until
    // somebody looks on. The command also makes the assets and ports that the watcher then shares.
    FILE* mover = ::popen(
        Command("--headless --bots 0 --script '" + moverScript.string() + "'").c_str(), "r");
    ASSERT_NE(mover, nullptr);
    // Polls for up to 300 x 100 ms = 30 seconds. The dump appears once the mover is in the game,
    // so its server is up by then; a watcher started earlier might find none and run its own. A
    // half-written file does not parse to an object, so the loop goes on.
    for (int i = 0; i < 300 && !ReadDump(ready).is_object(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // The times interlock. The mover stops and dumps about 1 + 2 + 0.5 = 3.5 seconds after the two
    // meet and leaves about 4 seconds later; the watcher dumps after 5, when the pawn stands still
    // and is still there.
    const RunResult watcher =
        Run("--headless --script '" +
            Script(NamingAs("Bea") +
                       "wait-form Assets/ProjectRes/UI/UIGame.morv\nwait-entity PawnEntity 60\n"
                       "seconds 5\ndump-state \"" +
                       seen.string() + "\"\n",
                   "watcher.script")
                .string() +
            "'");
    // Waits for the mover too. The output of both is kept for the failure messages, and the
    // mover's is read before pclose so that it can finish writing.
    const std::string moverOutput = ReadAll(mover);
    ASSERT_EQ(ExitStatus(::pclose(mover)), 0) << moverOutput;
    ASSERT_EQ(watcher.status, 0) << watcher.output;

    const nlohmann::json start = ReadDump(before), end = ReadDump(moved), other = ReadDump(seen);
    const nlohmann::json* from = PlayerIn(start);
    const nlohmann::json* to = PlayerIn(end);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    // The stick was pushed along x alone, so dx must grow while dz stays near zero. Index 1 of the
    // position is not compared.
    const float dx = (*to)["position"][0].get<float>() - (*from)["position"][0].get<float>();
    const float dz = (*to)["position"][2].get<float>() - (*from)["position"][2].get<float>();
    const float speed = end["player"]["Speed"];
    EXPECT_GT(dx, 0.5f);
    // Two seconds of walking cover at most two times the speed; a player with speed 3 may get 6
    // units far. More would mean that the pawn jumped or kept walking after the release.
    EXPECT_LE(dx, 2.0f * speed);
    EXPECT_LT(std::abs(dz), 0.2f);
    EXPECT_EQ(end["camera"]["following"], true);
    EXPECT_EQ((*to)["pawn"]["can_move"], true);

    // Both clients know the pawn by the id its server gave it. The mover has it as its
    // PlayerEntity, the watcher as a PawnEntity.
    const nlohmann::json* watched = EntityIn(other, (*to)["server_id"]);
    ASSERT_NE(watched, nullptr) << other["entities"].dump();
    EXPECT_EQ((*watched)["logic"], "PawnEntity");
    for (int axis : {0, 2}) {
        // The half unit allows for the two dumps being taken by different processes at different
        // moments.
        EXPECT_NEAR((*watched)["position"][axis].get<float>(), (*to)["position"][axis].get<float>(),
                    0.5f)
            << axis;
    }
}

// The autopilot plays through the HUD alone: in half a minute of game time its player
// walks off, drops bombs that the server places, and is still in the game; the dump
// carries the seed it was given.
TEST_F(ClientTest, TheAutopilotWalksAndBombsThroughTheHud) {
    const fs::path start = dir / "start.json", later = dir / "later.json";
    // The naming steps are still done by the script. The first dump is taken half a second after
    // the HUD opens, the second 30 seconds later, so they bracket the autopilot's play.
    const RunResult run =
        Run("--headless --autopilot --seed 5 --bots 6 --script '" +
            Script(std::string(kNamingScript) +
                   "wait-form Assets/ProjectRes/UI/UIGame.morv\nseconds 0.5\ndump-state \"" +
                   start.string() + "\"\nseconds 30\ndump-state \"" + later.string() + "\"\n")
                .string() +
            "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("autopilot with seed 5"), std::string::npos) << run.output;
    const nlohmann::json before = ReadDump(start), after = ReadDump(later);
    const nlohmann::json* from = PlayerIn(before);
    const nlohmann::json* to = PlayerIn(after);
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    // The straight distance between start and end, not the length of the path: a player that
    // circled back to its start would count as not having walked.
    const float walked =
        std::hypot((*to)["position"][0].get<float>() - (*from)["position"][0].get<float>(),
                   (*to)["position"][2].get<float>() - (*from)["position"][2].get<float>());
    EXPECT_GT(walked, 1.0f);
    // This section exists only in runs with --autopilot, so its type is checked before its fields
    // are read.
    const nlohmann::json& pilot = after["autopilot"];
    ASSERT_TRUE(pilot.is_object()) << after.dump();
    EXPECT_EQ(pilot["seed"], 5);
    EXPECT_GE(pilot["bombs"].get<int>(), 1) << pilot.dump();
    EXPECT_GE(pilot["landed"].get<int>(), 1) << pilot.dump();
    EXPECT_EQ(after["procedure"], "ProcedureGame");
}

TEST_F(ClientTest, UnderDevTheKeyCMakesThePlayerTheDartThrower) {
    const fs::path dump = dir / "dev.json";
    // The key changes the role by way of the server, so the script gives the answer a second to
    // arrive before it dumps.
    const RunResult run =
        Run("--headless --dev --script '" +
            Script(std::string(kNamingScript) +
                   "wait-form Assets/ProjectRes/UI/UIGame.morv\nkey C\nseconds 1\ndump-state \"" +
                   dump.string() + "\"\n")
                .string() +
            "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const nlohmann::json state = ReadDump(dump);
    // The record and the pawn's model come from different parts of the dump. A change of role that
    // reached only one of them fails one of the two checks.
    EXPECT_EQ(state["player"]["RoleID"], 5);
    const nlohmann::json* player = PlayerIn(state);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ((*player)["pawn"]["model"], "Role5");
}

// The overlay's request is answered by the embedded server with its grid, the tower command
// reaches it, and a headless screenshot says why there is none.
TEST_F(ClientTest, UnderDevTheKeysABAndTReachTheServerAndTheScreenshotTool) {
    // The waits do the checking here: a line that does not appear within 10 seconds ends the
    // client with status 3. The expected grid follows from the sizes, as 96 / 16 = 6 cells along
    // each side.
    const RunResult run =
        Run("--headless --dev --screenshot-dir '" + (dir / "shots").string() + "' --script '" +
            Script(std::string(kNamingScript) +
                   "wait-form Assets/ProjectRes/UI/UIGame.morv\nkey A\n"
                   "wait-log \"DebugAOI: world 96 x 96, 6 x 6 cells of 16\" 10\nkey B\n"
                   "wait-log \": PlayerTower\" 10\nkey T\n"
                   "wait-log \"not saved: nothing is drawn in this run (headless)\" 10\n")
                .string() +
            "'");
    EXPECT_EQ(run.status, 0) << run.output;
    // A screenshot that was refused must not leave an empty folder behind.
    EXPECT_FALSE(fs::exists(dir / "shots"));
}

TEST_F(ClientTest, OutsideServerIsUsedInsteadOfTheEmbeddedOne) {
    // A server of its own, on ports the system picks: it prints its process id (the shell's,
    // kept by exec), then the two ports.
    const std::string serverCommand = std::string("echo $$; exec '") + BLASTGRID_SERVER_BINARY +
                                      "' --http-port 0 --game-port 0 --db :memory: 2>/dev/null";
    FILE* server = ::popen(serverCommand.c_str(), "r");
    ASSERT_NE(server, nullptr);
    // These locals hide the fixture's members of the same name, which keep the ports meant for the
    // embedded server.
    std::array<char, 128> line{};
    int pid = 0;
    int httpPort = 0;
    int gamePort = 0;
    // The first line is the process id; the ports can be read only after it.
    if (std::fgets(line.data(), line.size(), server) != nullptr) {
        pid = std::atoi(line.data());
    }
    ASSERT_GT(pid, 0);
    // sscanf leaves its variable alone when the text before the number does not match, so each
    // line sets the port it names and other lines set neither. The loop also ends if the server
    // exits and the pipe closes.
    while ((httpPort == 0 || gamePort == 0) &&
           std::fgets(line.data(), line.size(), server) != nullptr) {
        std::sscanf(line.data(), "http 127.0.0.1:%d", &httpPort);
        std::sscanf(line.data(), "game 127.0.0.1:%d", &gamePort);
    }
    ASSERT_GT(httpPort, 0);
    ASSERT_GT(gamePort, 0);
    const fs::path dump = dir / "state.json";
    const RunResult run =
        Run("--headless --server 127.0.0.1 --http-port " + std::to_string(httpPort) +
            " --game-port " + std::to_string(gamePort) + " --script '" +
            Script(std::string(kNamingScript) + "dump-state \"" + dump.string() + "\"\n").string() +
            "'");
    ::kill(pid, SIGTERM);
    ::pclose(server);
    // Asserted only after the server was stopped, because a failed ASSERT returns at once and
    // would leave it running.
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectPlayerInTheGame(dump, "Ada");
    // Neither a database in the data folder nor a word about an embedded server: the client did
    // not start one beside the server it was given.
    EXPECT_FALSE(fs::exists(dir / "blastgrid" / "server.db"));
    EXPECT_EQ(run.output.find("embedded server"), std::string::npos) << run.output;
}

TEST_F(ClientTest, TakenPortsAreReplacedByFreeOnesAndTheClientFollows) {
    // Hold a port, then build the client to use it for both services.
    const int held = ::socket(AF_INET, SOCK_STREAM, 0);
    // The socket stays open for the whole run, but nothing ever accepts or answers on it. The
    // client must neither bind this port nor take it for a running server that it could join.
    ASSERT_GE(held, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0 lets the system choose; getsockname then tells which port it was.
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(held, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);

    // Built by hand and not by Assets(), which would write free ports into client.json. As the
    // command names --assets, Command adds no second one.
    const fs::path assets = dir / "assets";
    fs::copy(fs::path(BLASTGRID_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    std::ofstream(assets / "config" / "client.json")
        << R"({"loginPassword": "Bg7kQ2mX9pLd", "embeddedServer": true, "httpPort": )" << port
        << R"(, "gamePort": )" << port << "}";
    // The naming dialog needs an answer from the server, and the held port gives none. Reaching it
    // shows that the client connects to the ports really taken, not to those in its configuration.
    const RunResult run =
        Run("--headless --assets '" + assets.string() + "' --script '" +
            Script("wait-form Assets/ProjectRes/UI/UISetNamePanel.morv\n").string() + "'");
    ::close(held);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("ports " + std::to_string(port) + " and " + std::to_string(port) +
                              " are not free; taking free ones"),
              std::string::npos)
        << run.output;
}

TEST_F(ClientTest, RefusedScriptRunsNothing) {
    // The first script line is valid and --dump-state names the same file. If it is missing
    // afterwards, neither the line before the bad one nor the dump at exit was carried out: the
    // whole script is read before any of it runs.
    const fs::path dump = dir / "state.json";
    const RunResult run = Run("--headless --dump-state '" + dump.string() + "' --script '" +
                              Script("dump-state " + dump.string() + "\nbogus\n").string() + "'");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_FALSE(fs::exists(dump));
}

TEST_F(ClientTest, BadOptionsAreRefused) {
    // Each entry pairs arguments with a part of the expected message. The part names the option at
    // fault where it can, so that a refusal for another reason does not pass.
    const std::pair<std::string, std::string> cases[] = {
        {"--window 12", "expected WxH"},
        {"--headless --demo", "excludes"},
        {"--headless --fps 0", "--fps"},
        {"--headless --device-id 'two words'", "device id"},
        {"--headless --assets /nonexistent/blastgrid", "--assets"},
        {"--headless --server example.org", "--server"},
        {"--headless --http-port 8080", "--http-port requires --server"},
        {"--demo --record-moves moves.txt", "excludes"},
        // An outside server: the embedded one would start only to be stopped at once.
        {"--headless --frames 1 --server 127.0.0.1 --record-moves /nonexistent/blastgrid/moves.txt",
         "cannot write the move recording"},
        {"--headless --bots 3 --server 127.0.0.1", "--server excludes --bots"},
        {"--headless --bots many", "--bots"},
        {"--headless --language Klingon",
         "Klingon not in {ChineseSimplified,ChineseTraditional,English,Korean}"},
        {"--headless --log-level loud", "--log-level"},
        {"--demo --settings x.json", "blastgrid: --settings does not apply to --demo"},
        {"--demo --server 127.0.0.1", "blastgrid: --server does not apply to --demo"},
        {"--demo --bots 2", "blastgrid: --bots does not apply to --demo"},
        {"--demo --language English", "blastgrid: --language does not apply to --demo"},
        {"--headless --screenshot-dir shots", "--screenshot-dir requires --dev"},
        {"--headless --fast --frames 1 --seed 4", "--seed requires --autopilot"},
        {"--demo --autopilot", "excludes"},
        {"--headless --fast --frames 1 --autopilot --seed many", "--seed"},
    };
    for (const auto& [arguments, says] : cases) {
        const RunResult run = Run(arguments);
        // Any nonzero status will do, since the test is about the refusal and its wording, not
        // about one code.
        EXPECT_NE(run.status, 0) << arguments;
        EXPECT_NE(run.output.find(says), std::string::npos) << arguments << run.output;
    }
}

TEST_F(ClientTest, ConsoleLogLevelLeavesTheDumpsLogWhole) {
    // The level decides only what the console shows. The line looked for is an info line, so it
    // disappears from the output at warn and error.
    const struct {
        const char* level;
        bool consoleHasInfo;
    } cases[] = {{"debug", true}, {"info", true}, {"warn", false}, {"error", false}};
    for (const auto& c : cases) {
        const fs::path dump = dir / "state.json";
        const RunResult run = Run(std::string("--headless --fast --frames 2 --log-level ") +
                                  c.level + " --dump-state '" + dump.string() + "'");
        ASSERT_EQ(run.status, 0) << c.level << run.output;
        // Compares two truth values, so it fails both when the line is missing and when it appears
        // at a level that should hide it.
        EXPECT_EQ(run.output.find("[info] blastgrid headless") != std::string::npos,
                  c.consoleHasInfo)
            << c.level << run.output;
        // Searches the log as one text. The line must be there at each level, also where the
        // console did not show it.
        EXPECT_NE(ReadDump(dump)["log"].dump().find("[info] blastgrid headless"), std::string::npos)
            << c.level;
    }
}

// A reader that went away fails the client's writes with EPIPE; SIGPIPE would end the client
// mid-run, as a peer closing an HTTP connection under its write did.
TEST_F(ClientTest, AReaderThatGoesAwayDoesNotEndTheClient) {
    // head ends after one byte, so what the client writes later meets a closed pipe. The script
    // exits with the client's status, the first in the pipeline, and not with that of head. An end
    // by SIGPIPE would show up as 128 + 13 = 141.
    const fs::path script = Script(Command("--headless --fast --frames 30") +
                                       " | head -c 1 >/dev/null\nexit ${PIPESTATUS[0]}\n",
                                   "closed_reader.sh");
    // PIPESTATUS belongs to bash, while popen uses the system's sh, so the file is handed to bash
    // by name.
    const RunResult run = RunShell("bash '" + script.string() + "'");
    EXPECT_EQ(run.status, 0);
}

TEST_F(ClientTest, BotsOptionReachesTheEmbeddedServer) {
    // One frame is enough, because the number of bots is read from the embedded server's start
    // message.
    const RunResult run = Run("--headless --fast --frames 1 --bots 2");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(", 2 bots"), std::string::npos) << run.output;
}

// Where nothing answers, the loading caption says so, in the player's language, and the
// status request is tried again after 1 s, then 2 s.
TEST_F(ClientTest, UnreachableServerIsNamedInTheLoadingCaption) {
    // FreePort has closed its socket again, so a connection to this port is refused at once
    // instead of hanging.
    const int closed = FreePort();
    const std::string address = "127.0.0.1:" + std::to_string(closed);
    const std::pair<const char*, std::string> cases[] = {
        {"English", "Cannot reach the server at " + address + " — retrying in 2 s"},
        {"Korean", "서버 " + address + "에 연결할 수 없습니다 — 2초 후 다시 시도합니다"},
    };
    for (const auto& [language, caption] : cases) {
        const fs::path dump = dir / "state.json";
        // The log line for the second failure is the cue to dump, as the caption then speaks of 2
        // seconds. The same English text is awaited in both runs: the caption is translated, the
        // log is not.
        const RunResult run =
            Run(std::string("--headless --language ") + language +
                " --server 127.0.0.1 --http-port " + std::to_string(closed) + " --script '" +
                Script("wait-log \"retrying in 2 s\" 10\ndump-state \"" + dump.string() + "\"\n")
                    .string() +
                "'");
        ASSERT_EQ(run.status, 0) << run.output;
        const auto state = ReadDump(dump);
        EXPECT_EQ(state["loading"]["caption"], caption) << state["loading"].dump();
        EXPECT_EQ(state["loading"]["visible"], true);
        // The first failure came before it with a delay of 1 second, which shows that the delay
        // grows from one try to the next.
        EXPECT_NE(run.output.find("; retrying in 1 s"), std::string::npos) << run.output;
    }
}

// A second client while one runs joins the first one's server with a device of its own.
TEST_F(ClientTest, SecondClientJoinsTheRunningServerWithItsOwnSettings) {
    // With --settings both clients would be given one file; here each must find a free one in the
    // shared config folder.
    useDefaultSettings = true;
    const fs::path ready = dir / "ready.json";
    const fs::path firstDump = dir / "first.json";
    // The first client names its player, says so, waits for another player's session and keeps
    // its server up until it is stopped. The shell prints its process id, kept by exec.
    const fs::path firstScript =
        Script(std::string(kNamingScript) + "dump-state \"" + ready.string() +
                   "\"\nwait-log \" verified: UID \" 60\ndump-state \"" + firstDump.string() +
                   "\"\nseconds 60\n",
               "first.script");
    // Command begins with variable assignments, which exec cannot run as a program. env takes them
    // and then turns into the client, so the process id stays the one printed by echo and the
    // signal below reaches the client itself.
    FILE* first = ::popen(
        ("echo $$; exec env " + Command("--headless --script '" + firstScript.string() + "'"))
            .c_str(),
        "r");
    ASSERT_NE(first, nullptr);
    std::array<char, 64> pid{};
    ASSERT_NE(std::fgets(pid.data(), pid.size(), first), nullptr);
    // As long as this dump is missing the first client may have no server yet, and the second
    // would start its own instead of joining.
    for (int i = 0; i < 300 && !ReadDump(ready).is_object(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(ReadDump(ready).is_object());

    const fs::path dump = dir / "state.json";
    const RunResult second =
        Run("--headless --script '" +
            Script(NamingAs("Bea") + "dump-state \"" + dump.string() + "\"\n").string() + "'");
    // While the first runs: its settings file given by name is not taken over, and bots
    // cannot be asked of the server it runs.
    const fs::path folder = dir / "config" / "blastgrid";
    // Both runs have to happen before the first client is stopped, since they are refused only
    // because it is running.
    const RunResult held = Run("--headless --fast --frames 1 --settings '" +
                               (folder / "settings.json").string() + "'");
    const RunResult bots = Run("--headless --fast --frames 1 --bots 2");
    // The first client dumps on the frame after it logs the second one's verify; a slow build
    // may not have got there yet.
    for (int i = 0; i < 300 && !ReadDump(firstDump).is_object(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(std::atoi(pid.data()), SIGTERM);
    // The script would keep the client up for another minute; the signal ends it, and its
    // remaining output is read before the pipe is closed.
    const std::string firstOutput = ReadAll(first);
    ::pclose(first);

    ASSERT_EQ(second.status, 0) << second.output << firstOutput;
    // The ports are the fixture's, chosen when the first command was built and used again by the
    // second through the shared assets.
    EXPECT_NE(second.output.find("a server already runs at 127.0.0.1:" + std::to_string(httpPort) +
                                 " and " + std::to_string(gamePort) + "; joining it"),
              std::string::npos)
        << second.output;
    EXPECT_EQ(second.output.find("embedded server on"), std::string::npos) << second.output;
    ExpectPlayerInTheGame(dump, "Bea");
    // The two refusals have different codes: 1 for a settings file in use, 2 for an option that
    // cannot be honoured.
    EXPECT_EQ(held.status, 1);
    EXPECT_NE(held.output.find("is in use by another running client"), std::string::npos)
        << held.output;
    EXPECT_EQ(bots.status, 2);
    EXPECT_NE(
        bots.output.find("--bots: a server already runs at 127.0.0.1:" + std::to_string(httpPort)),
        std::string::npos)
        << bots.output;
    // settings.json is held by the first client, so the second takes the next name in the folder.
    EXPECT_EQ(ReadDump(dump)["settings"], (folder / "settings-2.json").string());
    const auto deviceOf = [&](const char* file) {
        return ReadDump(folder / file).value("DeviceId", std::string());
    };
    EXPECT_NE(deviceOf("settings.json"), "");
    // The server tells players apart by device. With one id for both, the second client would have
    // come back as Ada and the naming dialog would not have appeared.
    EXPECT_NE(deviceOf("settings.json"), deviceOf("settings-2.json"));
    // The first client's server saw the second player verify, in the same world.
    ExpectPlayerInTheGame(firstDump, "Ada");
}

// The kinds of surface the arena is made of, told apart by hue under the scene's light.
enum class Surface { Ground, Wall, Crate, Pawn, Other };

// Looks at differences between channels more than at brightness. For example (90, 140, 80) is
// ground, as green leads by 50 and 60; (140, 90, 50) is a crate; (120, 122, 130) is a wall, being
// nearly grey with a slight lean to blue.
Surface Classify(const unsigned char* p) {
    const int r = p[0], g = p[1], b = p[2];
    if (g > r + 25 && g > b + 25) {
        return Surface::Ground;
    }
    // Stands before the crate test because bright yellow would pass that one too; the minimum of
    // 150 for red keeps darker browns out.
    if (r > 150 && g > 110 && b < 90 && r - g < 70) {
        return Surface::Pawn;
    }
    if (r > g + 30 && g > b + 15) {
        return Surface::Crate;
    }
    if (r > 70 && std::abs(r - g) < 20 && b >= g && b - g < 35) {
        return Surface::Wall;
    }
    return Surface::Other;
}

// A new player named, in the game, under a virtual display: what the first frames of play
// look like.
TEST_F(ClientTest, TheArenaShowsGroundBothBlockKindsAndTheOwnPawnInTheMiddle) {
    if (!VirtualDisplay::Available())
        GTEST_SKIP() << VirtualDisplay::kMissing;
    const fs::path shot = dir / "arena.png";
    // A BlockEntity in the client's list is not yet a drawn block, so 90 more frames pass before
    // the picture is taken.
    const std::string script = std::string(kNamingScript) +
                               "wait-form Assets/ProjectRes/UI/UIGame.morv\n"
                               "wait-entity BlockEntity\nframes 90\nscreenshot \"" +
                               shot.string() + "\"\n";
    const RunResult run = RunWindowed(1280, 720, "", script);
    ASSERT_EQ(run.status, 0) << run.output;

    PngImage image;
    ASSERT_TRUE(image.Load(shot, 3)) << stbi_failure_reason();
    // Indexed by the value of Surface, so the array needs as many places as the enum has kinds.
    int counts[5] = {};
    int samples = 0;
    // Samples on a five-pixel grid. Two per cent of the 36864 samples is 737, enough that a few
    // stray pixels of the right hue do not count as a surface.
    for (int y = 0; y < image.height; y += 5) {
        for (int x = 0; x < image.width; x += 5) {
            ++counts[static_cast<int>(Classify(image.At(x, y)))];
            ++samples;
        }
    }
    EXPECT_GT(counts[static_cast<int>(Surface::Ground)], samples / 50) << "no ground";
    EXPECT_GT(counts[static_cast<int>(Surface::Wall)], samples / 50) << "no walls";
    EXPECT_GT(counts[static_cast<int>(Surface::Crate)], samples / 50) << "no crates";
    int pawn = 0;
    // The camera follows the own pawn, so it is looked for in the middle 160x160 pixels, here one
    // by one. Another pawn elsewhere in the view does not count.
    for (int y = image.height / 2 - 80; y < image.height / 2 + 80; ++y) {
        for (int x = image.width / 2 - 80; x < image.width / 2 + 80; ++x) {
            pawn += Classify(image.At(x, y)) == Surface::Pawn ? 1 : 0;
        }
    }
    EXPECT_GT(pawn, 200) << "the own pawn is not in the middle of the view";
}

// T under a window saves what the player sees, named by the time of day, into the folder
// given, which it makes.
TEST_F(ClientTest, WindowedTheKeyTSavesAScreenshotNamedByTheTime) {
    if (!VirtualDisplay::Available())
        GTEST_SKIP() << VirtualDisplay::kMissing;
    // Neither of the two levels exists yet, so the client has to create the parent as well.
    const fs::path shots = dir / "pictures" / "shots";
    // The log line is written when the picture is saved; waiting for it keeps the client from
    // ending before the file exists.
    const std::string script = std::string(kNamingScript) +
                               "wait-form Assets/ProjectRes/UI/UIGame.morv\nframes 30\nkey T\n"
                               "wait-log 生成截图: 10\n";
    const RunResult run =
        RunWindowed(640, 360, "--dev --screenshot-dir '" + shots.string() + "'", script);
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<fs::path> saved;
    // The iterator throws if the folder was not made, which fails the test.
    for (const auto& entry : fs::directory_iterator(shots)) {
        saved.push_back(entry.path());
    }
    ASSERT_EQ(saved.size(), 1u);
    const std::string name = saved[0].filename().string();
    // Month, day, hour, minute, second and milliseconds, joined by hyphens and without leading
    // zeros: 3-7-14-5-9-42.png fits, 03-07-14-05-09-042.png does not. regex_match covers the whole
    // name, so nothing may stand before or after it.
    EXPECT_TRUE(std::regex_match(name, std::regex("([1-9]|1[0-2])-([1-9]|[12][0-9]|3[01])-"
                                                  "([0-9]|1[0-9]|2[0-3])(-([0-9]|[1-5][0-9])){2}-"
                                                  "([0-9]|[1-9][0-9]|[1-9][0-9][0-9])\\.png")))
        << name;
    EXPECT_NE(run.output.find("生成截图:" + saved[0].string()), std::string::npos) << run.output;
    PngImage image;
    ASSERT_TRUE(image.Load(saved[0], 3)) << stbi_failure_reason();
    // The picture has the size of the window, so it was neither scaled nor cropped.
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 360);
}

// The showroom honours the automation options as the game does.
TEST_F(ClientTest, ShowroomRunsAScriptAndWritesTheDump) {
    if (!VirtualDisplay::Available())
        GTEST_SKIP() << VirtualDisplay::kMissing;
    const fs::path shot = dir / "shot.png";
    const fs::path scripted = dir / "scripted.json";
    const fs::path atExit = dir / "exit.json";
    // Put together here and not by RunWindowed, which adds --settings, an option the showroom
    // refuses. The config folder is redirected so that a settings file written by mistake would be
    // found below.
    const std::string command =
        VirtualDisplay::Command(
            "SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME='" + (dir / "config").string() + "' ", 640, 360,
            BLASTGRID_CLIENT_BINARY,
            "--demo --window 640x360 --dump-state '" + atExit.string() + "' --script '" +
                Script("frames 5\nscreenshot \"" + shot.string() + "\"\ndump-state \"" +
                       scripted.string() + "\"\n")
                    .string() +
                "'") +
        " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    const std::string output = ReadAll(pipe);
    ASSERT_EQ(ExitStatus(::pclose(pipe)), 0) << output;
    // More than a kilobyte, so the file is not just an empty picture's header.
    EXPECT_GT(fs::file_size(shot), 1000u);
    // One dump was asked for by the script in mid-run, the other by --dump-state at the end; both
    // must be whole and carry the log.
    for (const fs::path& dump : {scripted, atExit}) {
        const auto state = ReadDump(dump);
        ASSERT_TRUE(state.is_object()) << dump;
        EXPECT_NE(state["log"].dump().find("window: 640x360"), std::string::npos) << dump;
    }
    // Nothing was written to the settings: the showroom logs no device in.
    EXPECT_FALSE(fs::exists(dir / "config" / "blastgrid" / "settings.json"));
}

}  // namespace

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;
    std::string output;  // standard output and error together
};

class ClientTest : public testing::Test {
protected:
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    RunResult Run(const std::string& arguments) {
        // The embedded server keeps its world in the data folder: this test's own.
        const std::string command = "XDG_DATA_HOME='" + dir.string() + "' '" +
                                    BLASTGRID_CLIENT_BINARY + "' " + arguments + " --settings '" +
                                    (dir / "settings.json").string() + "' 2>&1";
        RunResult result;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            return result;
        }
        std::array<char, 512> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
            result.output += buffer.data();
        }
        const int raw = ::pclose(pipe);
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        return result;
    }
    fs::path Script(const std::string& text) {
        const fs::path file = dir / "run.script";
        std::ofstream(file) << text;
        return file;
    }

    fs::path dir = fs::temp_directory_path() /
                   ("blastgrid_client_" +
                    std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
};

TEST_F(ClientTest, HeadlessFramesWriteADumpWithEveryKey) {
    const fs::path dump = dir / "state.json";
    const RunResult run = Run("--headless --frames 600 --dump-state '" + dump.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(dump);
    const auto state = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(state.is_object());
    for (const char* key : {"procedure", "language", "forms", "entities", "player", "tables",
                            "loading", "msgbox", "log", "settings"}) {
        EXPECT_TRUE(state.contains(key)) << key;
    }
    EXPECT_EQ(state["settings"], (dir / "settings.json").string());
    ASSERT_FALSE(state["log"].empty());
    const auto& log = state["log"];
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const nlohmann::json& line) {
        return line.get<std::string>().starts_with("[info] blastgrid headless at 60 fps");
    })) << log.dump();
}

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
    for (const Case& c : cases) {
        const RunResult run = Run("--headless --script '" + Script(c.script).string() + "'");
        EXPECT_EQ(run.status, c.status) << c.script << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.script << run.output;
    }
}

TEST_F(ClientTest, BootsIntoLoginInTheLanguageAskedFor) {
    const fs::path dump = dir / "state.json";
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
    EXPECT_EQ(state["loading"]["visible"], true);
    EXPECT_TRUE(state["msgbox"].is_null());
}

// What a new player's first run does: name the player and enter the game.
constexpr const char* kNamingScript = R"(wait-form Assets/ProjectRes/UI/UISetNamePanel.morv
type UISetNamePanel/NameField Ada
press UISetNamePanel/ConfirmBtn
wait-procedure ProcedureGame
)";

// The record is the one the server sent at login: a new player's name is still "nil" there.
void ExpectPlayerInTheGame(const fs::path& dump, const std::string& name) {
    std::ifstream in(dump);
    const auto state = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(state.is_object());
    EXPECT_EQ(state["procedure"], "ProcedureGame");
    EXPECT_TRUE(state["forms"].empty()) << state["forms"].dump();
    const auto& player = state["player"];
    ASSERT_TRUE(player.is_object()) << state.dump();
    EXPECT_EQ(player["Name"], name);
    EXPECT_GE(player["RoleID"].get<int>(), 1);
    EXPECT_GT(player["Speed"].get<double>(), 0.0);
    EXPECT_GT(player["Power"].get<int>(), 0);
    EXPECT_GT(player["Count"].get<int>(), 0);
}

TEST_F(ClientTest, NewPlayerIsNamedOnTheEmbeddedServerAndKeepsTheNameNextTime) {
    const fs::path dump = dir / "state.json";
    const RunResult first =
        Run("--headless --script '" +
            Script(std::string(kNamingScript) + "dump-state \"" + dump.string() + "\"\n").string() +
            "'");
    ASSERT_EQ(first.status, 0) << first.output;
    ExpectPlayerInTheGame(dump, "nil");
    EXPECT_TRUE(fs::exists(dir / "blastgrid" / "server.db"));

    // Same device, same world on disk: the name is known and the dialog does not come.
    const RunResult second = Run(
        "--headless --script '" +
        Script("wait-procedure ProcedureGame\ndump-state \"" + dump.string() + "\"\n").string() +
        "'");
    ASSERT_EQ(second.status, 0) << second.output;
    ExpectPlayerInTheGame(dump, "Ada");
}

TEST_F(ClientTest, OutsideServerIsUsedInsteadOfTheEmbeddedOne) {
    // A server of its own, on ports the system picks: it prints its process id (the shell's,
    // kept by exec), then the two ports.
    const std::string serverCommand = std::string("echo $$; exec '") + BLASTGRID_SERVER_BINARY +
                                      "' --http-port 0 --game-port 0 --db :memory: 2>/dev/null";
    FILE* server = ::popen(serverCommand.c_str(), "r");
    ASSERT_NE(server, nullptr);
    std::array<char, 128> line{};
    int pid = 0;
    int httpPort = 0;
    int gamePort = 0;
    if (std::fgets(line.data(), line.size(), server) != nullptr) {
        pid = std::atoi(line.data());
    }
    ASSERT_GT(pid, 0);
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
    ASSERT_EQ(run.status, 0) << run.output;
    ExpectPlayerInTheGame(dump, "nil");
    EXPECT_FALSE(fs::exists(dir / "blastgrid" / "server.db"));
    EXPECT_EQ(run.output.find("embedded server"), std::string::npos) << run.output;
}

TEST_F(ClientTest, TakenPortsAreReplacedByFreeOnesAndTheClientFollows) {
    // Hold a port, then build the client to use it for both services.
    const int held = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(held, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(held, 1), 0);
    socklen_t length = sizeof address;
    ::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);

    const fs::path assets = dir / "assets";
    fs::copy(fs::path(BLASTGRID_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    std::ofstream(assets / "config" / "client.json")
        << R"({"loginPassword": "Bg7kQ2mX9pLd", "embeddedServer": true, "httpPort": )" << port
        << R"(, "gamePort": )" << port << "}";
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
    const fs::path dump = dir / "state.json";
    const RunResult run = Run("--headless --dump-state '" + dump.string() + "' --script '" +
                              Script("dump-state " + dump.string() + "\nbogus\n").string() + "'");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_FALSE(fs::exists(dump));
}

TEST_F(ClientTest, BadOptionsAreRefused) {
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
    };
    for (const auto& [arguments, says] : cases) {
        const RunResult run = Run(arguments);
        EXPECT_NE(run.status, 0) << arguments;
        EXPECT_NE(run.output.find(says), std::string::npos) << arguments << run.output;
    }
}

}  // namespace

#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "server/server.h"
#include "tests/server/test_client.h"
#include "tests/server/wire_reader.h"
#include "tests/support/process_temp.h"

// A real server on free loopback ports, and players that join it as the client does.
namespace loopback {

inline ServerOptions LoopbackOptions() {
    ServerOptions options;
    options.httpPort = 0;
    options.gamePort = 0;
    options.db = ":memory:";
    options.configFolder = std::string(BLASTGRID_SOURCE_DIR) + "/assets/ProjectRes/Config";
    return options;
}

// What the HTTP login hands out.
struct Login {
    std::uint64_t uid = 0;
    std::string token;
};

struct JoinedPlayer {
    std::unique_ptr<TestClient> client;
    std::uint64_t entity = 0;
    std::map<std::string, std::string> props;
    Login login;
    // The Type of the verification's answer: 1 when the session took over an existing pawn.
    std::uint32_t verifyType = 0;
};

// Status, then login over HTTP.
inline Login LogIn(std::uint16_t httpPort, const std::string& device) {
    httplib::Client http("127.0.0.1", httpPort);
    http.set_read_timeout(5, 0);
    const auto status = http.Post("/srvstatus", "", "application/json");
    EXPECT_TRUE(status && status->status == 200);
    const auto login = http.Post(
        "/login", "{\"User\":\"" + device + "\", \"Password\":\"" + kDefaultLoginPassword + "\"}",
        "application/json");
    EXPECT_TRUE(login && login->status == 200);
    if (!login || login->status != 200) {
        return {};
    }
    const nlohmann::json reply = nlohmann::json::parse(login->body);
    return {reply.at("UID").get<std::uint64_t>(), reply.at("Token").get<std::string>()};
}

// A new game connection that proves the login; entity stays 0 when the server refuses it.
inline JoinedPlayer Verify(std::uint16_t gamePort, const Login& login) {
    JoinedPlayer p;
    p.login = login;
    p.client = std::make_unique<TestClient>(gamePort);
    ptm::ClientVertifyReq verify;
    verify.set_uid(login.uid);
    verify.set_token(login.token);
    p.client->Send(ptm::Cmd_ClientVertifyReq, verify);
    const auto ret = p.client->WaitFor(ptm::Cmd_ClientVertifySucceedRet);
    if (!ret) {
        return p;
    }
    p.verifyType = ret->As<ptm::ClientVertifySucceedRet>().type();
    const auto props = p.client->WaitFor(ptm::Cmd_MRolePropsSyncClient);
    EXPECT_TRUE(props);
    if (props) {
        const auto& msg = props->As<ptm::MRolePropsSyncClient>();
        p.entity = msg.entityid();
        p.props = ReadPawnProperties(msg.num(), msg.data());
    }
    return p;
}

// Status, login over HTTP, then verification on the game port.
inline JoinedPlayer Join(const Server& server, const std::string& device) {
    const Login login = LogIn(server.HttpPort(), device);
    if (login.token.empty()) {
        return {};
    }
    JoinedPlayer p = Verify(server.GamePort(), login);
    EXPECT_NE(p.entity, 0u);
    return p;
}

// Whether a property update of the entity sets the property to the value.
inline bool SetsProperty(const Received& r, std::uint64_t entity, const std::string& name,
                         const std::string& value) {
    const auto& sync = r.As<ptm::PropsSyncClient>();
    if (sync.entityid() != entity) {
        return false;
    }
    const auto props = ReadPawnProperties(sync.num(), sync.data());
    const auto it = props.find(name);
    return it != props.end() && it->second == value;
}

inline bool SetsState(const Received& r, std::uint64_t entity, std::uint32_t state) {
    return SetsProperty(r, entity, "State", std::to_string(state));
}

// Walks in straight steps that the server's speed check accepts: a burst, then 4.4 units/s.
inline void WalkTo(TestClient& client, float& x, float& z, float toX, float toZ) {
    int step = 0;
    while (std::hypot(toX - x, toZ - z) > 1e-4f) {
        const float d = std::hypot(toX - x, toZ - z);
        const float t = std::min(1.0f, 0.22f / d);
        x += (toX - x) * t;
        z += (toZ - z) * t;
        ptm::MoveReq move;
        move.mutable_pos()->set_x(x);
        move.mutable_pos()->set_z(z);
        client.Send(ptm::Cmd_MoveReq, move);
        if (++step > 15) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

// An asset folder (ProjectRes/Config below it) with the shipped roles on a map with the
// shipped spawn points and no blocks, so that pawns can walk straight between any two points.
// One folder per process: tests running side by side would read each other's half-written files.
// It goes when the process ends; a forked death-test child leaves it to its parent.
inline std::filesystem::path OpenMapAssets() {
    struct ProcessFolder {
        const pid_t owner = ::getpid();
        const std::filesystem::path path = ProcessTempPath("open_map");
        ~ProcessFolder() {
            std::error_code ignored;
            if (::getpid() == owner)
                std::filesystem::remove_all(path, ignored);
        }
    };
    static const ProcessFolder process;
    const std::filesystem::path& assets = process.path;
    const std::filesystem::path folder = assets / "ProjectRes" / "Config";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(
        std::filesystem::path(LoopbackOptions().configFolder) / "RoleCfg.bytes",
        folder / "RoleCfg.bytes", std::filesystem::copy_options::overwrite_existing);
    std::ofstream(folder / "MapCfg.bytes") << R"([{"Id":1,"Width":96,"Height":96,
        "SpawnPoint":[{"X":3,"Y":3},{"X":19,"Y":3},{"X":35,"Y":3}]}])";
    return assets;
}

inline std::string OpenMapConfig() {
    return (OpenMapAssets() / "ProjectRes" / "Config").string();
}

// Request budgets out of the way, so that only the output queue bounds a flood.
inline ServerOptions UnbudgetedOptions() {
    ServerOptions options = LoopbackOptions();
    options.world.requests.requestsPerSecond = 1e9;
    options.world.requests.requestBurst = 1e9;
    return options;
}

// Sends about 2 million requests whose answers (about 50 MB) are longer than they are: more
// than the kernel's buffers and any queue hold when the client never reads.
inline void FloodWithDebugRequests(TestClient& client) {
    std::vector<std::uint8_t> requests;
    for (int i = 0; i < 10000; ++i) {
        PacketCodec::AppendFrame(ptm::Cmd_DebugAOIReq, ptm::DebugAOIReq(), requests);
    }
    for (int round = 0; round < 200; ++round) {
        client.SendRaw(requests);
    }
}

// Whether an AOI message holds an enter (or leave) record of the entity.
inline bool HasRecord(const Received& r, bool enter, std::uint64_t entity) {
    for (const AoiEntry& e : ReadAoiRecords(r.As<ptm::EntityAOIS>())) {
        if (e.enter == enter && e.entity.entityid() == entity) {
            return true;
        }
    }
    return false;
}

}  // namespace loopback

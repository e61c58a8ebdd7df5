#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>

#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "server/server.h"
#include "tests/server/test_client.h"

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

struct Player {
    std::unique_ptr<TestClient> client;
    std::uint64_t entity = 0;
    std::map<std::string, std::string> props;
};

// Status, login over HTTP, then verification on the game port.
inline Player Join(const Server& server, const std::string& device) {
    Player p;
    httplib::Client http("127.0.0.1", server.HttpPort());
    http.set_read_timeout(5, 0);
    const auto status = http.Post("/srvstatus", "", "application/json");
    EXPECT_TRUE(status && status->status == 200);
    const auto login = http.Post(
        "/login", "{\"User\":\"" + device + "\", \"Password\":\"" + kDefaultLoginPassword + "\"}",
        "application/json");
    EXPECT_TRUE(login && login->status == 200);
    if (!login || login->status != 200) {
        return p;
    }
    const nlohmann::json reply = nlohmann::json::parse(login->body);
    p.client = std::make_unique<TestClient>(server.GamePort());
    ptm::ClientVertifyReq verify;
    verify.set_uid(reply.at("UID").get<std::uint64_t>());
    verify.set_token(reply.at("Token").get<std::string>());
    p.client->Send(ptm::Cmd_ClientVertifyReq, verify);
    EXPECT_TRUE(p.client->WaitFor(ptm::Cmd_ClientVertifySucceedRet));
    const auto props = p.client->WaitFor(ptm::Cmd_MRolePropsSyncClient);
    EXPECT_TRUE(props);
    if (props) {
        const auto& msg = props->As<ptm::MRolePropsSyncClient>();
        p.entity = msg.entityid();
        p.props = ReadPawnProperties(msg.num(), msg.data());
    }
    return p;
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

}  // namespace loopback

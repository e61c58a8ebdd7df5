#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "server/game_limits.h"
#include "server/world_settings.h"

// The login password that the client ships with ("loginPassword" in
// assets/config/client.json). Kept here once so that a server started without
// --login-password accepts the shipped client; a test checks that the two agree.
inline constexpr const char* kDefaultLoginPassword = "Bg7kQ2mX9pLd";

// What one HTTP client may hold of the server.
struct HttpLimits {
    std::size_t headerBytes = 16 * 1024;
    std::size_t bodyBytes = 4 * 1024;
    // A connection that sends nothing for this long is closed.
    std::chrono::seconds idleTimeout{5};
    unsigned connections = 256;
    unsigned connectionsPerAddress = 16;
    // New accounts per client address, a token bucket; logins of known devices are not counted.
    double newAccountsPerMinute = 10;
    double newAccountBurst = 20;
};

struct ServerOptions {
    std::string bind = "127.0.0.1";
    std::uint16_t httpPort = 8080;
    std::uint16_t gamePort = 2800;
    std::string db = ":memory:";
    std::string loginPassword = kDefaultLoginPassword;
    // Set: the status request says the server is closed, with this text.
    std::optional<std::string> closed;
    GameLimits game;
    // Folder holding MapCfg.bytes and RoleCfg.bytes.
    std::string configFolder;
    WorldSettings world;
    HttpLimits http;
};

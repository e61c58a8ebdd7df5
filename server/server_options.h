#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "server/game_limits.h"
#include "server/world_settings.h"

// The login password that the client ships with ("loginPassword" in
// assets/config/client.json). Kept here once so that a server started without
// --login-password accepts the shipped client; a test checks that the two agree.
inline constexpr const char* kDefaultLoginPassword = "Bg7kQ2mX9pLd";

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
};

#pragma once

#include <cstdint>
#include <string>

// What the HTTP login returned, kept for the session.
struct LoginData {
    std::uint64_t UID = 0;
    std::string Token;
    // Stored for the record; the game connection uses the login procedure's server address.
    std::string LobbyAddr;
};

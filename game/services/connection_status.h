#pragma once

#include <cstdint>
#include <string>

// How the game's link to the server stands, for the state dump: process-wide, so that the
// counts of a run survive the procedures that keep the link.
struct ConnectionStatus {
    enum class State { Connected, Reconnecting, Relogin, Failed };

    State state = State::Connected;
    // Connections that took the same pawn back.
    std::uint32_t reconnects = 0;
    // Connections that came back to a fresh pawn (the server had let the old one go).
    std::uint32_t rejoins = 0;
    std::string lastError;

    static ConnectionStatus& Instance();
    static const char* Name(State state);
};

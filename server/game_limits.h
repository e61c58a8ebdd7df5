#pragma once

#include <chrono>
#include <cstddef>

// What the game port allows its clients.
struct GameLimits {
    // A connection that sends no complete frame for this long is closed.
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(90)};
    // A connection must verify within this time.
    std::chrono::milliseconds verifyTimeout{std::chrono::seconds(10)};
    std::size_t maxUnverifiedPerAddress = 32;
    // Lowered at start to what the descriptor limit leaves room for.
    std::size_t maxConnections = 4096;
    // All clients' queued output together.
    std::size_t maxQueuedBytes = std::size_t{256} * 1024 * 1024;
    // The world's tick; every client's output but replies is written at its end.
    std::chrono::milliseconds tick{50};
};

#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// What one session may ask per second. Honest clients send at most 15 moves a second.
struct RequestLimits {
    double movesPerSecond = 30;
    double moveBurst = 10;
    double requestsPerSecond = 60;
    double requestBurst = 40;
    // A session whose requests keep being dropped for this long is closed.
    std::chrono::steady_clock::duration closeAfter = std::chrono::seconds(5);
};

struct WorldSettings {
    // Clients older than this get LowVerClient and the download address.
    std::string minVersion = "VRK.1.0";
    std::string downloadUrl = "https://example.com/blastgrid/download";
    std::uint32_t adRewardsPerDay = 5;
    bool dev = false;
    float aoiDist = 16.0f;
    std::chrono::steady_clock::duration tokenLifetime = std::chrono::minutes(10);
    // How long the pawn of a closed connection waits for its player to verify again; zero
    // takes it out of the world at once.
    std::chrono::steady_clock::duration grace = std::chrono::seconds(30);
    // Gameplay timings, settable for tests and tuning.
    std::chrono::steady_clock::duration fuse = std::chrono::milliseconds(2500);
    std::chrono::steady_clock::duration thaw = std::chrono::seconds(5);
    std::chrono::steady_clock::duration blockRespawn = std::chrono::seconds(20);
    // Share of destroyed blocks that leave a prop behind, and the seed of that draw.
    double propDropChance = 0.3;
    std::uint32_t seed = 1;
    // Server-side players that keep the arena alive.
    std::uint32_t bots = 0;
    RequestLimits requests;
};

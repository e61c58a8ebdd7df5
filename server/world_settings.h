#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct WorldSettings {
    // Clients older than this get LowVerClient and the download address.
    std::string minVersion = "VRK.1.0";
    std::string downloadUrl = "https://example.com/blastgrid/download";
    std::uint32_t adRewardsPerDay = 5;
    bool dev = false;
    float aoiDist = 16.0f;
    std::chrono::steady_clock::duration tokenLifetime = std::chrono::minutes(10);
};

#pragma once

#include <cstdint>
#include <string>

struct LoadTestOptions {
    std::string host = "127.0.0.1";
    std::uint16_t httpPort = 8080;
    std::uint16_t gamePort = 2800;
    int clients = 10;
    int seconds = 10;
    std::string loginPassword;
    int threads = 2;
    // Set: this server binary is started for the run, on free ports, and measured.
    std::string serverBinary;
    // Otherwise, set: the running server with this process id is measured.
    int serverPid = 0;
    // Passed to a started server.
    int bots = 50;
    int tickMs = 0;
};

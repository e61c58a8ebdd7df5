#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// What the client is built to talk to, from assets/config/client.json; the command line
// may override each value for a run. The password is a secret: never logged.
struct BuildSettings {
    static constexpr const char* FileName = "config/client.json";

    std::string remoteSrvAddr = "127.0.0.1";
    std::string localSrvAddr = "127.0.0.1";
    std::string loginPassword;
    std::string adsGameId;
    // Start the reference server in-process and play against it.
    bool embeddedServer = false;
    std::uint16_t httpPort = 8080;
    std::uint16_t gamePort = 2800;
    // How long the HTTP login may take; not in the file (tests shorten it).
    std::chrono::milliseconds loginTimeout{5000};
    // Development keys and commands (--dev); never read from the file.
    bool devMode = false;
    // Where the screenshot key saves (--screenshot-dir); empty: the user's pictures folder's
    // "blastgrid". Never read from the file.
    std::filesystem::path screenshotDir;

    // Keys that are absent keep their defaults; nothing, with the reason, when the file
    // cannot be read or a value has the wrong type.
    static std::optional<BuildSettings> Load(const std::filesystem::path& file, std::string& error);
};

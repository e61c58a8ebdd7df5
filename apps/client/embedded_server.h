#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "server/server.h"

// The reference server run inside the client on loopback, so that the game plays with no
// server configured. Ports that are taken are replaced by free ones; the client follows.
class EmbeddedServer {
public:
    static constexpr std::uint32_t DefaultBots = 6;

    struct Options {
        std::uint16_t httpPort = 8080;
        std::uint16_t gamePort = 2800;
        std::string loginPassword;
        std::filesystem::path assetRoot;
        // ":memory:" for a throw-away world.
        std::string database;
        std::uint32_t bots = DefaultBots;
    };

    // Nothing (with error lines) when the server cannot start on any port.
    static std::unique_ptr<EmbeddedServer> Start(const Options& options);
    ~EmbeddedServer();

    std::uint16_t HttpPort() const { return server_->HttpPort(); }
    std::uint16_t GamePort() const { return server_->GamePort(); }

private:
    explicit EmbeddedServer(std::unique_ptr<Server> server) : server_(std::move(server)) {}
    std::unique_ptr<Server> server_;
};

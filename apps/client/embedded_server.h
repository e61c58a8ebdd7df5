#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

class Server;

// The reference server run inside the client on loopback, so that the game plays with no
// server configured. Ports that are taken are replaced by free ones; the client follows.
// The server's own headers (asio, httplib) stay behind this class.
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
        // Accept development commands (DebugCmd).
        bool dev = false;
    };

    // Nothing (with error lines) when the server cannot start on any port.
    static std::unique_ptr<EmbeddedServer> Start(const Options& options);
    ~EmbeddedServer();

    std::uint16_t HttpPort() const;
    std::uint16_t GamePort() const;

private:
    explicit EmbeddedServer(std::unique_ptr<Server> server);
    std::unique_ptr<Server> server_;
};

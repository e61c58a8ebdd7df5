#include "embedded_server.h"

#include <system_error>

#include "engine/core/log.h"
#include "server/server.h"

namespace {

std::unique_ptr<Server> TryStart(ServerOptions options) {
    auto server = std::make_unique<Server>(std::move(options));
    if (!server->Start()) {
        return nullptr;
    }
    return server;
}

}  // namespace

std::unique_ptr<EmbeddedServer> EmbeddedServer::Start(const Options& options) {
    ServerOptions server;
    server.bind = "127.0.0.1";
    server.httpPort = options.httpPort;
    server.gamePort = options.gamePort;
    server.loginPassword = options.loginPassword;
    server.configFolder = (options.assetRoot / "ProjectRes" / "Config").string();
    server.world.bots = options.bots;
    server.world.dev = options.dev;
    server.db = options.database;
    if (server.db != ":memory:") {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(server.db).parent_path(), ec);
        if (ec) {
            spdlog::warn(
                "embedded server: cannot make the folder of '{}' ({}); its world is "
                "kept in memory for this run",
                server.db, ec.message());
            server.db = ":memory:";
        }
    }
    std::unique_ptr<Server> started = TryStart(server);
    if (!started) {
        spdlog::warn("embedded server: ports {} and {} are not free; taking free ones",
                     options.httpPort, options.gamePort);
        server.httpPort = 0;
        server.gamePort = 0;
        started = TryStart(server);
    }
    if (!started) {
        spdlog::error("embedded server: cannot start");
        return nullptr;
    }
    spdlog::info("embedded server on 127.0.0.1: http {}, game {}, {} bots", started->HttpPort(),
                 started->GamePort(), options.bots);
    return std::unique_ptr<EmbeddedServer>(new EmbeddedServer(std::move(started)));
}

EmbeddedServer::EmbeddedServer(std::unique_ptr<Server> server) : server_(std::move(server)) {}

std::uint16_t EmbeddedServer::HttpPort() const {
    return server_->HttpPort();
}

std::uint16_t EmbeddedServer::GamePort() const {
    return server_->GamePort();
}

EmbeddedServer::~EmbeddedServer() {
    server_->Stop();
}

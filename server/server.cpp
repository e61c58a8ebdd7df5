/*
 * Builds the server in dependency order and takes it down in reverse. Start checks the tables and
 * options, opens store_, then creates world_, game_ and http_, which use what was made before
 * them; a failure after the database is open undoes the steps so far. Both services are given io_,
 * which thread_ runs once both ports are bound. Stop acts only after a Start that succeeded, and
 * the destructor calls it.
 */
#include "server/server.h"

#include <asio.hpp>

#include "engine/core/log.h"
#include "game/network/msg_def.h"
#include "server/descriptor_limit.h"
#include "server/game_service.h"
#include "server/http_service.h"
#include "server/world.h"
#include "server/world_constants.h"

Server::Server(ServerOptions options)
    : options_(std::move(options)),
      registry_(std::make_unique<MsgDef>()),
      io_(std::make_unique<asio::io_context>()) {}

Server::~Server() {
    Stop();
}

bool Server::Start() {
    if (running_) {
        return true;
    }
    config_.LoadFolder(options_.configFolder);
    const MapCfg* map = config_.GetMapCfgReader().GetItem(kMapId);
    if (map == nullptr || map->Width <= 0 || map->Height <= 0 || map->SpawnPoint.empty()) {
        spdlog::error("server: map {} with a size and spawn points is missing from {}", kMapId,
                      options_.configFolder);
        return false;
    }
    if (config_.GetRoleCfgReader().datas.empty()) {
        spdlog::error("server: the role table in {} has no roles", options_.configFolder);
        return false;
    }
    // Written as a negated comparison so that NaN is refused too; aoiDist <= 0 would let it
    // through.
    if (!(options_.world.aoiDist > 0)) {
        spdlog::error("server: the area-of-interest distance must be positive");
        return false;
    }
    if (!store_.Open(options_.db)) {
        spdlog::error("server: cannot open the account database {}", options_.db);
        return false;
    }
    registry_->Init();
    world_ = std::make_unique<World>(*map, config_.GetRoleCfgReader(), store_, options_.world);
    GameLimits limits = options_.game;
    const DescriptorLimit::Limits descriptors = DescriptorLimit::RaiseSoftToHard();
    // With no soft limit reported, the configured connection cap stands as it is.
    if (descriptors.soft > 0) {
        limits.maxConnections =
            DescriptorLimit::ConnectionCap(limits.maxConnections, descriptors.soft);
    }
    spdlog::info(
        "game service: at most {} connections, {} unverified per address, verify within {} ms, {} "
        "MiB of queued output, a tick every {} ms",
        limits.maxConnections, limits.maxUnverifiedPerAddress, limits.verifyTimeout.count(),
        limits.maxQueuedBytes / (1024 * 1024), limits.tick.count());
    game_ = std::make_unique<GameService>(*io_, *world_, *registry_, limits);
    if (!game_->Listen(options_.bind, options_.gamePort)) {
        game_.reset();
        world_.reset();
        store_.Close();
        return false;
    }
    // The game service must be listening by now, because the game address handed to the HTTP
    // service is built from the port it reports.
    http_ = std::make_unique<HttpService>(
        *io_, *world_, store_,
        HttpService::Settings{options_.loginPassword, options_.closed,
                              options_.bind + ":" + std::to_string(game_->Port()), options_.http});
    if (!http_->Start(options_.bind, options_.httpPort)) {
        http_.reset();
        game_->Stop();
        // No game thread exists yet, so whatever Stop left pending on io_ is run to its end here,
        // before the objects its handlers may use are destroyed.
        io_->run();
        game_.reset();
        world_.reset();
        store_.Close();
        return false;
    }
    running_ = true;
    thread_ = std::thread([this] { io_->run(); });
    const HttpLimits& http = options_.http;
    spdlog::info("server: http on {}:{}, game on {}:{}, database {}, {} bots", options_.bind,
                 http_->Port(), options_.bind, game_->Port(), options_.db, options_.world.bots);
    spdlog::info(
        "server: http limits: {} connections, {} per address, headers {} bytes, body {} bytes, "
        "closed after {} s of silence; new accounts per address {} a minute, burst {}",
        http.connections, http.connectionsPerAddress, http.headerBytes, http.bodyBytes,
        http.idleTimeout.count(), http.newAccountsPerMinute, http.newAccountBurst);
    return true;
}

void Server::Stop() {
    if (!running_) {
        return;
    }
    running_ = false;
    http_->Stop();
    // Posted rather than called, so that game_ is stopped on the thread that runs its handlers.
    asio::post(*io_, [this] { game_->Stop(); });
    // The game thread ends once every connection has closed.
    thread_.join();
    // Only after the join is no handler running. The services go before world_, and world_ before
    // store_ closes, since each holds a reference to the next.
    http_.reset();
    game_.reset();
    world_.reset();
    store_.Close();
    spdlog::info("server: stopped");
}

std::uint16_t Server::HttpPort() const {
    return http_ ? http_->Port() : 0;
}

std::uint16_t Server::GamePort() const {
    return game_ ? game_->Port() : 0;
}

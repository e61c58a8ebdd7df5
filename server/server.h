#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "game/world/config/config_reader.h"
#include "server/account_store.h"
#include "server/server_options.h"

class GameService;
class HttpService;
class MsgDef;
class World;
namespace asio {
class io_context;
}  // namespace asio

// The reference game server: the HTTP service (status, login) and the TCP game service, with
// one game thread that owns the world and the account database.
class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Loads the tables, opens the database, binds both ports and starts serving; false, with
    // error lines, when any of it fails.
    bool Start();
    // Closes every connection and the database; safe to call more than once.
    void Stop();

    std::uint16_t HttpPort() const;
    std::uint16_t GamePort() const;

private:
    ServerOptions options_;
    ConfigReader config_;
    // Our own registry: an embedding client keeps its instance to itself. Behind a pointer, as
    // asio is below, so that protobuf stays out of the files that only start and stop a server.
    std::unique_ptr<MsgDef> registry_;
    AccountStore store_;
    // Behind a pointer: asio stays out of the files that only start and stop a server.
    std::unique_ptr<asio::io_context> io_;
    std::unique_ptr<World> world_;
    std::unique_ptr<GameService> game_;
    std::unique_ptr<HttpService> http_;
    std::thread thread_;
    bool running_ = false;
};

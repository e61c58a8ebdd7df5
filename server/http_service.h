#pragma once

#include <httplib.h>

#include <asio.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "server/world.h"

// The HTTP service: server status and login. Requests run on the HTTP library's threads;
// anything that touches accounts or tokens is handed to the game thread and awaited.
class HttpService {
public:
    static constexpr std::size_t kMaxBody = 4 * 1024;

    struct Settings {
        std::string loginPassword;
        // Set: the server is closed and says why.
        std::optional<std::string> closed;
        std::string lobbyAddr;
    };

    HttpService(asio::io_context& game, World& world, Settings settings);
    ~HttpService();

    // Binds and starts serving; false, with an error line, when the address cannot be bound.
    bool Start(const std::string& address, std::uint16_t port);
    void Stop();
    std::uint16_t Port() const { return port_; }

private:
    void HandleLogin(const httplib::Request& request, httplib::Response& response);

    asio::io_context& game_;
    World& world_;
    Settings settings_;
    httplib::Server server_;
    std::thread thread_;
    std::uint16_t port_ = 0;
};

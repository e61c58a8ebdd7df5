#pragma once

#include <microhttpd.h>

#include <asio.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "server/account_store.h"
#include "server/new_account_limiter.h"
#include "server/server_options.h"
#include "server/world.h"

// The HTTP service: server status and login, on one event-driven thread with bounded memory
// per connection. A login waits, suspended, for the game thread, which owns accounts and
// tokens, so a slow game thread or a slow client holds up no other connection.
class HttpService {
public:
    struct Settings {
        std::string loginPassword;
        // Set: the server is closed and says why.
        std::optional<std::string> closed;
        std::string lobbyAddr;
        HttpLimits limits;
    };

    HttpService(asio::io_context& game, World& world, AccountStore& store, Settings settings);
    ~HttpService();
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;

    // Binds and starts serving; false, with an error line, when the address cannot be bound.
    bool Start(const std::string& address, std::uint16_t port);
    void Stop();
    std::uint16_t Port() const { return port_; }

private:
    struct Reply {
        unsigned status = 200;
        std::string body;
    };
    struct Request;
    class LoginGate;

    static MHD_Result OnAccess(void* self, MHD_Connection* connection, const char* url,
                               const char* method, const char* version, const char* upload,
                               std::size_t* uploadSize, void** state);
    static void OnCompleted(void* self, MHD_Connection* connection, void** state,
                            MHD_RequestTerminationCode code);

    // Reads the body as it comes; the reply once the request is complete.
    MHD_Result Serve(MHD_Connection* connection, Request& request, const char* upload,
                     std::size_t* uploadSize);
    std::optional<Reply> Route(MHD_Connection* connection, Request& request);
    std::optional<Reply> Login(MHD_Connection* connection, Request& request);
    Reply LoginOnGameThread(const std::string& deviceId, const std::string& address,
                            std::chrono::steady_clock::time_point posted);
    static MHD_Result Send(MHD_Connection* connection, const Request& request, const Reply& reply);

    asio::io_context& game_;
    World& world_;
    AccountStore& store_;
    Settings settings_;
    // Touched on the game thread only.
    NewAccountLimiter newAccounts_;
    std::shared_ptr<LoginGate> gate_;
    MHD_Daemon* daemon_ = nullptr;
    std::uint16_t port_ = 0;
};

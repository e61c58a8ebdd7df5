#include "server/http_service.h"

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <future>
#include <memory>

#include "server/session_tokens.h"

namespace {

constexpr const char* kJson = "application/json";
constexpr std::chrono::seconds kGameThreadWait{5};
constexpr std::size_t kMaxDeviceIdLength = 256;

void Fail(httplib::Response& response, int status, const char* message) {
    response.status = status;
    response.set_content(nlohmann::json{{"Result", status}, {"ResultMsg", message}}.dump(), kJson);
}

}  // namespace

HttpService::HttpService(asio::io_context& game, World& world, Settings settings)
    : game_(game), world_(world), settings_(std::move(settings)) {
    server_.set_payload_max_length(kMaxBody);
    server_.set_tcp_nodelay(true);
    // The library's default adds SO_REUSEPORT, which would let a second server on the same
    // port silently take half of the logins instead of failing to start.
    server_.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server_.set_read_timeout(5, 0);
    server_.set_write_timeout(5, 0);
    server_.Post("/srvstatus", [this](const httplib::Request&, httplib::Response& response) {
        const nlohmann::json reply{{"Status", settings_.closed ? 1 : 0},
                                   {"Content", settings_.closed.value_or("")}};
        response.set_content(reply.dump(), kJson);
    });
    server_.Post("/login", [this](const httplib::Request& request, httplib::Response& response) {
        HandleLogin(request, response);
    });
    // Errors the library answers by itself (an oversized body, an unknown path) get a JSON body
    // like ours.
    server_.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.body.empty()) {
            Fail(response, response.status,
                 response.status == 413 ? "request body too large" : "request refused");
        }
    });
    server_.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        spdlog::info("http {} {} from {} -> {}", request.method, request.path, request.remote_addr,
                     response.status);
    });
}

HttpService::~HttpService() {
    Stop();
}

bool HttpService::Start(const std::string& address, std::uint16_t port) {
    const int bound = port == 0 ? server_.bind_to_any_port(address)
                                : (server_.bind_to_port(address, port) ? port : -1);
    if (bound <= 0) {
        spdlog::error("http service: cannot listen on {}:{}", address, port);
        return false;
    }
    port_ = static_cast<std::uint16_t>(bound);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    return true;
}

void HttpService::Stop() {
    if (thread_.joinable()) {
        server_.stop();
        thread_.join();
    }
}

void HttpService::HandleLogin(const httplib::Request& request, httplib::Response& response) {
    if (request.body.size() > kMaxBody) {
        return Fail(response, 413, "request body too large");
    }
    const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        return Fail(response, 400, "malformed request");
    }
    const auto user = body.find("User");
    const auto password = body.find("Password");
    if (user == body.end() || !user->is_string() || password == body.end() ||
        !password->is_string()) {
        return Fail(response, 400, "malformed request");
    }
    const std::string& deviceId = user->get_ref<const std::string&>();
    if (deviceId.empty() || deviceId.size() > kMaxDeviceIdLength) {
        return Fail(response, 400, "malformed request");
    }
    if (!ConstantTimeEquals(password->get_ref<const std::string&>(), settings_.loginPassword)) {
        spdlog::warn("http login refused from {}: wrong password", request.remote_addr);
        return Fail(response, 401, "wrong password");
    }
    if (World::IsBotDeviceId(deviceId)) {
        spdlog::warn("http login refused from {}: reserved device identifier", request.remote_addr);
        return Fail(response, 403, "reserved device identifier");
    }

    auto promise = std::make_shared<std::promise<std::optional<World::LoginReply>>>();
    std::future<std::optional<World::LoginReply>> future = promise->get_future();
    asio::post(game_, [this, promise, deviceId] {
        promise->set_value(world_.Login(deviceId, std::chrono::steady_clock::now()));
    });
    if (future.wait_for(kGameThreadWait) != std::future_status::ready) {
        return Fail(response, 503, "server busy");
    }
    const std::optional<World::LoginReply> reply = future.get();
    if (!reply) {
        return Fail(response, 500, "account unavailable");
    }
    const nlohmann::json json{
        {"UID", reply->UID}, {"Token", reply->Token}, {"LobbyAddr", settings_.lobbyAddr},
        {"Result", 0},       {"ResultMsg", ""},       {"HB", true}};
    response.set_content(json.dump(), kJson);
}

/*
 * Answers POST requests for server status and login on libmicrohttpd's polling thread. OnAccess is
 * called for the headers, for each piece of the body and once more at its end; Serve gathers the
 * body and Route picks the answer. A login is suspended in the gate and posted to the game's
 * io_context; Deliver stores the reply and resumes the connection, and the library then calls back
 * into Serve, which sends it. The posted work holds the service by a plain pointer, so the service
 * must outlive the logins queued there.
 */
#include "server/http_service.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "server/session_tokens.h"

namespace {

constexpr const char* kJson = "application/json";
constexpr std::chrono::seconds kGameThreadWait{5};
constexpr std::size_t kMaxDeviceIdLength = 256;
// Room in a connection's memory pool beyond its headers: the read buffer's slack and the
// reply's own headers.
constexpr std::size_t kPoolSlack = 16 * 1024;

using Clock = std::chrono::steady_clock;

// Result repeats the HTTP status, while a successful login carries 0 in the same field.
std::string ErrorBody(unsigned status, const char* message) {
    return engine::DumpJson(nlohmann::json{{"Result", status}, {"ResultMsg", message}});
}

MHD_Result AddHeaderBytes(void* total, MHD_ValueKind, const char* key, const char* value) {
    // As on the wire: "key: value" and the line end.
    *static_cast<std::size_t*>(total) +=
        std::strlen(key) + (value != nullptr ? std::strlen(value) : 0) + 4;
    return MHD_YES;
}

// Counts header lines only, not the request line: "Host: a" comes to 4 + 1 + 4 = 9 bytes.
std::size_t HeaderBytes(MHD_Connection* connection) {
    std::size_t total = 0;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &AddHeaderBytes, &total);
    return total;
}

// The client's address as text; an IPv6 client is known by its /64, the block one host gets.
std::string ClientAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    // Zeroed and long enough for either family, so a failed conversion leaves an empty string
    // rather than stray bytes.
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (info == nullptr || info->client_addr == nullptr) {
        return "unknown";
    }
    if (info->client_addr->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(info->client_addr);
        inet_ntop(AF_INET, &v4->sin_addr, text.data(), text.size());
        return text.data();
    }
    if (info->client_addr->sa_family == AF_INET6) {
        in6_addr block = reinterpret_cast<const sockaddr_in6*>(info->client_addr)->sin6_addr;
        // An IPv4 client on an IPv6 socket carries its address in the last four bytes. Writing it
        // as plain IPv4 gives the client the same text on both kinds of socket, and keeps all such
        // clients from sharing one zeroed /64.
        if (IN6_IS_ADDR_V4MAPPED(&block)) {
            inet_ntop(AF_INET, &block.s6_addr[12], text.data(), text.size());
            return text.data();
        }
        // Clears the low eight bytes, so hosts of one block yield the same text and share one
        // allowance for new accounts.
        std::fill(std::begin(block.s6_addr) + 8, std::end(block.s6_addr), 0);
        inet_ntop(AF_INET6, &block, text.data(), text.size());
        return std::string(text.data()) + "/64";
    }
    return "unknown";
}

// The library's own notes (refused connections, time-outs) come per connection: under a flood
// they would drown the log, so they are kept for debugging.
void LogLibrary(void*, const char* format, va_list args) {
    // A longer note is cut to 511 characters; vsnprintf still ends it with a zero byte.
    std::array<char, 512> line{};
    std::vsnprintf(line.data(), line.size(), format, args);
    std::string_view text(line.data());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    spdlog::debug("http service: {}", text);
}

}  // namespace

// Suspends connections whose login waits for the game thread and hands them their replies.
// A stopping service resumes whatever still waits: the library aborts when it is stopped with
// a connection suspended.
class HttpService::LoginGate {
public:
    // Shared by the request, the gate's list and the posted work, so it lasts until the last of
    // them lets go. The reply is read and written under the gate's mutex.
    struct Pending {
        MHD_Connection* connection = nullptr;
        std::optional<Reply> reply;
    };

    // Called from the request handler. False when the service is stopping.
    bool Suspend(const std::shared_ptr<Pending>& pending) {
        // The check, the suspension and the listing share one lock, so Close cannot slip between
        // them and leave a suspended connection that nobody resumes.
        std::lock_guard lock(mutex_);
        if (!open_) {
            return false;
        }
        MHD_suspend_connection(pending->connection);
        waiting_.push_back(pending);
        return true;
    }

    void Deliver(const std::shared_ptr<Pending>& pending, Reply reply) {
        std::lock_guard lock(mutex_);
        const auto found = std::find(waiting_.begin(), waiting_.end(), pending);
        // Close has already answered this login. Its connection may be gone by now, so it must not
        // be touched.
        if (found == waiting_.end()) {
            return;
        }
        waiting_.erase(found);
        // Stored before the resume, because the library may call the handler again at once on its
        // own thread.
        pending->reply = std::move(reply);
        MHD_resume_connection(pending->connection);
    }

    std::optional<Reply> Take(Pending& pending) {
        std::lock_guard lock(mutex_);
        // The exchange leaves the optional empty; a plain move would leave it holding a moved-from
        // reply.
        return std::exchange(pending.reply, std::nullopt);
    }

    void Close(const Reply& reply) {
        std::lock_guard lock(mutex_);
        // Nothing sets this back to true, so a service that was stopped refuses logins from then
        // on.
        open_ = false;
        for (const std::shared_ptr<Pending>& pending : waiting_) {
            pending->reply = reply;
            MHD_resume_connection(pending->connection);
        }
        waiting_.clear();
    }

private:
    // Guards open_, waiting_ and the reply inside each Pending.
    std::mutex mutex_;
    bool open_ = true;
    std::vector<std::shared_ptr<Pending>> waiting_;
};

// Made at the first OnAccess call and deleted in OnCompleted. A set pending marks a login already
// handed to the game thread.
struct HttpService::Request {
    std::string method;
    std::string path;
    std::string address;
    std::string body;
    bool bodyTooLarge = false;
    std::shared_ptr<LoginGate::Pending> pending;
};

// The limiter reads settings_, not the parameter, which has been moved from by then; this relies
// on settings_ being declared before newAccounts_. Both threads read settings_ without a lock,
// since it does not change after construction.
HttpService::HttpService(asio::io_context& game, World& world, AccountStore& store,
                         Settings settings)
    : game_(game),
      world_(world),
      store_(store),
      settings_(std::move(settings)),
      newAccounts_(settings_.limits.newAccountsPerMinute, settings_.limits.newAccountBurst),
      gate_(std::make_shared<LoginGate>()) {}

// The polling thread uses the members, so it has to end before they are destroyed.
HttpService::~HttpService() {
    Stop();
}

bool HttpService::Start(const std::string& address, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    if (getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 ||
        found == nullptr) {
        spdlog::warn("http service: cannot resolve {}", address);
        return false;
    }
    const HttpLimits& limits = settings_.limits;
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME |
                     MHD_USE_ERROR_LOG;
    // The flag has to match the family of the socket address passed below. Only the first address
    // that the lookup found is tried.
    if (found->ai_family == AF_INET6) {
        flags |= MHD_USE_IPv6;
    }
    // The options are variadic, so each value must have exactly the type its option reads; hence
    // the cast of the timeout. The socket address takes precedence over the port argument.
    daemon_ = MHD_start_daemon(
        flags, port, nullptr, nullptr, &HttpService::OnAccess, this, MHD_OPTION_SOCK_ADDR,
        found->ai_addr, MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits.headerBytes + kPoolSlack,
        MHD_OPTION_CONNECTION_LIMIT, limits.connections, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        limits.connectionsPerAddress, MHD_OPTION_CONNECTION_TIMEOUT,
        static_cast<unsigned>(limits.idleTimeout.count()), MHD_OPTION_NOTIFY_COMPLETED,
        &HttpService::OnCompleted, this, MHD_OPTION_EXTERNAL_LOGGER, &LogLibrary, nullptr,
        MHD_OPTION_END);
    freeaddrinfo(found);
    if (daemon_ == nullptr) {
        spdlog::warn("http service: cannot listen on {}:{}", address, port);
        return false;
    }
    // With port 0 the system picks the port, so the bound one is asked for.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info != nullptr ? info->port : port;
    return true;
}

// May be called more than once: a null daemon_ makes later calls do nothing.
void HttpService::Stop() {
    if (daemon_ == nullptr) {
        return;
    }
    gate_->Close(Reply{MHD_HTTP_SERVICE_UNAVAILABLE, ErrorBody(503, "server stopping")});
    // Returns after the polling thread has ended, so no handler runs past this point.
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

MHD_Result HttpService::OnAccess(void* self, MHD_Connection* connection, const char* url,
                                 const char* method, const char*, const char* upload,
                                 std::size_t* uploadSize, void** state) {
    auto& service = *static_cast<HttpService*>(self);
    if (*state == nullptr) {
        auto request = std::make_unique<Request>();
        request->method = method;
        request->path = url;
        request->address = ClientAddress(connection);
        // The release passes ownership to the library's state pointer; the reference keeps the
        // object within reach for the reply below.
        Request& fresh = *request;
        *state = request.release();
        // The memory pool has slack beyond the limit, so the library alone would let somewhat
        // larger headers through. Checking here refuses them before the body is read.
        if (HeaderBytes(connection) > service.settings_.limits.headerBytes) {
            return Send(connection, fresh,
                        Reply{MHD_HTTP_REQUEST_HEADER_FIELDS_TOO_LARGE,
                              ErrorBody(431, "request headers too large")});
        }
        return MHD_YES;
    }
    return service.Serve(connection, *static_cast<Request*>(*state), upload, uploadSize);
}

// Also runs for requests that were cut short, and deleting a null state does no harm. Posted work
// keeps its own share of Pending, not of the request.
void HttpService::OnCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
    delete static_cast<Request*>(*state);
    *state = nullptr;
}

MHD_Result HttpService::Serve(MHD_Connection* connection, Request& request, const char* upload,
                              std::size_t* uploadSize) {
    // A size of zero marks the end of the body. Setting the size to zero below tells the library
    // that the piece was consumed.
    if (*uploadSize != 0) {
        // Past the limit the rest is read and dropped, so the client still gets its reply.
        if (!request.bodyTooLarge &&
            request.body.size() + *uploadSize <= settings_.limits.bodyBytes) {
            request.body.append(upload, *uploadSize);
        } else {
            request.bodyTooLarge = true;
            // Swapping frees the memory at once, where clear would keep the capacity. The flag
            // stays set, so a later small piece is not appended to a body with a gap.
            std::string().swap(request.body);
        }
        *uploadSize = 0;
        return MHD_YES;
    }
    // The second visit of a login, after its resume. Without a reply, MHD_NO makes the library
    // close the connection.
    if (request.pending) {
        std::optional<Reply> reply = gate_->Take(*request.pending);
        return reply ? Send(connection, request, *reply) : MHD_NO;
    }
    const std::optional<Reply> reply = Route(connection, request);
    // No reply here means that the login is suspended, and MHD_YES leaves the connection open for
    // it.
    return reply ? Send(connection, request, *reply) : MHD_YES;
}

// The path is judged before the body size, so an unknown path gets 404 even with an oversized
// body. An empty result means the answer comes later.
std::optional<HttpService::Reply> HttpService::Route(MHD_Connection* connection, Request& request) {
    if (request.method != MHD_HTTP_METHOD_POST ||
        (request.path != "/srvstatus" && request.path != "/login")) {
        return Reply{MHD_HTTP_NOT_FOUND, ErrorBody(404, "request refused")};
    }
    if (request.bodyTooLarge) {
        return Reply{MHD_HTTP_CONTENT_TOO_LARGE, ErrorBody(413, "request body too large")};
    }
    if (request.path == "/srvstatus") {
        const nlohmann::json reply{{"Status", settings_.closed ? 1 : 0},
                                   {"Content", settings_.closed.value_or("")}};
        return Reply{MHD_HTTP_OK, engine::DumpJson(reply)};
    }
    return Login(connection, request);
}

std::optional<HttpService::Reply> HttpService::Login(MHD_Connection* connection, Request& request) {
    const Reply malformed{MHD_HTTP_BAD_REQUEST, ErrorBody(400, "malformed request")};
    const nlohmann::json body = engine::ParseJsonOrDiscarded(request.body);
    if (body.is_discarded() || !body.is_object()) {
        return malformed;
    }
    const auto user = body.find("User");
    const auto password = body.find("Password");
    if (user == body.end() || !user->is_string() || password == body.end() ||
        !password->is_string()) {
        return malformed;
    }
    const std::string& deviceId = user->get_ref<const std::string&>();
    if (deviceId.empty() || deviceId.size() > kMaxDeviceIdLength) {
        return malformed;
    }
    // Comes before the reserved identifier check, so a caller without the password does not learn
    // which identifiers are reserved.
    if (!ConstantTimeEquals(password->get_ref<const std::string&>(), settings_.loginPassword)) {
        spdlog::warn("http login refused from {}: wrong password", request.address);
        return Reply{MHD_HTTP_UNAUTHORIZED, ErrorBody(401, "wrong password")};
    }
    if (World::IsBotDeviceId(deviceId)) {
        spdlog::warn("http login refused from {}: reserved device identifier", request.address);
        return Reply{MHD_HTTP_FORBIDDEN, ErrorBody(403, "reserved device identifier")};
    }
    auto pending = std::make_shared<LoginGate::Pending>();
    pending->connection = connection;
    // Must precede the post: otherwise the game thread could deliver first, find nothing in the
    // list and drop the reply, leaving the connection suspended.
    if (!gate_->Suspend(pending)) {
        return Reply{MHD_HTTP_SERVICE_UNAVAILABLE, ErrorBody(503, "server stopping")};
    }
    request.pending = pending;
    // Copies what the work needs, because the parsed body ends with this call. The gate is held by
    // its own share.
    asio::post(game_, [this, gate = gate_, pending, deviceId, address = request.address,
                       posted = Clock::now()] {
        gate->Deliver(pending, LoginOnGameThread(deviceId, address, posted));
    });
    return std::nullopt;
}

HttpService::Reply HttpService::LoginOnGameThread(const std::string& deviceId,
                                                  const std::string& address,
                                                  Clock::time_point posted) {
    const Clock::time_point now = Clock::now();
    // A login that queued too long is turned away before it touches accounts, so a backlog on the
    // game thread drains quickly.
    if (now - posted > kGameThreadWait) {
        return Reply{MHD_HTTP_SERVICE_UNAVAILABLE, ErrorBody(503, "server busy")};
    }
    // Known devices take nothing from the limiter, so an address that has used up its allowance
    // can still log in to existing accounts.
    if (!store_.Find(deviceId)) {
        const NewAccountLimiter::Verdict verdict = newAccounts_.TryTake(address, now);
        if (!verdict.allowed) {
            if (verdict.firstRefusal) {
                spdlog::warn(
                    "http login refused from {}: too many new accounts (further "
                    "refusals for this address are not logged until it gets one)",
                    address);
            }
            return Reply{MHD_HTTP_TOO_MANY_REQUESTS, ErrorBody(429, "too many new accounts")};
        }
    }
    const std::optional<World::LoginReply> reply = world_.Login(deviceId, now);
    if (!reply) {
        return Reply{MHD_HTTP_INTERNAL_SERVER_ERROR, ErrorBody(500, "account unavailable")};
    }
    const nlohmann::json json{
        {"UID", reply->UID}, {"Token", reply->Token}, {"LobbyAddr", settings_.lobbyAddr},
        {"Result", 0},       {"ResultMsg", ""},       {"HB", true}};
    return Reply{MHD_HTTP_OK, engine::DumpJson(json)};
}

MHD_Result HttpService::Send(MHD_Connection* connection, const Request& request,
                             const Reply& reply) {
    // The library sends after this call returns, when the reply may be gone, so it must copy the
    // body.
    MHD_Response* response = MHD_create_response_from_buffer(
        reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) {
        return MHD_NO;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, kJson);
    const MHD_Result queued = MHD_queue_response(connection, reply.status, response);
    // Drops this function's reference only; a queued response is kept by the library until it is
    // sent.
    MHD_destroy_response(response);
    // Refused new accounts get one line per burst where they are refused, not one each.
    if (reply.status != MHD_HTTP_TOO_MANY_REQUESTS) {
        spdlog::info("http {} {} from {} -> {}", request.method, request.path, request.address,
                     reply.status);
    }
    return queued;
}

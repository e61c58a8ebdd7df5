#include "server/attack/raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <array>
#include <cerrno>

#include "engine/core/json_text.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "ptm/lobby.pb.h"

namespace {

int MillisLeft(RawConnection::Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - RawConnection::Clock::now());
    return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

}  // namespace

RawConnection::RawConnection(const std::string& from, const std::string& host, std::uint16_t port) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    if (inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
        inet_pton(AF_INET, host.c_str(), &remote.sin_addr) != 1) {
        return;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    const int yes = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        close(fd);
        return;
    }
    fd_ = fd;
}

RawConnection::~RawConnection() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool RawConnection::Send(std::span<const std::uint8_t> bytes) {
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
}

bool RawConnection::Send(std::string_view text) {
    return Send(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::optional<std::vector<std::uint8_t>> RawConnection::Receive(Clock::time_point deadline) {
    if (fd_ < 0) {
        return std::nullopt;
    }
    pollfd fd{fd_, POLLIN, 0};
    if (poll(&fd, 1, MillisLeft(deadline)) <= 0) {
        return std::vector<std::uint8_t>();
    }
    std::vector<std::uint8_t> bytes(64 * 1024);
    const ssize_t n = recv(fd_, bytes.data(), bytes.size(), 0);
    if (n <= 0) {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(n));
    return bytes;
}

bool RawConnection::Drain() {
    std::array<std::uint8_t, 64 * 1024> buffer{};
    while (fd_ >= 0) {
        const ssize_t n = recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n == 0) {
            return false;
        }
        if (n < 0) {
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        }
    }
    return false;
}

bool RawConnection::ClosedByPeer() {
    if (fd_ < 0) {
        return true;
    }
    pollfd fd{fd_, POLLIN | POLLRDHUP, 0};
    if (poll(&fd, 1, 0) <= 0) {
        return false;
    }
    if ((fd.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0) {
        return true;
    }
    std::uint8_t byte = 0;
    const ssize_t n = recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

std::optional<HttpReply> HttpPost(const std::string& from, const std::string& host,
                                  std::uint16_t port, const std::string& path,
                                  const std::string& body, std::chrono::milliseconds wait) {
    const auto deadline = RawConnection::Clock::now() + wait;
    RawConnection connection(from, host, port);
    if (!connection.Ok() ||
        !connection.Send("POST " + path + " HTTP/1.1\r\nHost: " + host +
                         "\r\nContent-Type: application/json\r\nConnection: close\r\n"
                         "Content-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + body)) {
        return std::nullopt;
    }
    std::string text;
    while (RawConnection::Clock::now() < deadline) {
        const std::optional<std::vector<std::uint8_t>> bytes = connection.Receive(deadline);
        if (!bytes) {
            break;
        }
        text.append(bytes->begin(), bytes->end());
    }
    const std::size_t space = text.find(' ');
    const std::size_t end = text.find("\r\n\r\n");
    if (!text.starts_with("HTTP/1.") || space == std::string::npos || end == std::string::npos) {
        return std::nullopt;
    }
    HttpReply reply;
    reply.status = std::atoi(text.c_str() + space + 1);
    reply.body = text.substr(end + 4);
    return reply;
}

LoginOutcome HttpLogin(const std::string& from, const std::string& host, std::uint16_t port,
                       const std::string& device, const std::string& password) {
    const nlohmann::json request{{"User", device}, {"Password", password}};
    const std::optional<HttpReply> reply =
        HttpPost(from, host, port, "/login", engine::DumpJson(request), std::chrono::seconds(2));
    LoginOutcome outcome;
    if (!reply) {
        return outcome;
    }
    outcome.status = reply->status;
    const nlohmann::json json = engine::ParseJsonOrDiscarded(reply->body);
    if (reply->status == 200 && json.is_object() && json.contains("UID") &&
        json.contains("Token")) {
        outcome.ticket =
            LoginTicket{json.value("UID", std::uint64_t{0}), json.value("Token", std::string())};
    }
    return outcome;
}

GameSession::GameSession(const MsgDef& registry, const std::string& from, const std::string& host,
                         std::uint16_t port)
    : registry_(registry), connection_(from, host, port) {}

bool GameSession::Send(int id, const google::protobuf::Message& message) {
    std::vector<std::uint8_t> frame;
    PacketCodec::AppendFrame(id, message, frame);
    return connection_.Send(frame);
}

std::optional<PacketCodec::DecodeResult> GameSession::WaitFor(int id, Clock::time_point deadline) {
    std::optional<PacketCodec::DecodeResult> found;
    while (!found) {
        const std::optional<std::vector<std::uint8_t>> bytes = connection_.Receive(deadline);
        if (!bytes || (bytes->empty() && Clock::now() >= deadline)) {
            return std::nullopt;
        }
        Consume(*bytes, id, found);
    }
    return found;
}

bool GameSession::Poll() {
    std::optional<PacketCodec::DecodeResult> ignored;
    while (true) {
        const std::optional<std::vector<std::uint8_t>> bytes = connection_.Receive(Clock::now());
        if (!bytes) {
            return false;
        }
        if (bytes->empty()) {
            return true;
        }
        Consume(*bytes, 0, ignored);
    }
}

void GameSession::Consume(std::span<const std::uint8_t> bytes, int wanted,
                          std::optional<PacketCodec::DecodeResult>& found) {
    reader_.Append(bytes);
    int length = 0;
    int flag = 0;
    std::span<const std::uint8_t> payload;
    while (reader_.Next(length, flag, payload) == FrameReader::Status::Frame) {
        const int id = payload.size() >= 2 ? payload[0] | payload[1] << 8 : 0;
        if (id != wanted && id != ptm::Cmd_MoveUpdate) {
            continue;
        }
        PacketCodec::DecodeResult decoded = PacketCodec::DecodePayload(payload, registry_);
        if (decoded.status != PacketCodec::DecodeStatus::Ok) {
            continue;
        }
        if (id == ptm::Cmd_MoveUpdate) {
            const auto& move = dynamic_cast<const ptm::MoveUpdate&>(*decoded.packet->Msg());
            if (relayed_.size() < 100000) {
                relayed_.push_back({move.entityid(), move.pos().x(), move.pos().z()});
            }
        }
        if (id == wanted && !found) {
            found = std::move(decoded);
        }
    }
}

std::optional<GameSession::Entered> GameSession::VerifyAndEnter(const LoginTicket& ticket,
                                                                Clock::time_point deadline) {
    ptm::ClientVertifyReq verify;
    verify.set_uid(ticket.uid);
    verify.set_token(ticket.token);
    if (!Send(ptm::Cmd_ClientVertifyReq, verify)) {
        return std::nullopt;
    }
    const auto props = WaitFor(ptm::Cmd_MRolePropsSyncClient, deadline);
    if (!props || !Send(ptm::Cmd_EnterCellReq, ptm::EnterCellReq())) {
        return std::nullopt;
    }
    const auto entered = WaitFor(ptm::Cmd_EnterCellOk, deadline);
    if (!entered) {
        return std::nullopt;
    }
    const auto& ok = dynamic_cast<const ptm::EnterCellOk&>(*entered->packet->Msg());
    return Entered{ok.entityid(), ok.pos().x(), ok.pos().z()};
}

std::vector<GameSession::RelayedMove> GameSession::TakeRelayedMoves() {
    return std::exchange(relayed_, {});
}

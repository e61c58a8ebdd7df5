#pragma once

#include <google/protobuf/message.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game/network/frame_reader.h"
#include "game/network/msg_def.h"
#include "game/network/packet_codec.h"

// A blocking TCP connection from a chosen loopback source address, for clients that behave
// well or badly on purpose.
class RawConnection {
public:
    using Clock = std::chrono::steady_clock;

    // Connects from `from` (any 127.x.y.z) to host:port; Ok() is false when that failed.
    RawConnection(const std::string& from, const std::string& host, std::uint16_t port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Ok() const { return fd_ >= 0; }
    // False once the peer has closed or reset the connection.
    bool Send(std::span<const std::uint8_t> bytes);
    bool Send(std::string_view text);
    // Bytes until the deadline or the end of the stream; nullopt when the connection is gone
    // and nothing came.
    std::optional<std::vector<std::uint8_t>> Receive(Clock::time_point deadline);
    // Reads and drops what has arrived without waiting; false when the peer has closed.
    bool Drain();
    // True when the peer has closed the connection (checked without waiting).
    bool ClosedByPeer();

private:
    int fd_ = -1;
};

// Status and body of one HTTP POST on its own connection.
struct HttpReply {
    int status = 0;
    std::string body;
};
std::optional<HttpReply> HttpPost(const std::string& from, const std::string& host,
                                  std::uint16_t port, const std::string& path,
                                  const std::string& body, std::chrono::milliseconds wait);

struct LoginTicket {
    std::uint64_t uid = 0;
    std::string token;
};
// Logs a device in; the HTTP status on refusal.
struct LoginOutcome {
    int status = 0;
    std::optional<LoginTicket> ticket;
};
LoginOutcome HttpLogin(const std::string& from, const std::string& host, std::uint16_t port,
                       const std::string& device, const std::string& password);

// A game-protocol session on a RawConnection: framed sends, waits for one message.
class GameSession {
public:
    using Clock = RawConnection::Clock;

    GameSession(const MsgDef& registry, const std::string& from, const std::string& host,
                std::uint16_t port);

    bool Ok() const { return connection_.Ok(); }
    bool Send(int id, const google::protobuf::Message& message);
    // The first message with this id before the deadline; others are dropped, except
    // MoveUpdate, which goes to the move observer when one is set.
    std::optional<PacketCodec::DecodeResult> WaitFor(int id, Clock::time_point deadline);
    // Handles what has arrived without waiting; false when the server has closed.
    bool Poll();
    RawConnection& Connection() { return connection_; }

    // Verifies, waits for its pawn's properties and enters the world; the entity and spawn
    // position on success.
    struct Entered {
        std::uint64_t entity = 0;
        float x = 0;
        float z = 0;
    };
    std::optional<Entered> VerifyAndEnter(const LoginTicket& ticket, Clock::time_point deadline);

    struct RelayedMove {
        std::uint64_t entity = 0;
        float x = 0;
        float z = 0;
    };
    std::vector<RelayedMove> TakeRelayedMoves();

private:
    void Consume(std::span<const std::uint8_t> bytes, int wanted,
                 std::optional<PacketCodec::DecodeResult>& found);

    const MsgDef& registry_;
    RawConnection connection_;
    FrameReader reader_{PacketCodec::kMaxLength};
    std::vector<RelayedMove> relayed_;
};

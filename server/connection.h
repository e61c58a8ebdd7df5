#pragma once

#include <asio.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/network/frame_reader.h"
#include "server/flush_queue.h"
#include "server/player_link.h"
#include "server/world.h"

class MsgDef;

// One client's TCP connection on the game thread: splits and decodes its frames for the
// world, and writes what the world sends through a bounded queue.
class Connection final : public IPlayerLink, public std::enable_shared_from_this<Connection> {
public:
    using Clock = std::chrono::steady_clock;
    // Frames larger than this (id and body) end the connection.
    static constexpr std::size_t kMaxPacketLength = 64 * 1024;
    // A client that lets this much pile up unread is dropped.
    static constexpr std::size_t kMaxQueuedBytes = 4 * 1024 * 1024;

    Connection(asio::ip::tcp::socket socket, World& world, const MsgDef& registry,
               FlushQueue& flushQueue, std::function<void(Connection&)> onClosed);

    void Start();
    void SendFrame(std::span<const std::uint8_t> frame) override;
    void Close(std::string_view reason) override;

    // Writes what is queued, unless a write is still under way (its completion writes the rest).
    void Flush();

    Clock::time_point LastReceived() const { return lastReceived_; }
    bool Closing() const { return closing_; }

private:
    void Read();
    void OnRead(std::size_t bytes);
    void Finish();

    asio::ip::tcp::socket socket_;
    World& world_;
    const MsgDef& registry_;
    FlushQueue& flushQueue_;
    std::function<void(Connection&)> onClosed_;
    World::SessionId session_ = 0;
    std::string peer_;
    FrameReader reader_{kMaxPacketLength};
    std::array<std::uint8_t, 16 * 1024> readBuffer_{};
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> writing_;
    bool writeInFlight_ = false;
    bool flushQueued_ = false;
    bool closing_ = false;
    bool finished_ = false;
    Clock::time_point lastReceived_;
};

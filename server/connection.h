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
#include "server/output_budget.h"
#include "server/player_link.h"
#include "server/world.h"

class MsgDef;

// One client's TCP connection on the game thread: splits and decodes its frames for the
// world, and writes what the world sends through a bounded queue. What the world sends while
// it handles this client's own requests (replies) leaves as soon as the bytes read are
// handled, before the loop turns to anything else; everything else waits for the tick's end,
// so a client costs one write per tick.
class Connection final : public IPlayerLink, public std::enable_shared_from_this<Connection> {
public:
    using Clock = std::chrono::steady_clock;
    // Frames larger than this (id and body) end the connection.
    static constexpr std::size_t kMaxPacketLength = 64 * 1024;
    // A client that lets this much pile up unread is dropped.
    static constexpr std::size_t kMaxQueuedBytes = 4 * 1024 * 1024;
    // A written buffer larger than this is given back instead of kept for the next write.
    static constexpr std::size_t kKeptCapacity = 256 * 1024;

    struct Hooks {
        std::function<void(Connection&)> onClosed;
        // The server's output as a whole went over its budget.
        std::function<void()> onOverBudget;
        // A large buffer was freed: memory may go back to the system.
        std::function<void()> onLargeRelease;
    };

    Connection(asio::ip::tcp::socket socket, World& world, const MsgDef& registry,
               OutputBudget& budget, Hooks hooks);

    void Start();
    void SendFrame(std::span<const std::uint8_t> frame) override;
    void Close(std::string_view reason) override;
    // Closes without a line of its own: the service logs rejections by cause.
    void Reject();

    // Writes what is queued now, or as soon as the write under way completes; the tick's end
    // calls it.
    void Flush();
    // Writes handed to the socket so far.
    std::uint64_t Writes() const { return writes_; }

    // When the last complete frame arrived (or the connection opened).
    Clock::time_point LastReceived() const { return lastReceived_; }
    Clock::time_point OpenedAt() const { return openedAt_; }
    const std::string& Address() const { return address_; }
    bool Verified() const { return world_.IsVerified(session_); }
    std::size_t Queued() const { return pending_.size() + writing_.size(); }
    bool Closing() const { return closing_; }

private:
    void Read();
    void OnRead(std::size_t bytes);
    void Uncharge(std::size_t bytes);
    void Shut();
    void Finish();
    // Frees a written buffer's memory once it has grown large.
    void Release(std::vector<std::uint8_t>& buffer);

    asio::ip::tcp::socket socket_;
    World& world_;
    const MsgDef& registry_;
    OutputBudget& budget_;
    Hooks hooks_;
    World::SessionId session_ = 0;
    std::string address_;
    std::string peer_;
    FrameReader reader_{kMaxPacketLength};
    std::array<std::uint8_t, 16 * 1024> readBuffer_{};
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> writing_;
    // Bytes of pending_ and writing_ charged to the budget; none once closing.
    std::size_t charged_ = 0;
    std::uint64_t writes_ = 0;
    bool writeInFlight_ = false;
    // A flush came while a write was under way: its completion writes the rest.
    bool flushWanted_ = false;
    // What is queued includes a reply.
    bool replyOwed_ = false;
    // The world is handling this client's request: what it sends is a reply.
    bool replying_ = false;
    bool closing_ = false;
    bool finished_ = false;
    Clock::time_point openedAt_;
    Clock::time_point lastReceived_;
};

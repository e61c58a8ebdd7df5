#pragma once

#include <asio.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "server/connection.h"
#include "server/flush_queue.h"
#include "server/tick_stats.h"
#include "server/world.h"

class MsgDef;

// The TCP game service: accepts clients, ticks the world and closes silent connections.
class GameService {
public:
    static constexpr std::chrono::milliseconds kTickInterval{50};
    static constexpr std::size_t kMaxConnections = 4096;

    GameService(asio::io_context& io, World& world, const MsgDef& registry,
                std::chrono::milliseconds idleTimeout);

    // False, with an error line, when the address cannot be bound. Port 0 picks a free one.
    bool Listen(const std::string& address, std::uint16_t port);
    std::uint16_t Port() const { return port_; }
    // Closes the listener and every connection; runs on the game thread.
    void Stop();
    const TickStats& Stats() const { return stats_; }

private:
    void Accept();
    void ScheduleTick();
    void Tick();

    World& world_;
    const MsgDef& registry_;
    std::chrono::milliseconds idleTimeout_;
    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer timer_;
    std::chrono::steady_clock::time_point nextTick_;
    std::chrono::steady_clock::time_point nextSummary_;
    FlushQueue flushQueue_;
    std::unordered_set<std::shared_ptr<Connection>> connections_;
    TickStats stats_;
    std::uint16_t port_ = 0;
    bool stopped_ = false;
};

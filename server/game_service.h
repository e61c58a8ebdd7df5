#pragma once

#include <asio.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "server/connection.h"
#include "server/game_limits.h"
#include "server/log_throttle.h"
#include "server/output_budget.h"
#include "server/tick_stats.h"
#include "server/world.h"

class MsgDef;

// The TCP game service: accepts clients, ticks the world and closes connections that stay
// silent, do not verify in time or crowd out others.
class GameService {
public:
    // How long accepting pauses when the process has no descriptor left.
    static constexpr std::chrono::milliseconds kAcceptPause{100};
    // The tick's writes go out in slices this long, with the loop reading between them: a
    // request that arrives meanwhile waits for one slice, not for every client's write.
    static constexpr std::chrono::microseconds kFlushSlice{1000};

    GameService(asio::io_context& io, World& world, const MsgDef& registry, GameLimits limits);

    // False, with an error line, when the address cannot be bound. Port 0 picks a free one.
    bool Listen(const std::string& address, std::uint16_t port);
    std::uint16_t Port() const { return port_; }
    // Closes the listener and every connection; runs on the game thread.
    void Stop();
    const TickStats& Stats() const { return stats_; }

private:
    void Accept();
    void Admit(asio::ip::tcp::socket socket);
    // Closes the oldest unverified connection, of one address or of any when it is empty;
    // false when there is none.
    bool EvictOldestUnverified(const std::string& address, const char* cause);
    void ShedOutput();
    void ScheduleTick();
    void Tick();
    // Writes the tick's output of the connections not yet written, for one slice.
    void FlushSlice();

    World& world_;
    const MsgDef& registry_;
    GameLimits limits_;
    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer timer_;
    asio::steady_timer acceptPause_;
    std::chrono::steady_clock::time_point nextTick_;
    std::chrono::steady_clock::time_point nextSummary_;
    OutputBudget output_;
    std::unordered_set<std::shared_ptr<Connection>> connections_;
    // The round of writes under way: the connections still to be written, the next one at
    // flushNext_; empty between rounds.
    std::vector<std::shared_ptr<Connection>> toFlush_;
    std::size_t flushNext_ = 0;
    LogThrottle rejections_;
    TickStats stats_;
    std::uint16_t port_ = 0;
    bool stopped_ = false;
    bool acceptFailing_ = false;
    bool trimWanted_ = false;
};

#pragma once

#include <asio.hpp>

#include <chrono>
#include <memory>
#include <vector>

class Connection;

// Connections with output waiting, written together in rounds at most kMinInterval apart:
// a busy world then costs one write per connection per round instead of one per message,
// and an idle one still answers at once.
class FlushQueue {
public:
    static constexpr std::chrono::milliseconds kMinInterval{5};

    explicit FlushQueue(asio::io_context& io) : timer_(io) {}

    void Add(std::shared_ptr<Connection> connection);
    // Drops what is waiting; for shutdown.
    void Cancel();

private:
    void FlushAll();

    asio::steady_timer timer_;
    std::vector<std::shared_ptr<Connection>> dirty_;
    std::vector<std::shared_ptr<Connection>> flushing_;
    std::chrono::steady_clock::time_point lastRound_;
    bool scheduled_ = false;
};

#pragma once

#include <asio.hpp>

#include <chrono>
#include <memory>
#include <vector>

class Connection;

// Connections owing replies, written together in rounds at least kMinInterval apart: a burst
// of requests costs one write per connection per round instead of one per reply, and an idle
// server still answers at once. Everything else waits for the tick's end.
class FlushQueue {
public:
    static constexpr std::chrono::milliseconds kMinInterval{1};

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

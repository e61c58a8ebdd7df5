#include "server/flush_queue.h"

#include "server/connection.h"

void FlushQueue::Add(std::shared_ptr<Connection> connection) {
    dirty_.push_back(std::move(connection));
    if (scheduled_) {
        return;
    }
    scheduled_ = true;
    // A timer at a past time fires in the next round of the loop, after the handlers
    // already waiting, so even the immediate case gathers their output.
    timer_.expires_at(lastRound_ + kMinInterval);
    timer_.async_wait([this](asio::error_code error) {
        scheduled_ = false;
        if (!error) {
            FlushAll();
        }
    });
}

void FlushQueue::Cancel() {
    timer_.cancel();
    dirty_.clear();
}

void FlushQueue::FlushAll() {
    lastRound_ = std::chrono::steady_clock::now();
    flushing_.swap(dirty_);
    for (const std::shared_ptr<Connection>& connection : flushing_) {
        connection->Flush();
    }
    flushing_.clear();
}

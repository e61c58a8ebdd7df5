#include "server/game_service.h"

#include <spdlog/spdlog.h>

namespace {
constexpr std::chrono::seconds kSummaryInterval{60};
}

GameService::GameService(asio::io_context& io, World& world, const MsgDef& registry,
                         std::chrono::milliseconds idleTimeout)
    : world_(world),
      registry_(registry),
      idleTimeout_(idleTimeout),
      acceptor_(io),
      timer_(io),
      flushQueue_(io) {}

bool GameService::Listen(const std::string& address, std::uint16_t port) {
    asio::error_code error;
    const asio::ip::address ip = asio::ip::make_address(address, error);
    if (error) {
        spdlog::error("game service: bad bind address {}", address);
        return false;
    }
    const asio::ip::tcp::endpoint endpoint(ip, port);
    acceptor_.open(endpoint.protocol(), error);
    if (!error) {
        acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true), error);
        acceptor_.bind(endpoint, error);
    }
    if (!error) {
        acceptor_.listen(asio::socket_base::max_listen_connections, error);
    }
    if (error) {
        spdlog::error("game service: cannot listen on {}:{}: {}", address, port, error.message());
        return false;
    }
    port_ = acceptor_.local_endpoint().port();
    Accept();
    nextTick_ = std::chrono::steady_clock::now() + kTickInterval;
    nextSummary_ = nextTick_ + kSummaryInterval;
    ScheduleTick();
    return true;
}

void GameService::Stop() {
    if (stopped_) {
        return;
    }
    stopped_ = true;
    asio::error_code ignored;
    acceptor_.close(ignored);
    timer_.cancel();
    flushQueue_.Cancel();
    for (const std::shared_ptr<Connection>& connection : connections_) {
        connection->Close("server stopping");
    }
    spdlog::info("game service: {}", stats_.Summary());
}

void GameService::Accept() {
    acceptor_.async_accept([this](asio::error_code error, asio::ip::tcp::socket socket) {
        if (stopped_) {
            return;
        }
        if (!error) {
            if (connections_.size() >= kMaxConnections) {
                spdlog::warn("game service: connection refused, {} clients already",
                             connections_.size());
            } else {
                auto connection = std::make_shared<Connection>(
                    std::move(socket), world_, registry_, flushQueue_, [this](Connection& closed) {
                        std::erase_if(connections_,
                                      [&closed](const auto& c) { return c.get() == &closed; });
                    });
                connections_.insert(connection);
                connection->Start();
            }
        } else {
            spdlog::warn("game service: accept failed: {}", error.message());
        }
        Accept();
    });
}

void GameService::ScheduleTick() {
    timer_.expires_at(nextTick_);
    timer_.async_wait([this](asio::error_code error) {
        if (!error && !stopped_) {
            Tick();
        }
    });
}

void GameService::Tick() {
    using namespace std::chrono;
    const steady_clock::time_point start = steady_clock::now();
    world_.Tick(start);
    for (const std::shared_ptr<Connection>& connection : connections_) {
        if (!connection->Closing() && start - connection->LastReceived() > idleTimeout_) {
            connection->Close("silent for " + std::to_string(idleTimeout_.count()) + " ms");
        }
    }
    const steady_clock::time_point end = steady_clock::now();
    stats_.Record(duration_cast<microseconds>(end - start),
                  duration_cast<microseconds>(start - nextTick_));
    if (end >= nextSummary_) {
        spdlog::info("game service: {} players; {}", world_.PlayerCount(), stats_.Summary());
        nextSummary_ = end + kSummaryInterval;
    }
    // Keep the cadence; after a stall, resume from now instead of firing a burst.
    nextTick_ += kTickInterval;
    if (nextTick_ < end) {
        nextTick_ = end + kTickInterval;
    }
    ScheduleTick();
}

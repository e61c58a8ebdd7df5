/*
 * Runs the game port on an event loop: admits connections, ticks the world at a fixed cadence and
 * writes out what the tick produced. Listen starts two chains that renew themselves, Accept and
 * ScheduleTick, and Stop ends both through stopped_ and cancelled timers. Connections stay in
 * connections_ until their deferred onClosed hook removes them, so loops over the set may close
 * members, and counts must skip those already closing. The output budget is shared by all of them,
 * and a connection that pushes it over the limit triggers ShedOutput from inside its own send.
 */
#include "server/game_service.h"

#include <malloc.h>

#include <cerrno>

#include "engine/core/log.h"

namespace {
constexpr std::chrono::seconds kSummaryInterval{60};
constexpr std::chrono::seconds kRejectionLogInterval{1};
}  // namespace

GameService::GameService(asio::io_context& io, World& world, const MsgDef& registry,
                         GameLimits limits)
    : world_(world),
      registry_(registry),
      limits_(limits),
      acceptor_(io),
      timer_(io),
      acceptPause_(io),
      output_(limits.maxQueuedBytes),
      rejections_(kRejectionLogInterval, [](const std::string& cause, std::uint64_t count) {
          // The callback gets a cause with a count, so one line can stand for many closed
          // connections.
          spdlog::warn("game service: {} connection(s) closed: {}", count, cause);
      }) {}

bool GameService::Listen(const std::string& address, std::uint16_t port) {
    asio::error_code error;
    const asio::ip::address ip = asio::ip::make_address(address, error);
    if (error) {
        spdlog::error("game service: bad bind address {}", address);
        return false;
    }
    const asio::ip::tcp::endpoint endpoint(ip, port);
    acceptor_.open(endpoint.protocol(), error);
    // Each step runs only if error is still clear, so the report below names the step that failed.
    // On failure nothing has been scheduled yet.
    if (!error) {
        acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true), error);
        acceptor_.bind(endpoint, error);
    }
    if (!error) {
        acceptor_.listen(asio::socket_base::max_listen_connections, error);
    }
    if (error) {
        // A warning: the caller decides whether a taken port ends the start or takes another.
        spdlog::warn("game service: cannot listen on {}:{}: {}", address, port, error.message());
        return false;
    }
    // Read back from the socket because a requested port of 0 lets the system choose one.
    port_ = acceptor_.local_endpoint().port();
    Accept();
    nextTick_ = std::chrono::steady_clock::now() + limits_.tick;
    nextSummary_ = nextTick_ + kSummaryInterval;
    ScheduleTick();
    return true;
}

// Close merely marks a connection and posts its Finish, so the loop has to keep running after Stop
// for the sockets to shut and the players to leave the world.
void GameService::Stop() {
    if (stopped_) {
        return;
    }
    stopped_ = true;
    asio::error_code ignored;
    acceptor_.close(ignored);
    timer_.cancel();
    acceptPause_.cancel();
    toFlush_.clear();
    for (const std::shared_ptr<Connection>& connection : connections_) {
        connection->Close("server stopping");
    }
    spdlog::info("game service: {}", stats_.Summary());
}

void GameService::Accept() {
    acceptor_.async_accept([this](asio::error_code error, asio::ip::tcp::socket socket) {
        // Closing the acceptor completes the waiting accept with an error, which must not be
        // logged or start another accept.
        if (stopped_) {
            return;
        }
        if (!error) {
            acceptFailing_ = false;
            Admit(std::move(socket));
            Accept();
            return;
        }
        const bool outOfDescriptors = error.value() == EMFILE || error.value() == ENFILE;
        // One warning covers a run of failures; the next accepted connection arms it again.
        if (!acceptFailing_) {
            spdlog::warn("game service: accept failed: {}{}", error.message(),
                         outOfDescriptors ? "; pausing until descriptors are free" : "");
            acceptFailing_ = true;
        }
        if (!outOfDescriptors) {
            Accept();
            return;
        }
        // Accepting again at once would spin: the waiting connection stays in the backlog.
        acceptPause_.expires_after(kAcceptPause);
        acceptPause_.async_wait([this](asio::error_code waitError) {
            // The flag is checked as well as the error, because a wait that had already expired
            // when Stop cancelled it still reports success.
            if (!waitError && !stopped_) {
                Accept();
            }
        });
    });
}

// Limits are applied before the newcomer joins the set, so the counts cover the others alone. With
// a limit of 32 unverified connections per address, the 33rd closes the oldest of them and takes
// its place. If the remote address cannot be read, that limit is skipped, since an empty address
// means any address to EvictOldestUnverified.
void GameService::Admit(asio::ip::tcp::socket socket) {
    asio::error_code error;
    const asio::ip::tcp::endpoint remote = socket.remote_endpoint(error);
    const std::string address = error ? std::string() : remote.address().to_string();
    std::size_t open = 0;
    std::size_t unverifiedHere = 0;
    for (const std::shared_ptr<Connection>& c : connections_) {
        if (!c->Closing()) {
            ++open;
            unverifiedHere += c->Address() == address && !c->Verified() ? 1 : 0;
        }
    }
    // A newcomer who verifies promptly always gets in: room is made from unverified
    // connections, oldest first, never from verified ones.
    if (!address.empty() && unverifiedHere >= limits_.maxUnverifiedPerAddress &&
        EvictOldestUnverified(address, "too many unverified connections from one address")) {
        // The evicted connection is still in the set but already closing, so the count has to be
        // corrected by hand before the table limit is tested.
        --open;
    }
    if (open >= limits_.maxConnections &&
        !EvictOldestUnverified({}, "connection table full, oldest unverified one closed")) {
        rejections_.Note("connection table full of verified clients, newcomer refused",
                         std::chrono::steady_clock::now());
        socket.close(error);
        return;
    }
    // The hooks capture this, so the service must outlive its connections. The last one merely
    // sets a flag: however many buffers are freed, memory is trimmed once, at the end of a tick.
    Connection::Hooks hooks{
        [this](Connection& closed) {
            std::erase_if(connections_, [&closed](const auto& c) { return c.get() == &closed; });
        },
        [this] { ShedOutput(); }, [this] { trimWanted_ = true; }};
    auto connection = std::make_shared<Connection>(std::move(socket), world_, registry_, output_,
                                                   std::move(hooks));
    // Inserted before Start, so that if the world sends at once and the budget overflows,
    // ShedOutput can already see this connection.
    connections_.insert(connection);
    connection->Start();
}

// An empty address matches every connection. Reject marks the chosen one as closing immediately,
// so a second call picks another.
bool GameService::EvictOldestUnverified(const std::string& address, const char* cause) {
    Connection* oldest = nullptr;
    for (const std::shared_ptr<Connection>& c : connections_) {
        if (!c->Closing() && !c->Verified() && (address.empty() || c->Address() == address) &&
            (oldest == nullptr || c->OpenedAt() < oldest->OpenedAt())) {
            oldest = c.get();
        }
    }
    if (oldest == nullptr) {
        return false;
    }
    oldest->Reject();
    rejections_.Note(cause, std::chrono::steady_clock::now());
    return true;
}

// Closing the largest queue frees the most while dropping the fewest clients: with a budget of 10
// and queues of 6, 4 and 3, closing the first leaves 7 and the loop ends. It terminates because
// each round takes one connection out of the candidates, and it gives up when none has anything
// queued.
void GameService::ShedOutput() {
    while (output_.Over()) {
        Connection* largest = nullptr;
        for (const std::shared_ptr<Connection>& c : connections_) {
            if (!c->Closing() && (largest == nullptr || c->Queued() > largest->Queued())) {
                largest = c.get();
            }
        }
        if (largest == nullptr || largest->Queued() == 0) {
            return;
        }
        largest->Close("the largest output queue while the server's output is over its budget");
    }
}

// Writing to many clients can take long, so after kFlushSlice the rest is posted and other
// handlers get a turn in between. Connections closed meanwhile stay alive through toFlush_, and
// their Flush starts no write.
void GameService::FlushSlice() {
    const auto end = std::chrono::steady_clock::now() + kFlushSlice;
    while (flushNext_ < toFlush_.size() && std::chrono::steady_clock::now() < end) {
        toFlush_[flushNext_++]->Flush();
    }
    if (flushNext_ < toFlush_.size()) {
        asio::post(acceptor_.get_executor(), [this] {
            if (!stopped_) {
                FlushSlice();
            }
        });
        return;
    }
    // An empty list is how Tick knows that the round is over and a new one may start.
    toFlush_.clear();
    flushNext_ = 0;
}

void GameService::ScheduleTick() {
    // An absolute time keeps a late handler from shifting the ticks after it.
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
    // The world runs first so that its output goes out in the same tick, and the timeouts below
    // are measured from the tick's start, not from when the work ended.
    world_.Tick(start);
    for (const std::shared_ptr<Connection>& connection : connections_) {
        if (connection->Closing()) {
            continue;
        }
        // An overdue unverified connection is counted by cause, while an idle one gets its own log
        // line. Both tests use a strict comparison, so a connection exactly at its limit survives
        // the tick.
        if (!connection->Verified() && start - connection->OpenedAt() > limits_.verifyTimeout) {
            connection->Reject();
            rejections_.Note("not verified in time", start);
        } else if (start - connection->LastReceived() > limits_.idleTimeout) {
            connection->Close("no complete frame for " +
                              std::to_string(limits_.idleTimeout.count()) + " ms");
        }
    }
    // A round of writes still under way (the loop is overloaded) carries this tick's output
    // too: the clients not yet written get both ticks in one write, the others the next round.
    if (toFlush_.empty()) {
        // A copy, because connections may join or leave the set between two slices.
        toFlush_.assign(connections_.begin(), connections_.end());
        flushNext_ = 0;
        FlushSlice();
    }
    rejections_.Flush(start);
    if (trimWanted_) {
        // Large queues have drained: give their memory back to the system.
        malloc_trim(0);
        trimWanted_ = false;
    }
    const steady_clock::time_point end = steady_clock::now();
    // The second value is how late the tick began, so it must be taken before nextTick_ moves on.
    stats_.Record(duration_cast<microseconds>(end - start),
                  duration_cast<microseconds>(start - nextTick_));
    if (end >= nextSummary_) {
        spdlog::info("game service: {} players; {}", world_.PlayerCount(), stats_.Summary());
        nextSummary_ = end + kSummaryInterval;
    }
    // Keep the cadence; after a stall, resume from now instead of firing a burst.
    nextTick_ += limits_.tick;
    // With a 50 ms tick due at 1000, work ending at 1020 leaves the next at 1050. Work ending at
    // 1130 has already missed 1050, so the next is 1180 and the lost ticks are not made up.
    if (nextTick_ < end) {
        nextTick_ = end + limits_.tick;
    }
    ScheduleTick();
}

/*
 * Forwards the bytes between each client and the server, frame by frame, until a test asks for a
 * fault. One acceptor thread opens a server connection for each client it takes, stores the pair
 * as a Link and starts two pumps on it. The test's calls set flags or rules and shut sockets down,
 * and the threads act on them at their next step. One mutex guards the list of links, the waiting
 * drop rule and the two logs, while the flags are atomics. A drop rule has to be set before its
 * connection is accepted.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A TCP relay on loopback between a client and a game server, which breaks the link on
// purpose: it cuts every connection, stalls one direction, drops a connection when a chosen
// frame would pass, and refuses newcomers for a while. It reads the game's frames (24-bit
// length, flag byte, 16-bit id) so that it can count them and note which message passed when.
class FaultRelay {
public:
    using Clock = std::chrono::steady_clock;
    enum class Direction { ToServer, ToClient };

    struct Frame {
        Clock::time_point at;
        int connection;  // 0 for the first connection relayed
        Direction direction;
        int id;
    };

    explicit FaultRelay(std::uint16_t serverPort) : serverPort_(serverPort) {
        listener_ = Listen(0);
        sockaddr_in address{};
        socklen_t length = sizeof address;
        if (listener_ >= 0 &&
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~FaultRelay() {
        stop_ = true;
        // Once the acceptor has ended, no further link can be added, so the cut reaches each of
        // them.
        acceptor_.join();
        Cut();
        std::lock_guard lock(mutex_);
        for (const std::unique_ptr<Link>& link : links_) {
            link->Join();
        }
        if (listener_ >= 0) {
            ::close(listener_);
        }
    }

    FaultRelay(const FaultRelay&) = delete;
    FaultRelay& operator=(const FaultRelay&) = delete;

    // 0 when the relay could not listen.
    std::uint16_t Port() const { return port_; }
    // Where new connections go from now on (a restarted server may listen elsewhere).
    void SetServerPort(std::uint16_t port) { serverPort_ = port; }

    // Closes every open connection in both directions.
    void Cut() {
        std::lock_guard lock(mutex_);
        cuts_.push_back(Clock::now());
        for (const std::unique_ptr<Link>& link : links_) {
            link->Break();
        }
    }
    // The relay stops listening for this long: connection attempts are refused.
    void RefuseFor(std::chrono::milliseconds span) {
        refuseUntil_ = (Clock::now() + span).time_since_epoch().count();
    }
    // The open connections stop forwarding in that direction; their sockets stay open.
    void Stall(Direction direction) {
        std::lock_guard lock(mutex_);
        for (const std::unique_ptr<Link>& link : links_) {
            // Nothing clears the flag again. The pump stops reading, so what the sender still
            // sends piles up in the socket buffers; a chunk already read is still passed on.
            link->stalled[Index(direction)] = true;
        }
    }
    // The next connection is broken instead of passing its frame number `frame` (from 1) in
    // that direction.
    void DropAtFrame(Direction direction, int frame) {
        std::lock_guard lock(mutex_);
        // Waits for the next relayed connection and replaces a rule not yet used. The 0 leaves the
        // message id open.
        dropAt_ = DropRule{direction, frame, 0};
    }
    // The next connection is broken instead of passing its first frame of that message id in
    // that direction.
    void DropAtMessage(Direction direction, int messageId) {
        std::lock_guard lock(mutex_);
        dropAt_ = DropRule{direction, 0, messageId};
    }

    // Links stay in the list after they break, so this counts each connection ever relayed. A
    // client for which the server could not be reached is not counted.
    int Connections() const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(links_.size());
    }
    std::vector<Frame> Frames() const {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    std::vector<Clock::time_point> Cuts() const {
        std::lock_guard lock(mutex_);
        return cuts_;
    }

private:
    struct DropRule {
        Direction direction;
        int frame;      // 0: any
        int messageId;  // 0: any

        // The count includes the frame in question, so the rule {ToServer, 3, 0} hits the third
        // frame sent to the server, whatever its id.
        bool Matches(Direction d, int passed, int id) const {
            return d == direction && (frame == 0 || frame == passed) &&
                   (messageId == 0 || messageId == id);
        }
    };

    // One relayed connection: a pump thread per direction.
    struct Link {
        int fds[2] = {-1, -1};  // client, server
        std::atomic<bool> broken{false};
        std::atomic<bool> stalled[2] = {false, false};
        std::optional<DropRule> dropAt;
        std::thread pumps[2];

        void Break() {
            // Both pumps and the test may call this, and the exchange lets just the first one act.
            // The sockets are shut down and not closed, since a pump may still be using them: a
            // close would free the descriptor's number for reuse.
            if (!broken.exchange(true)) {
                for (const int fd : fds) {
                    ::shutdown(fd, SHUT_RDWR);
                }
            }
        }
        void Join() {
            for (std::thread& pump : pumps) {
                if (pump.joinable()) {
                    pump.join();
                }
            }
            for (int& fd : fds) {
                if (fd >= 0) {
                    ::close(fd);
                    fd = -1;
                }
            }
        }
    };

    static int Index(Direction direction) { return direction == Direction::ToServer ? 0 : 1; }

    static sockaddr_in Loopback(std::uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    static void Reset(int fd) {
        // Lingering for 0 seconds makes close send a reset instead of an orderly end, so the
        // client sees a broken connection.
        const linger abort{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(fd);
    }

    static int Listen(std::uint16_t port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Lets the same port be bound again after a refusal, while old connections on it are still
        // in TIME_WAIT.
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        const sockaddr_in address = Loopback(port);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 16) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    void AcceptLoop() {
        while (!stop_) {
            // During a refusal the listener is closed, so the system itself rejects clients.
            // Afterwards it is opened again on the same port_, so the port the client knows still
            // holds.
            const bool refusing = Clock::now().time_since_epoch().count() < refuseUntil_.load();
            if (refusing && listener_ >= 0) {
                ::close(listener_);
                listener_ = -1;
            } else if (!refusing && listener_ < 0) {
                listener_ = Listen(port_);
            }
            if (listener_ < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 5) <= 0) {
                continue;
            }
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in address = Loopback(serverPort_.load());
            if (::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
                0) {
                ::close(server);
                Reset(client);
                continue;
            }
            const int yes = 1;
            for (const int fd : {client, server}) {
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
            }
            std::lock_guard lock(mutex_);
            auto link = std::make_unique<Link>();
            link->fds[0] = client;
            link->fds[1] = server;
            // The rule moves to this link and is cleared, so it affects one connection only. It is
            // in place before the pumps start, which then read it without the lock.
            link->dropAt = dropAt_;
            dropAt_.reset();
            const int connection = static_cast<int>(links_.size());
            // The list may move its pointers as it grows, but the Link they own stays put, so the
            // pumps can hold its address.
            Link* raw = link.get();
            links_.push_back(std::move(link));
            raw->pumps[0] = std::thread(
                [this, raw, connection] { Pump(*raw, connection, Direction::ToServer); });
            raw->pumps[1] = std::thread(
                [this, raw, connection] { Pump(*raw, connection, Direction::ToClient); });
        }
    }

    void Pump(Link& link, int connection, Direction direction) {
        const int from = link.fds[direction == Direction::ToServer ? 0 : 1];
        const int to = link.fds[direction == Direction::ToServer ? 1 : 0];
        std::vector<std::uint8_t> pending;
        std::array<std::uint8_t, 16 * 1024> buffer{};
        int passed = 0;
        while (!link.broken && !stop_) {
            if (link.stalled[Index(direction)]) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            pollfd waiting{from, POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0) {
                continue;
            }
            const ssize_t got = ::recv(from, buffer.data(), buffer.size(), 0);
            if (got <= 0) {
                break;
            }
            pending.insert(pending.end(), buffer.begin(), buffer.begin() + got);
            // Whole frames only, so that a frame is either passed or dropped entirely.
            std::size_t used = 0;
            // Six bytes are needed to read the id, which counts as part of the length: the bytes
            // 2, 0, 0, flag, 16, 0 give length 2, id 16 and a frame of 4 + 2 = 6 bytes.
            while (pending.size() - used >= 6) {
                const std::uint8_t* header = pending.data() + used;
                const std::size_t length = header[0] | header[1] << 8 | header[2] << 16;
                if (pending.size() - used < 4 + length) {
                    break;
                }
                ++passed;
                const int id = header[4] | header[5] << 8;
                // The match comes before the log and the send, so a dropped frame appears in
                // neither, while earlier frames of the same read have already gone through.
                if (link.dropAt && link.dropAt->Matches(direction, passed, id)) {
                    link.Break();
                    return;
                }
                {
                    std::lock_guard lock(mutex_);
                    // The time is taken under the lock, so the log is in time order across all
                    // pumps.
                    frames_.push_back({Clock::now(), connection, direction, id});
                }
                if (!SendAll(to, header, 4 + length)) {
                    link.Break();
                    return;
                }
                used += 4 + length;
            }
            // Keeps the start of a frame whose rest has not arrived; if the connection ends first,
            // that part is never forwarded.
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
        }
        link.Break();
    }

    static bool SendAll(int fd, const std::uint8_t* bytes, std::size_t size) {
        while (size > 0) {
            // The socket may take fewer bytes than asked, hence the loop. MSG_NOSIGNAL turns a
            // write to a closed connection into an error instead of a SIGPIPE, which by default
            // would end the test program.
            const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            bytes += sent;
            size -= static_cast<std::size_t>(sent);
        }
        return true;
    }

    std::atomic<std::uint16_t> serverPort_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<Clock::rep> refuseUntil_{0};
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Link>> links_;
    std::optional<DropRule> dropAt_;
    std::vector<Frame> frames_;
    std::vector<Clock::time_point> cuts_;
};

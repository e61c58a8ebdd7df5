/*
 * Drives the HTTP login service over real loopback sockets and checks its limits on header size,
 * connections per address, idle time and new accounts, and then its shutdown. Well-formed logins
 * go through PostLogin, while RawConnection sends requests that are deliberately left unfinished,
 * from a chosen source address. Each limit test starts its own server on free ports with an
 * in-memory database, so accounts and counters do not carry over. The shutdown test builds the
 * service by hand instead, because it needs a game thread that it can block.
 */
#include "server/http_service.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <future>
#include <thread>

#include "game/world/config/config_reader.h"

#include "server/server.h"
#include "tests/server/loopback.h"
#include "tests/support/log_capture.h"

namespace {

using loopback::LoopbackOptions;

// A TCP connection to the server from a chosen loopback address, for clients that misbehave.
class RawConnection {
public:
    // Binding before connecting sets the source address the server sees, so one machine can pose
    // as several clients. The local port stays 0, which lets the kernel pick a free one.
    RawConnection(const char* from, std::uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
    }
    ~RawConnection() { close(fd_); }
    // The destructor closes fd_, so a copy would close the same descriptor a second time.
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return connected_; }
    // The server may already have closed its end. Without MSG_NOSIGNAL such a send would raise
    // SIGPIPE and end the whole test process.
    void Send(std::string_view bytes) { (void)send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

    // True when the server closes the connection within a few seconds.
    bool WaitClosed() const {
        std::array<char, 4096> buffer{};
        // 50 polls of 100 ms give a silent server about 5 seconds to hang up.
        for (int rounds = 0; rounds < 50; ++rounds) {
            pollfd fd{fd_, POLLIN, 0};
            if (poll(&fd, 1, 100) < 0) {
                return false;
            }
            // Bytes such as an error reply are read and dropped, and the wait goes on. A result of
            // 0 is an orderly close and a negative one a reset; both count as closed.
            if (fd.revents != 0 && recv(fd_, buffer.data(), buffer.size(), 0) <= 0) {
                return true;
            }
        }
        return false;
    }

private:
    int fd_;
    bool connected_ = false;
};

// The result tests false when no HTTP reply came at all, so callers assert it before they read the
// status. The device name goes into the JSON unescaped and must hold no quotes or backslashes.
httplib::Result PostLogin(std::uint16_t port, const std::string& device,
                          const httplib::Headers& headers = {}) {
    httplib::Client http("127.0.0.1", port);
    http.set_read_timeout(5, 0);
    return http.Post(
        "/login", headers,
        "{\"User\":\"" + device + "\", \"Password\":\"" + kDefaultLoginPassword + "\"}",
        "application/json");
}

TEST(HttpLimits, HeadersPastTheirTotalAreRefusedAndTheServerCarriesOn) {
    Server server(LoopbackOptions());
    ASSERT_TRUE(server.Start());
    struct Case {
        int headers;
        int status;
    };
    // Each header stays under a per-line cap; only their total tells the two apart.
    for (const Case c : {Case{20, 431}, Case{8, 200}}) {
        httplib::Headers headers;
        for (int i = 0; i < c.headers; ++i) {
            // 20 fillers add up to over 20,000 bytes and 8 to a little over 8,000, so the total
            // cap has to lie between them.
            headers.emplace("X-Filler-" + std::to_string(i), std::string(1000, 'f'));
        }
        const auto reply =
            PostLogin(server.HttpPort(), "device-" + std::to_string(c.headers), headers);
        ASSERT_TRUE(reply) << c.headers;
        EXPECT_EQ(reply->status, c.status) << c.headers;
    }
    // A header block far past the connection's memory is cut off without a reply.
    RawConnection huge("127.0.0.1", server.HttpPort());
    huge.Send("POST /login HTTP/1.1\r\nHost: x\r\nX-Huge: ");
    // 64 chunks of 4096 bytes make one header value of 262,144 bytes that never reaches its line
    // end.
    for (int i = 0; i < 64; ++i) {
        huge.Send(std::string(4096, 'h'));
    }
    EXPECT_TRUE(huge.WaitClosed());
    const auto after = PostLogin(server.HttpPort(), "device-after");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
}

TEST(HttpLimits, SlowClientsDoNotHoldUpALogin) {
    Server server(LoopbackOptions());
    ASSERT_TRUE(server.Start());
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (const char* from : {"127.0.0.2", "127.0.0.3"}) {
        for (unsigned i = 0; i < HttpLimits().connectionsPerAddress; ++i) {
            slow.push_back(std::make_unique<RawConnection>(from, server.HttpPort()));
            ASSERT_TRUE(slow.back()->Connected());
            slow.back()->Send("POST /login HTTP/1.1\r\nHost: x\r\nX-Slow: ");
        }
    }
    // One byte a second each keeps every slow connection alive while the login runs.
    std::atomic<bool> done{false};
    // The vector no longer changes once this thread runs, so the thread can walk it without a
    // lock.
    std::thread trickle([&] {
        while (!done) {
            for (auto& connection : slow) {
                connection->Send("s");
            }
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    });
    const auto reply = PostLogin(server.HttpPort(), "honest");
    RawConnection oneTooMany("127.0.0.2", server.HttpPort());
    const bool refused = oneTooMany.WaitClosed();
    // The thread is joined before the assertions: a failing ASSERT_TRUE returns at once, and
    // destroying a thread that is still joinable terminates the process.
    done = true;
    trickle.join();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(refused) << "an address past its connection limit is turned away";
}

TEST(HttpLimits, ASilentConnectionIsClosed) {
    ServerOptions options = LoopbackOptions();
    // One second is well inside the 5 seconds or so that WaitClosed allows.
    options.http.idleTimeout = std::chrono::seconds(1);
    Server server(options);
    ASSERT_TRUE(server.Start());
    RawConnection silent("127.0.0.1", server.HttpPort());
    // The request line is complete but the blank line that ends the headers never comes, so the
    // server is left waiting for more.
    silent.Send("POST /login HTTP/1.1\r\n");
    EXPECT_TRUE(silent.WaitClosed());
}

TEST(HttpLimits, NewAccountsPerAddressAreLimitedButLoginsAreNot) {
    ServerOptions options = LoopbackOptions();
    options.http.newAccountBurst = 3;
    // At 0.001 a minute, one new account takes 1000 minutes to earn back, so only the burst of 3
    // counts during the test.
    options.http.newAccountsPerMinute = 0.001;
    Server server(options);
    ASSERT_TRUE(server.Start());
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        const auto reply = PostLogin(server.HttpPort(), "new-" + std::to_string(i));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200) << i;
    }
    for (int i = 3; i < 5; ++i) {
        const auto refused = PostLogin(server.HttpPort(), "new-" + std::to_string(i));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 429);
        const nlohmann::json body = nlohmann::json::parse(refused->body, nullptr, false);
        EXPECT_EQ(body.value("Result", 0), 429) << refused->body;
        EXPECT_EQ(refused->body.find("Token"), std::string::npos);
    }
    // This account exists since the first loop, so logging in to it must work even with the
    // allowance used up.
    const auto known = PostLogin(server.HttpPort(), "new-0");
    ASSERT_TRUE(known);
    EXPECT_EQ(known->status, 200);
    const auto lines = log.Lines();
    // Two logins were refused, new-3 and new-4, yet only one line may be logged for them.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) {
                                return line.find("too many new accounts") != std::string::npos;
                            }),
              1);
}

// A login waits, suspended, for the game thread; the service must not stop the library with
// a connection still suspended (it aborts the process).
TEST(HttpService, StoppingEndsALoginThatWaitsForTheGameThread) {
    ConfigReader config;
    config.LoadFolder(std::string(BLASTGRID_SOURCE_DIR) + "/assets/ProjectRes/Config");
    AccountStore store;
    ASSERT_TRUE(store.Open(":memory:"));
    World world(*config.GetMapCfgReader().GetItem(1), config.GetRoleCfgReader(), store,
                WorldSettings{});
    asio::io_context game;
    std::promise<void> release;
    // Keeps the game thread busy until release is set, so work posted to it later stays queued.
    asio::post(game, [&] { release.get_future().wait(); });
    std::thread stuck([&] { game.run(); });

    HttpService service(game, world, store,
                        HttpService::Settings{kDefaultLoginPassword, {}, "", {}});
    ASSERT_TRUE(service.Start("127.0.0.1", 0));
    // The login blocks until it is answered, so it runs on its own thread and leaves this one free
    // to call Stop.
    auto reply =
        std::async(std::launch::async, [&] { return PostLogin(service.Port(), "waiting"); });
    // Only the order matters: the request is in before the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    service.Stop();
    // The stop ends the request: with a "server stopping" reply when the library got to send
    // it, else by closing the connection.
    const httplib::Result result = reply.get();
    if (result) {
        EXPECT_EQ(result->status, 503);
    }
    // The game thread is let go only after the request has ended, which shows that the stop does
    // not depend on it. run() returns once it is out of work, and the join can finish.
    release.set_value();
    stuck.join();
}

}  // namespace

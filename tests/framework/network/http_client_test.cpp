/*
 * Runs the HTTP client against a real server on the loopback address, covering blocking posts,
 * asynchronous posts, timeouts and cancellation. The peer listens on its own thread and offers one
 * path for each behaviour a test needs: an echo, an error status, an oversized body and a request
 * that hangs. The hanging path is steered by two promises, one telling the test that the request
 * has arrived and one letting the handler finish. A peer has to outlive the client that talks to
 * it, so tests create it first.
 */
#include "framework/network/http_client.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>

namespace {

// A loopback HTTP server on a port of the system's choosing.
class HttpPeer {
public:
    HttpPeer() {
        server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(
                "echo:" + request.body + ":" + request.get_header_value("Content-Type"),
                "text/plain");
        });
        server.Post("/fail", [](const httplib::Request&, httplib::Response& response) {
            response.status = 500;
        });
        server.Post("/big", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(4096, 'x'), "text/plain");
        });
        // Serves one request per peer: a second one would set the arrived promise again and ask
        // for the release future again, and both throw.
        server.Post("/hold", [this](const httplib::Request&, httplib::Response& response) {
            arrived.set_value();
            release.get_future().wait();
            response.set_content("late", "text/plain");
        });
        // Binding happens before the thread starts, so the port is known to the test as soon as
        // the constructor returns.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // A stop before the loop runs would be missed by it.
        while (!server.is_running()) {
            std::this_thread::yield();
        }
    }
    ~HttpPeer() {
        // The order matters: a handler still waiting in "/hold" would keep the server thread from
        // finishing, and the join would then hang. Releasing it first lets the stop and the join
        // complete.
        Release();
        server.stop();
        thread.join();
    }
    void Release() {
        // A test and the destructor may both call this. The exchange lets only the first call
        // through, because setting a promise twice throws.
        if (!released.exchange(true)) {
            release.set_value();
        }
    }

    httplib::Server server;
    int port = 0;
    std::promise<void> arrived;
    std::promise<void> release;
    std::atomic<bool> released{false};
    std::thread thread;
};

TEST(HttpClientTest, PostReportsEachOutcome) {
    HttpPeer peer;
    framework::HttpClient client("127.0.0.1", static_cast<std::uint16_t>(peer.port));
    client.SetMaxReplyBytes(1024);
    struct Case {
        const char* path;
        bool ok;
        int status;
        std::string bodyOrError;
    };
    // A refused status is still passed on, as with 500, but a reply cut off by the size limit
    // reports status 0 although the server answered. The body of "/big" has 4096 bytes against a
    // limit of 1024.
    const Case cases[] = {
        {"/echo", true, 200, "echo:{}:application/json"},
        {"/fail", false, 500, "HTTP status 500"},
        {"/big", false, 0, "reply body is larger than 1024 bytes"},
    };
    for (const Case& c : cases) {
        const framework::HttpReply reply = client.Post(c.path, "{}", "application/json");
        EXPECT_EQ(reply.ok, c.ok) << c.path;
        EXPECT_EQ(reply.status, c.status) << c.path;
        EXPECT_EQ(c.ok ? reply.body : reply.error, c.bodyOrError) << c.path;
    }
}

TEST(HttpClientTest, NoPeerIsAFailureWithAReason) {
    std::uint16_t freePort = 0;
    {
        // The peer lives just long enough to obtain a port; once the block ends, its server has
        // stopped listening there.
        HttpPeer closed;
        freePort = static_cast<std::uint16_t>(closed.port);
    }
    framework::HttpClient client("127.0.0.1", freePort);
    const framework::HttpReply reply = client.Post("/echo", "", "application/json");
    EXPECT_FALSE(reply.ok);
    EXPECT_FALSE(reply.error.empty());
}

TEST(HttpClientTest, TimeoutEndsABlockingPost) {
    HttpPeer peer;
    framework::HttpClient client("127.0.0.1", static_cast<std::uint16_t>(peer.port));
    client.SetTimeout(std::chrono::milliseconds(100));
    // The handler does not answer until the peer is destroyed, so only the 100 ms timeout can end
    // this call.
    const framework::HttpReply reply = client.Post("/hold", "", "application/json");
    EXPECT_FALSE(reply.ok);
    EXPECT_FALSE(reply.error.empty());
}

TEST(HttpClientTest, AsyncCompletionRunsOnAnotherThread) {
    HttpPeer peer;
    framework::HttpClient client("127.0.0.1", static_cast<std::uint16_t>(peer.port));
    std::promise<std::pair<std::string, std::thread::id>> done;
    client.PostAsync("/echo", "a", "application/json", [&](framework::HttpReply reply) {
        done.set_value({reply.body, std::this_thread::get_id()});
    });
    // Waiting here also keeps the promise alive until the completion, which captures it by
    // reference, has set it.
    const auto [body, thread] = done.get_future().get();
    EXPECT_EQ(body, "echo:a:application/json");
    EXPECT_NE(thread, std::this_thread::get_id());
}

TEST(HttpClientTest, CancelledCompletionNeverRuns) {
    HttpPeer peer;
    // Declared outside the client's block because the completion refers to it, and counted only
    // after the client is gone, so a completion run during its destruction would be noticed too.
    std::atomic<int> completions{0};
    {
        framework::HttpClient client("127.0.0.1", static_cast<std::uint16_t>(peer.port));
        client.PostAsync("/hold", "", "application/json",
                         [&](framework::HttpReply) { completions.fetch_add(1); });
        // Once the request is at the peer, the cancel aborts a live connection.
        peer.arrived.get_future().wait();
        client.Cancel();
    }
    peer.Release();
    EXPECT_EQ(completions.load(), 0);
}

}  // namespace

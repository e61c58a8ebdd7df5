#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace framework {

// What an HTTP request came back with: the body of a 2xx reply, or the reason it failed.
struct HttpReply {
    bool ok = false;
    int status = 0;
    std::string body;
    std::string error;
};

// Plain HTTP POST requests to one host. A reply body larger than the cap is a failure, so a
// peer cannot make the client buffer without bound.
class HttpClient {
public:
    static constexpr std::size_t kDefaultMaxReplyBytes = 1u << 20;

    HttpClient(std::string host, std::uint16_t port);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Connect, write and read time-outs; none set means the transport's own defaults.
    void SetTimeout(std::chrono::milliseconds timeout);
    void SetMaxReplyBytes(std::size_t bytes) { maxReplyBytes_ = bytes; }

    // Blocks until the reply arrives or the request fails.
    HttpReply Post(const std::string& path, const std::string& body,
                   const std::string& contentType);

    // Runs the POST on a thread of its own; done runs on that thread. One request at a time
    // per client, asynchronous or not.
    // Throws std::system_error when the thread cannot be started.
    using Completion = std::function<void(HttpReply reply)>;
    void PostAsync(const std::string& path, const std::string& body, const std::string& contentType,
                   Completion done);

    // Aborts the asynchronous request under way; its completion does not run once this
    // returns. A thread stuck in a connect that cannot be aborted is left to finish alone.
    void Cancel();

private:
    struct Transport;
    struct Pending;
    std::shared_ptr<Transport> transport_;
    std::size_t maxReplyBytes_ = kDefaultMaxReplyBytes;
    std::shared_ptr<Pending> pending_;
};

}  // namespace framework

/*
 * Sends HTTP POST requests through one httplib client, either on the caller's thread or on a
 * detached worker. Both routes go through Send, which turns the outcome into an HttpReply. A
 * worker owns shared references to the client and to its Pending record, so it can outlive the
 * HttpClient; the mutex in Pending decides whether its completion still runs.
 */
#include "framework/network/http_client.h"

#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace framework {

namespace {

// How long Cancel waits for an aborted request before leaving its thread behind.
constexpr std::chrono::seconds kCancelWait{2};

}  // namespace

struct HttpClient::Transport {
    Transport(const std::string& host, std::uint16_t port) : client(host, port) {}
    httplib::Client client;
};

// Shared by the caller and the request's thread, so that either may finish first.
struct HttpClient::Pending {
    // Guards both flags below and is also held while the completion runs.
    std::mutex mutex;
    std::condition_variable finished;
    bool cancelled = false;
    bool done = false;
};

HttpClient::HttpClient(std::string host, std::uint16_t port)
    : transport_(std::make_shared<Transport>(host, port)) {}

HttpClient::~HttpClient() {
    Cancel();
}

void HttpClient::SetTimeout(std::chrono::milliseconds timeout) {
    // Each phase gets the full time-out separately, so a whole request can take longer than the
    // value given.
    transport_->client.set_connection_timeout(timeout);
    transport_->client.set_read_timeout(timeout);
    transport_->client.set_write_timeout(timeout);
}

namespace {

HttpReply Send(httplib::Client& client, const std::string& path, const std::string& body,
               const std::string& contentType, std::size_t maxReplyBytes) {
    httplib::Request request;
    request.method = "POST";
    request.path = path;
    request.set_header("Content-Type", contentType);
    request.body = body;
    HttpReply reply;
    bool tooLarge = false;
    request.content_receiver = [&](const char* data, std::size_t length, std::uint64_t,
                                   std::uint64_t) {
        // Checked before appending, so the buffer never passes the cap: with a cap of 10 and 8
        // bytes held, a block of 2 is taken and a block of 3 ends the transfer.
        if (reply.body.size() + length > maxReplyBytes) {
            tooLarge = true;
            return false;
        }
        reply.body.append(data, length);
        return true;
    };
    const httplib::Result result = client.send(request);
    // Tested before the result, because refusing a block also makes send fail and its general
    // error would hide the real reason. The status stays 0 in this case.
    if (tooLarge) {
        reply.error = "reply body is larger than " + std::to_string(maxReplyBytes) + " bytes";
        return reply;
    }
    if (!result) {
        reply.error = httplib::to_string(result.error());
        return reply;
    }
    reply.status = result->status;
    if (reply.status < 200 || reply.status >= 300) {
        reply.error = "HTTP status " + std::to_string(reply.status);
        return reply;
    }
    reply.ok = true;
    return reply;
}

}  // namespace

HttpReply HttpClient::Post(const std::string& path, const std::string& body,
                           const std::string& contentType) {
    return Send(transport_->client, path, body, contentType, maxReplyBytes_);
}

void HttpClient::PostAsync(const std::string& path, const std::string& body,
                           const std::string& contentType, Completion done) {
    Cancel();
    auto pending = std::make_shared<Pending>();
    // Everything is captured by value and this is not, so the thread never touches the HttpClient,
    // and a later SetMaxReplyBytes does not affect a request already running.
    std::thread worker([transport = transport_, pending, path, body, contentType,
                        maxReplyBytes = maxReplyBytes_, done = std::move(done)] {
        HttpReply reply = Send(transport->client, path, body, contentType, maxReplyBytes);
        std::unique_lock lock(pending->mutex);
        // Checking the flag and running the completion under one lock means Cancel either prevents
        // the completion or waits for it to end.
        if (!pending->cancelled) {
            done(std::move(reply));
        }
        pending->done = true;
        pending->finished.notify_all();
    });
    worker.detach();
    // Assigned only once the thread exists; if starting it throws, pending_ stays null after the
    // Cancel above.
    pending_ = std::move(pending);
}

void HttpClient::Cancel() {
    const std::shared_ptr<Pending> pending = std::move(pending_);
    if (!pending) {
        return;
    }
    {
        std::unique_lock lock(pending->mutex);
        // Set before the abort, since the aborted send returns an error reply that would otherwise
        // reach the completion. The lock is released before stop so that the worker can finish.
        pending->cancelled = true;
    }
    transport_->client.stop();
    std::unique_lock lock(pending->mutex);
    // Returns at once when the worker is already done.
    pending->finished.wait_for(lock, kCancelWait, [&] { return pending->done; });
}

}  // namespace framework

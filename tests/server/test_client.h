/*
 * Talks to a server over a blocking TCP socket while keeping every wait for incoming data bounded.
 * ReadSome is the only place that reads: it polls until the deadline, feeds the bytes to the frame
 * reader and queues each complete frame in pending_. WaitFor consumes that queue, and WaitClosed
 * just keeps reading until the connection ends or time runs out.
 */
#pragma once

#include <poll.h>
#include <asio.hpp>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

#include "game/network/frame_reader.h"
#include "tests/server/wire_reader.h"

// A protocol client with blocking calls and bounded waits, talking to 127.0.0.1 only.
class TestClient {
public:
    static constexpr std::chrono::seconds kWait{5};

    // Connecting throws on failure, so a constructed client has been connected.
    explicit TestClient(std::uint16_t port) : socket_(io_) {
        socket_.connect({asio::ip::address_v4::loopback(), port});
    }

    void Send(int id, const google::protobuf::Message& msg) {
        std::vector<std::uint8_t> frame;
        PacketCodec::AppendFrame(id, msg, frame);
        SendRaw(frame);
    }

    void SendRaw(std::span<const std::uint8_t> bytes) {
        // A write error is ignored because the server may already have closed the connection; a
        // later wait shows that.
        asio::error_code ignored;
        asio::write(socket_, asio::buffer(bytes.data(), bytes.size()), ignored);
    }

    // The first frame with this id (and matching pred) within kWait; frames passed over are
    // dropped.
    std::optional<Received> WaitFor(int id, const std::function<bool(const Received&)>& pred = {}) {
        // One deadline covers the whole call, so a steady stream of other frames cannot prolong
        // it.
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (true) {
            while (!pending_.empty()) {
                Received r = std::move(pending_.front());
                pending_.pop_front();
                if (r.id == id && (!pred || pred(r))) {
                    return r;
                }
            }
            // A read may complete several frames or none, so success only means that the queue is
            // worth another look.
            if (!ReadSome(deadline)) {
                return std::nullopt;
            }
        }
    }

    // True when the server closes the connection within kWait.
    bool WaitClosed() {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        while (ReadSome(deadline)) {
        }
        // Reading also stops on a time-out; closed_ tells the two apart.
        return closed_;
    }

    void Close() {
        asio::error_code ignored;
        socket_.close(ignored);
    }

private:
    // False on time-out or when the connection ended.
    bool ReadSome(std::chrono::steady_clock::time_point deadline) {
        if (closed_) {
            return false;
        }
        // The cast rounds down, so less than a millisecond left counts as time-out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // read_some has no time limit of its own, so poll does the waiting.
        pollfd fd{socket_.native_handle(), POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        std::array<std::uint8_t, 8192> buffer{};
        asio::error_code error;
        const std::size_t n = socket_.read_some(asio::buffer(buffer), error);
        if (error) {
            closed_ = true;
            return false;
        }
        reader_.Append(std::span<const std::uint8_t>(buffer.data(), n));
        int length = 0;
        int flag = 0;
        std::span<const std::uint8_t> payload;
        // Reads do not end at frame borders; the reader keeps an unfinished frame for the next
        // call.
        while (reader_.Next(length, flag, payload) == FrameReader::Status::Frame) {
            PacketCodec::DecodeResult decoded = PacketCodec::DecodePayload(payload, Registry());
            // A frame that cannot be decoded is queued with a null msg, on which As must not be
            // called.
            pending_.push_back({decoded.id, decoded.packet ? decoded.packet->Msg() : nullptr});
        }
        return true;
    }

    // The socket is built on io_, which therefore has to be declared first.
    asio::io_context io_;
    asio::ip::tcp::socket socket_;
    FrameReader reader_{PacketCodec::kMaxLength};
    std::deque<Received> pending_;
    bool closed_ = false;
};

/*
 * Carries frames between one socket and the world. Received bytes become packets in OnRead, while
 * outgoing frames gather in pending_ until Flush swaps them into writing_, the buffer of the
 * single write that may be under way. Queued bytes are charged to the shared budget and released
 * when written or when the connection shuts. Closing has two stages: closing_ stops traffic at
 * once, and Finish, posted to the loop, leaves the world and tells the owner. Handlers hold a
 * shared pointer to the connection, so it must already be owned by one before Start or Close.
 */
#include "server/connection.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/network/msg_def.h"
#include "game/network/packet_codec.h"

Connection::Connection(asio::ip::tcp::socket socket, World& world, const MsgDef& registry,
                       OutputBudget& budget, Hooks hooks)
    : socket_(std::move(socket)),
      world_(world),
      registry_(registry),
      budget_(budget),
      hooks_(std::move(hooks)),
      openedAt_(Clock::now()),
      lastReceived_(openedAt_) {
    // The peer may be gone already, so the endpoint is read without throwing and a placeholder
    // text stands in for the address.
    asio::error_code error;
    const asio::ip::tcp::endpoint remote = socket_.remote_endpoint(error);
    address_ = error ? std::string("unknown peer") : remote.address().to_string();
    peer_ = error ? address_ : address_ + ":" + std::to_string(remote.port());
    socket_.set_option(asio::ip::tcp::no_delay(true), error);
}

// The session must exist before the first read, since OnRead passes its id with each packet.
void Connection::Start() {
    session_ = world_.Connect(*this);
    spdlog::debug("connection {} opened (session {})", peer_, session_);
    Read();
}

void Connection::SendFrame(std::span<const std::uint8_t> frame) {
    if (closing_) {
        return;
    }
    // The limit covers both buffers: with 3 MiB being written and 1 MiB waiting, one more byte
    // closes the connection, and the frame that would overflow is not queued.
    if (pending_.size() + writing_.size() + frame.size() > kMaxQueuedBytes) {
        Close("outgoing queue over 4 MiB: the client does not read");
        return;
    }
    pending_.insert(pending_.end(), frame.begin(), frame.end());
    budget_.Add(frame.size());
    charged_ += frame.size();
    replyOwed_ = replyOwed_ || replying_;
    // This comes last because the hook may close this very connection, which clears pending_ and
    // releases the charge just added.
    if (budget_.Over()) {
        hooks_.onOverBudget();
    }
}

// The cap prevents a double release. If Shut releases 100 bytes during a write, that write's
// completion asks for them again and finds charged_ at 0.
void Connection::Uncharge(std::size_t bytes) {
    const std::size_t released = std::min(bytes, charged_);
    budget_.Release(released);
    charged_ -= released;
}

void Connection::Close(std::string_view reason) {
    if (closing_) {
        return;
    }
    spdlog::info("connection {} closed (session {}): {}", peer_, session_, reason);
    Shut();
}

void Connection::Reject() {
    if (!closing_) {
        Shut();
    }
}

void Connection::Shut() {
    closing_ = true;
    // Queued output leaves the budget at once; a write under way frees its buffer when it
    // completes.
    Uncharge(charged_);
    Release(pending_);
    // Finish is deferred because the owner may be looping over its connections when it closes one,
    // and onClosed removes this one from that set.
    asio::post(socket_.get_executor(), [self = shared_from_this()] { self->Finish(); });
}

void Connection::Release(std::vector<std::uint8_t>& buffer) {
    // Capacity is what counts, as clear() keeps the memory however few bytes were in use; swapping
    // with an empty vector frees it.
    const bool large = buffer.capacity() > kKeptCapacity;
    buffer.clear();
    if (large) {
        std::vector<std::uint8_t>().swap(buffer);
        hooks_.onLargeRelease();
    }
}

void Connection::Read() {
    socket_.async_read_some(asio::buffer(readBuffer_), [self = shared_from_this()](
                                                           asio::error_code error, std::size_t n) {
        if (self->closing_) {
            return;
        }
        if (error) {
            self->Close(error == asio::error::eof ? "closed by the client" : error.message());
            return;
        }
        self->OnRead(n);
    });
}

void Connection::OnRead(std::size_t bytes) {
    const Clock::time_point now = Clock::now();
    reader_.Append(std::span<const std::uint8_t>(readBuffer_.data(), bytes));
    int length = 0;
    int flag = 0;
    std::span<const std::uint8_t> payload;
    // One read may hold several frames or part of one, and a partial frame waits in reader_ for
    // more bytes. The condition is tested again each round because handling a packet can close the
    // connection.
    while (!closing_) {
        const FrameReader::Status status = reader_.Next(length, flag, payload);
        if (status == FrameReader::Status::NeedMore) {
            break;
        }
        if (status == FrameReader::Status::TooLong) {
            Close("frame over 64 KiB");
            return;
        }
        PacketCodec::DecodeResult decoded = PacketCodec::DecodePayload(payload, registry_);
        if (decoded.status == PacketCodec::DecodeStatus::UnknownId) {
            Close(PacketCodec::UnknownIdText(decoded.id));
            return;
        }
        if (decoded.status == PacketCodec::DecodeStatus::BadBody) {
            Close("message " + std::to_string(decoded.id) + " does not decode");
            return;
        }
        // Only a whole frame shows the client alive: single bytes keep nothing open.
        lastReceived_ = now;
        replying_ = true;
        world_.OnPacket(session_, *decoded.packet, now);
        replying_ = false;
    }
    if (closing_) {
        return;
    }
    // Replies leave now: the loop may turn to a tick next, whose work and writes take
    // milliseconds at a thousand clients.
    if (replyOwed_) {
        Flush();
    }
    // The next read starts after the packets are handled, so readBuffer_ is not overwritten while
    // in use.
    Read();
}

void Connection::Flush() {
    replyOwed_ = false;
    if (writeInFlight_) {
        flushWanted_ = true;
        return;
    }
    flushWanted_ = false;
    if (closing_ || pending_.empty()) {
        return;
    }
    // Swapping hands over the bytes without a copy and lets both buffers keep their capacity.
    // writing_ must then stay untouched until the write completes.
    writing_.swap(pending_);
    pending_.clear();
    writeInFlight_ = true;
    ++writes_;
    asio::async_write(socket_, asio::buffer(writing_),
                      [self = shared_from_this()](asio::error_code error, std::size_t) {
                          self->writeInFlight_ = false;
                          // The size has to be read before Release empties the buffer.
                          self->Uncharge(self->writing_.size());
                          self->Release(self->writing_);
                          if (error) {
                              self->Close(error.message());
                              return;
                          }
                          if (self->flushWanted_) {
                              self->Flush();
                          }
                      });
}

void Connection::Finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    world_.Disconnect(session_, Clock::now());
    asio::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    // The owner drops its reference here; the posted handler's own one keeps the object alive
    // until this returns.
    hooks_.onClosed(*this);
}

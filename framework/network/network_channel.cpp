/*
 * Runs a TCP channel across two threads. The io thread connects, then loops from header to body to
 * decoded frame, pushing each outcome into a mutex-guarded inbox. Update on the main thread swaps
 * that inbox out, changes the connection state, fires events and calls handlers, then serializes
 * queued packets into one buffer that is posted back to the io thread. The helper is used from
 * both threads: decoding happens on the io thread, serializing and heartbeats on the main thread.
 * A connection is never reused; Connect builds a new one each time.
 */
#include "framework/network/network_channel.h"

#include <asio.hpp>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include "engine/core/log.h"

namespace framework {

namespace {
// Bodies are read at most this much at a time, so a declared length costs memory only as
// its bytes actually arrive.
constexpr std::size_t kReadChunk = 64 * 1024;
// A buffer grown by one large frame is given back rather than kept for the channel's life.
constexpr std::size_t kKeptBufferCapacity = 1024 * 1024;
}  // namespace

// One outcome passed from the io thread to the main thread. DrainInbox treats Closed and Error as
// final and drops whatever follows them in the batch.
struct NetworkChannel::InboxItem {
    struct Connected {};
    struct Closed {};
    struct FrameReceived {
        std::unique_ptr<Packet> packet;  // null for a frame the helper skipped
    };
    struct CustomError {
        std::string data;
    };
    struct Error {
        NetworkErrorCode code;
        std::string message;
    };
    std::variant<Connected, Closed, FrameReceived, CustomError, Error> value;
};

// The socket and its io thread. Reads run on the io thread; writes are posted to it, so the
// socket is only ever touched there.
class NetworkChannel::Connection {
public:
    Connection(INetworkChannelHelper& helper, std::size_t maxPacketLength)
        : helper_(helper),
          maxPacketLength_(maxPacketLength),
          headerLength_(static_cast<std::size_t>(std::max(helper.PacketHeaderLength(), 0))),
          socket_(io_),
          work_(asio::make_work_guard(io_)) {
        header_.resize(headerLength_);
    }

    ~Connection() { Stop(); }

    void Start(const asio::ip::tcp::endpoint& endpoint) {
        socket_.async_connect(endpoint, [this](const asio::error_code& ec) {
            if (ec) {
                Push({InboxItem::Error{NetworkErrorCode::ConnectError, ec.message()}});
                return;
            }
            asio::error_code ignored;
            socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
            // Pushed before the first read starts, so the main thread sees Connected ahead of any
            // frame.
            Push({InboxItem::Connected{}});
            ReadHeader();
        });
        // Started after async_connect is queued; from here on the socket belongs to this thread.
        thread_ = std::thread([this] { io_.run(); });
    }

    void Write(std::vector<std::uint8_t> bytes) {
        asio::post(io_, [this, bytes = std::move(bytes)]() mutable {
            outbox_.push_back(std::move(bytes));
            // The front buffer stays in the outbox until it is fully written, so a size of 1 means
            // no write is in flight and this one must be started. With 2 or more, the completion
            // of the current write picks up the next.
            if (outbox_.size() == 1) {
                WriteFront();
            }
        });
    }

    // Closing the socket cancels pending operations, and releasing the work guard lets run()
    // return once their handlers have finished, which is what join waits for. The joinable test
    // makes a second call, or one before Start, do nothing. It must not be called from the io
    // thread, which would then join itself.
    void Stop() {
        if (!thread_.joinable()) {
            return;
        }
        asio::post(io_, [this] {
            asio::error_code ignored;
            socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
            socket_.close(ignored);
            work_.reset();
        });
        thread_.join();
    }

    // Main thread: takes everything the io thread produced since the last call.
    void TakeInbox(std::vector<InboxItem>& out) {
        std::lock_guard lock(inboxMutex_);
        // Swapping keeps the lock short and leaves the caller's vector as the new inbox, so the
        // caller passes an empty one.
        out.swap(inbox_);
    }

private:
    void Push(InboxItem item) {
        std::lock_guard lock(inboxMutex_);
        inbox_.push_back(std::move(item));
    }

    // Reports the error, then closes the socket. Operations still pending end with
    // operation_aborted, which the read and write handlers do not report, so they add no second
    // error.
    void Fail(NetworkErrorCode code, std::string message) {
        Push({InboxItem::Error{code, std::move(message)}});
        asio::error_code ignored;
        socket_.close(ignored);
    }

    void ReadHeader() {
        asio::async_read(socket_, asio::buffer(header_),
                         [this](const asio::error_code& ec, std::size_t) { OnHeader(ec); });
    }

    void OnHeader(const asio::error_code& ec) {
        if (ec) {
            OnReadError(ec);
            return;
        }
        std::string customError;
        std::optional<PacketHeader> header;
        // An exception must not leave this handler, because it would escape io_.run() and end the
        // process.
        try {
            header = helper_.DeserializePacketHeader(header_, customError);
        } catch (const std::exception& e) {
            Fail(NetworkErrorCode::DeserializePacketHeaderError, e.what());
            return;
        }
        // A custom error does not by itself end the connection; a header returned along with it is
        // still used.
        if (!customError.empty()) {
            Push({InboxItem::CustomError{std::move(customError)}});
        }
        if (!header) {
            Fail(NetworkErrorCode::DeserializePacketHeaderError, "packet header is invalid");
            return;
        }
        const int length = header->PacketLength();
        // The sign is tested first, since a negative int cast to size_t would become a huge value.
        // A length equal to the limit is accepted.
        if (length < 0 || static_cast<std::size_t>(length) > maxPacketLength_) {
            Fail(NetworkErrorCode::PacketTooLargeError, "packet length " + std::to_string(length) +
                                                            " exceeds the limit of " +
                                                            std::to_string(maxPacketLength_));
            return;
        }
        currentHeader_ = header;
        // Keeps the capacity, so frames of similar size reuse the same allocation.
        body_.clear();
        ReadBody(static_cast<std::size_t>(length));
    }

    // Each completed read calls this again until body_ has the full length. A length of 150000 is
    // read as 65536, 65536 and 18928 bytes; a length of 0 goes straight to OnFrame without a read.
    void ReadBody(std::size_t length) {
        if (body_.size() == length) {
            OnFrame();
            return;
        }
        const std::size_t offset = body_.size();
        const std::size_t chunk = std::min(length - offset, kReadChunk);
        body_.resize(offset + chunk);
        // The buffer points into body_, which must not be resized until this read completes; the
        // next resize happens only in the following ReadBody call.
        asio::async_read(socket_, asio::buffer(body_.data() + offset, chunk),
                         [this, length](const asio::error_code& ec, std::size_t) {
                             if (ec) {
                                 OnReadError(ec);
                                 return;
                             }
                             ReadBody(length);
                         });
    }

    void OnFrame() {
        std::string customError;
        std::unique_ptr<Packet> packet;
        try {
            packet = helper_.DeserializePacket(*currentHeader_, body_, customError);
        } catch (const std::exception& e) {
            Fail(NetworkErrorCode::DeserializePacketError, e.what());
            return;
        }
        currentHeader_.reset();
        // A null packet is accepted only with a custom error; then the frame is still counted as
        // received but reaches no handler.
        if (!packet && customError.empty()) {
            Fail(NetworkErrorCode::DeserializePacketError, "packet body does not decode");
            return;
        }
        // The frame goes in before its custom error, so the packet's handler runs before that
        // error event is fired.
        Push({InboxItem::FrameReceived{std::move(packet)}});
        if (!customError.empty()) {
            Push({InboxItem::CustomError{std::move(customError)}});
        }
        if (body_.capacity() > kKeptBufferCapacity) {
            // clear() would keep the memory; swapping with an empty vector releases it.
            std::vector<std::uint8_t>().swap(body_);
        }
        // The next header is requested only after this frame is decoded, so frames are handled
        // strictly one at a time and header_ and body_ can be shared between them.
        ReadHeader();
    }

    void OnReadError(const asio::error_code& ec) {
        if (ec == asio::error::operation_aborted) {
            return;  // our own Stop
        }
        // The peer ending the connection is reported as a close, not as an error; the main thread
        // then tears the connection down through Close.
        if (ec == asio::error::eof || ec == asio::error::connection_reset) {
            Push({InboxItem::Closed{}});
            return;
        }
        Fail(NetworkErrorCode::ReceiveError, ec.message());
    }

    void WriteFront() {
        // async_write refers to the bytes without copying them. Appending to a deque does not move
        // its existing elements, so Write can add buffers while this one is being sent.
        asio::async_write(socket_, asio::buffer(outbox_.front()),
                          [this](const asio::error_code& ec, std::size_t) {
                              if (ec) {
                                  if (ec != asio::error::operation_aborted) {
                                      Fail(NetworkErrorCode::SendError, ec.message());
                                  }
                                  outbox_.clear();
                                  return;
                              }
                              outbox_.pop_front();
                              if (!outbox_.empty()) {
                                  WriteFront();
                              }
                          });
    }

    INetworkChannelHelper& helper_;
    const std::size_t maxPacketLength_;
    const std::size_t headerLength_;
    asio::io_context io_;
    // Built on io_ and therefore declared after it, so that it is also destroyed before it.
    asio::ip::tcp::socket socket_;
    asio::executor_work_guard<asio::io_context::executor_type> work_;
    std::thread thread_;

    // io thread only
    std::vector<std::uint8_t> header_;
    std::vector<std::uint8_t> body_;
    std::optional<PacketHeader> currentHeader_;
    std::deque<std::vector<std::uint8_t>> outbox_;

    std::mutex inboxMutex_;
    std::vector<InboxItem> inbox_;
};

NetworkChannel::NetworkChannel(std::string name, std::unique_ptr<INetworkChannelHelper> helper,
                               EventPool& events)
    : name_(std::move(name)), helper_(std::move(helper)), events_(events) {
    helper_->Initialize(*this);
}

NetworkChannel::~NetworkChannel() {
    // The io thread calls into the helper, so it has to be joined before the helper shuts down.
    connection_.reset();
    helper_->Shutdown();
}

bool NetworkChannel::HasSocket() const {
    return connection_ != nullptr;
}

void NetworkChannel::Connect(const std::string& ipv4Address, std::uint16_t port) {
    if (connection_) {
        // An existing connection is dropped before the address is checked, so a malformed address
        // also leaves the channel without a socket.
        Close();
    }
    asio::error_code ec;
    const asio::ip::address_v4 address = asio::ip::make_address_v4(ipv4Address, ec);
    if (ec) {
        RaiseError(NetworkErrorCode::AddressFamilyError,
                   "'" + ipv4Address + "' is not an IPv4 address");
        return;
    }
    missHeartBeatCount_ = 0;
    heartBeatElapseSeconds_ = 0.0f;
    // The length limit is copied into the connection; a later SetMaxPacketLength takes effect at
    // the next Connect.
    connection_ = std::make_unique<Connection>(*helper_, maxPacketLength_);
    connection_->Start(asio::ip::tcp::endpoint(address, port));
}

void NetworkChannel::Close() {
    // Read before StopConnection clears it. A connect attempt that has not succeeded yet is closed
    // without an event.
    const bool wasConnected = connected_;
    StopConnection();
    sendQueue_.clear();
    if (wasConnected) {
        events_.Fire(this, std::make_shared<NetworkClosedEventArgs>(this));
    }
}

void NetworkChannel::StopConnection() {
    // Destroying the connection joins its io thread, so this can block briefly, and inbox items
    // not yet taken are lost.
    connection_.reset();
    connected_ = false;
}

void NetworkChannel::Send(std::unique_ptr<Packet> packet) {
    if (!packet) {
        return;
    }
    // Tests for a connection object, not for an established connection: packets sent while
    // connecting wait in the queue until Connected has been drained.
    if (!connection_) {
        RaiseError(NetworkErrorCode::SendError, "You must connect first.");
        return;
    }
    sendQueue_.push_back(std::move(packet));
}

bool NetworkChannel::RegisterHandler(std::unique_ptr<IPacketHandler> handler) {
    if (!handler) {
        return false;
    }
    // Read before the move, because the order in which emplace's arguments are evaluated is not
    // fixed.
    const int id = handler->Id();
    return handlers_.emplace(id, std::move(handler)).second;
}

void NetworkChannel::Update(float /*elapsedSeconds*/, float realElapsedSeconds) {
    if (!connection_) {
        return;
    }
    DrainInbox();
    // Draining may have ended the connection through an error or a close.
    if (!connection_) {
        return;
    }
    if (connected_) {
        // Runs before the flush, so a heartbeat the helper queues through Send leaves in this same
        // Update.
        UpdateHeartBeat(realElapsedSeconds);
        FlushSendQueue();
    }
}

void NetworkChannel::FlushSendQueue() {
    if (sendQueue_.empty()) {
        return;
    }
    sendBuffer_.clear();
    for (const std::unique_ptr<Packet>& packet : sendQueue_) {
        // Serialize appends to the shared buffer, so all packets of one Update go out as a single
        // write. A packet that fails is reported and dropped without holding back the rest.
        if (!helper_->Serialize(*packet, sendBuffer_)) {
            RaiseError(NetworkErrorCode::SerializeError, "Serialized packet failure.");
            continue;
        }
        ++sentPacketCount_;
    }
    sendQueue_.clear();
    if (!sendBuffer_.empty()) {
        connection_->Write(std::move(sendBuffer_));
        // A moved-from vector has no guaranteed content, so it is replaced with an empty one.
        sendBuffer_ = {};
    }
}

void NetworkChannel::DrainInbox() {
    // Held locally, so the items stay valid when the connection is destroyed inside the loop.
    std::vector<InboxItem> items;
    connection_->TakeInbox(items);
    for (InboxItem& item : items) {
        if (std::holds_alternative<InboxItem::Connected>(item.value)) {
            connected_ = true;
            events_.Fire(this, std::make_shared<NetworkConnectedEventArgs>(this));
        } else if (auto* frame = std::get_if<InboxItem::FrameReceived>(&item.value)) {
            ++receivedPacketCount_;
            // Any frame counts as a sign of life, even one without a packet, but the heartbeat
            // timer restarts only when that option is set.
            missHeartBeatCount_ = 0;
            if (resetHeartBeatOnReceive_) {
                heartBeatElapseSeconds_ = 0.0f;
            }
            if (!frame->packet) {
                continue;
            }
            auto handler = handlers_.find(frame->packet->Id());
            if (handler == handlers_.end()) {
                spdlog::warn("channel '{}' has no handler for packet {}", name_,
                             frame->packet->Id());
                continue;
            }
            handler->second->Handle(this, *frame->packet);
        } else if (auto* custom = std::get_if<InboxItem::CustomError>(&item.value)) {
            events_.Fire(
                this, std::make_shared<NetworkCustomErrorEventArgs>(this, std::move(custom->data)));
        } else if (auto* error = std::get_if<InboxItem::Error>(&item.value)) {
            // State is cleared before the event is fired, so Connected and HasSocket already
            // return false by then. No closed event is raised on this path.
            StopConnection();
            RaiseError(error->code, std::move(error->message));
            return;
        } else {
            Close();
            return;
        }
    }
}

void NetworkChannel::UpdateHeartBeat(float realElapsedSeconds) {
    // An interval of zero or less turns heartbeats off.
    if (heartBeatInterval_ <= 0.0f) {
        return;
    }
    heartBeatElapseSeconds_ += realElapsedSeconds;
    if (heartBeatElapseSeconds_ < heartBeatInterval_) {
        return;
    }
    heartBeatElapseSeconds_ = 0.0f;
    // The first heartbeat after a received frame is not a miss. With an interval of 30 and a
    // silent peer, the one at 30 seconds raises the count to 1 without an event; the one at 60
    // raises it to 2 and fires the event with 2.
    const bool missedBefore = missHeartBeatCount_ > 0;
    ++missHeartBeatCount_;
    helper_->SendHeartBeat();
    if (missedBefore) {
        events_.Fire(this,
                     std::make_shared<NetworkMissHeartBeatEventArgs>(this, missHeartBeatCount_));
    }
}

void NetworkChannel::RaiseError(NetworkErrorCode code, std::string message) {
    // Logs before the message is moved into the event.
    spdlog::debug("channel '{}' error {}: {}", name_, ToString(code), message);
    events_.Fire(this, std::make_shared<NetworkErrorEventArgs>(this, code, std::move(message)));
}

const char* ToString(NetworkErrorCode code) {
    switch (code) {
        case NetworkErrorCode::Unknown:
            return "Unknown";
        case NetworkErrorCode::AddressFamilyError:
            return "AddressFamilyError";
        case NetworkErrorCode::SocketError:
            return "SocketError";
        case NetworkErrorCode::ConnectError:
            return "ConnectError";
        case NetworkErrorCode::SendError:
            return "SendError";
        case NetworkErrorCode::ReceiveError:
            return "ReceiveError";
        case NetworkErrorCode::SerializeError:
            return "SerializeError";
        case NetworkErrorCode::DeserializePacketHeaderError:
            return "DeserializePacketHeaderError";
        case NetworkErrorCode::DeserializePacketError:
            return "DeserializePacketError";
        case NetworkErrorCode::PacketTooLargeError:
            return "PacketTooLargeError";
    }
    // Reached only for a value that matches no enumerator, such as one cast from an integer.
    return "Unknown";
}

}  // namespace framework

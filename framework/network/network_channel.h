#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/event/event_pool.h"
#include "framework/network/network_channel_helper.h"
#include "framework/network/network_events.h"

namespace framework {

// A named TCP channel. The main thread connects, queues packets and runs Update, which
// frames the queue through the helper and hands received packets to their handlers. One io
// thread per connection reads frames and decodes them through the helper; everything it
// produces reaches the main thread through one queue, in arrival order.
class NetworkChannel {
public:
    static constexpr float kDefaultHeartBeatInterval = 30.0f;
    // The largest frame the 24-bit length field can describe.
    static constexpr std::size_t kDefaultMaxPacketLength = 16u * 1024u * 1024u;

    // Calls helper->Initialize(*this) before returning.
    NetworkChannel(std::string name, std::unique_ptr<INetworkChannelHelper> helper,
                   EventPool& events);
    ~NetworkChannel();
    NetworkChannel(const NetworkChannel&) = delete;
    NetworkChannel& operator=(const NetworkChannel&) = delete;

    const std::string& Name() const { return name_; }
    INetworkChannelHelper& Helper() { return *helper_; }
    bool Connected() const { return connected_; }
    // Set once a connection exists; cleared when it is closed or breaks.
    bool HasSocket() const;

    // Asynchronous: raises the connected event on success, the error event on failure.
    void Connect(const std::string& ipv4Address, std::uint16_t port);
    // Joins the io thread; raises the closed event if a connection was up.
    void Close();

    // Queues the packet; the next Update frames and writes it. Without a socket, raises the
    // error event and drops the packet.
    void Send(std::unique_ptr<Packet> packet);
    // One handler per id; a second one for the same id replaces nothing and returns false.
    bool RegisterHandler(std::unique_ptr<IPacketHandler> handler);

    float HeartBeatInterval() const { return heartBeatInterval_; }
    void SetHeartBeatInterval(float seconds) { heartBeatInterval_ = seconds; }
    bool ResetHeartBeatElapseSecondsWhenReceivePacket() const { return resetHeartBeatOnReceive_; }
    void SetResetHeartBeatElapseSecondsWhenReceivePacket(bool value) {
        resetHeartBeatOnReceive_ = value;
    }
    int MissHeartBeatCount() const { return missHeartBeatCount_; }
    float HeartBeatElapseSeconds() const { return heartBeatElapseSeconds_; }

    std::size_t MaxPacketLength() const { return maxPacketLength_; }
    // A received length above this is an error before any of the body is read.
    void SetMaxPacketLength(std::size_t bytes) { maxPacketLength_ = bytes; }

    std::size_t SentPacketCount() const { return sentPacketCount_; }
    std::size_t ReceivedPacketCount() const { return receivedPacketCount_; }
    std::size_t QueuedSendCount() const { return sendQueue_.size(); }

    void Update(float elapsedSeconds, float realElapsedSeconds);

private:
    class Connection;
    struct InboxItem;

    void FlushSendQueue();
    void DrainInbox();
    void UpdateHeartBeat(float realElapsedSeconds);
    void RaiseError(NetworkErrorCode code, std::string message);
    void StopConnection();

    std::string name_;
    std::unique_ptr<INetworkChannelHelper> helper_;
    EventPool& events_;
    std::unordered_map<int, std::unique_ptr<IPacketHandler>> handlers_;
    std::vector<std::unique_ptr<Packet>> sendQueue_;
    std::vector<std::uint8_t> sendBuffer_;
    std::unique_ptr<Connection> connection_;

    bool connected_ = false;
    float heartBeatInterval_ = kDefaultHeartBeatInterval;
    float heartBeatElapseSeconds_ = 0.0f;
    bool resetHeartBeatOnReceive_ = false;
    int missHeartBeatCount_ = 0;
    std::size_t maxPacketLength_ = kDefaultMaxPacketLength;
    std::size_t sentPacketCount_ = 0;
    std::size_t receivedPacketCount_ = 0;
};

}  // namespace framework

#pragma once

#include <functional>
#include <optional>
#include <string>

#include "framework/event/event_pool.h"
#include "framework/network/network_channel.h"
#include "framework/network/network_channel_helper.h"
#include "game/network/packet_codec.h"
#include "game/network/receive_arena.h"
#include "game/network/recycled_blocks.h"

class ProtoPacket;

// This game's wire protocol for a channel: frames ProtoPackets, decodes received frames
// through the message registry, sends heartbeats, and turns channel failures into what the
// player sees.
class NetworkChannelHelper final : public framework::INetworkChannelHelper {
public:
    static constexpr int msgIDSize = PacketCodec::kIdSize;
    static constexpr int packetSizeBit = PacketCodec::kLengthSize;

    // What a network error shows the player: the dictionary key of the text and the action
    // of its OK button. Set once by whoever owns the message box.
    using DisconnectNotice = std::function<void(const std::string& textKey)>;
    static void SetDisconnectNotice(DisconnectNotice notice);
    // Shows the disconnect notice, as a network error does when nothing takes it over.
    static void NoticeDisconnect();

    // Whoever keeps the link alive takes a lost connection (an error or a close by the peer)
    // with its reason; true means it is handled and no notice is shown.
    using ConnectionLost = std::function<bool(const std::string& reason)>;
    void SetConnectionLost(ConnectionLost handler) { connectionLost_ = std::move(handler); }

    explicit NetworkChannelHelper(framework::EventPool& eventManager)
        : m_EventManager(eventManager) {}

    int PacketHeaderLength() const override { return PacketCodec::kHeaderLength; }
    void Initialize(framework::NetworkChannel& channel) override;
    void Shutdown() override;
    bool SendHeartBeat() override;
    bool Serialize(const framework::Packet& packet,
                   std::vector<std::uint8_t>& destination) override;
    std::optional<framework::PacketHeader> DeserializePacketHeader(
        std::span<const std::uint8_t> source, std::string& customErrorData) override;
    std::unique_ptr<framework::Packet> DeserializePacket(const framework::PacketHeader& header,
                                                         std::span<const std::uint8_t> source,
                                                         std::string& customErrorData) override;

    // Raises a received packet as an event under its message id.
    void OnMessage(framework::Packet& packet);

    framework::NetworkChannel* NetworkChannel() const { return m_NetworkChannel; }

private:
    void OnNetworkConnected(void* sender, const framework::GameEventArgs& e);
    void OnNetworkClosed(void* sender, const framework::GameEventArgs& e);
    void OnNetworkError(void* sender, const framework::GameEventArgs& e);
    void OnNetworkCustomError(void* sender, const framework::GameEventArgs& e);
    bool IsMine(const void* sender) const { return sender == m_NetworkChannel; }

    framework::NetworkChannel* m_NetworkChannel = nullptr;
    framework::EventPool& m_EventManager;
    framework::EventPool::SubscriptionId connected_ = 0;
    framework::EventPool::SubscriptionId closed_ = 0;
    framework::EventPool::SubscriptionId error_ = 0;
    framework::EventPool::SubscriptionId customError_ = 0;
    // Receive thread: the decoded messages, freed page by page once delivered.
    ReceiveArena receiveArena_;
    // Main thread: the events raised for received messages, one block each, kept for as many
    // events as a busy frame raises.
    static constexpr std::size_t kKeptEvents = 1024;
    RecycledBlocks::Handle eventBlocks_ = RecycledBlocks::Create(kKeptEvents);
    ConnectionLost connectionLost_;
};

/*
 * Connects a network channel to the game's event manager. Outgoing packets are framed by
 * Serialize; incoming bytes pass through the two Deserialize methods, and the resulting packet
 * reaches OnMessage through a ProtoPacketHandler, which fires its message as an event under the
 * packet's id. Initialize has to run first, since it loads the id table used for decoding and
 * subscribes to the connection events; Shutdown ends those subscriptions. Closed and error events
 * are passed to connectionLost_ if it is set.
 */
#include "game/network/network_channel_helper.h"

#include <typeinfo>

#include "engine/core/log.h"
#include "game/network/event_args.h"
#include "game/network/msg_def.h"
#include "game/network/proto_packet.h"
#include "game/network/proto_packet_handler.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"

namespace {
// One slot for all helpers, built on first use so that it exists whenever the notice is set.
NetworkChannelHelper::DisconnectNotice& DisconnectNoticeSlot() {
    static NetworkChannelHelper::DisconnectNotice notice;
    return notice;
}
}  // namespace

// Replaces the previous notice; with an empty one NoticeDisconnect does nothing.
void NetworkChannelHelper::SetDisconnectNotice(DisconnectNotice notice) {
    DisconnectNoticeSlot() = std::move(notice);
}

void NetworkChannelHelper::NoticeDisconnect() {
    if (DisconnectNoticeSlot()) {
        DisconnectNoticeSlot()("UIMsgBox.Disconnect");
    }
}

void NetworkChannelHelper::Initialize(framework::NetworkChannel& channel) {
    m_NetworkChannel = &channel;
    // Has to precede the loop, which reads the table it fills. It also replaces the table
    // DeserializePacket uses, so no receive thread may be decoding at this point.
    MsgDef::Instance().Init();
    for (const auto& [id, type] : MsgDef::Instance().MsgDict()) {
        // Ids registered without a type get a handler as well, because the loop does not look at
        // the entry.
        auto handler = std::make_unique<ProtoPacketHandler>(*this);
        handler->id = id;
        channel.RegisterHandler(std::move(handler));
    }
    using namespace framework;
    // The returned handlers capture this, so the helper must stay alive until Shutdown has
    // unsubscribed them.
    auto bind = [this](void (NetworkChannelHelper::*method)(void*, const GameEventArgs&)) {
        return [this, method](void* sender, const GameEventArgs& e) { (this->*method)(sender, e); };
    };
    // The returned value is kept because Unsubscribe needs it together with the event id.
    connected_ = m_EventManager.Subscribe(NetworkConnectedEventArgs::EventId,
                                          bind(&NetworkChannelHelper::OnNetworkConnected));
    closed_ = m_EventManager.Subscribe(NetworkClosedEventArgs::EventId,
                                       bind(&NetworkChannelHelper::OnNetworkClosed));
    error_ = m_EventManager.Subscribe(NetworkErrorEventArgs::EventId,
                                      bind(&NetworkChannelHelper::OnNetworkError));
    customError_ = m_EventManager.Subscribe(NetworkCustomErrorEventArgs::EventId,
                                            bind(&NetworkChannelHelper::OnNetworkCustomError));
}

void NetworkChannelHelper::Shutdown() {
    using namespace framework;
    m_EventManager.Unsubscribe(NetworkConnectedEventArgs::EventId, connected_);
    m_EventManager.Unsubscribe(NetworkClosedEventArgs::EventId, closed_);
    m_EventManager.Unsubscribe(NetworkErrorEventArgs::EventId, error_);
    m_EventManager.Unsubscribe(NetworkCustomErrorEventArgs::EventId, customError_);
    // From here on SendHeartBeat returns false instead of using the channel.
    m_NetworkChannel = nullptr;
    connectionLost_ = nullptr;
}

bool NetworkChannelHelper::SendHeartBeat() {
    if (m_NetworkChannel == nullptr) {
        return false;
    }
    // True says only that the packet was handed to the channel, not that it was sent.
    m_NetworkChannel->Send(
        std::make_unique<ProtoPacket>(ptm::Cmd_HeartBeat, std::make_shared<ptm::HeartBeat>()));
    return true;
}

bool NetworkChannelHelper::Serialize(const framework::Packet& packet,
                                     std::vector<std::uint8_t>& destination) {
    // The interface accepts any framework packet; the cast gives null for one that is not a
    // ProtoPacket, and that is refused like a packet without a message.
    const auto* protoPacket = dynamic_cast<const ProtoPacket*>(&packet);
    if (protoPacket == nullptr || !protoPacket->Msg()) {
        spdlog::error("Serialize: packet {} carries no message", packet.Id());
        return false;
    }
    if (!PacketCodec::AppendFrame(protoPacket->Id(), *protoPacket->Msg(), destination)) {
        // Only a body over the 24-bit length can fail; the client never builds one.
        spdlog::error("Serialize: message {} is too large to frame", packet.Id());
        return false;
    }
    return true;
}

std::optional<framework::PacketHeader> NetworkChannelHelper::DeserializePacketHeader(
    std::span<const std::uint8_t> source, std::string& customErrorData) {
    // Cleared on entry so that a text left from an earlier call is not taken for this one's; too
    // few bytes return nullopt with the text empty.
    customErrorData.clear();
    if (source.size() < static_cast<std::size_t>(PacketCodec::kHeaderLength)) {
        return std::nullopt;
    }
    return PacketCodec::ReadHeader(source);
}

std::unique_ptr<framework::Packet> NetworkChannelHelper::DeserializePacket(
    const framework::PacketHeader& /*header*/, std::span<const std::uint8_t> source,
    std::string& customErrorData) {
    customErrorData.clear();
    // The message is decoded with receiveArena_, whose memory serves later messages too, so
    // receivers must not hold on to it after delivery.
    PacketCodec::DecodeResult result =
        PacketCodec::DecodePayload(source, MsgDef::Instance(), &receiveArena_);
    switch (result.status) {
        case PacketCodec::DecodeStatus::Ok:
            // The packet is a member of result, not a local variable, so it needs an explicit
            // move.
            return std::move(result.packet);
        case PacketCodec::DecodeStatus::UnknownId:
            customErrorData = PacketCodec::UnknownIdText(result.id);
            spdlog::error("{}", customErrorData);
            return nullptr;
        // A body that does not decode also returns null but leaves customErrorData empty; that
        // text is what tells it apart from an unknown id.
        case PacketCodec::DecodeStatus::BadBody:
            break;
    }
    return nullptr;
}

void NetworkChannelHelper::OnMessage(framework::Packet& packet) {
    // Unchecked cast: it relies on the channel delivering only packets that DeserializePacket
    // made.
    auto& protoPacket = static_cast<ProtoPacket&>(packet);
    const google::protobuf::Message* message = protoPacket.Msg().get();
    // Generated message classes are final: the type's identity is the cast check, without the
    // descriptor look-up.
    if (message != nullptr && typeid(*message) == typeid(ptm::RPCMsg)) {
        spdlog::warn("RPC:{}", static_cast<const ptm::RPCMsg*>(message)->methodname());
    }
    // The channel drops the packet after this call, so the event can take its message.
    m_EventManager.Fire(this, std::allocate_shared<EventArgs>(
                                  RecyclingAllocator<EventArgs>(*eventBlocks_), protoPacket.Id(),
                                  protoPacket.TakeMsg(), std::move(protoPacket.wireBody)));
}

// All handlers lead to the same OnMessage, which takes the id from the packet and not from the
// handler.
void ProtoPacketHandler::Handle(void* /*sender*/, framework::Packet& packet) {
    networkChannelHelper.OnMessage(packet);
}

// The login procedure has its own subscription to the connected event.
void NetworkChannelHelper::OnNetworkConnected(void*, const framework::GameEventArgs&) {}

void NetworkChannelHelper::OnNetworkClosed(void* sender, const framework::GameEventArgs&) {
    // Subscriptions are made by event id and not by channel, so the sender has to be checked here.
    if (!IsMine(sender)) {
        return;
    }
    spdlog::error("OnNetworkClosed");
    // The callback's result is ignored and no notice follows, unlike in OnNetworkError.
    if (connectionLost_) {
        connectionLost_("closed by the server");
    }
}

void NetworkChannelHelper::OnNetworkError(void* sender, const framework::GameEventArgs& e) {
    if (!IsMine(sender)) {
        return;
    }
    // The subscription under this type's EventId is what makes the cast valid.
    const auto& error = static_cast<const framework::NetworkErrorEventArgs&>(e);
    spdlog::error("OnNetworkError {}: {}", framework::ToString(error.errorCode),
                  error.errorMessage);
    // A callback that returns true has dealt with the loss and suppresses the notice; with no
    // callback, or on false, the notice is given. The reason is the error code's name, a colon and
    // the message.
    if (connectionLost_ && connectionLost_(std::string(framework::ToString(error.errorCode)) +
                                           ": " + error.errorMessage)) {
        return;
    }
    NoticeDisconnect();
}

void NetworkChannelHelper::OnNetworkCustomError(void* sender, const framework::GameEventArgs& e) {
    if (!IsMine(sender)) {
        return;
    }
    const auto& error = static_cast<const framework::NetworkCustomErrorEventArgs&>(e);
    // A custom error is only logged: it neither calls connectionLost_ nor gives the notice.
    spdlog::error("[OnNetworkCustomError] {}", error.customErrorData);
}

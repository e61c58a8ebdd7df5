#include "game/network/packet_codec.h"

#include <limits>

#include <google/protobuf/descriptor.h>

#include "game/network/msg_def.h"

namespace PacketCodec {

namespace {
bool HasMapField(const google::protobuf::Descriptor& descriptor) {
    for (int i = 0; i < descriptor.field_count(); ++i) {
        if (descriptor.field(i)->is_map()) {
            return true;
        }
    }
    return false;
}

void AppendHeader(int id, std::size_t bodyLength, std::vector<std::uint8_t>& out) {
    const std::size_t length = bodyLength + kIdSize;
    out.push_back(static_cast<std::uint8_t>(length & 0xFF));
    out.push_back(static_cast<std::uint8_t>((length >> 8) & 0xFF));
    out.push_back(static_cast<std::uint8_t>((length >> 16) & 0xFF));
    out.push_back(0);
    out.push_back(static_cast<std::uint8_t>(id & 0xFF));
    out.push_back(static_cast<std::uint8_t>((id >> 8) & 0xFF));
}
}  // namespace

bool AppendFrame(int id, const google::protobuf::Message& message, std::vector<std::uint8_t>& out) {
    const std::size_t bodyLength = message.ByteSizeLong();
    if (bodyLength > kMaxBodyLength) {
        return false;
    }
    const std::size_t start = out.size();
    AppendHeader(id, bodyLength, out);
    out.resize(start + kHeaderLength + kIdSize + bodyLength);
    if (bodyLength > 0 &&
        !message.SerializeWithCachedSizesToArray(out.data() + start + kHeaderLength + kIdSize)) {
        out.resize(start);
        return false;
    }
    return true;
}

bool AppendFrame(int id, std::span<const std::uint8_t> body, std::vector<std::uint8_t>& out) {
    if (body.size() > kMaxBodyLength) {
        return false;
    }
    AppendHeader(id, body.size(), out);
    out.insert(out.end(), body.begin(), body.end());
    return true;
}

PacketHeader ReadHeader(std::span<const std::uint8_t> source) {
    const int length = source[0] | source[1] << 8 | source[2] << 16;
    return PacketHeader(length, source[3]);
}

DecodeResult DecodePayload(std::span<const std::uint8_t> payload, const MsgDef& registry) {
    DecodeResult result;
    const int low = payload.size() > 0 ? payload[0] : 0;
    const int high = payload.size() > 1 ? payload[1] : 0;
    result.id = low | high << 8;
    std::shared_ptr<google::protobuf::Message> message(registry.NewMessage(result.id));
    if (!message) {
        result.status = DecodeStatus::UnknownId;
        return result;
    }
    const std::span<const std::uint8_t> body =
        payload.size() > kIdSize ? payload.subspan(kIdSize) : std::span<const std::uint8_t>{};
    if (body.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        !message->ParseFromArray(body.data(), static_cast<int>(body.size()))) {
        result.status = DecodeStatus::BadBody;
        return result;
    }
    result.status = DecodeStatus::Ok;
    const bool keepWire = HasMapField(*message->GetDescriptor());
    result.packet = std::make_unique<ProtoPacket>(result.id, std::move(message));
    if (keepWire) {
        result.packet->wireBody.assign(body.begin(), body.end());
    }
    return result;
}

std::string UnknownIdText(int id) {
    return "dont exist cmd " + std::to_string(id);
}

}  // namespace PacketCodec

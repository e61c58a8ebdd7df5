/*
 * Writes frames into a byte vector and takes received ones apart, keeping no state between calls.
 * Sending goes through one of the AppendFrame overloads, which checks the body size and then
 * writes the header and the body behind whatever the vector already holds. Receiving takes two
 * steps: ReadHeader gives the length, and once the caller has that many bytes, DecodePayload turns
 * them into a packet through the registry.
 */
#include "game/network/packet_codec.h"

#include <limits>

#include "game/network/msg_def.h"
#include "game/network/receive_arena.h"

namespace PacketCodec {

namespace {
// The length counts the id as well: a 300-byte body gives 302 (0x12E), written as 2E 01 00. Only
// 24 bits of it are written, so callers must check kMaxBodyLength first. Of the id, the low 16
// bits are kept.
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
    // Earlier frames may already be in out; this offset places the new one and allows it to be
    // rolled back.
    const std::size_t start = out.size();
    AppendHeader(id, bodyLength, out);
    out.resize(start + kHeaderLength + kIdSize + bodyLength);
    // Relies on the sizes cached by ByteSizeLong above, so the message must not change in between.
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
    // The bytes 2E 01 00 give 46 + 256 = 302. Three bytes fit in an int, so the result is never
    // negative.
    const int length = source[0] | source[1] << 8 | source[2] << 16;
    return PacketHeader(length, source[3]);
}

DecodeResult DecodePayload(std::span<const std::uint8_t> payload, const MsgDef& registry,
                           ReceiveArena* arena) {
    DecodeResult result;
    const int low = payload.size() > 0 ? payload[0] : 0;
    const int high = payload.size() > 1 ? payload[1] : 0;
    result.id = low | high << 8;
    const MsgDef::Entry* entry = registry.Find(result.id);
    if (entry == nullptr || entry->prototype == nullptr) {
        result.status = DecodeStatus::UnknownId;
        return result;
    }
    const std::span<const std::uint8_t> body =
        payload.size() > kIdSize ? payload.subspan(kIdSize) : std::span<const std::uint8_t>{};
    // ParseFromArray takes an int size. The early returns from here on leave the status at its
    // default, BadBody.
    if (body.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return result;
    }
    std::shared_ptr<google::protobuf::Message> message;
    if (arena != nullptr) {
        std::shared_ptr<google::protobuf::Arena> page = arena->For(body.size());
        google::protobuf::Message* onPage = entry->prototype->New(page.get());
        // Aliases the page: the pointer refers to the message but shares the page's reference
        // count. The message is never deleted by itself; its memory belongs to the arena.
        message = std::shared_ptr<google::protobuf::Message>(std::move(page), onPage);
    } else {
        message.reset(entry->prototype->New());
    }
    if (!message->ParseFromArray(body.data(), static_cast<int>(body.size()))) {
        return result;
    }
    result.status = DecodeStatus::Ok;
    result.packet = std::make_unique<ProtoPacket>(result.id, std::move(message));
    if (entry->keepsWireBody) {
        // From pointer and size: the byte iterators would be copied one at a time.
        result.packet->wireBody.assign(reinterpret_cast<const char*>(body.data()), body.size());
    }
    return result;
}

std::string UnknownIdText(int id) {
    return "dont exist cmd " + std::to_string(id);
}

}  // namespace PacketCodec

#pragma once

#include <google/protobuf/message.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/network/packet_header.h"
#include "game/network/proto_packet.h"

class MsgDef;
class ReceiveArena;

// The frame format, shared by the client's channel helper, the server and the wire tool.
// Layout (little-endian): 3 bytes length = 2 + body size, 1 flag byte, 2 bytes message id,
// then the protobuf body.
namespace PacketCodec {

inline constexpr int kHeaderLength = 4;
inline constexpr int kLengthSize = 3;
inline constexpr int kIdSize = 2;
inline constexpr std::size_t kMaxLength = 0xFFFFFF;
inline constexpr std::size_t kMaxBodyLength = kMaxLength - kIdSize;

// Appends the frame of (id, message) to out; false when the body cannot be framed.
bool AppendFrame(int id, const google::protobuf::Message& message, std::vector<std::uint8_t>& out);
// Same for an already encoded body.
bool AppendFrame(int id, std::span<const std::uint8_t> body, std::vector<std::uint8_t>& out);

// Source holds at least the 4 header bytes.
PacketHeader ReadHeader(std::span<const std::uint8_t> source);

enum class DecodeStatus {
    Ok,
    UnknownId,  // the registry has no message type for the id
    BadBody,    // the protobuf decoder rejected the body
};

struct DecodeResult {
    DecodeStatus status = DecodeStatus::BadBody;
    int id = 0;
    std::unique_ptr<ProtoPacket> packet;
};

// Payload is what follows the header: 2 id bytes and the body. A payload shorter than the
// id yields the id of the bytes present (missing bytes count as 0). With an arena, the
// message lives on one of its pages, which the packet's message pointer holds.
DecodeResult DecodePayload(std::span<const std::uint8_t> payload, const MsgDef& registry,
                           ReceiveArena* arena = nullptr);

// The registry's text for an id it does not know.
std::string UnknownIdText(int id);

}  // namespace PacketCodec

// Arbitrary bytes as a received TCP stream, split the way the channel's receive loop does and
// decoded through the channel helper. Whatever decodes must frame again under its id and
// decode again to a message of the same size.

#include <google/protobuf/stubs/logging.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "framework/event/event_pool.h"
#include "game/network/msg_def.h"
#include "game/network/network_channel_helper.h"
#include "game/network/proto_packet.h"

namespace {

void CheckFramesAgain(NetworkChannelHelper& helper, const ProtoPacket& packet) {
    std::vector<std::uint8_t> frame;
    std::string customErrorData;
    if (!helper.Serialize(packet, frame)) {
        __builtin_trap();
    }
    const std::span<const std::uint8_t> bytes(frame);
    auto header = helper.DeserializePacketHeader(bytes.first(4), customErrorData);
    if (!header || static_cast<std::size_t>(header->PacketLength()) != frame.size() - 4) {
        __builtin_trap();
    }
    auto again = helper.DeserializePacket(*header, bytes.subspan(4), customErrorData);
    const auto* decoded = dynamic_cast<const ProtoPacket*>(again.get());
    if (decoded == nullptr || decoded->Id() != packet.Id() ||
        decoded->Msg()->ByteSizeLong() != packet.Msg()->ByteSizeLong()) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Unknown ids and invalid UTF-8 strings log a line each; at fuzzing speed that is noise.
    spdlog::set_level(spdlog::level::off);
    google::protobuf::SetLogHandler(nullptr);
    MsgDef::Instance().Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static framework::EventPool pool;
    static NetworkChannelHelper helper(pool);
    const auto headerLength = static_cast<std::size_t>(helper.PacketHeaderLength());
    std::span<const std::uint8_t> stream(data, size);
    std::string customErrorData;
    while (stream.size() >= headerLength) {
        auto header = helper.DeserializePacketHeader(stream.first(headerLength), customErrorData);
        if (!header) {
            __builtin_trap();
        }
        stream = stream.subspan(headerLength);
        const auto length = static_cast<std::size_t>(header->PacketLength());
        if (length > stream.size()) {
            break;  // the channel would wait for the rest of the frame
        }
        auto packet = helper.DeserializePacket(*header, stream.first(length), customErrorData);
        stream = stream.subspan(length);
        if (!packet) {
            if (customErrorData.empty()) {
                break;  // a body that does not decode stops the channel
            }
            continue;  // an unknown id skips the frame
        }
        CheckFramesAgain(helper, static_cast<const ProtoPacket&>(*packet));
        helper.OnMessage(*packet);
    }
    pool.Update();
    return 0;
}

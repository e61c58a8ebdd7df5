#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "framework/network/packet.h"

namespace framework {

class NetworkChannel;

// Everything particular to one wire protocol: the channel calls back into it to frame
// outgoing packets, decode incoming ones and send heartbeats.
class INetworkChannelHelper {
public:
    virtual ~INetworkChannelHelper() = default;

    virtual int PacketHeaderLength() const = 0;
    // Called once by the channel while it is being created.
    virtual void Initialize(NetworkChannel& channel) = 0;
    // Called by the channel when it is destroyed.
    virtual void Shutdown() = 0;
    virtual bool SendHeartBeat() = 0;
    // Appends the packet's frame to destination; false is treated as a send error.
    virtual bool Serialize(const Packet& packet, std::vector<std::uint8_t>& destination) = 0;

    // Receive thread. Source holds exactly PacketHeaderLength bytes. No header means the
    // stream is broken; non-empty customErrorData is reported as a custom error.
    virtual std::optional<PacketHeader> DeserializePacketHeader(
        std::span<const std::uint8_t> source, std::string& customErrorData) = 0;
    // Receive thread. Source holds exactly PacketLength bytes. Null with customErrorData
    // set skips the frame; null without it is a decode failure that stops the channel.
    virtual std::unique_ptr<Packet> DeserializePacket(const PacketHeader& header,
                                                      std::span<const std::uint8_t> source,
                                                      std::string& customErrorData) = 0;
};

}  // namespace framework

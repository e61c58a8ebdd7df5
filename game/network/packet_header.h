#pragma once

#include "framework/network/packet.h"

// A received frame header: the 24-bit length of what follows the header, and the flag byte,
// kept but not interpreted.
class PacketHeader final : public framework::IPacketHeader {
public:
    PacketHeader(int packetLength, int flag) : packetLength_(packetLength), Flag(flag) {}
    int PacketLength() const override { return packetLength_; }

private:
    int packetLength_;

public:
    int Flag;
};

#pragma once

#include "framework/event/game_event_args.h"

namespace framework {

// A unit the channel sends or hands to a handler; the helper decides what it carries.
class Packet : public GameEventArgs {};

// A decoded frame header, passed by value: how many bytes follow it, which is all the channel
// reads, and a flag byte the protocol may use.
class PacketHeader {
public:
    PacketHeader(int packetLength, int flag) : packetLength_(packetLength), Flag(flag) {}
    int PacketLength() const { return packetLength_; }

private:
    int packetLength_;

public:
    int Flag;
};

// Receives the decoded packets of one id, on the main thread, in arrival order.
class IPacketHandler {
public:
    virtual ~IPacketHandler() = default;
    virtual int Id() const = 0;
    virtual void Handle(void* sender, Packet& packet) = 0;
};

}  // namespace framework

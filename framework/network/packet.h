#pragma once

#include "framework/event/game_event_args.h"

namespace framework {

// A unit the channel sends or hands to a handler; the helper decides what it carries.
class Packet : public GameEventArgs {};

// What the channel needs of a decoded frame header: how many bytes follow it.
class IPacketHeader {
public:
    virtual ~IPacketHeader() = default;
    virtual int PacketLength() const = 0;
};

// Receives the decoded packets of one id, on the main thread, in arrival order.
class IPacketHandler {
public:
    virtual ~IPacketHandler() = default;
    virtual int Id() const = 0;
    virtual void Handle(void* sender, Packet& packet) = 0;
};

}  // namespace framework

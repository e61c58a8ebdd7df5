#pragma once

#include "framework/network/packet.h"

class NetworkChannelHelper;

// Registered with the channel for one message id; passes each packet to the helper, which
// raises it as an event.
class ProtoPacketHandler final : public framework::IPacketHandler {
public:
    explicit ProtoPacketHandler(NetworkChannelHelper& helper) : networkChannelHelper(helper) {}

    int Id() const override { return id; }
    void Handle(void* sender, framework::Packet& packet) override;

    int id = 0;

private:
    NetworkChannelHelper& networkChannelHelper;
};

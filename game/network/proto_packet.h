#pragma once

#include <google/protobuf/message.h>

#include <memory>
#include <string>

#include "framework/network/packet.h"

// A message id with one ptm message; made for every message sent or received.
class ProtoPacket final : public framework::Packet {
public:
    explicit ProtoPacket(int id) : msgId(id) {}
    ProtoPacket(int id, std::shared_ptr<google::protobuf::Message> message)
        : msgId(id), msg_(std::move(message)) {}

    int Id() const override { return msgId; }
    void Clear() override {}

    const std::shared_ptr<google::protobuf::Message>& Msg() const { return msg_; }
    void SetMsg(std::shared_ptr<google::protobuf::Message> message) { msg_ = std::move(message); }
    // For the last user of a packet that is dropped afterwards.
    std::shared_ptr<google::protobuf::Message> TakeMsg() { return std::move(msg_); }

    int msgId;
    // The received body, kept only for messages with map fields: a decoded map keeps neither
    // the order of its entries on the wire nor entries with a repeated key.
    std::string wireBody;

private:
    std::shared_ptr<google::protobuf::Message> msg_;
};

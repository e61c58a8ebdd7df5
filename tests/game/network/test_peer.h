#pragma once

#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <asio.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "game/network/packet_codec.h"

// The far end of a channel: a blocking loopback socket on a port the system picks, driven
// from the test thread.
class TestPeer {
public:
    using Bytes = std::vector<std::uint8_t>;

    TestPeer() : acceptor_(io_, asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {}

    std::uint16_t Port() const { return acceptor_.local_endpoint().port(); }
    void Accept() { socket_ = acceptor_.accept(); }

    void Write(const Bytes& bytes) { asio::write(socket_, asio::buffer(bytes)); }
    void Send(int id, const google::protobuf::Message& message) {
        Bytes frame;
        ASSERT_TRUE(PacketCodec::AppendFrame(id, message, frame));
        Write(frame);
    }
    // Reads one whole frame: header and payload.
    Bytes ReadFrame() {
        Bytes frame(PacketCodec::kHeaderLength);
        asio::read(socket_, asio::buffer(frame));
        const int length = PacketCodec::ReadHeader(frame).PacketLength();
        frame.resize(PacketCodec::kHeaderLength + length);
        asio::read(socket_, asio::buffer(frame.data() + PacketCodec::kHeaderLength, length));
        return frame;
    }
    void Close() { socket_.close(); }

    // A whole frame cut into its message id and body.
    struct Frame {
        int id = 0;
        std::string body;
    };
    static Frame Split(const Bytes& frame) {
        const std::size_t payload = PacketCodec::kHeaderLength;
        const int id = frame[payload] | (frame[payload + 1] << 8);
        return {id, std::string(frame.begin() + payload + PacketCodec::kIdSize, frame.end())};
    }

private:
    asio::io_context io_;
    asio::ip::tcp::acceptor acceptor_;
    asio::ip::tcp::socket socket_{io_};
};

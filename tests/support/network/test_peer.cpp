/*
 * Plays the remote end of a framed TCP connection with blocking calls. Construction already
 * listens, so a client can connect to Port() before Accept() takes it; reads and writes need that
 * accepted socket.
 */
#include "tests/support/network/test_peer.h"

#include <gtest/gtest.h>

#include <asio.hpp>

#include "game/network/packet_codec.h"

struct TestPeer::Sockets {
    // Declared first, since the acceptor and socket are built on it and must be destroyed before
    // it.
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor{io,
                                     asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0)};
    asio::ip::tcp::socket socket{io};
};

TestPeer::TestPeer() : sockets_(std::make_unique<Sockets>()) {}

TestPeer::~TestPeer() = default;

std::uint16_t TestPeer::Port() const {
    return sockets_->acceptor.local_endpoint().port();
}

void TestPeer::Accept() {
    sockets_->socket = sockets_->acceptor.accept();
}

void TestPeer::Write(const Bytes& bytes) {
    asio::write(sockets_->socket, asio::buffer(bytes));
}

void TestPeer::Send(int id, const google::protobuf::Message& message) {
    Bytes frame;
    ASSERT_TRUE(PacketCodec::AppendFrame(id, message, frame));
    Write(frame);
}

TestPeer::Bytes TestPeer::ReadFrame() {
    Bytes frame(PacketCodec::kHeaderLength);
    asio::read(sockets_->socket, asio::buffer(frame));
    const int length = PacketCodec::ReadHeader(frame).PacketLength();
    // The length excludes the header, whose bytes the resize keeps.
    frame.resize(PacketCodec::kHeaderLength + length);
    asio::read(sockets_->socket, asio::buffer(frame.data() + PacketCodec::kHeaderLength, length));
    return frame;
}

void TestPeer::Close() {
    sockets_->socket.close();
}

TestPeer::Frame TestPeer::Split(const Bytes& frame) {
    const std::size_t payload = PacketCodec::kHeaderLength;
    // Low byte first: 0x34 0x12 gives 0x1234. The frame must reach past both id bytes.
    const int id = frame[payload] | (frame[payload + 1] << 8);
    return {id, std::string(frame.begin() + payload + PacketCodec::kIdSize, frame.end())};
}

#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace google::protobuf {
class Message;
}

// The far end of a channel: a blocking loopback socket on a port the system picks, driven
// from the test thread. Its sockets live in the .cpp, so that the tests using it do not
// parse asio.
class TestPeer {
public:
    using Bytes = std::vector<std::uint8_t>;

    TestPeer();
    ~TestPeer();
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    std::uint16_t Port() const;
    void Accept();

    void Write(const Bytes& bytes);
    // Fails the running test when the message cannot be framed.
    void Send(int id, const google::protobuf::Message& message);
    // Reads one whole frame: header and payload; throws std::system_error when the connection
    // ends first.
    Bytes ReadFrame();
    void Close();

    // A whole frame cut into its message id and body.
    struct Frame {
        int id = 0;
        std::string body;
    };
    static Frame Split(const Bytes& frame);

private:
    struct Sockets;
    std::unique_ptr<Sockets> sockets_;
};

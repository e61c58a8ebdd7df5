#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The world's view of one client connection.
class IPlayerLink {
public:
    virtual ~IPlayerLink() = default;

    // Queues one whole frame for the client.
    virtual void SendFrame(std::span<const std::uint8_t> frame) = 0;
    // Ends the connection later, never inside the call: the world may be iterating its
    // players when it decides that one must go.
    virtual void Close(std::string_view reason) = 0;
};

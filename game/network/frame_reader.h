#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "game/network/packet_header.h"

// Splits a byte stream into frames, refusing any frame whose length field passes a cap
// before its bytes are buffered.
class FrameReader {
public:
    enum class Status {
        Frame,     // a whole frame is available
        NeedMore,  // the next frame is not complete yet
        TooLong,   // the next frame's length field is over the cap; the stream is unusable
    };

    explicit FrameReader(std::size_t maxPacketLength) : maxPacketLength_(maxPacketLength) {}

    void Append(std::span<const std::uint8_t> bytes);

    // On Frame, fills the frame's length field, flag byte and payload (id bytes and body);
    // the payload stays valid until the next Append.
    Status Next(int& packetLength, int& flag, std::span<const std::uint8_t>& payload);

    std::size_t Buffered() const { return buffer_.size() - start_; }

private:
    std::size_t maxPacketLength_;
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;
};

/*
 * Reassembles frames from a byte stream that may arrive cut at any point. Append adds bytes at the
 * back of one buffer and Next takes one frame per call from start_. NeedMore and TooLong leave
 * start_ and the output arguments untouched, so an incomplete frame is simply tried again after
 * more bytes arrive.
 */
#include "game/network/frame_reader.h"

#include "game/network/packet_codec.h"

void FrameReader::Append(std::span<const std::uint8_t> bytes) {
    // Consumed frames are dropped only here, so payloads handed out stay valid until now.
    if (start_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

FrameReader::Status FrameReader::Next(int& packetLength, int& flag,
                                      std::span<const std::uint8_t>& payload) {
    const std::span<const std::uint8_t> rest(buffer_.data() + start_, buffer_.size() - start_);
    if (rest.size() < static_cast<std::size_t>(PacketCodec::kHeaderLength)) {
        return Status::NeedMore;
    }
    const PacketHeader header = PacketCodec::ReadHeader(rest);
    const auto length = static_cast<std::size_t>(header.PacketLength());
    if (length > maxPacketLength_) {
        return Status::TooLong;
    }
    if (rest.size() < PacketCodec::kHeaderLength + length) {
        return Status::NeedMore;
    }
    packetLength = header.PacketLength();
    flag = header.Flag;
    payload = rest.subspan(PacketCodec::kHeaderLength, length);
    // Only the position moves: a length of 10 advances it by kHeaderLength + 10, onto the next
    // header.
    start_ += PacketCodec::kHeaderLength + length;
    return Status::Frame;
}

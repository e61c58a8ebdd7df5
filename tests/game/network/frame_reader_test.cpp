/*
 * Feeds byte streams to FrameReader and checks the frames, the closing status and what stays
 * buffered. A frame is a three-byte length, low byte first, then a flag byte, then that many
 * payload bytes. The tests follow the order the reader is used in: Append some bytes, then call
 * Next until it returns something other than Frame.
 */
#include "game/network/frame_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every frame the reader yields, after feeding the stream in chunks of the given size.
std::vector<Bytes> Split(const Bytes& stream, std::size_t chunk, std::size_t cap,
                         FrameReader::Status& last) {
    FrameReader reader(cap);
    std::vector<Bytes> frames;
    // Preset so that an empty stream, which never enters the loop, still reports a status.
    last = FrameReader::Status::NeedMore;
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
        const std::size_t n = std::min(chunk, stream.size() - at);
        reader.Append(std::span<const std::uint8_t>(stream.data() + at, n));
        int length = 0;
        int flag = 0;
        std::span<const std::uint8_t> payload;
        // One Append can complete several frames, so Next is drained before more bytes go in.
        while ((last = reader.Next(length, flag, payload)) == FrameReader::Status::Frame) {
            EXPECT_EQ(static_cast<std::size_t>(length), payload.size());
            // The span does not own its bytes, so the payload is copied out before the reader is
            // used again.
            frames.emplace_back(payload.begin(), payload.end());
        }
        if (last == FrameReader::Status::TooLong) {
            break;
        }
    }
    return frames;
}

const Bytes kTwoFrames{
    0x02, 0x00, 0x00, 0x07, 0x12, 0x27,              // HeartBeat, flag 7
    0x04, 0x00, 0x00, 0x00, 0x37, 0x27, 0xAA, 0xBB,  // id 10039 and two body bytes
    0x00, 0x00, 0x00, 0x00,                          // length 0: an empty payload
};

TEST(FrameReader, FramesComeOutWholeWhateverTheChunking) {
    // The stream has 18 bytes. Chunks of 1 and 3 cut the headers, 7 ends one byte into the second
    // frame, and the full size delivers three frames from a single Append.
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{3}, std::size_t{7}, kTwoFrames.size()}) {
        FrameReader::Status last{};
        const std::vector<Bytes> frames = Split(kTwoFrames, chunk, 64, last);
        ASSERT_EQ(frames.size(), 3u) << "chunk " << chunk;
        EXPECT_EQ(frames[0], (Bytes{0x12, 0x27}));
        EXPECT_EQ(frames[1], (Bytes{0x37, 0x27, 0xAA, 0xBB}));
        EXPECT_TRUE(frames[2].empty());
        EXPECT_EQ(last, FrameReader::Status::NeedMore);
    }
}

TEST(FrameReader, AnOversizedLengthIsRefusedFromTheHeaderAlone) {
    const Bytes header{0x01, 0x00, 0x01, 0x00};  // length 65537, no body sent yet
    FrameReader::Status last{};
    // The cap is inclusive: 65537 is refused with only four bytes received, while 65536 below is
    // accepted and waits.
    EXPECT_TRUE(Split(header, header.size(), 65536, last).empty());
    EXPECT_EQ(last, FrameReader::Status::TooLong);
    const Bytes atCap{0x00, 0x00, 0x01, 0x00};  // exactly 65536: waits for its bytes
    EXPECT_TRUE(Split(atCap, atCap.size(), 65536, last).empty());
    EXPECT_EQ(last, FrameReader::Status::NeedMore);
}

TEST(FrameReader, KeepsOnlyTheUnfinishedFrameBuffered) {
    FrameReader reader(64);
    reader.Append(kTwoFrames);
    int length = 0;
    int flag = 0;
    std::span<const std::uint8_t> payload;
    ASSERT_EQ(reader.Next(length, flag, payload), FrameReader::Status::Frame);
    EXPECT_EQ(flag, 7);
    // Empty on purpose: the condition takes the two remaining frames.
    while (reader.Next(length, flag, payload) == FrameReader::Status::Frame) {
    }
    const Bytes partial{0x05, 0x00};
    reader.Append(partial);
    // Only the two new bytes count, half a header; the 18 bytes already consumed are no longer
    // included.
    EXPECT_EQ(reader.Buffered(), partial.size());
}

}  // namespace

#pragma once

#include <google/protobuf/message.h>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/network/frame_reader.h"
#include "game/network/proto_packet.h"

class MsgDef;

// What blastgrid-wire does: frames and messages to and from hex and JSON (protobuf's JSON
// mapping), for reading captured traffic and for crafting frames by hand.
namespace WireInspector {

// Lowercase, no separators.
std::string ToHex(std::span<const std::uint8_t> bytes);

// Hex text to bytes in pieces, so that a long capture can be streamed. White space is
// skipped anywhere, also between the two digits of a byte.
class HexReader {
public:
    // Appends the bytes that text completes; false, with error set, on any other character.
    bool Feed(std::string_view text, std::vector<std::uint8_t>& out, std::string& error);
    // False when the digits fed so far do not pair up.
    bool Finish(std::string& error) const;

private:
    int highNibble_ = -1;
    std::size_t position_ = 0;  // characters fed so far, to point at a bad one
};

// Hex text as a whole, white space skipped; false, with error set, on a bad character or an
// odd number of digits.
bool FromHex(std::string_view text, std::vector<std::uint8_t>& out, std::string& error);

// The frame of message ptm.name under its ECmd id. json is in protobuf's JSON mapping; empty
// gives the message with no field set. Map entries are written in key order, so the same
// input always gives the same bytes.
bool EncodeFrame(std::string_view name, std::string_view json, std::vector<std::uint8_t>& frame,
                 std::string& error);

// Splits a byte stream into frames as its bytes arrive and decodes each through the
// registry. It holds at most one incomplete frame, capped like the client's channel, and grows
// only with bytes that really arrived: a length field alone reserves nothing.
class FrameDecoder {
public:
    enum class Status {
        NeedMore,
        Ok,
        UnknownId,
        BadBody,
        TooLong,  // the length field is over the cap; nothing after it can be framed
    };
    struct Frame {
        Status status = Status::NeedMore;
        std::size_t offset = 0;  // of the frame's first byte in the whole stream
        int length = 0;          // the header's length field
        int flag = 0;
        int id = 0;
        std::unique_ptr<ProtoPacket> packet;  // set when Ok
    };

    explicit FrameDecoder(const MsgDef& registry);

    void Append(std::span<const std::uint8_t> bytes);
    // Takes the next complete frame off the stream; NeedMore while none is complete.
    Frame Next();
    // Bytes of a frame not yet complete; left at the end of the input, they mean a cut stream.
    std::size_t PendingBytes() const { return reader_.Buffered(); }
    std::size_t PendingOffset() const { return offset_; }

private:
    const MsgDef& registry_;
    FrameReader reader_;
    std::size_t offset_ = 0;  // stream offset of the next frame
};

// One line of the decode output: {"id":…,"name":…,"flag":…,"message":{…}}, the message with
// the schema's field names.
bool FrameJson(int id, int flag, const google::protobuf::Message& message, std::string& line,
               std::string& error);

// The decode command over hex text of concatenated frames: one JSON line per frame on out.
// An unknown id is reported on err and its frame skipped. Bad hex, a body that does not
// decode and a stream that ends inside a frame stop it with a line on err and false.
bool DecodeHex(std::istream& hex, const MsgDef& registry, std::ostream& out, std::ostream& err);
bool DecodeHex(std::string_view hex, const MsgDef& registry, std::ostream& out, std::ostream& err);

}  // namespace WireInspector

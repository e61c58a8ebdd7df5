/*
 * Converts between hex text, frame bytes and JSON. EncodeFrame builds one frame from a message
 * name and JSON; DecodeHex goes the other way, reading text in chunks that pass through HexReader
 * to bytes, through FrameDecoder to packets and through FrameJson to output lines. Chunks may end
 * anywhere, so HexReader carries a half-read byte and FrameDecoder an incomplete frame from one
 * chunk to the next. For that reason both need a check at the end of the input, after the last
 * chunk.
 */
#include "game/network/wire_inspector.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/util/json_util.h>

#include <array>
#include <istream>
#include <ostream>
#include <sstream>

#include <fmt/format.h>

#include "framework/network/network_channel.h"
#include "game/network/msg_def.h"
#include "game/network/packet_codec.h"
#include "ptm/cmd.pb.h"

namespace WireInspector {

namespace {

// Counted in hex characters, so one chunk yields at most 32 KiB of frame bytes.
constexpr std::size_t kReadChunk = 64 * 1024;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Independent of the locale and defined for negative char values, which std::isspace is not.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Keeps error lines readable for control and non-ASCII characters: 'g' is shown as itself in
// quotes, a tab as byte 0x09. The cast keeps bytes from 0x80 up from being taken as negative.
std::string Printable(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x7F ? fmt::format("'{}'", c)
                                       : fmt::format("byte 0x{:02x}", byte);
}

std::string TypeName(const MsgDef& registry, int id) {
    const google::protobuf::Descriptor* type = registry.GetMsgType(id);
    return type ? type->name() : "?";
}

// Feeds decoded bytes through a FrameDecoder and prints what comes out.
class DecodeSession {
public:
    DecodeSession(const MsgDef& registry, std::ostream& out, std::ostream& err)
        : registry_(registry), decoder_(registry), out_(out), err_(err) {}

    // One chunk can complete several frames, so this loops until the decoder asks for more. True
    // means that the next chunk may follow; after false the session has reported its error and the
    // caller stops.
    bool Feed(std::span<const std::uint8_t> bytes) {
        decoder_.Append(bytes);
        while (true) {
            FrameDecoder::Frame frame = decoder_.Next();
            switch (frame.status) {
                case FrameDecoder::Status::NeedMore:
                    return true;
                case FrameDecoder::Status::UnknownId:
                    // Next has already moved past this frame by its length, so the following one
                    // still starts at the right byte.
                    err_ << PacketCodec::UnknownIdText(frame.id) << '\n';
                    break;
                case FrameDecoder::Status::TooLong:
                    err_ << fmt::format("frame at byte {}: its length is over the limit of {}\n",
                                        frame.offset,
                                        framework::NetworkChannel::kDefaultMaxPacketLength);
                    return false;
                case FrameDecoder::Status::BadBody:
                    err_ << fmt::format(
                        "frame at byte {}: the body of message {} does not decode as ptm.{}\n",
                        frame.offset, frame.id, TypeName(registry_, frame.id));
                    return false;
                case FrameDecoder::Status::Ok: {
                    std::string line;
                    std::string error;
                    if (!FrameJson(frame.id, frame.flag, *frame.packet->Msg(), line, error)) {
                        err_ << fmt::format("frame at byte {}: {}\n", frame.offset, error);
                        return false;
                    }
                    out_ << line << '\n';
                    break;
                }
            }
        }
    }

    // Call once, after the last Feed has returned true. Three bytes left over are reported as
    // ending inside the header; from four on, the header is complete and the cut lies in the
    // frame.
    bool Finish() {
        const std::size_t present = decoder_.PendingBytes();
        if (present == 0) {
            return true;
        }
        err_ << fmt::format("truncated stream: the input ends {} bytes into {} at byte {}\n",
                            present,
                            present < static_cast<std::size_t>(PacketCodec::kHeaderLength)
                                ? "the header of the frame"
                                : "the frame",
                            decoder_.PendingOffset());
        return false;
    }

private:
    const MsgDef& registry_;
    FrameDecoder decoder_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace

std::string ToHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        // High digit first, the order in which HexReader pairs them: 0x2E becomes "2e".
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0F]);
    }
    return hex;
}

// The pending digit survives between calls: "2" at the end of one piece and "e" at the start of
// the next give 0x2E. On a bad character the bytes completed before it stay in out, which lets
// DecodeHex still decode them.
bool HexReader::Feed(std::string_view text, std::vector<std::uint8_t>& out, std::string& error) {
    for (char c : text) {
        // Counts from zero across all pieces, white space included, so an error points into the
        // whole text and not into the current piece.
        const std::size_t position = position_++;
        if (IsSpace(c)) {
            continue;
        }
        const int digit = HexDigit(c);
        if (digit < 0) {
            error = fmt::format("bad hex: {} at character {}", Printable(c), position);
            return false;
        }
        // A negative value means that no digit is waiting; zero cannot serve, being a valid digit.
        if (highNibble_ < 0) {
            highNibble_ = digit;
        } else {
            out.push_back(static_cast<std::uint8_t>(highNibble_ << 4 | digit));
            highNibble_ = -1;
        }
    }
    return true;
}

bool HexReader::Finish(std::string& error) const {
    if (highNibble_ >= 0) {
        error = "bad hex: odd number of digits";
        return false;
    }
    return true;
}

// On failure, out may already hold the bytes decoded before the error.
bool FromHex(std::string_view text, std::vector<std::uint8_t>& out, std::string& error) {
    HexReader reader;
    return reader.Feed(text, out, error) && reader.Finish(error);
}

bool EncodeFrame(std::string_view name, std::string_view json, std::vector<std::uint8_t>& frame,
                 std::string& error) {
    const google::protobuf::Descriptor* type = MsgDef::GetMsgType(name);
    if (type == nullptr) {
        error = fmt::format("no message named {} in package ptm", name);
        return false;
    }
    // The id is found by name: message Foo needs an enum value Cmd_Foo. A type without one can
    // exist in the package but cannot be framed by itself.
    const google::protobuf::EnumValueDescriptor* command =
        ptm::ECmd_descriptor()->FindValueByName(fmt::format("Cmd_{}", name));
    if (command == nullptr) {
        error = fmt::format("{} has no command id", type->full_name());
        return false;
    }
    std::unique_ptr<google::protobuf::Message> message(MsgDef::NewMessage(type));
    // Empty text is not valid JSON and would be rejected by the parser, so it is handled as the
    // message with no field set.
    if (!json.empty()) {
        const google::protobuf::util::Status status = google::protobuf::util::JsonStringToMessage(
            google::protobuf::StringPiece(json.data(), json.size()), message.get());
        if (!status.ok()) {
            error = fmt::format("bad JSON for {}: {}", type->full_name(),
                                std::string_view(status.message().data(), status.message().size()));
            return false;
        }
    }
    // AppendFrame would refuse the size too, but without an error text. The call also caches the
    // sizes that SerializeWithCachedSizes uses below, so the message must stay unchanged until
    // then.
    const std::size_t size = message->ByteSizeLong();
    if (size > PacketCodec::kMaxBodyLength) {
        error = fmt::format("{} is {} bytes, more than a frame can carry ({})", type->full_name(),
                            size, PacketCodec::kMaxBodyLength);
        return false;
    }
    std::string body;
    {
        // The coded stream buffers its output and settles the string's final length when
        // destroyed. The scope ends both streams before body is read.
        google::protobuf::io::StringOutputStream stream(&body);
        google::protobuf::io::CodedOutputStream coded(&stream);
        coded.SetSerializationDeterministic(true);
        message->SerializeWithCachedSizes(&coded);
    }
    return PacketCodec::AppendFrame(
        command->number(),
        std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()), frame);
}

FrameDecoder::FrameDecoder(const MsgDef& registry)
    : registry_(registry), reader_(framework::NetworkChannel::kDefaultMaxPacketLength) {}

void FrameDecoder::Append(std::span<const std::uint8_t> bytes) {
    reader_.Append(bytes);
}

FrameDecoder::Frame FrameDecoder::Next() {
    Frame frame;
    // Taken before offset_ advances, so error lines name the frame's first byte.
    frame.offset = offset_;
    std::span<const std::uint8_t> payload;
    switch (reader_.Next(frame.length, frame.flag, payload)) {
        case FrameReader::Status::NeedMore:
            // The status is still its default, NeedMore, and offset_ stays at the start of the
            // incomplete frame.
            return frame;
        case FrameReader::Status::TooLong:
            frame.status = Status::TooLong;
            return frame;
        case FrameReader::Status::Frame:
            break;
    }
    // The length field leaves out the header: a frame at byte 0 with length 302 puts the next at
    // 306. Advancing before the decode keeps the offset right for unknown and undecodable frames
    // too.
    offset_ += PacketCodec::kHeaderLength + static_cast<std::size_t>(frame.length);
    // No arena is passed, so each message is a heap object of its own and a Frame can be kept
    // after further calls.
    PacketCodec::DecodeResult result = PacketCodec::DecodePayload(payload, registry_);
    frame.id = result.id;
    switch (result.status) {
        case PacketCodec::DecodeStatus::Ok:
            frame.status = Status::Ok;
            frame.packet = std::move(result.packet);
            break;
        case PacketCodec::DecodeStatus::UnknownId:
            frame.status = Status::UnknownId;
            break;
        case PacketCodec::DecodeStatus::BadBody:
            frame.status = Status::BadBody;
            break;
    }
    return frame;
}

// The name and the message's JSON go in unescaped: the first is a protobuf identifier, the second
// is already JSON, printed without added white space so that it stays on one line. With id 7, flag
// 0 and an empty message Foo, the line is {"id":7,"name":"Foo","flag":0,"message":{}}. On failure
// line is left alone.
bool FrameJson(int id, int flag, const google::protobuf::Message& message, std::string& line,
               std::string& error) {
    google::protobuf::util::JsonPrintOptions options;
    options.preserve_proto_field_names = true;
    std::string json;
    const google::protobuf::util::Status status =
        google::protobuf::util::MessageToJsonString(message, &json, options);
    if (!status.ok()) {
        error = fmt::format("{} has no JSON form: {}", message.GetTypeName(),
                            std::string_view(status.message().data(), status.message().size()));
        return false;
    }
    line = fmt::format(R"({{"id":{},"name":"{}","flag":{},"message":{}}})", id,
                       message.GetDescriptor()->name(), flag, json);
    return true;
}

bool DecodeHex(std::istream& hex, const MsgDef& registry, std::ostream& out, std::ostream& err) {
    DecodeSession session(registry, out, err);
    HexReader reader;
    std::string error;
    std::array<char, kReadChunk> chunk;
    std::vector<std::uint8_t> bytes;
    // A short read at the end of the input sets the fail state, but its characters are still
    // handled in this pass, since gcount tells how many arrived.
    while (hex) {
        hex.read(chunk.data(), chunk.size());
        bytes.clear();
        // Frames completed before a bad character are still printed, as a capture reads.
        const bool hexOk = reader.Feed(
            std::string_view(chunk.data(), static_cast<std::size_t>(hex.gcount())), bytes, error);
        // Comes before the hex check because these bytes precede the bad character: a frame error
        // among them is the earlier one and is the one reported.
        if (!session.Feed(bytes)) {
            return false;
        }
        if (!hexOk) {
            err << error << '\n';
            return false;
        }
    }
    // Tells an I/O failure from a normal end of input, which would otherwise be reported as a
    // truncated stream or pass as complete.
    if (hex.bad()) {
        err << "reading the input failed\n";
        return false;
    }
    // An unpaired digit never reached the session, so it has to be reported before the session
    // judges whether its last frame is whole.
    if (!reader.Finish(error)) {
        err << error << '\n';
        return false;
    }
    return session.Finish();
}

bool DecodeHex(std::string_view hex, const MsgDef& registry, std::ostream& out, std::ostream& err) {
    std::istringstream stream{std::string(hex)};
    return DecodeHex(stream, registry, out, err);
}

}  // namespace WireInspector

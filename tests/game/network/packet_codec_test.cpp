/*
 * Checks how messages become frames and how frames become messages again. A frame is three
 * little-endian length bytes, a flag byte, a two-byte little-endian id and the protobuf body; the
 * length counts id and body but not the four bytes before them. FrameOf builds frames through
 * AppendFrame, and the decoding tests hand DecodePayload what follows those four bytes, together
 * with a registry that must be initialised first. The arena tests decode one payload twice, on the
 * heap and on an arena, and require equal results.
 */
#include "game/network/packet_codec.h"

#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/network/msg_def.h"
#include "game/network/network_channel_helper.h"
#include "game/network/receive_arena.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"

#include "tests/support/case_table.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// ASSERT_TRUE cannot be used here, because it returns nothing while this function returns a value;
// a refused message therefore fails the test but still yields a frame.
Bytes FrameOf(int id, const google::protobuf::Message& message) {
    Bytes frame;
    EXPECT_TRUE(PacketCodec::AppendFrame(id, message, frame));
    return frame;
}

// The length is 2 because an empty body leaves just the id, and 0x12, 0x27 is 10002 (0x2712), low
// byte first.
TEST(PacketCodec, HeartBeatIsSixKnownBytes) {
    EXPECT_EQ(FrameOf(ptm::Cmd_HeartBeat, ptm::HeartBeat()),
              (Bytes{0x02, 0x00, 0x00, 0x00, 0x12, 0x27}));
}

struct LengthCase {
    const char* label;
    std::size_t bodySize;
    std::uint8_t length0, length1, length2;
};

class FrameLength : public ::testing::TestWithParam<LengthCase> {};

// The length field counts the id and the body, little-endian over three bytes.
TEST_P(FrameLength, CountsIdAndBody) {
    const LengthCase& c = GetParam();
    const Bytes body(c.bodySize, 0xAB);
    Bytes frame;
    ASSERT_TRUE(PacketCodec::AppendFrame(ptm::Cmd_RPCMsg, body, frame));
    ASSERT_EQ(frame.size(), 6 + c.bodySize);
    EXPECT_EQ(frame[0], c.length0);
    EXPECT_EQ(frame[1], c.length1);
    EXPECT_EQ(frame[2], c.length2);
    EXPECT_EQ(frame[3], 0) << "the client writes flag 0";
    EXPECT_EQ(PacketCodec::ReadHeader(frame).PacketLength(), static_cast<int>(c.bodySize + 2));
}

// The sizes sit on the carries between length bytes: 254 + 2 is 256, which gives 00 01 00; 65533 +
// 2 is 65535, the last value two bytes hold; 65534 + 2 is 65536, which gives 00 00 01.
INSTANTIATE_TEST_SUITE_P(Sizes, FrameLength,
                         ::testing::Values(LengthCase{"empty", 0, 0x02, 0x00, 0x00},
                                           LengthCase{"one byte", 1, 0x03, 0x00, 0x00},
                                           LengthCase{"second byte", 254, 0x00, 0x01, 0x00},
                                           LengthCase{"just below the third byte", 65533, 0xFF,
                                                      0xFF, 0x00},
                                           LengthCase{"third byte", 65534, 0x00, 0x00, 0x01}),
                         [](const auto& info) {
                             // GoogleTest accepts just letters, digits and underscores in a
                             // parameter name, so "one byte" becomes "one_byte".
                             std::string name = info.param.label;
                             for (char& ch : name) {
                                 if (ch == ' ')
                                     ch = '_';
                             }
                             return name;
                         });

TEST(PacketCodec, RejectsABodyTheLengthFieldCannotHold) {
    const Bytes body(PacketCodec::kMaxBodyLength + 1, 0);
    Bytes frame;
    EXPECT_FALSE(PacketCodec::AppendFrame(ptm::Cmd_RPCMsg, body, frame));
    // A refusal adds nothing to the output, so a caller's buffer holds no partial frame.
    EXPECT_TRUE(frame.empty());
}

TEST(PacketCodec, MessageFrameMatchesStandardSerialization) {
    ptm::ClientVertifyReq request;
    request.set_uid(1234567890123ull);
    request.set_token("tok");
    const Bytes frame = FrameOf(ptm::Cmd_ClientVertifyReq, request);
    std::string body;
    ASSERT_TRUE(request.SerializeToString(&body));
    ASSERT_EQ(frame.size(), 6 + body.size());
    EXPECT_EQ(std::string(frame.begin() + 6, frame.end()), body);
    // The shift binds tighter than the or, so this is the low byte plus 256 times the high byte.
    EXPECT_EQ(frame[4] | frame[5] << 8, ptm::Cmd_ClientVertifyReq);
    // Source 0 is not written: the body holds fields 2 and 3 only.
    EXPECT_EQ(body[0], (2 << 3) | 0);
}

class Decoding : public ::testing::Test {
protected:
    void SetUp() override { registry.Init(); }

    // Skips the length and flag bytes, so that the payload begins with the id. The frame must hold
    // at least four bytes, since a subspan starting past the end is undefined.
    PacketCodec::DecodeResult Decode(const Bytes& frame) {
        return PacketCodec::DecodePayload(std::span(frame).subspan(4), registry);
    }

    MsgDef registry;
};

TEST_F(Decoding, RoundTripsAMessage) {
    ptm::MoveUpdate update;
    update.set_entityid(42);
    update.mutable_pos()->set_x(1.5f);
    update.set_stoped(true);
    Bytes frame = FrameOf(ptm::Cmd_MoveUpdate, update);
    frame[3] = 0xC3;  // the flag byte carries nothing the decoder looks at

    const auto result = Decode(frame);
    ASSERT_EQ(result.status, PacketCodec::DecodeStatus::Ok);
    ASSERT_NE(result.packet, nullptr);
    EXPECT_EQ(result.packet->Id(), ptm::Cmd_MoveUpdate);
    const auto& decoded = static_cast<const ptm::MoveUpdate&>(*result.packet->Msg());
    EXPECT_EQ(decoded.entityid(), 42u);
    EXPECT_FLOAT_EQ(decoded.pos().x(), 1.5f);
    EXPECT_TRUE(decoded.stoped());
    EXPECT_EQ(PacketCodec::ReadHeader(frame).Flag, 0xC3);
}

// A payload may be shorter than an id: an empty one reads as id 0 and a lone 0x12 as id 0x12. The
// bytes 0x70, 0x27 read as 0x2770, which is 10096, and the byte after them is body.
struct UnknownCase {
    const char* label;
    Bytes payload;
    int id;
};

using UnknownId = CaseTable<Decoding, UnknownCase>;

TEST_P(UnknownId, IsReportedWithTheRegistryText) {
    const auto result = PacketCodec::DecodePayload(GetParam().payload, registry);
    EXPECT_EQ(result.status, PacketCodec::DecodeStatus::UnknownId);
    EXPECT_EQ(result.id, GetParam().id);
    EXPECT_EQ(PacketCodec::UnknownIdText(result.id),
              "dont exist cmd " + std::to_string(GetParam().id));
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, UnknownId,
    ::testing::Values(UnknownCase{"length 0", {}, 0}, UnknownCase{"length 1", {0x12}, 0x12},
                      UnknownCase{"past the last command", {0x70, 0x27, 0x01}, 10096},
                      UnknownCase{"cmd none", {0x00, 0x00}, 0}));

// The id has to be a registered one, or the status would be UnknownId.
TEST_F(Decoding, CorruptBodyIsABadBody) {
    // Field 1 of MoveUpdate as a length-delimited field claiming more bytes than exist.
    const Bytes payload{0x38, 0x27, 0x0A, 0x7F, 0x01};
    EXPECT_EQ(PacketCodec::DecodePayload(payload, registry).status,
              PacketCodec::DecodeStatus::BadBody);
}

TEST_F(Decoding, UnknownFieldsDecode) {
    // Field 15 (varint) is not in ClientVertifySucceedRet.
    const Bytes payload{0x11, 0x27, 0x78, 0x05, 0x08, 0x07};
    const auto result = PacketCodec::DecodePayload(payload, registry);
    ASSERT_EQ(result.status, PacketCodec::DecodeStatus::Ok);
    // The unknown field comes first in the body, so reading 7 here shows that parsing goes on past
    // it to field 1.
    EXPECT_EQ(static_cast<const ptm::ClientVertifySucceedRet&>(*result.packet->Msg()).source(), 7u);
}

struct ArenaCase {
    const char* what;
    Bytes payload;
    // True where the packet must also keep its body bytes as received, in wireBody; otherwise that
    // string must be empty.
    bool keepsWire = false;
};

void PrintTo(const ArenaCase& c, std::ostream* os) {
    *os << c.what;
}

Bytes PayloadOf(int id, const google::protobuf::Message& message) {
    const Bytes frame = FrameOf(id, message);
    return Bytes(frame.begin() + 4, frame.end());
}

// The value under key 3 starts with a zero byte, so it is built with its length, 6; from the bare
// literal the string would come out empty.
ptm::EntityAOIS TwoRecords() {
    ptm::EntityAOIS aois;
    aois.set_num(2);
    (*aois.mutable_data())[7] = "\x01record seven";
    (*aois.mutable_data())[3] = std::string("\x00three", 6);
    return aois;
}

// Decoding is already a Test, so the parameter comes from WithParamInterface; TestWithParam would
// add a second Test base.
class ArenaDecoding : public Decoding, public ::testing::WithParamInterface<ArenaCase> {};

// The arena changes where a message lives, nothing of what is decoded.
TEST_P(ArenaDecoding, GivesWhatTheHeapDecodeGives) {
    ReceiveArena arena;
    const auto onHeap = PacketCodec::DecodePayload(GetParam().payload, registry);
    const auto onArena = PacketCodec::DecodePayload(GetParam().payload, registry, &arena);
    EXPECT_EQ(onArena.status, onHeap.status);
    EXPECT_EQ(onArena.id, onHeap.id);
    ASSERT_EQ(onArena.packet != nullptr, onHeap.packet != nullptr);
    if (onHeap.packet) {
        // A message on the heap returns null here, so this proves that the arena was really used.
        EXPECT_NE(onArena.packet->Msg()->GetArena(), nullptr);
        // Compared field by field: a map's serialized order is its table's, not the wire's.
        EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*onArena.packet->Msg(),
                                                                       *onHeap.packet->Msg()));
        EXPECT_EQ(onArena.packet->wireBody, onHeap.packet->wireBody);
        const std::string body(GetParam().payload.begin() + 2, GetParam().payload.end());
        EXPECT_EQ(onArena.packet->wireBody, GetParam().keepsWire ? body : std::string());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Payloads, ArenaDecoding,
    ::testing::Values(ArenaCase{"a movement",
                                [] {
                                    ptm::MoveUpdate update;
                                    update.set_entityid(42);
                                    update.mutable_pos()->set_x(1.5f);
                                    update.mutable_velocity()->set_z(-0.5f);
                                    return PayloadOf(ptm::Cmd_MoveUpdate, update);
                                }()},
                      ArenaCase{"a map kept as received",
                                PayloadOf(ptm::Cmd_EntityAOIS, TwoRecords()), true},
                      ArenaCase{"a corrupt body", {0x38, 0x27, 0x0A, 0x7F, 0x01}},
                      ArenaCase{"an unknown id", {0x70, 0x27, 0x01}}));

}  // namespace

/*
 * Checks the two directions of the wire tool: a message name with JSON becomes a frame, and hex
 * text becomes one JSON line per decoded frame. The expected frames are assembled here, by Frame
 * and the helpers over it, and not by the encoder under test. Decoding is tested in layers: hex
 * digits to bytes, bytes to frames as they arrive, and a whole stream to output and error text.
 * DecodeText runs the last layer with a freshly initialised registry, while DecodeWith takes one
 * the test prepared.
 */
#include "game/network/wire_inspector.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/json_text.h"
#include "game/network/msg_def.h"
#include "ptm/baseMsg.pb.h"
#include "ptm/cmd.pb.h"
#include "ptm/common.pb.h"
#include "ptm/game.pb.h"
#include "ptm/lobby.pb.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Written out by hand from the frame layout, so that the encoder is not checked against itself.
Bytes Frame(int id, const std::string& body) {
    // The length covers the two id bytes as well as the body, so an empty body gives 2.
    const std::size_t length = body.size() + 2;
    // The vector starts zeroed, which is what sets the flag, frame[3]; nothing below writes it.
    Bytes frame(4 + length);
    frame[0] = static_cast<std::uint8_t>(length);
    frame[1] = static_cast<std::uint8_t>(length >> 8);
    // Each cast keeps the low eight bits. A body of 70000 bytes has length 70002, or 0x011172, and
    // is written as 72 11 01.
    frame[2] = static_cast<std::uint8_t>(length >> 16);
    frame[4] = static_cast<std::uint8_t>(id);
    frame[5] = static_cast<std::uint8_t>(id >> 8);
    std::copy(body.begin(), body.end(), frame.begin() + 6);
    return frame;
}

// Fit for messages whose bytes have just one order; a map with several entries needs
// DeterministicFrame.
Bytes StandardFrame(int id, const google::protobuf::Message& message) {
    return Frame(id, message.SerializeAsString());
}

// A map with several entries has no one standard order; the deterministic order sorts keys.
Bytes DeterministicFrame(int id, const google::protobuf::Message& message) {
    std::string body;
    {
        // The inner scope matters: the coded stream writes through a buffer and gives back the
        // unused part when it is destroyed. Read before that, body could have the wrong size.
        google::protobuf::io::StringOutputStream stream(&body);
        google::protobuf::io::CodedOutputStream coded(&stream);
        coded.SetSerializationDeterministic(true);
        EXPECT_TRUE(message.SerializeToCodedStream(&coded));
    }
    return Frame(id, body);
}

// A failed encoding is reported with the message name and the error text, and the test then goes
// on with whatever the frame holds.
Bytes Encode(const std::string& name, const std::string& json) {
    Bytes frame;
    std::string error;
    EXPECT_TRUE(WireInspector::EncodeFrame(name, json, frame, error)) << name << ": " << error;
    return frame;
}

// The expected bytes are a function, so that the message is built when its test runs and not while
// the cases are being registered.
struct EncodeCase {
    const char* name;
    const char* json;
    std::function<Bytes()> expected;
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.name << ' ' << c.json;
}

class WireEncode : public testing::TestWithParam<EncodeCase> {};

TEST_P(WireEncode, MatchesTheStandardSerialization) {
    const EncodeCase& c = GetParam();
    // Both sides are compared as hex, so that a mismatch prints as text that can be held against
    // the frame layout.
    EXPECT_EQ(WireInspector::ToHex(Encode(c.name, c.json)), WireInspector::ToHex(c.expected()));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, WireEncode,
    testing::Values(
        EncodeCase{"HeartBeat", "", [] { return Frame(10002, ""); }},
        EncodeCase{"HeartBeat", "{}", [] { return Frame(10002, ""); }},
        EncodeCase{"ClientVertifyReq", R"({"Source":0,"UID":"123456789012","Token":"t0k"})",
                   [] {
                       // The JSON names Source with its default, 0, while this message leaves it
                       // unset; the two must give the same bytes, so a default value is not
                       // written.
                       ptm::ClientVertifyReq m;
                       m.set_uid(123456789012);
                       m.set_token("t0k");
                       return StandardFrame(ptm::Cmd_ClientVertifyReq, m);
                   }},
        EncodeCase{"MoveUpdate",
                   R"({"entityID":"7","pos":{"x":1.5,"y":0,"z":-2.25},"rota":{"y":90},
                       "stoped":true,"timestamp":12.5,"velocity":{"x":-0.5}})",
                   [] {
                       // The zero y inside pos is left out here for the same reason: given in the
                       // JSON or not, it adds no bytes.
                       ptm::MoveUpdate m;
                       m.set_entityid(7);
                       m.mutable_pos()->set_x(1.5f);
                       m.mutable_pos()->set_z(-2.25f);
                       m.mutable_rota()->set_y(90.0f);
                       m.set_stoped(true);
                       m.set_timestamp(12.5f);
                       m.mutable_velocity()->set_x(-0.5f);
                       return StandardFrame(ptm::Cmd_MoveUpdate, m);
                   }},
        EncodeCase{"DelMail", R"({"mailid":["1","300","18446744073709551615"]})",
                   [] {
                       // The last id is the largest unsigned 64-bit value. JSON carries such
                       // numbers as strings, because a reader that keeps numbers as doubles would
                       // round it.
                       ptm::DelMail m;
                       m.add_mailid(1);
                       m.add_mailid(300);
                       m.add_mailid(18446744073709551615ull);
                       return StandardFrame(ptm::Cmd_DelMail, m);
                   }},
        EncodeCase{"RankBoardResp",
                   R"({"Items":[{"Index":1,"PlayerName":"甲","Score":30},{"Index":2}]})",
                   [] {
                       ptm::RankBoardResp m;
                       ptm::BoardItem* first = m.add_items();
                       first->set_index(1);
                       first->set_playername("甲");
                       first->set_score(30);
                       m.add_items()->set_index(2);
                       return StandardFrame(ptm::Cmd_RankBoardResp, m);
                   }},
        EncodeCase{"ReportCellLoad", R"({"srvID":"9","cellload":{"5":7}})",
                   [] {
                       // One map entry can be written in just one order, so the standard
                       // serialization is enough.
                       ptm::ReportCellLoad m;
                       m.set_srvid(9);
                       (*m.mutable_cellload())[5] = 7;
                       return StandardFrame(ptm::Cmd_ReportCellLoad, m);
                   }},
        EncodeCase{"EntityAOIS", R"({"Num":3,"data":{"30":"AQI=","-4":"AA==","2":""}})",
                   [] {
                       // The JSON lists the keys as 30, -4, 2, and the encoder must write them
                       // sorted as -4, 2, 30. The values are base64: "AQI=" is the bytes 01 02,
                       // "AA==" is a single zero byte, and the empty string stays an entry with an
                       // empty value.
                       ptm::EntityAOIS m;
                       m.set_num(3);
                       (*m.mutable_data())[30] = "\x01\x02";
                       (*m.mutable_data())[-4] = std::string(1, '\0');
                       (*m.mutable_data())[2] = "";
                       return DeterministicFrame(ptm::Cmd_EntityAOIS, m);
                   }},
        EncodeCase{"ServerError", R"({"ErrCode":"NameAlreadyExist"})",
                   [] {
                       ptm::ServerError m;
                       m.set_errcode(ptm::NameAlreadyExist);
                       return StandardFrame(ptm::Cmd_ServerError, m);
                   }},
        EncodeCase{"DeleteCellNotify", R"({"SpaceID":"1","CellID":"2"})",
                   [] {
                       ptm::DeleteCellNotify m;
                       m.set_spaceid(1);
                       m.set_cellid(2);
                       return StandardFrame(ptm::Cmd_DeleteCellNotify, m);
                   }}),
    [](const testing::TestParamInfo<EncodeCase>& info) {
        // The index keeps the names unique, as GoogleTest requires: HeartBeat appears twice and
        // becomes HeartBeat_0 and HeartBeat_1.
        return std::string(info.param.name) + "_" + std::to_string(info.index);
    });

TEST(WireEncode, TheHeartBeatIsTheSixKnownBytes) {
    EXPECT_EQ(WireInspector::ToHex(Encode("HeartBeat", "")), "020000001227");
}

TEST(WireEncode, ALargeBodySetsTheThirdLengthByte) {
    ptm::PropsSyncClient message;
    message.set_entityid(1);
    message.set_data(std::string(70000, '\x5a'));
    std::string json;
    // The JSON is printed by protobuf itself because a bytes field has to appear in it as base64.
    ASSERT_TRUE(google::protobuf::util::MessageToJsonString(message, &json).ok());
    const Bytes frame = Encode("PropsSyncClient", json);
    EXPECT_EQ(frame, StandardFrame(ptm::Cmd_PropsSyncClient, message));
    // The length lies between 65536 and 131071, so the third byte is 1.
    EXPECT_EQ(frame[2], 1);
}

// Names are given without the package, so "ptm.HeartBeat" is not found. A map's entry type is
// found, but no command id belongs to it. The remaining cases name a real message and fail on the
// JSON: broken syntax, an unknown field, a wrong type and an unknown enum name.
TEST(WireEncode, RefusesWhatItCannotFrame) {
    const struct {
        const char* name;
        const char* json;
        const char* error;
    } cases[] = {
        {"NoSuchMessage", "", "no message named NoSuchMessage"},
        {"ptm.HeartBeat", "", "no message named ptm.HeartBeat"},
        {"EntityAOIS.DataEntry", "", "ptm.EntityAOIS.DataEntry has no command id"},
        {"MoveUpdate", "{", "bad JSON for ptm.MoveUpdate"},
        {"MoveUpdate", R"({"noSuchField":1})", "bad JSON for ptm.MoveUpdate"},
        {"MoveUpdate", R"({"entityID":"seven"})", "bad JSON for ptm.MoveUpdate"},
        {"ServerError", R"({"ErrCode":"NoSuchCode"})", "bad JSON for ptm.ServerError"},
    };
    for (const auto& c : cases) {
        Bytes frame;
        std::string error;
        EXPECT_FALSE(WireInspector::EncodeFrame(c.name, c.json, frame, error)) << c.name;
        // A substring is enough, which leaves room for further detail around the expected text.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(frame.empty()) << c.name;
    }
}

// The first piece ends after one digit, so the reader has to carry the half byte over to the next
// call. Put together, the pieces hold 14 digits, which make seven bytes.
TEST(WireHex, ReadsDigitsSplitAcrossPiecesAndSkipsWhiteSpace) {
    WireInspector::HexReader reader;
    Bytes bytes;
    std::string error;
    for (const char* piece : {"0", "2 0", "0\n0", "0 0\t0", "1", "2 2", "7", "Af"}) {
        ASSERT_TRUE(reader.Feed(piece, bytes, error)) << piece;
    }
    // Finish succeeds because no lone digit is waiting; an odd count would make it fail.
    EXPECT_TRUE(reader.Finish(error));
    EXPECT_EQ(bytes, (Bytes{0x02, 0x00, 0x00, 0x00, 0x12, 0x27, 0xaf}));
    EXPECT_EQ(WireInspector::ToHex(bytes), "020000001227af");
}

// Positions count from 0 over all pieces fed so far, white space included: "02 " takes characters
// 0 to 2, the second piece starts at 3, and its 'g' is character 4.
TEST(WireHex, PointsAtTheBadCharacter) {
    WireInspector::HexReader reader;
    Bytes bytes;
    std::string error;
    ASSERT_TRUE(reader.Feed("02 ", bytes, error));
    EXPECT_FALSE(reader.Feed("0g", bytes, error));
    EXPECT_EQ(error, "bad hex: 'g' at character 4");
}

// Bytes completed before the fault stay in the output, as "0a f" shows with its 0x0a. There is no
// "0x" prefix: the x is a bad character. One that cannot be printed is named by its value instead.
TEST(WireHex, FromHexReadsTheWholeTextOrSaysWhy) {
    struct Case {
        const char* text;
        bool ok;
        Bytes bytes;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", true, {}, ""},
        {" 0a FF\n", true, {0x0a, 0xff}, ""},
        {"0a f", false, {0x0a}, "bad hex: odd number of digits"},
        {"0x0a", false, {}, "bad hex: 'x' at character 1"},
        {"0\x01", false, {}, "bad hex: byte 0x01 at character 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes bytes;
        std::string error;
        EXPECT_EQ(WireInspector::FromHex(c.text, bytes, error), c.ok);
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(error, c.error);
    }
}

// A heartbeat is decoded first so that the next frame starts at byte 6; with a start of 0, an
// offset that never moved would pass unnoticed.
TEST(WireFrameDecoder, WaitsForTheWholeFrameAndTellsWhereItStarts) {
    MsgDef registry;
    registry.Init();
    WireInspector::FrameDecoder decoder(registry);
    const Bytes heartBeat = Frame(10002, "");
    decoder.Append(heartBeat);
    ASSERT_EQ(decoder.Next().status, WireInspector::FrameDecoder::Status::Ok);

    ptm::SetPlayerNameReq message;
    message.set_playername("bomber");
    const Bytes frame = StandardFrame(ptm::Cmd_SetPlayerNameReq, message);
    // Feeds all but the last byte, one at a time. The offset must stay at the frame's start while
    // the pending count grows, because nothing is consumed until the frame is whole.
    for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
        decoder.Append(std::span(frame).subspan(i, 1));
        EXPECT_EQ(decoder.Next().status, WireInspector::FrameDecoder::Status::NeedMore) << i;
        EXPECT_EQ(decoder.PendingOffset(), heartBeat.size());
        EXPECT_EQ(decoder.PendingBytes(), i + 1);
    }
    decoder.Append(std::span(frame).last(1));
    WireInspector::FrameDecoder::Frame decoded = decoder.Next();
    ASSERT_EQ(decoded.status, WireInspector::FrameDecoder::Status::Ok);
    EXPECT_EQ(decoded.offset, heartBeat.size());
    EXPECT_EQ(decoded.id, ptm::Cmd_SetPlayerNameReq);
    EXPECT_TRUE(
        google::protobuf::util::MessageDifferencer::Equals(*decoded.packet->Msg(), message));
    EXPECT_EQ(decoder.PendingBytes(), 0u);
    // Once nothing is pending, the offset is where the next frame would begin, that is, the total
    // consumed.
    EXPECT_EQ(decoder.PendingOffset(), heartBeat.size() + frame.size());
}

struct Decoded {
    bool ok;
    std::string out;
    std::string err;
};

Decoded DecodeWith(const MsgDef& registry, const std::string& hex) {
    std::ostringstream out;
    std::ostringstream err;
    // Stored first, so that the streams are read after decoding has filled them.
    const bool ok = WireInspector::DecodeHex(hex, registry, out, err);
    return {ok, out.str(), err.str()};
}

Decoded DecodeText(const std::string& hex) {
    MsgDef registry;
    registry.Init();
    return DecodeWith(registry, hex);
}

// A final newline adds no empty line, so the result's size equals the number of frames printed;
// empty text gives an empty list.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(WireDecode, PrintsOneJsonLinePerFrameWithTheSchemaFieldNames) {
    const std::string hex =
        WireInspector::ToHex(Encode("HeartBeat", "")) + "\n" +
        WireInspector::ToHex(Encode("MoveUpdate", R"({"entityID":"7","stoped":true})"));
    // The newline between the two frames is white space to the hex reader; the frames are told
    // apart by their length fields.
    const Decoded decoded = DecodeText(hex);
    EXPECT_TRUE(decoded.ok) << decoded.err;
    EXPECT_EQ(decoded.err, "");
    EXPECT_EQ(decoded.out,
              "{\"id\":10002,\"name\":\"HeartBeat\",\"flag\":0,\"message\":{}}\n"
              "{\"id\":10056,\"name\":\"MoveUpdate\",\"flag\":0,"
              "\"message\":{\"entityID\":\"7\",\"stoped\":true}}\n");
}

// Whatever encode makes, decode gives back: same id, same name, same message.
TEST(WireDecode, ReadsBackWhatEncodeWrote) {
    // The values are ones that could get lost on the way: the largest unsigned 64-bit number, a
    // negative map key, quotes inside a string, an enum name and an infinite float.
    const struct {
        const char* name;
        const char* json;
    } cases[] = {
        {"MoveUpdate", R"({"entityID":"18446744073709551615","pos":{"x":-1.5,"y":2,"z":1e-3}})"},
        {"EntityAOIS", R"({"Num":2,"data":{"7":"AQID","-1":"AA=="}})"},
        {"ReportCellLoad", R"({"cellload":{"1":2,"3":4},"srvLoad":5})"},
        {"RankBoardResp", R"({"Items":[{"Index":1,"PlayerName":"name \"q\"","Score":3}]})"},
        {"SetPlayerNameResp", R"({"Err":"ErrorNameLen","PlayerName":"x"})"},
        {"DebugAOIResp", R"({"Width":64,"Hegith":32.5,"GridWidthNum":-3,"AOIDist":"Infinity"})"},
    };
    // The frames are joined without a separator, so one wrong length would throw off the frames
    // after it.
    std::string hex;
    for (const auto& c : cases) {
        hex += WireInspector::ToHex(Encode(c.name, c.json));
    }
    const Decoded decoded = DecodeText(hex);
    ASSERT_TRUE(decoded.ok) << decoded.err;
    const std::vector<std::string> lines = Lines(decoded.out);
    // Fatal, because the loop below uses the same index for lines and cases.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const nlohmann::json line = engine::ParseJson(lines[i]);
        EXPECT_EQ(line["name"], cases[i].name);
        EXPECT_EQ(line["flag"], 0);
        const google::protobuf::Descriptor* type = MsgDef::GetMsgType(cases[i].name);
        // The command id is found through the enum value named "Cmd_" plus the message name. The
        // lookup gives null for an unknown name, hence the check before the pointer is used.
        const google::protobuf::EnumValueDescriptor* command =
            ptm::ECmd_descriptor()->FindValueByName(std::string("Cmd_") + cases[i].name);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(line["id"], command->number());
        std::unique_ptr<google::protobuf::Message> expected(MsgDef::NewMessage(type));
        std::unique_ptr<google::protobuf::Message> actual(MsgDef::NewMessage(type));
        // Both JSON texts are parsed back and compared as messages, since the texts may differ in
        // number format, as 1e-3 does, or in the order of map entries.
        ASSERT_TRUE(
            google::protobuf::util::JsonStringToMessage(cases[i].json, expected.get()).ok());
        ASSERT_TRUE(
            google::protobuf::util::JsonStringToMessage(line["message"].dump(), actual.get()).ok());
        EXPECT_TRUE(google::protobuf::util::MessageDifferencer::Equals(*expected, *actual))
            << cases[i].name << ": " << lines[i];
    }
}

struct StreamCase {
    const char* what;
    std::string hex;
    std::vector<std::string> names;  // of the frames printed, in order
    std::string err;                 // expected on standard error (a prefix of it)
    bool ok;
};

// An unknown id is reported, but its frame is skipped by length and the run still succeeds. A
// truncated stream, bad hex or a body that does not decode makes the run fail, though frames
// printed before it stay printed.
TEST(WireDecode, StreamsOfFrames) {
    const std::string heartBeat = "020000001227";
    // In "0400000f0f27abcd" the length is 4, the flag 0x0f and the id 0x270f, or 9999, so two body
    // bytes are skipped. "0600000048270801" promises 4 + 6 bytes and has 8. In "030000004827ff"
    // the body is one byte, 0xff, a varint that says another byte follows; the heartbeat after it
    // is not printed, so decoding stops there. For "02zz" the first z comes after 12 heartbeat
    // digits and two more, at character 14.
    const StreamCase cases[] = {
        {"empty input", "", {}, "", true},
        {"white space and capitals",
         " 02 00\n00\t00 12\r\n27  0400000048270A00\n",
         {"HeartBeat", "MoveUpdate"},
         "",
         true},
        {"unknown id, then the next frame",
         "0400000f0f27abcd" + heartBeat,
         {"HeartBeat"},
         "dont exist cmd 9999\n",
         true},
        {"length 0", "00000000" + heartBeat, {"HeartBeat"}, "dont exist cmd 0\n", true},
        {"length 1", "0100000005" + heartBeat, {"HeartBeat"}, "dont exist cmd 5\n", true},
        {"cut inside a header",
         heartBeat + "020000",
         {"HeartBeat"},
         "truncated stream: the input ends 3 bytes into the header of the frame at byte 6\n",
         false},
        {"cut inside a body",
         heartBeat + "0600000048270801",
         {"HeartBeat"},
         "truncated stream: the input ends 8 bytes into the frame at byte 6\n",
         false},
        {"a length beyond the input",
         "ffffff00ffff",
         {},
         "truncated stream: the input ends 6 bytes into the frame at byte 0\n",
         false},
        {"a body that does not decode",
         heartBeat + "030000004827ff" + heartBeat,
         {"HeartBeat"},
         "frame at byte 6: the body of message 10056 does not decode as ptm.MoveUpdate\n",
         false},
        {"bad hex after a frame",
         heartBeat + "02zz",
         {"HeartBeat"},
         "bad hex: 'z' at character 14\n",
         false},
        {"odd number of digits",
         heartBeat + "0",
         {"HeartBeat"},
         "bad hex: odd number of digits\n",
         false},
    };
    for (const StreamCase& c : cases) {
        const Decoded decoded = DecodeText(c.hex);
        EXPECT_EQ(decoded.ok, c.ok) << c.what;
        EXPECT_EQ(decoded.err, c.err) << c.what;
        std::vector<std::string> names;
        for (const std::string& line : Lines(decoded.out)) {
            // The order of the names is checked too, so a frame that is lost, repeated or moved
            // shows up.
            names.push_back(engine::ParseJson(line)["name"]);
        }
        EXPECT_EQ(names, c.names) << c.what;
    }
}

TEST(WireDecode, KeepsTheFlagByteWithoutActingOnIt) {
    // Length 4, flag 0xab, id 0x2722 or 10018, then the body 10 05: field 2 as a varint with value
    // 5.
    const Decoded decoded = DecodeText("040000ab22271005");
    ASSERT_TRUE(decoded.ok) << decoded.err;
    const nlohmann::json line = engine::ParseJson(decoded.out);
    EXPECT_EQ(line["flag"], 0xab);
    EXPECT_EQ(line["name"], "DebugCmd");
    EXPECT_EQ(line["message"], engine::ParseJson(R"({"Val":"5"})"));
}

TEST(WireDecode, AnIdRegisteredWithoutATypeIsUnknown) {
    MsgDef registry;
    // The registry text is one "id:name" pair per line. The second line gives MoveUpdate's id a
    // name for which no type exists, and the decoder must treat that like an id it has never seen.
    // Encode does not use this registry, so it still produces the frame.
    registry.Init("10002:HeartBeat\n10056:NoSuchMessage\n");
    const Decoded decoded =
        DecodeWith(registry, WireInspector::ToHex(Encode("MoveUpdate", R"({"entityID":"1"})")) +
                                 "020000001227");
    EXPECT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.err, "dont exist cmd 10056\n");
    EXPECT_EQ(Lines(decoded.out).size(), 1u);
}

// Standard input is read in pieces: frames and digit pairs cross the piece boundaries.
TEST(WireDecode, StreamsALongCaptureFromAnInputStream) {
    constexpr int kFrames = 5000;
    std::string hex;
    for (int i = 1; i <= kFrames; ++i) {
        ptm::MoveUpdate message;
        // Counting starts at 1 because a zero id is a default value and would not be written.
        message.set_entityid(static_cast<std::uint64_t>(i));
        message.mutable_pos()->set_x(static_cast<float>(i) * 0.5f);
        hex += WireInspector::ToHex(StandardFrame(ptm::Cmd_MoveUpdate, message));
        hex += i % 7 == 0 ? "\n" : " ";
    }
    ptm::PropsSyncClient large;
    // Its bytes take 200000 hex digits, so this one frame is far longer than the small ones before
    // it.
    large.set_data(std::string(100000, '\x01'));
    hex += WireInspector::ToHex(StandardFrame(ptm::Cmd_PropsSyncClient, large));

    MsgDef registry;
    registry.Init();
    std::istringstream in(hex);
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_TRUE(WireInspector::DecodeHex(in, registry, out, err)) << err.str();
    const std::vector<std::string> lines = Lines(out.str());
    ASSERT_EQ(lines.size(), kFrames + 1u);
    for (int i = 1; i <= kFrames; ++i) {
        const nlohmann::json line = engine::ParseJson(lines[i - 1]);
        // Fatal, so that one lost frame gives one failure and not thousands of shifted ones.
        ASSERT_EQ(line["message"]["entityID"], std::to_string(i)) << lines[i - 1];
    }
    const nlohmann::json last = engine::ParseJson(lines.back());
    EXPECT_EQ(last["name"], "PropsSyncClient");
    // Base64 turns every three bytes, or a last part of them, into four characters: 100000 bytes
    // make 33334 groups, and 33334 * 4 is 133336.
    EXPECT_EQ(last["message"]["Data"].get<std::string>().size(), 133336u);  // base64 of 100000
}

}  // namespace

/*
 * Feeds hand-built property streams to the records of pawns, blocks, bombs and props, and checks
 * what is stored, reported and logged. An entry is a name, a type name and a value. The type name
 * sets how many bytes the value takes, so a wrong width shifts everything after it. UpdateData
 * gets the number of entries beside the bytes, and the two agree except where their disagreement
 * is being tested. The last test leaves streams aside and looks up role models in the config
 * tables.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/world/config/config_tables.h"
#include "game/world/config/role_cfg_reader.h"
#include "game/world/properties/block_property.h"
#include "game/world/properties/boom_property.h"
#include "game/world/properties/prop_property.h"
#include "game/world/properties/property_parser.h"
#include "game/world/properties/propertys.h"
#include "tests/game/world/properties/property_stream_builder.h"
#include "tests/support/log_capture.h"

namespace {

// One callback as it was received. Equality covers all three members, so comparing vectors of
// calls checks names, values, previous values and order at once.
struct Call {
    std::string name;
    PropertyValue value;
    std::optional<PropertyValue> previous;
    bool operator==(const Call&) const = default;
};

// Records every callback of a record.
std::vector<Call>& Listen(BaseProperty& record, std::vector<Call>& calls) {
    // The callback keeps a reference to calls, so the vector must live as long as the record can
    // still be updated.
    record.RegisterChangeCallback([&calls](const std::string& name, const PropertyValue& value,
                                           const std::optional<PropertyValue>& previous) {
        calls.push_back({name, value, previous});
    });
    return calls;
}

TEST(PropertyStream, TheStateEntryIsNineteenKnownBytes) {
    // Strings carry a two-byte length, low byte first: 2 + 5 bytes for "State", 2 + 6 for "uint32"
    // and 4 for the value make 19.
    const std::vector<std::uint8_t> expected{0x05, 0x00, 'S', 't', 'a', 't',  'e',  0x06, 0x00, 'u',
                                             'i',  'n',  't', '3', '2', 0x02, 0x00, 0x00, 0x00};
    EXPECT_EQ(StreamBuilder().Entry("State", "uint32").U32(2).bytes, expected);
    Propertys pawn;
    pawn.UpdateData(1, expected);
    EXPECT_EQ(pawn.State, 2u);
}

TEST(Propertys, StoresEveryFieldUnderItsTypeNames) {
    // In a pawn stream int16, uint16 and uint8 values are still four bytes wide, hence U32 for
    // them; int8 takes one byte, hence U8. The length written for the name counts UTF-8 bytes, six
    // here, not characters.
    const auto stream = StreamBuilder()
                            .Entry("Name", "string")
                            .Str("小明")
                            .Entry("State", "int16")
                            .U32(1)
                            .Entry("Speed", "float32")
                            .F32(1.25f)
                            .Entry("Power", "uint16")
                            .U32(3)
                            .Entry("Count", "int32")
                            .U32(4)
                            .Entry("RoleID", "uint8")
                            .U32(2)
                            .Entry("AdRewardTimes", "uint32")
                            .U32(5)
                            .Entry("BuffState", "int8")
                            .U8(7)
                            .bytes;
    Propertys pawn;
    pawn.UpdateData(8, stream);
    EXPECT_EQ(pawn.Name, "小明");
    EXPECT_EQ(pawn.State, 1u);
    EXPECT_FLOAT_EQ(pawn.Speed, 1.25f);
    EXPECT_EQ(pawn.Power, 3u);
    EXPECT_EQ(pawn.Count, 4u);
    EXPECT_EQ(pawn.RoleID, 2u);
    EXPECT_EQ(pawn.AdRewardTimes, 5u);
    EXPECT_EQ(pawn.BuffState, 7u);
}

TEST(Propertys, CallbackKindsAndPreviousValues) {
    Propertys pawn;
    std::vector<Call> calls;
    Listen(pawn, calls);
    pawn.UpdateData(
        2,
        StreamBuilder().Entry("Speed", "float32").F32(1.5f).Entry("RoleID", "uint32").U32(3).bytes);
    // Speed and RoleID come a second time, so their previous values are those of the first update.
    // The other names are reported without a previous value. Alive is sent as 2 to show that a
    // nonzero byte reads as true, and Gold needs more than 32 bits.
    pawn.UpdateData(6, StreamBuilder()
                           .Entry("Speed", "float32")
                           .F32(2.0f)
                           .Entry("RoleID", "uint32")
                           .U32(3)
                           .Entry("Power", "uint32")
                           .U32(9)
                           .Entry("Alive", "bool")
                           .U8(2)
                           .Entry("Gold", "uint64")
                           .U64(1ull << 40)
                           .Entry("Name", "string")
                           .Str("")
                           .bytes);
    const std::vector<Call> expected{
        {"Speed", 1.5f, 0.0f},
        {"RoleID", 3u, 0u},
        {"Speed", 2.0f, 1.5f},
        {"RoleID", 3u, 3u},  // no change detection: same value still reported
        {"Power", 9u, std::nullopt},
        {"Alive", true, std::nullopt},
        {"Gold", std::uint64_t{1} << 40, std::nullopt},
        {"Name", std::string(), std::nullopt},
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(pawn.Name, "");
}

TEST(Propertys, FieldAlreadyHoldsTheNewValueWhenTheCallbackRuns) {
    Propertys pawn;
    // Starts at a value that is neither the field's default nor the one sent, so a callback that
    // never ran, or ran too early, would show.
    float seen = -1.0f;
    pawn.RegisterChangeCallback([&](const std::string&, const PropertyValue&,
                                    const std::optional<PropertyValue>&) { seen = pawn.Speed; });
    pawn.UpdateData(1, StreamBuilder().Entry("Speed", "float32").F32(3.0f).bytes);
    EXPECT_FLOAT_EQ(seen, 3.0f);
}

TEST(Propertys, UnknownNamesAreReportedButNotStored) {
    Propertys pawn;
    std::vector<Call> calls;
    Listen(pawn, calls);
    // Mystery is an unknown name, while State is a known one under a type it is not stored from.
    // Both values are still consumed by their type's width, which is why the second entry decodes
    // after the first.
    pawn.UpdateData(2, StreamBuilder()
                           .Entry("Mystery", "uint32")
                           .U32(8)
                           .Entry("State", "float32")
                           .F32(1.0f)
                           .bytes);
    EXPECT_EQ(pawn.State, 0u) << "State is not stored as float32";
    EXPECT_EQ(calls,
              (std::vector<Call>{{"Mystery", 8u, std::nullopt}, {"State", 1.0f, std::nullopt}}));
}

TEST(Propertys, NumZeroDecodesNothing) {
    Propertys pawn;
    std::vector<Call> calls;
    Listen(pawn, calls);
    // The bytes form a valid entry; the count of zero alone keeps it from being read.
    pawn.UpdateData(0, StreamBuilder().Entry("State", "uint32").U32(2).bytes);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(pawn.State, 0u);
}

struct WidthCase {
    const char* what;
    std::vector<std::uint8_t> stream;
    std::uint32_t pawnState;  // after the "State" entry and the "Count" entry that follows
    std::uint32_t pawnCount;
    std::int32_t blockState;
};

// "uint8" is four value bytes in a pawn stream and one in a block stream: the entry after it
// decodes only where the width matches.
TEST(RecordWidths, Uint8DiffersBetweenPawnAndBlock) {
    // The value is written as 01 00 00 00. Reading just one byte would leave three zeros in front
    // of "Count", and the next name would come out with length 0.
    const auto pawnStream =
        StreamBuilder().Entry("State", "uint8").U32(1).Entry("Count", "uint32").U32(6).bytes;
    Propertys pawn;
    pawn.UpdateData(2, pawnStream);
    EXPECT_EQ(pawn.State, 1u);
    EXPECT_EQ(pawn.Count, 6u);

    // Here the value is the single byte 01. Reading four would swallow the two length bytes of
    // "BlockType" and its first letter.
    const auto blockStream =
        StreamBuilder().Entry("State", "uint8").U8(1).Entry("BlockType", "int32").U32(3).bytes;
    BlockProperty block;
    std::vector<Call> calls;
    Listen(block, calls);
    block.UpdateData(2, blockStream);
    EXPECT_EQ(block.State, 1);
    EXPECT_EQ(block.BlockType, 3);
    // Values are reported in the type they were decoded as: State as an 8-bit number, and
    // BlockType as unsigned although its entry says int32.
    EXPECT_EQ(calls, (std::vector<Call>{{"State", std::uint8_t{1}, std::nullopt},
                                        {"BlockType", 3u, std::nullopt}}));
}

TEST(BlockProperty, BoolIsLoggedConsumedAndIgnored) {
    LogCapture log;
    BlockProperty block;
    std::vector<Call> calls;
    Listen(block, calls);
    // Both entries carry 1, so the stored State alone does not show which one set it. The single
    // callback, with an 8-bit value, does.
    block.UpdateData(
        2, StreamBuilder().Entry("State", "bool").U8(1).Entry("State", "int8").U8(1).bytes);
    EXPECT_TRUE(log.Contains("error bool"));
    EXPECT_EQ(block.State, 1);
    EXPECT_EQ(calls, (std::vector<Call>{{"State", std::uint8_t{1}, std::nullopt}}));
}

TEST(BoomProperty, OwnerNeedsUint64) {
    BoomProperty bomb;
    // The uint32 Owner is not stored, but its four bytes are consumed, so Power and BoomType after
    // it decode correctly.
    bomb.UpdateData(3, StreamBuilder()
                           .Entry("Owner", "uint32")
                           .U32(5)
                           .Entry("Power", "uint32")
                           .U32(2)
                           .Entry("BoomType", "uint32")
                           .U32(1)
                           .bytes);
    EXPECT_EQ(bomb.Owner, 0u);
    EXPECT_EQ(bomb.Power, 2);
    EXPECT_EQ(bomb.BoomType, 1);
    // The eight bytes all differ, so a wrong byte order or a lost half would change the result.
    bomb.UpdateData(1, StreamBuilder().Entry("Owner", "uint64").U64(0x1122334455667788ull).bytes);
    EXPECT_EQ(bomb.Owner, 0x1122334455667788ull);
}

TEST(RejectedEntries, AreLoggedAndMisalignTheRest) {
    LogCapture log;
    PropProperty prop;
    std::vector<Call> calls;
    Listen(prop, calls);
    // The rejected entry's value is not consumed, so its 4 bytes are read as the next name.
    prop.UpdateData(
        2,
        StreamBuilder().Entry("PropType", "int32").U32(2).Entry("PropType", "uint32").U32(3).bytes);
    EXPECT_TRUE(log.Contains("error don't exist type name int32, propName:PropType"));
    // The value left over is 02 00 00 00: length 2, then two zero bytes as the name. The real
    // second name, "PropType", is then taken for a type name and rejected too. That uses up the
    // count of 2, so nothing is stored or reported.
    EXPECT_EQ(prop.PropType, 0);
    EXPECT_TRUE(calls.empty());
}

TEST(ShortBlob, CutValueReadsZeroPaddedAndTheCountStillBoundsTheLoop) {
    LogCapture log;
    Propertys pawn;
    auto stream = StreamBuilder().Entry("Power", "uint32").U32(0x01020304).bytes;
    // 0x01020304 lies in the stream as 04 03 02 01. Cutting two bytes leaves 04 03, and with zeros
    // for the rest this reads as 0x0304. The stream is now 19 - 2 = 17 bytes long.
    stream.resize(stream.size() - 2);  // keep the low two bytes of the value
    pawn.UpdateData(3, stream);
    EXPECT_EQ(pawn.Power, 0x0304u);
    // The first entry uses up the bytes. The second reads an empty name and type and is rejected,
    // and then the loop ends with one of the three entries unread.
    EXPECT_TRUE(log.Contains("error don't exist type name , propName:"));
    EXPECT_TRUE(
        log.Contains("error property stream ended after 17 bytes with 1 of 3 entries unread"));
}

TEST(ShortBlob, HugeCountOverAnEmptyBlobEndsAtOnce) {
    LogCapture log;
    Propertys pawn;
    pawn.UpdateData(4'000'000'000u, {});
    // One line for the rejected empty entry and one for the early end, not one for each of the
    // four billion entries claimed.
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST(PropertyParser, StringLengthPastTheEndReadsOnlyWhatIsThere) {
    // The length says 65535 but two bytes follow. The string is clipped to those, and reading a
    // number at the end gives 0 instead of failing.
    const std::vector<std::uint8_t> bytes{0xFF, 0xFF, 'a', 'b'};
    PropertyStream stream(bytes);
    EXPECT_EQ(PropertyParser::ReadStr(stream), "ab");
    EXPECT_TRUE(stream.AtEnd());
    EXPECT_EQ(PropertyParser::ReadUInt32(stream), 0u);
}

TEST(PropertyParser, InvalidUtf8BecomesReplacementCharacters) {
    // 0xC3 opens a two-byte sequence that 'k' cannot continue, and 0xFF is never valid in UTF-8.
    // Each becomes the three bytes of U+FFFD, while the 'k' after the broken sequence is kept.
    const std::vector<std::uint8_t> bytes{0x04, 0x00, 'o', 0xC3, 'k', 0xFF};
    PropertyStream stream(bytes);
    EXPECT_EQ(PropertyParser::ReadStr(stream), "o\xEF\xBF\xBDk\xEF\xBF\xBD");
}

TEST(PropertyParser, ReadBytesRefusesZeroAndOverlongLengths) {
    // Only the two length bytes are consumed; the byte after them stays unread.
    const std::vector<std::uint8_t> zero{0x00, 0x00, 0x01};
    PropertyStream zeroStream(zero);
    EXPECT_EQ(PropertyParser::ReadBytes(zeroStream), std::nullopt);
    EXPECT_EQ(zeroStream.Position(), 2u);

    // Nine bytes are announced and two are there. Unlike ReadStr, which takes what is left,
    // ReadBytes returns nothing.
    const std::vector<std::uint8_t> overlong{0x09, 0x00, 0x01, 0x02};
    PropertyStream overlongStream(overlong);
    EXPECT_EQ(PropertyParser::ReadBytes(overlongStream), std::nullopt);
    EXPECT_EQ(overlongStream.Position(), 2u) << "no further bytes read";

    // The length counts the payload alone, so the trailing 0x09 is not part of the result.
    const std::vector<std::uint8_t> fits{0x02, 0x00, 0x07, 0x08, 0x09};
    PropertyStream fitsStream(fits);
    EXPECT_EQ(PropertyParser::ReadBytes(fitsStream), (std::vector<std::uint8_t>{7, 8}));
}

}  // namespace

namespace {

TEST(Propertys, RoleModelComesFromTheRoleTableRowOfRoleID) {
    auto roles = std::make_shared<RoleCfgReader>();
    ASSERT_TRUE(roles->Init(R"([{"Id": 1, "ResName": "RoleA"}, {"Id": 3, "ResName": "RoleC"}])"));
    // The tables are global. This replaces the whole dictionary, so RoleCfg is the only table the
    // lookup can find.
    ConfigTables::Dict() = ConfigTables::Map{{"RoleCfg", roles}};
    Propertys record;
    const struct {
        std::uint32_t roleId;
        // Ids 2 and 0 have no row and give an empty name.
        const char* model;
    } cases[] = {{1, "RoleA"}, {3, "RoleC"}, {2, ""}, {0, ""}};
    for (const auto& c : cases) {
        // The field is set directly, without a stream, so the model has to be looked up on each
        // call and cannot be left over from an earlier update.
        record.RoleID = c.roleId;
        EXPECT_EQ(record.GetRoleModel(), c.model) << c.roleId;
    }
    // Covers a missing table as well as a missing row, and leaves no tables behind for later
    // tests.
    ConfigTables::Dict().clear();
    record.RoleID = 1;
    EXPECT_EQ(record.GetRoleModel(), "");
}

}  // namespace

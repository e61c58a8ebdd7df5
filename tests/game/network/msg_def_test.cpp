/*
 * Checks the table that maps command ids to protobuf message types. One test loads the shipped
 * resource and compares it with the command enum; the others pass short texts of "id:name" lines
 * to Init and look at which ids are registered and what type each has. Two kinds of bad line are
 * kept apart: an unknown name still registers its id, without a type, while an unreadable id ends
 * loading and keeps the entries before it.
 */
#include "game/network/msg_def.h"

#include <gtest/gtest.h>

#include <ostream>

#include "ptm/cmd.pb.h"
#include "tests/support/case_table.h"
#include "tests/support/log_capture.h"

namespace {

// The shipped resource must name, for every command id, the message the schema numbers so.
TEST(MsgDefResource, MatchesTheCommandEnum) {
    MsgDef registry;
    registry.Init();
    const google::protobuf::EnumDescriptor* commands = ptm::ECmd_descriptor();
    // Fixed numbers, so a new command must be counted here as well. The table has one entry fewer
    // than the enum because Cmd_None has no message.
    ASSERT_EQ(commands->value_count(), 97);
    EXPECT_EQ(registry.MsgDict().size(), 96u);
    for (int i = 0; i < commands->value_count(); ++i) {
        const google::protobuf::EnumValueDescriptor* value = commands->value(i);
        if (value->number() == ptm::Cmd_None) {
            continue;
        }
        const std::string name = value->name().substr(4);  // drop "Cmd_"
        const google::protobuf::Descriptor* type = registry.GetMsgType(value->number());
        // Stops the test here, since the next line reads through the pointer.
        ASSERT_NE(type, nullptr) << value->name();
        EXPECT_EQ(type->full_name(), "ptm." + name);
    }
}

struct RegistryCase {
    const char* label;
    const char* text;
    std::vector<std::pair<int, const char*>> registered;  // id -> full name, or null for no type
};

class RegistryText : public ::testing::TestWithParam<RegistryCase> {};

TEST_P(RegistryText, RegistersExactlyTheListedIds) {
    MsgDef registry;
    registry.Init(GetParam().text);
    // Equal sizes together with each listed id being present mean that no other id was registered.
    ASSERT_EQ(registry.MsgDict().size(), GetParam().registered.size());
    for (const auto& [id, name] : GetParam().registered) {
        // Needed besides the lookup: GetMsgType returns null both for an id that is absent and for
        // one whose name is no message.
        ASSERT_EQ(registry.MsgDict().count(id), 1u) << id;
        const google::protobuf::Descriptor* type = registry.GetMsgType(id);
        if (name == nullptr) {
            EXPECT_EQ(type, nullptr) << id;
        } else {
            ASSERT_NE(type, nullptr) << id;
            EXPECT_EQ(type->full_name(), name);
        }
    }
}

// A line with nothing on it is skipped, but one holding just a carriage return stops loading, so
// 10055 after it is missing. The out-of-range id 4294977296 is 2 to the power 32 plus 10000; cut
// to 32 bits it would pass as 10000, so its case expects the id to be refused, not wrapped.
INSTANTIATE_TEST_SUITE_P(
    Texts, RegistryText,
    ::testing::Values(RegistryCase{"lf",
                                   "10002:HeartBeat\n10055:MoveReq",
                                   {{10002, "ptm.HeartBeat"}, {10055, "ptm.MoveReq"}}},
                      RegistryCase{"crlf",
                                   "10002:HeartBeat\r\n10055:MoveReq\r\n",
                                   {{10002, "ptm.HeartBeat"}, {10055, "ptm.MoveReq"}}},
                      RegistryCase{"trailing and inner empty lines",
                                   "10002:HeartBeat\n\n10055:MoveReq\n",
                                   {{10002, "ptm.HeartBeat"}, {10055, "ptm.MoveReq"}}},
                      RegistryCase{"white space and sign around the id",
                                   " +10002 :HeartBeat",
                                   {{10002, "ptm.HeartBeat"}}},
                      RegistryCase{"name that is no message",
                                   "10002:HeartBeat\n10500:NoSuchThing",
                                   {{10002, "ptm.HeartBeat"}, {10500, nullptr}}},
                      RegistryCase{"enum name is no message", "10019:ECmd", {{10019, nullptr}}},
                      RegistryCase{"line of only a carriage return stops loading",
                                   "10002:HeartBeat\n\r\n10055:MoveReq",
                                   {{10002, "ptm.HeartBeat"}}},
                      RegistryCase{"id out of int32 range stops loading",
                                   "10002:HeartBeat\n4294977296:MoveReq",
                                   {{10002, "ptm.HeartBeat"}}}));

TEST(MsgDef, UnparsableIdStopsLoadingAndNamesThePiece) {
    LogCapture log;
    MsgDef registry;
    // The bad id stands between two good lines, which shows both halves of the rule: 10002 stays
    // and 10055 is never reached. The log names only the part before the colon.
    registry.Init("10002:HeartBeat\nx:Foo\n10055:MoveReq");
    EXPECT_EQ(registry.MsgDict().size(), 1u);
    EXPECT_NE(registry.GetMsgType(10002), nullptr);
    EXPECT_EQ(registry.GetMsgType(10055), nullptr);
    EXPECT_TRUE(log.Contains("error parse id failed x"));
}

// The second Init starts from an empty table and does not merge, so 10002 is gone.
TEST(MsgDef, InitReplacesThePreviousTable) {
    MsgDef registry;
    registry.Init("10002:HeartBeat");
    registry.Init("10055:MoveReq");
    EXPECT_EQ(registry.GetMsgType(10002), nullptr);
    EXPECT_NE(registry.GetMsgType(10055), nullptr);
}

// Names are given without the package; a name that already carries it finds nothing.
TEST(MsgDef, LooksNamesUpInPackagePtm) {
    EXPECT_EQ(MsgDef::GetMsgType("MoveReq")->full_name(), "ptm.MoveReq");
    EXPECT_EQ(MsgDef::GetMsgType("ptm.MoveReq"), nullptr);
    EXPECT_EQ(MsgDef::GetMsgType("Nothing"), nullptr);
}

}  // namespace

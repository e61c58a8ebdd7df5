#include "game/network/msg_def.h"

#include <gtest/gtest.h>

#include "ptm/cmd.pb.h"

namespace {

// The shipped resource must name, for every command id, the message the schema numbers so.
TEST(MsgDefResource, MatchesTheCommandEnum) {
    MsgDef registry;
    registry.Init();
    const google::protobuf::EnumDescriptor* commands = ptm::ECmd_descriptor();
    ASSERT_EQ(commands->value_count(), 97);
    EXPECT_EQ(registry.MsgDict().size(), 96u);
    for (int i = 0; i < commands->value_count(); ++i) {
        const google::protobuf::EnumValueDescriptor* value = commands->value(i);
        if (value->number() == ptm::Cmd_None) {
            continue;
        }
        const std::string name = value->name().substr(4);  // drop "Cmd_"
        const google::protobuf::Descriptor* type = registry.GetMsgType(value->number());
        ASSERT_NE(type, nullptr) << value->name();
        EXPECT_EQ(type->full_name(), "ptm." + name);
    }
}

}  // namespace

#include "game/network/receive_arena.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/event/event_pool.h"
#include "game/network/event_helper.h"
#include "game/network/msg_def.h"
#include "game/network/network_channel_helper.h"
#include "game/network/packet_codec.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"

namespace {

ptm::MoveUpdate Move(std::uint64_t entity) {
    ptm::MoveUpdate update;
    update.set_entityid(entity);
    update.mutable_pos()->set_x(static_cast<float>(entity) + 0.5f);
    update.mutable_velocity()->set_z(-0.25f);
    return update;
}

// Frames decoded through the helper and delivered, one frame of the client at a time.
class Receiving : public ::testing::Test {
protected:
    void SetUp() override { MsgDef::Instance().Init(); }

    void Receive(const ptm::MoveUpdate& update) {
        std::vector<std::uint8_t> frame;
        ASSERT_TRUE(PacketCodec::AppendFrame(ptm::Cmd_MoveUpdate, update, frame));
        std::string error;
        const auto header = helper.DeserializePacketHeader(
            std::span(frame).first(PacketCodec::kHeaderLength), error);
        ASSERT_TRUE(header.has_value());
        auto packet = helper.DeserializePacket(
            *header, std::span(frame).subspan(PacketCodec::kHeaderLength), error);
        ASSERT_NE(packet, nullptr) << error;
        helper.OnMessage(*packet);
        events.Update();
    }

    framework::EventPool events;
    NetworkChannelHelper helper{events};
    EventHelper subscriber{events};
};

// A holder of the message pointer holds its page: however many frames follow, the message is
// intact, and the frames after it still share a bounded number of pages.
TEST(ReceiveArena, AHeldMessageOutlivesTheFramesAfterIt) {
    MsgDef registry;
    registry.Init();
    ReceiveArena arena;
    auto decode = [&](std::uint64_t entity) {
        std::vector<std::uint8_t> frame;
        EXPECT_TRUE(PacketCodec::AppendFrame(ptm::Cmd_MoveUpdate, Move(entity), frame));
        auto result = PacketCodec::DecodePayload(
            std::span(frame).subspan(PacketCodec::kHeaderLength), registry, &arena);
        EXPECT_EQ(result.status, PacketCodec::DecodeStatus::Ok);
        return result.packet->TakeMsg();
    };
    const std::shared_ptr<google::protobuf::Message> held = decode(7);
    // Enough bodies to fill the held page several times over.
    const int frames = static_cast<int>(4 * ReceiveArena::kPageBodyBytes / Move(1).ByteSizeLong());
    for (int i = 0; i < frames; ++i) {
        const auto message = decode(100 + static_cast<std::uint64_t>(i));
        ASSERT_EQ(static_cast<const ptm::MoveUpdate&>(*message).entityid(),
                  100 + static_cast<std::uint64_t>(i));
    }
    EXPECT_EQ(held->SerializeAsString(), Move(7).SerializeAsString());
    EXPECT_EQ(arena.PageCount(), 2u) << "the held page and one reused for every later frame";
}

// A subscriber must copy what it needs before its handler returns. Keeping the raw pointer
// is a use after free that the sanitized build reports; the read happens in a death test's
// child process, so the fault is shown without crashing the suite.
TEST_F(Receiving, ASubscriberKeepingAMessagePastItsDeliveryIsCaught) {
    if (ReceiveArena::kReusesMemory) {
        GTEST_SKIP() << "only the AddressSanitizer build frees a page's memory on reset";
    }
    const ptm::MoveUpdate* kept = nullptr;
    subscriber.Subscribe(ptm::Cmd_MoveUpdate, [&kept](void*, const framework::GameEventArgs& e) {
        if (kept == nullptr) {
            kept = EventHelper::GetUserData<ptm::MoveUpdate>(e);
        }
    });
    Receive(Move(1));
    ASSERT_NE(kept, nullptr);
    Receive(Move(2));  // decoding it resets the page the first message was on
    EXPECT_DEATH(
        {
            volatile std::uint64_t entity = kept->entityid();
            (void)entity;
        },
        "heap-use-after-free");
}

// The page is reset for every frame: each delivery must still carry its own message whole.
TEST_F(Receiving, EachDeliveryCarriesItsOwnMessageWhileThePageIsReused) {
    std::vector<ptm::MoveUpdate> copies;
    subscriber.Subscribe(ptm::Cmd_MoveUpdate, [&copies](void*, const framework::GameEventArgs& e) {
        copies.push_back(*EventHelper::GetUserData<ptm::MoveUpdate>(e));
    });
    for (std::uint64_t entity = 1; entity <= 50; ++entity) {
        Receive(Move(entity));
    }
    ASSERT_EQ(copies.size(), 50u);
    for (std::uint64_t entity = 1; entity <= 50; ++entity) {
        EXPECT_EQ(copies[entity - 1].SerializeAsString(), Move(entity).SerializeAsString());
    }
}

}  // namespace

/*
 * Checks how the client turns the server's view messages into shown entities and how syncs and
 * moves find them. Server ids are mapped to local ids on entering, and syncs that arrive while an
 * entity is still loading wait in a queue under the local id. The tests control that moment by
 * what they run: a single event update applies the messages and leaves the shows loading, while
 * Settle lets them finish. Leaving, entering again or dropping the whole view has to clear the
 * entity, its id mapping and its waiting syncs together.
 */
#include "game/world/entities/entity_aoi_mgr.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/network/inspect/aoi_record_inspector.h"
#include "game/network/msg_helper.h"
#include "game/network/wire_inspector.h"
#include "game/world/entities/block_entity.h"
#include "game/world/entities/bomb_entity.h"
#include "game/world/entities/pawn_entity.h"
#include "game/world/entities/prop_entity.h"
#include "tests/game/world/entities/world_fixture.h"
#include "tests/support/log_capture.h"

namespace {

class EntityAOIMgrTest : public testing::Test, public WorldFixture {};

TEST_F(EntityAOIMgrTest, EachTypeShowsItsLogicInItsGroupWithTheLookOfItsRecord) {
    struct Case {
        ptm::EnterAOI aoi;
        const char* logic;
        const char* group;
        const char* asset;
    };
    // The last argument of Enter is the number of property entries in the stream, one for a prop.
    const auto prop = [](std::uint64_t id, std::uint32_t type) {
        StreamBuilder props;
        props.Entry("PropType", "uint32").U32(type);
        return Enter(id, "PropEntity", props, 1);
    };
    StreamBuilder bomb;
    bomb.Entry("Power", "uint32").U32(3).Entry("Owner", "uint64").U64(77);
    // Of the blocks, type 0 has its own look and type 7 stands for the other one. Prop types 0 and
    // 1 share an asset, so a look does not tell the type.
    const std::vector<Case> cases = {
        {Pawn(11, "Bot1"), "PawnEntity", "PawnEntityGroup", "Role"},
        {Enter(12, "BombEntity", bomb, 2), "BombEntity", "BoomEntityGroup", "Bomb"},
        {Block(13, 0, 0), "BlockEntity", "BlockEntityGroup", "BlockA"},
        {Block(14, 7, 0), "BlockEntity", "BlockEntityGroup", "BlockB"},
        {prop(15, 0), "PropEntity", "PropEntityGroup", "PropSpeed"},
        {prop(16, 1), "PropEntity", "PropEntityGroup", "PropSpeed"},
        {prop(17, 2), "PropEntity", "PropEntityGroup", "PropPower"},
        {prop(18, 3), "PropEntity", "PropEntityGroup", "PropCount"},
    };
    std::vector<std::string> records;
    for (const Case& c : cases) {
        records.push_back(Entered(c.aoi));
    }
    // All eight records go in one message, so each must be shown without disturbing the others.
    Send(records);
    Settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aoi.entityid());
        const framework::Entity* entity = Shown(c.aoi.entityid());
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->LogicName(), c.logic);
        EXPECT_EQ(entity->GroupName(), c.group);
        EXPECT_EQ(entity->EntityAssetName(),
                  std::string("Assets/ProjectRes/Entity/") + c.asset + ".morv");
        // On the ground spot of the enter; props bob above it.
        const engine::Vector3 at = entity->Handle()->GetTransform().Position();
        const engine::Vector3 pos = MsgHelper::ToVector3(c.aoi.pos());
        EXPECT_EQ(at.x, pos.x);
        EXPECT_EQ(at.z, pos.z);
    }
    EXPECT_EQ(ShownAs<PawnEntity>(11)->Property->Name, "Bot1");
    // The owner id is kept in the record although no entity 77 was ever shown.
    EXPECT_EQ(ShownAs<BombEntity>(12)->Property->Owner, 77u);
    EXPECT_EQ(ShownAs<PropEntity>(18)->Property->PropType, 3);
}

TEST_F(EntityAOIMgrTest, TheOwnPlayerAndUnknownTypesShowNothingAndTakeNoId) {
    LogCapture log;
    StreamBuilder none;
    Send({Entered(Pawn(kPlayerId, "Me")), Entered(Enter(20, "Tree", none, 0))});
    Settle();
    // The counter gives the first shown entity local id 1, so zero means that neither record used
    // one up.
    EXPECT_EQ(EntityIDMap::autoID, 0);
    EXPECT_TRUE(GameEntry::Entity().GetAllLoadedEntities().empty());
    EXPECT_TRUE(log.Contains(
        "warning EntityAOIMgr: entity 20 has the unknown type 'Tree'; nothing is shown"));
}

TEST_F(EntityAOIMgrTest, EntriesApplyInWireOrderEvenUnderOneKey) {
    // Enter then leave in one message: the show is cancelled while it loads.
    Send({Entered(Pawn(30, "Gone")), Left(30)});
    // The same key twice: a decoded map would keep only the leave.
    SendEntries({{5, Entered(Pawn(31, "Kept"))}, {5, Entered(Pawn(32, "Also"))}});
    Settle();
    EXPECT_EQ(Shown(30), nullptr);
    // Zero is the answer for a server id without a mapping: the cancelled show must not leave one
    // behind.
    EXPECT_EQ(EntityIDMap::GetID(std::uint64_t{30}), 0);
    EXPECT_NE(Shown(31), nullptr);
    EXPECT_NE(Shown(32), nullptr);
    Send({Left(31)});
    Settle();
    EXPECT_EQ(Shown(31), nullptr);
    EXPECT_NE(Shown(32), nullptr);
}

TEST_F(EntityAOIMgrTest, ABadRecordIsSkippedWithItsHexAndTheOthersApply) {
    LogCapture log;
    // The bad records stand between two good ones, so block 41 shows that skipping does not end
    // the loop. The length is given for the second bad record, which has a flag byte and then two
    // bytes that break off inside a protobuf tag.
    Send({Entered(Block(40, 0, 0)), "", std::string("\x01\xff\xff", 3), Entered(Block(41, 1, 0))});
    Settle();
    EXPECT_NE(Shown(40), nullptr);
    EXPECT_NE(Shown(41), nullptr);
    EXPECT_TRUE(
        log.Contains("warning EntityAOIMgr: an AOI record without its flag byte is skipped"));
    EXPECT_TRUE(
        log.Contains("warning EntityAOIMgr: an AOI record does not decode and is skipped: 01ffff"));
}

TEST_F(EntityAOIMgrTest, ARepeatedEnterHidesTheEntityShownBefore) {
    Send({Entered(Pawn(50, "First"))});
    Settle();
    const int first = EntityIDMap::GetID(std::uint64_t{50});
    Send({Entered(Pawn(50, "Second"))});
    Settle();
    // The second enter gets a new local id, so the first one must be gone and not just renamed.
    // Without that the old pawn would stay with no server id leading to it.
    EXPECT_FALSE(GameEntry::Entity().HasEntity(first));
    EXPECT_EQ(ShownAs<PawnEntity>(50)->Property->Name, "Second");
    EXPECT_EQ(GameEntry::Entity().GetAllLoadedEntities().size(), 1u);
}

// A fresh view after a reconnect: everything the old one showed goes, shown or still loading,
// with its waiting syncs, but the local player; the same ids then enter anew.
TEST_F(EntityAOIMgrTest, DroppingTheViewHidesAllButThePlayerAndLetsTheSameIdsEnterAgain) {
    PlayerEntity* player = ShowPlayer();
    ASSERT_NE(player, nullptr);
    Send({Entered(Pawn(80, "Other")), Entered(Block(81, 0, 0))});
    Settle();
    StreamBuilder named;
    named.Entry("Name", "string").Str("Late");
    Send({Entered(Prop(82, 1))});
    GameEntry::Event().Update();  // the prop's show is loading
    Sync(82, named, 1);
    GameEntry::Event().Update();
    // Taken before the view is dropped, because the mapping is cleared then and the queue could no
    // longer be looked up by server id.
    const std::int32_t loadingProp = EntityIDMap::GetID(std::uint64_t{82});
    ASSERT_EQ(mgr->QueuedSyncs(loadingProp), 1u);

    // The three others are in different states here: a pawn and a block are shown, while the prop
    // is loading with a sync waiting. All have to go.
    mgr->DropRemoteEntities(kPlayerId);
    Settle();
    EXPECT_EQ(mgr->QueuedSyncs(loadingProp), 0u);
    for (const std::uint64_t id : {80, 81, 82}) {
        EXPECT_EQ(EntityIDMap::GetID(id), 0) << id;
    }
    EXPECT_EQ(GameEntry::Entity().GetAllLoadedEntities().size(), 1u);
    EXPECT_EQ(ShownAs<PlayerEntity>(kPlayerId), player);

    Send({Entered(Pawn(80, "Other")), Entered(Block(81, 0, 0))});
    Settle();
    // The player, who was never hidden, and the two that entered again; the prop was not sent a
    // second time.
    EXPECT_EQ(GameEntry::Entity().GetAllLoadedEntities().size(), 3u);
    EXPECT_EQ(ShownAs<PawnEntity>(80)->Property->Name, "Other");
}

TEST_F(EntityAOIMgrTest, SyncsDuringAShowWaitForItAndGoWithACancelledOne) {
    StreamBuilder destroyed;
    destroyed.Entry("State", "uint32").U32(1);
    StreamBuilder named;
    named.Entry("Name", "string").Str("Renamed");
    Send({Entered(Block(60, 1, 0)), Entered(Pawn(61, "Before"))});
    GameEntry::Event().Update();  // delivered: both shows are loading now
    Sync(60, destroyed, 1);
    Sync(61, named, 1);
    GameEntry::Event().Update();
    EXPECT_EQ(mgr->QueuedSyncs(EntityIDMap::GetID(std::uint64_t{60})), 1u);
    // Pawn 61 leaves while its show is loading, so its waiting rename has to go with it. Block 60
    // stays and gets its sync once it is shown.
    Send({Left(61)});
    Settle();
    const auto* block = ShownAs<BlockEntity>(60);
    ASSERT_NE(block, nullptr);
    // The block entered standing with state 0, so state 1 proves that the queued sync was applied
    // after the show.
    EXPECT_EQ(block->Property->State, 1);
    EXPECT_FALSE(block->mesh->Enabled());
    EXPECT_EQ(Shown(61), nullptr);
    EXPECT_EQ(mgr->QueuedSyncs(EntityIDMap::GetID(std::uint64_t{60})), 0u);
}

TEST_F(EntityAOIMgrTest, AFullQueueDropsItsOldestSync) {
    LogCapture log;
    Send({Entered(Pawn(70, "Start"))});
    GameEntry::Event().Update();
    // Runs one past the limit: 65 syncs with the powers 0 to 64 for 64 places, so the sync with
    // power 0 is the one dropped.
    for (std::size_t i = 0; i <= EntityAOIMgr::MaxQueuedSyncs; ++i) {
        StreamBuilder power;
        power.Entry("Power", "uint32").U32(static_cast<std::uint32_t>(i));
        Sync(70, power, 1);
    }
    GameEntry::Event().Update();
    const int local = EntityIDMap::GetID(std::uint64_t{70});
    EXPECT_EQ(mgr->QueuedSyncs(local), EntityAOIMgr::MaxQueuedSyncs);
    EXPECT_TRUE(log.Contains("warning EntityAOIMgr: entity " + std::to_string(local) +
                             " has 64 syncs waiting for its show; the oldest is dropped"));
    Settle();
    // Waiting syncs are applied in order of arrival, so the newest one decides the final power,
    // 64.
    EXPECT_EQ(ShownAs<PawnEntity>(70)->Property->Power, EntityAOIMgr::MaxQueuedSyncs);
}

TEST_F(EntityAOIMgrTest, PropertySyncsReachTheirRecords) {
    LogCapture log;
    StreamBuilder bomb;
    bomb.Entry("Power", "uint32").U32(2);
    Send({Entered(Pawn(80, "Old")), Entered(Enter(81, "BombEntity", bomb, 1))});
    // The entities are fully shown first, so the syncs are applied at once and do not wait in a
    // queue.
    Settle();
    StreamBuilder named;
    named.Entry("Name", "string").Str("New");
    StreamBuilder power;
    power.Entry("Power", "uint32").U32(9);
    Sync(80, named, 1);
    Sync(kPlayerId, named, 1);  // the player's record, with no entity shown for it
    Sync(81, power, 1);         // bombs take no syncs
    Sync(82, named, 1);         // nobody
    GameEntry::Event().Update();
    EXPECT_EQ(ShownAs<PawnEntity>(80)->Property->Name, "New");
    EXPECT_EQ(PlayerData::Instance().Propertys.Name, "New");
    EXPECT_EQ(ShownAs<BombEntity>(81)->Property->Power, 2);
    EXPECT_TRUE(log.Contains("error entity is null "));
}

TEST_F(EntityAOIMgrTest, MovesGoToThePawnsMovementOnly) {
    Send({Entered(Pawn(90, "Walker")), Entered(Block(91, 0, 0))});
    Settle();
    // The three targets are a pawn, a block that cannot move and an id that never entered. Only
    // the pawn may react; the other two moves have to pass without effect.
    Move(90, 12.5f, 6.25f);
    Move(91, 1.0f, 1.0f);
    Move(92, 1.0f, 1.0f);
    GameEntry::Event().Update();
    const MoveComponent* move = ShownAs<PawnEntity>(90)->MoveComp();
    ASSERT_NE(move, nullptr);
    ASSERT_TRUE(move->proxyMoveData.has_value());
    EXPECT_FALSE(move->bPlayer);
    // The block is still on the spot where it entered, and the move did not give it a movement
    // component.
    EXPECT_EQ(Shown(91)->Handle()->GetTransform().Position(), engine::Vector3(4.5f, 0, 7.5f));
    EXPECT_EQ(Shown(91)->Handle()->GetComponent<MoveComponent>(), nullptr);
}

// The hex of the debug line is the record as it came, for the wire tool.
TEST_F(EntityAOIMgrTest, TheDebugLineCarriesTheRecordForTheWireTool) {
    LogCapture log;
    const std::string record = Entered(Block(95, 1, 0));
    Send({record});
    GameEntry::Event().Update();
    // The hex covers the whole record with its flag byte, as the inspector expects the same bytes
    // that came over the wire.
    const std::string hex =
        WireInspector::ToHex({reinterpret_cast<const std::uint8_t*>(record.data()), record.size()});
    EXPECT_TRUE(log.Contains(
        "debug EntityAOIMgr: flag 1 type BlockEntity server id 95 local id 1 hex " + hex));
    std::ostringstream out;
    std::ostringstream err;
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(WireInspector::FromHex(hex, bytes, error));
    EXPECT_TRUE(AOIRecordInspector::Inspect(bytes, out, err)) << err.str();
    // The id is in quotes because protobuf's JSON form writes 64-bit integers as strings.
    EXPECT_NE(out.str().find("\"EntityID\":\"95\""), std::string::npos) << out.str();
}

}  // namespace

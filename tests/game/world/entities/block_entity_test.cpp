#include "game/world/entities/block_entity.h"

#include <gtest/gtest.h>

#include "game/world/entities/entity_dump.h"
#include "tests/game/world/entities/world_fixture.h"

namespace {

class BlockEntityTest : public testing::Test, public WorldFixture {
protected:
    static bool Visible(const BlockEntity& block) {
        return block.mesh->Enabled() && block.boxCollider->Enabled();
    }
    static bool Hidden(const BlockEntity& block) {
        return !block.mesh->Enabled() && !block.boxCollider->Enabled();
    }
};

TEST_F(BlockEntityTest, StateHidesAndShowsBodyAndColliderAndReachesTheGrid) {
    Send({Entered(Block(1, 1, 1))});
    Settle();
    BlockEntity* block = ShownAs<BlockEntity>(1);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(Hidden(*block));
    EXPECT_EQ(block->GridCell(), (Cell{4, 7}));
    EXPECT_EQ(MapBlockData::Current()->Find(4, 7)->State, 1);

    MapBlockData::Current()->CheckBlock(4, 7);  // an explosion stopped here
    StreamBuilder standing;
    standing.Entry("State", "int8").U8(0);
    Sync(1, standing, 1);
    GameEntry::Event().Update();
    EXPECT_TRUE(Visible(*block));
    EXPECT_TRUE(MapBlockData::Current()->DestroyedMarks().empty());

    StreamBuilder destroyed;
    destroyed.Entry("State", "uint32").U32(1).Entry("BlockType", "uint32").U32(0);
    Sync(1, destroyed, 2);
    GameEntry::Event().Update();
    EXPECT_TRUE(Hidden(*block));
    EXPECT_EQ(block->Property->BlockType, 0);
    EXPECT_EQ(Shown(1)->EntityAssetName(), "Assets/ProjectRes/Entity/BlockB.morv");
}

TEST_F(BlockEntityTest, APooledBlockTakesTheVisibilityOfItsNewRecord) {
    Send({Entered(Block(1, 1, 1))});
    Settle();
    Send({Left(1)});
    Settle();
    Send({Entered(Block(2, 1, 0))});
    Settle();
    EXPECT_EQ(GameEntry::Entity().GroupInstanceCount(Constant::EntityGroup::Block), 1u);
    const BlockEntity* block = ShownAs<BlockEntity>(2);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(Visible(*block));
}

TEST_F(BlockEntityTest, TheDumpShowsADestroyedBlockAsNotVisibleWithItsRecord) {
    Send({Entered(Block(1, 1, 1)), Entered(Block(2, 0, 0))});
    Settle();
    for (const auto& [id, visible] : {std::pair{1, false}, std::pair{2, true}}) {
        nlohmann::json item = {{"visible", true}};
        EntityDump::Details(*Shown(id), item);
        EXPECT_EQ(item["visible"], visible) << id;
        EXPECT_EQ(item["server_id"], id);
        EXPECT_EQ(item["properties"]["State"], visible ? 0 : 1);
    }
}

}  // namespace

/*
 * Checks that a block's State decides whether it is seen and whether it collides, both when the
 * block draws itself and when the map's grid draws it. Each test sends enter, sync or leave
 * messages through the shared world fixture and then looks at the renderers, the collider, the
 * grid cell and the dump. Enters and leaves need Settle, because showing and hiding take several
 * steps; a sync to a block already shown needs just one event update. With a grid, the block's own
 * renderers stay off and the grid holds its mesh, so the two ways of drawing are checked by
 * different means.
 */
#include "game/world/entities/block_entity.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/scene/game_object.h"
#include "game/world/entities/entity_dump.h"
#include "game/world/map/map_data.h"
#include "tests/game/world/entities/world_fixture.h"

namespace {

class BlockEntityTest : public testing::Test, public WorldFixture {
protected:
    // Not the opposite of Hidden: a standing block drawn by the grid has its collider on and its
    // renderers off, so it is neither. The grid tests therefore check the parts one by one.
    static bool Visible(const BlockEntity& block) {
        return block.mesh->Enabled() && block.boxCollider->Enabled();
    }
    static bool Hidden(const BlockEntity& block) {
        return !block.mesh->Enabled() && !block.boxCollider->Enabled();
    }
    static int EnabledRenderers(const BlockEntity& block) {
        int enabled = 0;
        for (const auto* r :
             block.GetGameObject().GetComponentsInChildren<engine::MeshRenderer>(true)) {
            enabled += r->Enabled() ? 1 : 0;
        }
        return enabled;
    }
    static bool DumpedVisible(std::uint64_t id) {
        // Starts as true, so a false result can only come from Details overwriting it.
        nlohmann::json item = {{"visible", true}};
        EntityDump::Details(*Shown(id), item);
        return item["visible"].get<bool>();
    }
    // The scene's map with its block grid, offered to the blocks once it has started.
    engine::BlockGrid& AddMapGrid() {
        engine::GameObject& map = host.Scene().CreateGameObject("Map");
        engine::BlockGrid& grid = map.AddComponent<engine::BlockGrid>();
        map.AddComponent<MapData>().Blocks = &grid;
        // The grid is offered when the map's component starts, so Blocks is set first and one
        // frame has to pass before a block enters.
        host.Frames(1);
        return grid;
    }
};

TEST_F(BlockEntityTest, StateHidesAndShowsBodyAndColliderAndReachesTheGrid) {
    // The arguments are id, type and state: this block is already destroyed when it comes into
    // view, so it must be hidden from the start.
    Send({Entered(Block(1, 1, 1))});
    Settle();
    BlockEntity* block = ShownAs<BlockEntity>(1);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(Hidden(*block));
    EXPECT_EQ(block->GridCell(), (Cell{4, 7}));
    EXPECT_EQ(MapBlockData::Current()->Find(4, 7)->State, 1);

    MapBlockData::Current()->CheckBlock(4, 7);  // an explosion stopped here
    StreamBuilder standing;
    // State arrives as one byte here and as four bytes further down; the record has to accept both
    // widths.
    standing.Entry("State", "int8").U8(0);
    Sync(1, standing, 1);
    GameEntry::Event().Update();
    EXPECT_TRUE(Visible(*block));
    EXPECT_TRUE(MapBlockData::Current()->DestroyedMarks().empty());

    StreamBuilder destroyed;
    destroyed.Entry("State", "uint32").U32(1).Entry("BlockType", "uint32").U32(0);
    // The last argument is the number of entries in the stream, two here.
    Sync(1, destroyed, 2);
    GameEntry::Event().Update();
    EXPECT_TRUE(Hidden(*block));
    // The new type reaches the record only. The look was chosen on entering, so the block keeps
    // the asset of type 1 although its type is now 0.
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
    // One instance in the group shows that block 2 reuses the object of block 1, which was hidden
    // with renderer and collider off. Showing it must switch both on again.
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

namespace {

TEST_F(BlockEntityTest, OnTheMapsGridAStandingBlockIsDrawnThereUntilItIsDestroyedOrLeaves) {
    engine::BlockGrid& grid = AddMapGrid();
    ASSERT_EQ(host.App().services().Get<engine::BlockGrid>(), &grid);
    Send({Entered(Block(1, 1, 0))});
    Settle();
    BlockEntity* block = ShownAs<BlockEntity>(1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->DrawnBy(), &grid);
    EXPECT_GE(grid.At(4, 7), 0);
    // The grid draws the block, so its own renderers are off and it is not drawn twice. The
    // collider stays with the block.
    EXPECT_EQ(EnabledRenderers(*block), 0);
    EXPECT_TRUE(block->boxCollider->Enabled());
    EXPECT_TRUE(DumpedVisible(1));

    // The crate's look: its body from the ground up and its plate on top, in their colours.
    ASSERT_EQ(grid.Meshes().size(), 1u);
    // The bounds start outside the expected range of 0 to 1.02, so the first vertex replaces both.
    float low = 10.0f, high = -10.0f;
    std::set<std::vector<float>> colours;
    for (const auto& v : grid.Meshes()[0]->vertices) {
        low = std::min(low, v.position.y);
        high = std::max(high, v.position.y);
        colours.insert({v.color.r, v.color.g, v.color.b});
    }
    EXPECT_NEAR(low, 0.0f, 1e-5f);
    EXPECT_NEAR(high, 1.02f, 1e-5f);
    EXPECT_EQ(colours, (std::set<std::vector<float>>{{0.72f, 0.45f, 0.22f}, {0.85f, 0.6f, 0.32f}}));

    // The same block goes down, up and down again, so that removing it from the grid and adding it
    // back are both checked from a state left by an earlier change.
    const struct {
        const char* name;
        std::uint32_t state;
        bool standing;
    } steps[] = {{"destroyed", 1, false}, {"put back", 0, true}, {"destroyed again", 1, false}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        StreamBuilder change;
        change.Entry("State", "uint32").U32(step.state);
        Sync(1, change, 1);
        GameEntry::Event().Update();
        EXPECT_EQ(grid.At(4, 7) >= 0, step.standing);
        EXPECT_EQ(block->Standing(), step.standing);
        EXPECT_EQ(block->boxCollider->Enabled(), step.standing);
        EXPECT_EQ(DumpedVisible(1), step.standing);
        EXPECT_EQ(EnabledRenderers(*block), 0);
        EXPECT_EQ(MapBlockData::Current()->Find(4, 7)->State, static_cast<int>(step.state));
    }

    // Put back once more, then out of sight: the grid forgets it.
    StreamBuilder standing;
    standing.Entry("State", "uint32").U32(0);
    Sync(1, standing, 1);
    GameEntry::Event().Update();
    ASSERT_GE(grid.At(4, 7), 0);
    Send({Left(1)});
    Settle();
    EXPECT_EQ(grid.At(4, 7), -1);
    EXPECT_TRUE(grid.Meshes().empty());
}

TEST_F(BlockEntityTest, ADestroyedBlockHidesAllOfItsBodyWithOrWithoutAGrid) {
    // The round without a grid comes first, because a grid once added stays in the scene for the
    // rest of the test.
    for (bool withGrid : {false, true}) {
        SCOPED_TRACE(withGrid ? "grid" : "own renderers");
        if (withGrid) {
            AddMapGrid();
        }
        const std::uint64_t id = withGrid ? 2 : 1;
        Send({Entered(Block(id, 1, 0))});
        Settle();
        BlockEntity* block = ShownAs<BlockEntity>(id);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->DrawnBy() != nullptr, withGrid);
        EXPECT_EQ(EnabledRenderers(*block), withGrid ? 0 : 2);  // body and plate
        StreamBuilder destroyed;
        destroyed.Entry("State", "uint32").U32(1);
        Sync(id, destroyed, 1);
        GameEntry::Event().Update();
        EXPECT_EQ(EnabledRenderers(*block), 0);
        EXPECT_FALSE(DumpedVisible(id));
        // Leaving gives the object back to its pool, so the second round can get an object that
        // drew itself in the first.
        Send({Left(id)});
        Settle();
    }
}

}  // namespace

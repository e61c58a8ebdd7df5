/*
 * Checks which cells a bomb's blast covers, when the bomb turns solid, and how long explosions
 * stay. A test picks the map with UseMap, shows a bomb with DropBomb and sets it off with Explode,
 * which just sends the server's leave message: the client works out the blast from the bomb's
 * power and the current block data. The map must be set before the blast, since the walk reads it
 * and leaves destroyed marks in it. Several tests reuse pooled objects on purpose, to show that
 * nothing of the earlier use remains.
 */
#include "game/world/entities/bomb_entity.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "game/world/entities/explosion_entity.h"
#include "game/world/entities/pawn_entity.h"
#include "game/world/rules/cell_rules.h"
#include "tests/game/world/entities/world_fixture.h"
#include "tests/support/case_table.h"

namespace {

// Bombs around cell (5, 5) on a map whose blocks each test chooses.
class BombEntityTest : public testing::Test, public WorldFixture {
protected:
    static constexpr std::uint64_t kBomb = 500;

    // blocks: a JSON list of {"X", "Y", "Type"}; Type 0 never breaks.
    void UseMap(const std::string& blocks) {
        maps.Init(R"([{"Id": 1, "BlockItem": )" + blocks + "}]");
        MapBlockData::SetCurrent(std::make_shared<MapBlockData>(&maps));
    }
    BombEntity* DropBomb(std::uint64_t id, std::int32_t power, std::uint64_t owner = 0,
                         float x = 5.5f, float z = 5.5f) {
        // The power travels unsigned, so -1 is sent as 4294967295 and has to come back as a
        // negative number on the client. The default spot (5.5, 5.5) is the middle of cell (5, 5).
        Send({Entered(Bomb(id, static_cast<std::uint32_t>(power), owner, x, z))});
        Settle();
        return ShownAs<BombEntity>(id);
    }
    void Explode(std::uint64_t id) {
        Send({Left(id)});
        Settle();
    }
    static engine::Collider& ColliderOf(const PawnEntity& pawn) {
        return *pawn.GetGameObject().GetComponentInChildren<engine::Collider>(true);
    }
    // Frames at 60 a second, rounded to the nearest: 0.3 gives 18 frames. Plain truncation could
    // lose one to float error.
    void Seconds(float seconds) { host.Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
};

struct BlastCase {
    const char* label;
    const char* blocks;
    std::int32_t power;
    // Compared in order: the centre, then -x, +x, +z and -z, each from the bomb outwards.
    std::vector<Cell> cells;
};

using BlastShape = CaseTable<BombEntityTest, BlastCase>;

TEST_P(BlastShape, ExplosionsStandOnTheCellsOfTheSharedWalk) {
    const BlastCase& c = GetParam();
    UseMap(c.blocks);
    ASSERT_NE(DropBomb(kBomb, c.power), nullptr);
    EXPECT_TRUE(ExplosionCells().empty());
    Explode(kBomb);
    EXPECT_EQ(ExplosionCells(), c.cells);
}

// An open blast has 1 + 4 * power cells, so power 2 gives 9. A block ends its arm and its own cell
// gets no explosion: with a crate at (5, 7) the +z arm keeps (5, 6) alone. Power 0 leaves the
// centre and a negative power leaves nothing. The centre belongs to the -x arm, so a block on the
// bomb's own cell removes both and the other three arms still run.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlastShape,
    testing::Values(
        BlastCase{"open_power_two",
                  "[]",
                  2,
                  {{5, 5}, {4, 5}, {3, 5}, {6, 5}, {7, 5}, {5, 6}, {5, 7}, {5, 4}, {5, 3}}},
        BlastCase{"indestructible_beside_ends_plus_x",
                  R"([{"X": 6, "Y": 5, "Type": 0}])",
                  3,
                  {{5, 5}, {4, 5}, {3, 5}, {2, 5}, {5, 6}, {5, 7}, {5, 8}, {5, 4}, {5, 3}, {5, 2}}},
        BlastCase{"destructible_ends_plus_z",
                  R"([{"X": 5, "Y": 7, "Type": 1}])",
                  3,
                  {{5, 5},
                   {4, 5},
                   {3, 5},
                   {2, 5},
                   {6, 5},
                   {7, 5},
                   {8, 5},
                   {5, 6},
                   {5, 4},
                   {5, 3},
                   {5, 2}}},
        BlastCase{"walled_in_by_the_border",
                  R"([{"X": 4, "Y": 5, "Type": 0}, {"X": 6, "Y": 5, "Type": 0},
                      {"X": 5, "Y": 6, "Type": 0}, {"X": 5, "Y": 4, "Type": 0}])",
                  4,
                  {{5, 5}}},
        BlastCase{"power_zero", "[]", 0, {{5, 5}}}, BlastCase{"negative_power", "[]", -1, {}},
        BlastCase{"blocked_own_cell_empties_minus_x_only",
                  R"([{"X": 5, "Y": 5, "Type": 0}])",
                  1,
                  {{6, 5}, {5, 6}, {5, 4}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BombEntityTest, ASecondBlastPassesTheBlockTheFirstMarked) {
    UseMap(R"([{"X": 5, "Y": 7, "Type": 1}])");
    DropBomb(kBomb, 3);
    Explode(kBomb);
    EXPECT_EQ(MapBlockData::Current()->DestroyedMarks(), std::vector<std::string>{"5:7"});
    // The first blast's explosions must be gone, or they would be counted with the second's. The
    // mark outlives them, so the second blast runs its full 1 + 4 * 3 = 13 cells.
    Seconds(0.6f);
    DropBomb(kBomb + 1, 3);
    Explode(kBomb + 1);
    const std::vector<Cell> cells = ExplosionCells();
    EXPECT_EQ(cells.size(), 13u);
    EXPECT_NE(std::find(cells.begin(), cells.end(), Cell{5, 7}), cells.end());
}

TEST_F(BombEntityTest, OnlyTheOwnerWalkingOffMakesTheBombSolid) {
    UseMap("[]");
    // Both pawns are shown before the bomb, so that it can find its owner when it appears.
    Send({Entered(Pawn(20, "owner")), Entered(Pawn(21, "other"))});
    Settle();
    BombEntity* bomb = DropBomb(kBomb, 1, 20);
    ASSERT_NE(bomb, nullptr);
    EXPECT_EQ(bomb->Owner(), ShownAs<PawnEntity>(20));
    EXPECT_TRUE(bomb->boxCollider->IsTrigger());
    // The exit is called directly, without moving anything, so the result depends only on whose
    // collider left.
    bomb->OnTriggerExit(ColliderOf(*ShownAs<PawnEntity>(21)));
    EXPECT_TRUE(bomb->boxCollider->IsTrigger());
    bomb->OnTriggerExit(ColliderOf(*ShownAs<PawnEntity>(20)));
    EXPECT_FALSE(bomb->boxCollider->IsTrigger());
}

TEST_F(BombEntityTest, APooledBombWhoseOwnerIsNotShownIsSolidAsTheTemplate) {
    UseMap("[]");
    Send({Entered(Pawn(20, "owner"))});
    Settle();
    ASSERT_TRUE(DropBomb(kBomb, 1, 20)->boxCollider->IsTrigger());
    Explode(kBomb);
    // Owner 99 is not shown, so nobody could walk off and make the bomb solid. The reused object,
    // left as a trigger by the first bomb, must therefore be solid at once.
    BombEntity* reused = DropBomb(kBomb + 1, 1, 99);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(GameEntry::Entity().GroupInstanceCount(Constant::EntityGroup::Boom), 1u);
    EXPECT_EQ(reused->Owner(), nullptr);
    EXPECT_FALSE(reused->boxCollider->IsTrigger());
}

TEST_F(BombEntityTest, AHiddenOwnerIsNoLongerTheOwnerOfItsPooledObject) {
    UseMap("[]");
    Send({Entered(Pawn(20, "owner"))});
    Settle();
    BombEntity* bomb = DropBomb(kBomb, 1, 20);
    // The leave and the enter travel together, so pawn 22 can take over the pooled object of pawn
    // 20. A bomb that still held that object would take the newcomer for its owner.
    Send({Left(20), Entered(Pawn(22, "next"))});
    Settle();
    EXPECT_EQ(bomb->Owner(), nullptr);
    bomb->OnTriggerExit(ColliderOf(*ShownAs<PawnEntity>(22)));
    EXPECT_TRUE(bomb->boxCollider->IsTrigger());
}

TEST_F(BombEntityTest, ATeardownShowsNoBlast) {
    UseMap("[]");
    DropBomb(kBomb, 2);
    // The bomb is hidden along with everything else and not by a leave from the server, which must
    // not count as going off.
    GameEntry::Entity().HideAllLoadedEntities();
    Settle();
    EXPECT_TRUE(ExplosionCells().empty());
    EXPECT_TRUE(GameEntry::Entity().GetAllLoadedEntities().empty());
}

TEST_F(BombEntityTest, ExplosionsHideHalfASecondAfterTheirOwnShow) {
    UseMap("[]");
    // Power 0 gives a single explosion, so the counts below follow one object.
    DropBomb(kBomb, 0);
    Explode(kBomb);
    ASSERT_EQ(ExplosionCells().size(), 1u);
    Seconds(0.3f);
    ASSERT_EQ(ExplosionCells().size(), 1u);
    // Hidden early, its pooled instance shows the next blast: the old timer must not end it.
    for (framework::Entity* entity : GameEntry::Entity().GetAllLoadedEntities()) {
        GameEntry::Entity().HideEntity(entity->Id());
    }
    DropBomb(kBomb + 1, 0);
    Explode(kBomb + 1);
    EXPECT_EQ(GameEntry::Entity().GroupInstanceCount(Constant::EntityGroup::NatureRes), 1u);
    // The first blast is now about 0.6 seconds old and its timer would have fired, but the second
    // is only 0.3 old and must still stand. Another 0.4 takes it past its own half second.
    Seconds(0.3f);
    EXPECT_EQ(ExplosionCells().size(), 1u);
    Seconds(0.4f);
    EXPECT_TRUE(ExplosionCells().empty());
}

}  // namespace

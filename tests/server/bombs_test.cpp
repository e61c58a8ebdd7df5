/*
 * Plays bombs out in the server's world with simulated clients and checks the messages those
 * clients receive. A test walks pawns into place, drops bombs and advances the time, then takes
 * what has gathered on a client's link. Taking also discards, so a test empties the link first
 * when only later effects matter.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "tests/server/gameplay_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using namespace gameplay_fixture;

// Bombs, their blasts and the blocks they bring down.
class BombsTest : public GameplayTest {};

// --- blocks and bombs -----------------------------------------------------------------------

TEST_F(BombsTest, EnteringShowsEveryBlockAsTheClientDecodesIt) {
    Client& a = Enter("device-a");
    const std::vector<ptm::EnterAOI> blocks = Entered(a.entered, "BlockEntity");
    ASSERT_EQ(blocks.size(), 3u);
    // Keyed by cell, so the order in which the blocks arrive doesn't matter.
    std::map<std::pair<int, int>, std::int32_t> types;
    for (const ptm::EnterAOI& block : blocks) {
        BlockProperty record;
        // Starts from a value the server doesn't send here, so that reading 0 afterwards proves
        // the update wrote the field.
        record.State = 9;
        record.UpdateData(block.propnum(), Bytes(block.properties()));
        EXPECT_EQ(record.State, 0);
        const Cell cell = CellRules::CellOf(block.pos().x(), block.pos().z());
        EXPECT_FLOAT_EQ(block.pos().x(), CellRules::CentreX(cell));
        types[{cell.X, cell.Y}] = record.BlockType;
    }
    const std::map<std::pair<int, int>, std::int32_t> expected{
        {{1, 2}, 1}, {{2, 1}, 0}, {{2, 5}, 0}};
    EXPECT_EQ(types, expected);
}

TEST_F(BombsTest, ABombCarriesPowerAndOwnerAndIsLimitedByCount) {
    EnterTwo();
    const auto bomb = Drop(*a_);
    ASSERT_TRUE(bomb);
    const std::vector<ptm::EnterAOI> seen = Entered(b_->link.Take(), "BombEntity");
    ASSERT_EQ(seen.size(), 1u);
    BoomProperty record;
    record.UpdateData(seen[0].propnum(), Bytes(seen[0].properties()));
    EXPECT_EQ(record.Power, 1);
    EXPECT_EQ(record.Owner, a_->entity);
    EXPECT_FLOAT_EQ(seen[0].pos().x(), 2.5f);
    EXPECT_FLOAT_EQ(seen[0].pos().z(), 2.5f);

    // Onto a free cell, so that only the count can refuse the second bomb.
    Walk(*a_, 2.5f, 3.5f);
    EXPECT_FALSE(Drop(*a_)) << "count is 1";
    Walk(*a_, 2.5f, 4.5f);
    Advance(std::chrono::milliseconds(2500));
    EXPECT_EQ(Left(a_->link.Take()), std::vector<std::uint64_t>{*bomb});
    EXPECT_TRUE(Drop(*a_)) << "the exploded bomb no longer counts";
}

TEST_F(BombsTest, TwoBombsOnOneCellAreRefused) {
    EnterTwo();
    ASSERT_TRUE(Drop(*a_));
    // B has no bomb out, so the refusal comes from the occupied cell and not from B's own count.
    Walk(*b_, 2.5f, 2.5f);
    EXPECT_FALSE(Drop(*b_));
}

TEST_F(BombsTest, TheBlastDestroysTheFirstDestructibleBlockAndFreezesPawnsInReach) {
    EnterTwo();
    Walk(*b_, 3.5f, 2.5f);  // in the +x arm
    ASSERT_TRUE(Drop(*a_));
    Walk(*a_, 2.5f, 4.5f);  // out of the +z arm, which ends at (2, 3)
    a_->link.Take();
    b_->link.Take();
    Advance(std::chrono::milliseconds(2500));
    for (Client* c : {a_, b_}) {
        const std::vector<Received> in = c->link.Take();
        // A block state of 1 means destroyed, and below a pawn state of 1 means frozen. Both
        // clients must be told the same.
        EXPECT_EQ(BlockStates(in, BlockAt(kDestructible)), std::vector<std::int32_t>{1});
        EXPECT_TRUE(BlockStates(in, BlockAt({2, 1})).empty()) << "indestructible";
        EXPECT_EQ(PawnStates(in, b_->entity), std::vector<std::uint32_t>{1});
        EXPECT_TRUE(PawnStates(in, a_->entity).empty());
    }
}

TEST_F(BombsTest, ABlastReachingAnotherBombSetsItOffAtOnce) {
    EnterTwo();
    Walk(*b_, 3.5f, 2.5f);
    const auto first = Drop(*b_);
    ASSERT_TRUE(first);
    Walk(*b_, 4.5f, 4.5f);
    Advance(std::chrono::seconds(1));
    const auto second = Drop(*a_);
    ASSERT_TRUE(second);
    Walk(*a_, 2.5f, 4.5f);
    a_->link.Take();
    // The first bomb is now 1 + 1.5 = 2.5 s old and explodes. The second is only 1.5 s old, so its
    // leaving in the same step shows that the blast set it off.
    Advance(std::chrono::milliseconds(1500));
    EXPECT_EQ(Left(a_->link.Take()), (std::vector<std::uint64_t>{*first, *second}));
}

TEST_F(BombsTest, ADestroyedBlockStandsAgainOnlyWhenItsCellIsFree) {
    EnterTwo();
    ASSERT_TRUE(Drop(*a_));
    Walk(*a_, 2.5f, 4.5f);
    Walk(*b_, 4.5f, 4.5f);
    Advance(std::chrono::milliseconds(2500));
    Walk(*b_, 4.5f, 2.5f);
    Walk(*b_, 1.5f, 2.5f);  // onto the destroyed block's cell
    a_->link.Take();
    // Time enough for the block to return, were B not standing on its cell.
    Advance(std::chrono::seconds(20));
    EXPECT_TRUE(BlockStates(a_->link.Take(), BlockAt(kDestructible)).empty());
    Walk(*b_, 3.5f, 2.5f);
    // The wait is already over, so one 50 ms step after B has left is enough.
    Advance(std::chrono::milliseconds(50));
    EXPECT_EQ(BlockStates(a_->link.Take(), BlockAt(kDestructible)), std::vector<std::int32_t>{0});
}

}  // namespace

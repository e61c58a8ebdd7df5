/*
 * Drives a game world in steps and checks which moves reach a second player, where blocks stop a
 * pawn, and how a frozen pawn thaws, dies or relives. One client acts and the other watches, while
 * the test itself moves time on through now_, Move or Advance. Moves are relayed at the end of a
 * tick, so EndTick comes before the watcher's link is read. Take also empties a link, which the
 * tests use to drop messages left from their setup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "game/world/rules/pawn_path.h"
#include "tests/server/gameplay_fixture.h"
#include "tests/server/open_world_fixture.h"
#include "tests/support/case_table.h"
#include "tests/support/log_capture.h"

namespace {

using namespace gameplay_fixture;

// Moves on an open map, where watchers can be near or far.
class MovementTest : public OpenWorldTest {};

// --- movement ---------------------------------------------------------------------------------

struct MoveCase {
    const char* label;
    float dx;
    float dz;
    std::chrono::milliseconds after;
    bool relayed;
    float vx = 0;
    float rotaY = 0;
};

using MoveValidation = CaseTable<MovementTest, MoveCase>;

// The offset is added to where B stands after its walk, and the elapsed time sets how far it may
// go: 2.0 in 500 ms is 4 a second and passes, 10.0 in 67 ms is about 149 a second and does not.
TEST_P(MoveValidation, OnlyPlausibleMovesAreRelayed) {
    const MoveCase& c = GetParam();
    Client& a = Enter("device-a");
    Client& b = Enter("device-b");
    Walk(b, 20.5f, 2.5f);  // in a's view, near the map's edge
    // Drops the updates of B's walk, so that the count below covers just the move under test.
    a.link.Take();
    now_ += c.after;
    ptm::MoveReq req;
    req.mutable_pos()->set_x(b.x + c.dx);
    req.mutable_pos()->set_z(b.z + c.dz);
    req.mutable_velocity()->set_x(c.vx);
    req.mutable_rota()->set_y(c.rotaY);
    Send(b, ptm::Cmd_MoveReq, req);
    EndTick();
    b.x = req.pos().x();
    const std::vector<Received> got = a.link.Take();
    ASSERT_EQ(CountOf(got, ptm::Cmd_MoveUpdate), c.relayed ? 1 : 0);
    if (c.relayed) {
        const auto& update = got.back().As<ptm::MoveUpdate>();
        EXPECT_EQ(update.entityid(), b.entity);
        EXPECT_FLOAT_EQ(update.pos().x(), b.x);
    }
}

// Ordered comparisons with NaN are false, so a check written as distance > limit would let it
// pass.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each refused case breaks one rule. In off_the_map, B goes from z 2.5 to -0.5 with three seconds
// to do it, slow enough that the map's edge alone must stop it. The velocity and rotation cases
// take a legal step of 0.26.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveValidation,
    testing::Values(
        MoveCase{"one_step", 0.26f, 0, std::chrono::milliseconds(67), true},
        MoveCase{"standing", 0, 0, std::chrono::milliseconds(67), true},
        MoveCase{"late_step_after_a_pause", 2.0f, 0, std::chrono::milliseconds(500), true},
        MoveCase{"teleport", 10.0f, 0, std::chrono::milliseconds(67), false},
        MoveCase{"off_the_map", 0, -3.0f, std::chrono::milliseconds(3000), false},
        MoveCase{"not_a_number", kNaN, 0, std::chrono::milliseconds(67), false},
        MoveCase{"full_speed_velocity", 0.26f, 0, std::chrono::milliseconds(67), true, 4.0f},
        MoveCase{"velocity_beyond_speed", 0.26f, 0, std::chrono::milliseconds(67), false, 40.0f},
        MoveCase{"rotation_not_a_number", 0.26f, 0, std::chrono::milliseconds(67), false, 0, kNaN}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(MovementTest, UpdatesBunchedByJitterAreRelayedButSustainedSpeedingIsNot) {
    Client& a = Enter("device-a");
    Client& b = Enter("device-b");
    Walk(b, 20.5f, 8.5f);
    a.link.Take();
    // Three updates' worth of travel arriving together, within one tick: the last one is
    // relayed, so none was refused.
    now_ += std::chrono::milliseconds(200);
    for (int i = 0; i < 3; ++i) {
        // The empty duration adds no time between these moves. Together they cover 0.78 in the 200
        // ms granted above, about 3.9 a second.
        Move(b, b.x + 0.26f, b.z, {});
    }
    EndTick();
    const std::vector<Received> bunched = a.link.Take();
    ASSERT_EQ(CountOf(bunched, ptm::Cmd_MoveUpdate), 1);
    EXPECT_FLOAT_EQ(bunched.back().As<ptm::MoveUpdate>().pos().x(), b.x);
    // Twice the role's speed for two seconds.
    LogCapture log;
    int relayed = 0;
    for (int i = 0; i < 45; ++i) {
        Move(b, b.x + 0.53f, b.z, std::chrono::milliseconds(67));
        EndTick();
        relayed += CountOf(a.link.Take(), ptm::Cmd_MoveUpdate);
    }
    // The slack that lets bunched updates through may pass some fast steps too, so only some need
    // be refused.
    EXPECT_LT(relayed, 45);
    const auto lines = log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                                return l.find("move not relayed") != std::string::npos;
                            }),
              1)
        << "one line per burst";
}

TEST_F(MovementTest, MoveBeforeEnteringCloses) {
    Client& a = Verify("device-a");
    Move(a, 1, 1, std::chrono::milliseconds(67));
    EXPECT_FALSE(a.link.closed.empty());
}

// --- blocks in the way ------------------------------------------------------------------------

struct BlockedWalk {
    const char* label;
    bool fromB;  // walks from spawn B (4.5, 2.5), else from spawn A (2.5, 2.5), at legal speed
    float x;
    float z;
    float farthest;  // the coordinate that changes may get no farther from its start than this
};

using BlocksInTheWay = CaseTable<GameplayTest, BlockedWalk>;

TEST_P(BlocksInTheWay, StopAPawnAtTheirFaceWithItsRadius) {
    const BlockedWalk& c = GetParam();
    EnterTwo();
    Client& mover = c.fromB ? *b_ : *a_;
    Client& watcher = c.fromB ? *a_ : *b_;
    // Each case changes one coordinate and repeats the other exactly, so an exact float comparison
    // finds the axis.
    const bool alongX = c.x != mover.x;
    const float start = alongX ? mover.x : mover.z;
    Walk(mover, c.x, c.z);
    float reached = 0;
    for (const Received& r : watcher.link.Take()) {
        if (r.id == ptm::Cmd_MoveUpdate) {
            const auto& pos = r.As<ptm::MoveUpdate>().pos();
            // Keeps the largest distance of all updates, so one step past the face is enough to
            // fail. The absolute value serves B's walk towards smaller x.
            reached = std::max(reached, std::abs((alongX ? pos.x() : pos.z()) - start));
        }
    }
    EXPECT_GT(reached, 0.0f) << "the first steps are relayed";
    EXPECT_LE(reached, c.farthest + 1e-3f);
}

// The pillar's face is at z 5.0, 2.5 from spawn A; the block's face is at x 2.0, 2.5 from spawn B.
// The pawn's centre must stop one radius short of it.
INSTANTIATE_TEST_SUITE_P(Cases, BlocksInTheWay,
                         testing::Values(BlockedWalk{"through_the_pillar_north", false, 2.5f, 6.5f,
                                                     2.5f - PawnPath::kPawnRadius},
                                         BlockedWalk{
                                             "past_a_pawn_through_the_destructible_block_west",
                                             true, 0.5f, 2.5f, 2.5f - PawnPath::kPawnRadius}),
                         [](const auto& info) { return std::string(info.param.label); });

// --- freezing, touching, death, relive -----------------------------------------------------

class FrozenB : public GameplayTest {
protected:
    // B stands frozen next to the blast's centre; A walked clear of it.
    void SetUp() override {
        // A drops the bomb at its spawn, one cell from B, and has to leave before it goes off. It
        // returns to (2.5, 3.5) only after the blast, about 1.4 from B and within touching
        // distance. Emptying both links last hides the freeze itself from the tests.
        EnterTwo();
        Walk(*b_, 3.5f, 2.5f);
        ASSERT_TRUE(Drop(*a_));
        Walk(*a_, 2.5f, 4.5f);
        Advance(std::chrono::milliseconds(2500));
        Walk(*a_, 2.5f, 3.5f);
        a_->link.Take();
        b_->link.Take();
    }

    void Touch(Client& from, Client& target) {
        Request<ptm::TouchShieldReq>(from, ptm::Cmd_TouchShieldReq,
                                     &ptm::TouchShieldReq::set_targetentityid, target.entity);
    }
};

TEST_F(FrozenB, ThawsAfterTheDelayUntouched) {
    // A's walk after the blast took well under half a second.
    Advance(std::chrono::milliseconds(4500));
    // The two advances bracket the thaw: 4.5 s after the setup B is still frozen, and 1 s later
    // both players have been told state 0.
    EXPECT_TRUE(PawnStates(b_->link.Take(), b_->entity).empty());
    Advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(PawnStates(b_->link.Take(), b_->entity), std::vector<std::uint32_t>{0});
    EXPECT_EQ(PawnStates(a_->link.Take(), b_->entity), std::vector<std::uint32_t>{0});
}

TEST_F(FrozenB, ATouchKillsScoresAndTheDeadReliveOnASpawnPoint) {
    Touch(*a_, *b_);
    EXPECT_EQ(PawnStates(a_->link.Take(), b_->entity), std::vector<std::uint32_t>{2});
    EXPECT_EQ(PawnStates(b_->link.Take(), b_->entity), std::vector<std::uint32_t>{2});
    EXPECT_EQ(store_->Get(1)->Score, 1u);
    Advance(std::chrono::seconds(10));
    EXPECT_TRUE(PawnStates(b_->link.Take(), b_->entity).empty()) << "the dead do not thaw";

    Send(*b_, ptm::Cmd_ReliveReq, ptm::ReliveReq());
    for (Client* c : {a_, b_}) {
        const std::vector<Received> in = c->link.Take();
        ASSERT_EQ(CountOf(in, ptm::Cmd_ReliveResp), 1);
        // The assert above guarantees a match, so the iterator can be dereferenced.
        const auto& relive = std::find_if(in.begin(), in.end(), [](const Received& r) {
                                 return r.id == ptm::Cmd_ReliveResp;
                             })->As<ptm::ReliveResp>();
        EXPECT_EQ(relive.entityid(), b_->entity);
        EXPECT_EQ(relive.roleid(), 1u);
        // Spawn points lie at cell centres: x 4.5 less its floor 4 leaves 0.5.
        EXPECT_FLOAT_EQ(relive.newpos().x() - std::floor(relive.newpos().x()), 0.5f);
        EXPECT_EQ(PawnStates(in, b_->entity), std::vector<std::uint32_t>{0});
    }
    Send(*b_, ptm::Cmd_ReliveReq, ptm::ReliveReq());
    EXPECT_EQ(CountOf(b_->link.Take(), ptm::Cmd_ReliveResp), 0) << "only the dead relive";
}

TEST_F(FrozenB, TouchesThatCannotKill) {
    Touch(*a_, *a_);
    // From here A is about 2.2 from B, against 1.4 where the touch kills.
    Walk(*a_, 2.5f, 4.5f);
    Touch(*a_, *b_);  // too far
    Request<ptm::TouchShieldReq>(*a_, ptm::Cmd_TouchShieldReq,
                                 &ptm::TouchShieldReq::set_targetentityid, 9999);
    EXPECT_TRUE(PawnStates(a_->link.Take(), b_->entity).empty());
    Touch(*b_, *a_);  // a frozen pawn touches no one, and A is not frozen
    EXPECT_TRUE(PawnStates(b_->link.Take(), a_->entity).empty());
    EXPECT_EQ(store_->Get(1)->Score, 0u);
    // Touches without effect are ignored and do not cost A its connection.
    EXPECT_TRUE(a_->link.closed.empty());
}

}  // namespace

/*
 * Checks how moves are held back and merged before they are relayed. B steps, the world keeps its
 * latest pose, and A's link shows what was sent at the tick's end or earlier, when other news
 * about B forces the move out. The steps carry their own durations, so the tests can tell whether
 * merged times were added up or lost.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/server/gameplay_fixture.h"

namespace {

using namespace gameplay_fixture;

// Moves wait for the tick's end; everyone sees everyone on this map.
class RelayTest : public GameplayTest {
protected:
    void SetUp() override { EnterBoth(); }

    void EnterBoth() {
        a_ = &Enter("device-a");
        b_ = &Enter("device-b");
        a_->link.Take();
    }

    // B steps along x, the request carrying the time since its previous move.
    void Step(float dx, float seconds) {
        // A float count of seconds does not convert implicitly to the clock's whole ticks, hence
        // the cast.
        now_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(seconds));
        ptm::MoveReq req;
        req.mutable_pos()->set_x(b_->x + dx);
        req.mutable_pos()->set_z(b_->z);
        req.set_timestamp(seconds);
        Send(*b_, ptm::Cmd_MoveReq, req);
        // Follows every step, so b_->x is the latest pose that the tests compare with.
        b_->x += dx;
    }

    static std::vector<ptm::MoveUpdate> Moves(const std::vector<Received>& in) {
        std::vector<ptm::MoveUpdate> out;
        for (const Received& r : in) {
            if (r.id == ptm::Cmd_MoveUpdate) {
                out.push_back(r.As<ptm::MoveUpdate>());
            }
        }
        return out;
    }

    Client* a_ = nullptr;
    Client* b_ = nullptr;
};

TEST_F(RelayTest, TwoMovesOfAPawnInATickLeaveAsOneAtTheLatestPoseWithBothTimes) {
    Step(0.1f, 0.02f);
    Step(0.1f, 0.025f);
    EXPECT_TRUE(Moves(a_->link.Take()).empty()) << "moves wait for the tick's end";
    EndTick();
    const std::vector<ptm::MoveUpdate> moves = Moves(a_->link.Take());
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].entityid(), b_->entity);
    EXPECT_FLOAT_EQ(moves[0].pos().x(), b_->x);
    // The two times are added: 0.02 and 0.025 give 0.045.
    EXPECT_FLOAT_EQ(moves[0].timestamp(), 0.045f);
    // The next tick starts afresh: one move is relayed with its own time.
    Step(0.1f, 0.03f);
    EndTick();
    const std::vector<ptm::MoveUpdate> next = Moves(a_->link.Take());
    ASSERT_EQ(next.size(), 1u);
    EXPECT_FLOAT_EQ(next[0].timestamp(), 0.03f);
    EndTick();
    EXPECT_TRUE(Moves(a_->link.Take()).empty()) << "a pawn that stood still is not relayed";
}

TEST_F(RelayTest, NewsAboutAPawnSendsItsWaitingMoveFirstAndOnlyOnce) {
    Step(0.1f, 0.05f);
    // The role change is sent at once. If the move still waited, A would learn of the two in the
    // wrong order.
    SetRole(*b_, 2);
    std::vector<Received> got = a_->link.Take();
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got[0].id, ptm::Cmd_MoveUpdate);
    EXPECT_FLOAT_EQ(got[0].As<ptm::MoveUpdate>().pos().x(), b_->x);
    EXPECT_EQ(got[1].id, ptm::Cmd_PropsSyncClient);
    // The move already went out with the role change, so the tick's end must not send it again.
    EndTick();
    EXPECT_TRUE(Moves(a_->link.Take()).empty());
}

TEST_F(RelayTest, APawnGoneBeforeTheTicksEndIsRelayedToNoOne) {
    // Without a grace period a closed connection's pawn leaves the world at once.
    WorldSettings settings;
    settings.dev = true;
    settings.propDropChance = 0;
    settings.grace = Clock::duration::zero();
    Build(settings);
    // Both players enter again because Build sets up a new world, and a_ and b_ must point at its
    // clients.
    EnterBoth();
    Step(0.1f, 0.05f);
    // The step is still waiting when B's pawn leaves, so the tick's end meets a move whose pawn is
    // gone.
    world_->Disconnect(b_->session, now_);
    EndTick();
    EXPECT_TRUE(Moves(a_->link.Take()).empty());
}

}  // namespace

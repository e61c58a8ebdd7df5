/*
 * Runs MoveComponent on a headless engine, both as the local player and as a remote pawn. For the
 * player, stick callbacks move the body and the resulting MoveReq messages are read back from a
 * loopback peer. For a remote pawn, MoveUpdate messages fill its SyncBuffer, and the played-back
 * position is compared with the expected path. TestOwner supplies speed and state to both, and
 * since the component holds a pointer to it, a test can change them while the pawn is moving.
 */
#include "game/network/client/move_component.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/network/client/client_api.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "tests/game/network/main_channel.h"
#include "tests/game/services/game_host.h"
#include "tests/support/network/test_peer.h"

namespace {

using engine::Vector2;
using engine::Vector3;

// What the pawn entity tells movement, set by hand.
struct TestOwner final : MoveOwner {
    // Units a second: a stick held for 0.5 s should carry the pawn 1.5 units.
    float speed = 3.0f;
    bool live = true;
    bool canMove = true;
    // With 0 a remote pawn runs on past its last update; the frozen test sets 1 to hold it there.
    int state = 0;
    float Speed() const override { return speed; }
    bool IsLive() const override { return live; }
    bool CanMove() const override { return canMove; }
    int State() const override { return state; }
};

// A pawn with its body, collider, buffer and movement on a headless engine at 60 frames a
// second, whose channel "main" goes to a loopback peer.
class MoveComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClientAPI::Reset();
        host.StartServices();
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on the
        // connection.
        ASSERT_NE(ConnectMainChannel(host, peer), nullptr);
    }
    void TearDown() override { ClientAPI::Reset(); }

    MoveComponent& Pawn(bool isPlayer, const Vector3& at = {0, 0, 0}) {
        engine::GameObject& go = host.Scene().CreateGameObject("Pawn");
        go.GetTransform().SetPosition(at);
        go.AddComponent<engine::RigidBody>().SetFixedRotation(true);
        go.AddComponent<engine::CircleCollider>().SetRadius(0.4f);
        go.AddComponent<SyncBuffer>();
        // Init comes last, when the body, the collider and the buffer are already on the object.
        return go.AddComponent<MoveComponent>().Init(isPlayer, &owner);
    }

    // Rounds to the nearest frame, so a product just under a whole number does not lose one: 0.1 s
    // gives 6 frames and 0.25 s gives 15.
    void Seconds(float seconds) { host.Frames(static_cast<int>(std::lround(seconds * 60.0f))); }

    // Every MoveReq the peer received so far, in order: a drop-bomb request marks the end.
    std::vector<ptm::MoveReq> Sent() {
        ClientAPI::Instance().RequestDropBoom();
        // This frame advances the game too. A MoveReq made during it queues behind the marker and
        // is returned by the next call, not by this one.
        host.Frames(1);
        std::vector<ptm::MoveReq> moves;
        for (;;) {
            const TestPeer::Frame frame = TestPeer::Split(peer.ReadFrame());
            // The channel keeps the order of requests, so whatever was sent before the marker has
            // been read by now.
            if (frame.id == ptm::Cmd_DropBoomReq) {
                return moves;
            }
            EXPECT_EQ(frame.id, ptm::Cmd_MoveReq);
            moves.emplace_back().ParseFromString(frame.body);
        }
    }

    GameHost host;
    TestPeer peer;
    TestOwner owner;
};

TEST_F(MoveComponentTest, AHeldStickSendsAboutFifteenTimesASecondAndTheReleaseAtOnce) {
    MoveComponent& move = Pawn(true);
    move.LocalMoveCallback({1, 0}, false);
    Seconds(1.0f);
    std::vector<ptm::MoveReq> moves = Sent();
    // About 15 sends in a second plus the one at the start make 16; the bounds allow one more or
    // one less.
    ASSERT_GE(moves.size(), 15u);
    EXPECT_LE(moves.size(), 17u);
    // A shown pawn stands: the start goes out at once, every later send waits the interval.
    EXPECT_LT(moves[0].timestamp(), MoveComponent::syncRate);
    for (std::size_t i = 1; i < moves.size(); ++i) {
        // The timestamp is the time since the previous send, not a clock. Sends fall on frames, so
        // the interval is stretched to the next frame but stays below 0.09 s. The small margin
        // covers rounding in the summed frame times.
        EXPECT_GE(moves[i].timestamp(), MoveComponent::syncRate - 1e-6f) << i;
        EXPECT_LT(moves[i].timestamp(), 0.09f) << i;
        EXPECT_FALSE(moves[i].stoped());
        EXPECT_NEAR(moves[i].velocity().x(), 3.0f, 1e-4f);
    }
    EXPECT_NEAR(moves.back().rota().y(), 90.0f, 1e-3f) << "faces along +x";
    const float x = move.GetTransform().Position().x;
    // One second at speed 3 gives 3 units. The tolerance of 0.15 is three frames of 0.05, which
    // covers the extra frame that Sent runs.
    EXPECT_NEAR(x, 3.0f, 0.15f);

    // The direction is still {1, 0}, so it is the flag that ends the walk and not a zero stick.
    move.LocalMoveCallback({1, 0}, true);
    host.Frames(1);
    moves = Sent();
    // A regular send of the frame that read the earlier ones may come first.
    ASSERT_GE(moves.size(), 1u);
    ASSERT_LE(moves.size(), 2u);
    EXPECT_TRUE(moves.back().stoped());
    // If two messages came, the first must be the regular send: the stop is reported once.
    EXPECT_FALSE(moves.front().stoped() && moves.size() == 2u);
    // A timestamp below the interval shows that the stop did not wait for the next regular send.
    EXPECT_LT(moves.back().timestamp(), MoveComponent::syncRate);
    EXPECT_FALSE(move.IsMove());
    Seconds(0.5f);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(MoveComponentTest, StandingStillSendsNothing) {
    MoveComponent& move = Pawn(true, {2, 0, 2});
    Seconds(1.0f);
    // Sent returns after reading its marker, so an empty list means that no MoveReq was made, not
    // that the connection failed.
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(move.IsMove()) << "a shown pawn stands";
}

TEST_F(MoveComponentTest, AStickPushedAfterStandingAWhileWalks) {
    // The first frame of walking has not moved the body yet; it must not count as blocked.
    MoveComponent& move = Pawn(true);
    Seconds(1.0f);
    move.LocalMoveCallback({1, 0}, false);
    Seconds(0.5f);
    EXPECT_NEAR(move.GetTransform().Position().x, 1.5f, 0.15f);
    EXPECT_TRUE(move.IsMove());
}

TEST_F(MoveComponentTest, StickDirectionYIsWorldZ) {
    MoveComponent& move = Pawn(true);
    move.LocalMoveCallback({0, 1}, false);
    Seconds(0.5f);
    const Vector3 at = move.GetTransform().Position();
    // Full speed would give 1.5; the loose bound is enough to tell which axis the stick moves.
    EXPECT_GT(at.z, 1.0f);
    EXPECT_NEAR(at.x, 0.0f, 1e-4f);
}

TEST_F(MoveComponentTest, APawnAgainstABlockStopsAndSaysSo) {
    engine::GameObject& block = host.Scene().CreateGameObject("Block");
    block.GetTransform().SetPosition({1, 0, 0});
    block.AddComponent<engine::BoxCollider>();
    MoveComponent& move = Pawn(true);
    move.LocalMoveCallback({1, 0}, false);
    Seconds(1.0f);
    // The stick is still held here, so the stop comes from the block alone.
    EXPECT_TRUE(move.bStopMove);
    EXPECT_EQ(move.rigidBody->Velocity(), engine::vec3::Zero);
    const std::vector<ptm::MoveReq> moves = Sent();
    ASSERT_FALSE(moves.empty());
    EXPECT_TRUE(moves.back().stoped());
    // The position is the pawn's centre. With a radius of 0.4, x below 0.2 puts its front edge
    // below 0.6, short of the block's centre at 1.
    EXPECT_LT(moves.back().pos().x(), 0.2f);
}

TEST_F(MoveComponentTest, AFrozenOrDeadPlayerHoldingTheStickStaysPut) {
    struct Case {
        const char* name;
        bool live;
        bool canMove;
    };
    // Each case turns off one of the two flags, so either must be enough to stop the pawn.
    const Case cases[] = {{"frozen", true, false}, {"dead", false, true}};
    for (const Case& c : cases) {
        // Restores the flags that the previous case changed, so the new pawn can start walking.
        owner = TestOwner{};
        MoveComponent& move = Pawn(true);
        move.LocalMoveCallback({1, 0}, false);
        Seconds(0.25f);
        // The state changes while the stick is held.
        owner.live = c.live;
        owner.canMove = c.canMove;
        Seconds(0.1f);
        // Measured after 0.1 s, which gives the pawn time to halt; from here on it must not move.
        const float stoppedAt = move.GetTransform().Position().x;
        std::vector<ptm::MoveReq> moves = Sent();
        ASSERT_FALSE(moves.empty()) << c.name;
        EXPECT_TRUE(moves.back().stoped()) << c.name;
        Seconds(0.5f);
        EXPECT_NEAR(move.GetTransform().Position().x, stoppedAt, 1e-4f) << c.name;
        // A refused callback stops a walking pawn too, with one send.
        owner = TestOwner{};
        move.LocalMoveCallback({0, 1}, false);
        host.Frames(1);
        // Above, the pawn stopped without a new callback. Here a fresh callback arrives while
        // moving is not allowed, and it must stop the pawn as well.
        owner.canMove = false;
        move.LocalMoveCallback({0, 1}, false);
        host.Frames(1);
        moves = Sent();
        ASSERT_FALSE(moves.empty()) << c.name;
        EXPECT_TRUE(moves.back().stoped()) << c.name;
        EXPECT_TRUE(Sent().empty()) << c.name;
        // The next case creates another pawn at the same place with the same owner and peer, so
        // this one must not collide with it or add sends of its own.
        move.GetGameObject().SetActive(false);
    }
}

// Builds a server update with its height and the other velocity parts left at zero. The timestamp
// is the time since the update before, in seconds.
ptm::MoveUpdate Update(float x, float z, float vx, float timestamp, float yaw = 0.0f) {
    ptm::MoveUpdate update;
    update.set_entityid(7);
    update.mutable_pos()->set_x(x);
    update.mutable_pos()->set_z(z);
    update.mutable_rota()->set_y(yaw);
    update.mutable_velocity()->set_x(vx);
    update.set_timestamp(timestamp);
    return update;
}

TEST_F(MoveComponentTest, ARemotePawnPlaysTheUpdatesBack) {
    MoveComponent& move = Pawn(false, {0, 0, 0});
    ASSERT_TRUE(move.proxyMoveData.has_value());
    host.Frames(3);
    EXPECT_EQ(move.GetTransform().Position(), engine::vec3::Zero) << "no keyframe: left alone";
    move.UpdateProxyMoveData(Update(4, 1, 5, 0.3f, 90.0f));
    EXPECT_FLOAT_EQ(move.proxyMoveData->Pos.x, 4.0f);
    EXPECT_FLOAT_EQ(move.proxyMoveData->Timestamp, 0.3f);
    host.Frames(1);
    EXPECT_NEAR(move.GetTransform().Position().x, 4.0f, 1e-4f);
    EXPECT_NEAR(move.GetTransform().EulerAngles().y, 90.0f, 1e-3f);
    Seconds(0.5f);
    // Waits the target latency, then runs on along the reported velocity; shown where the
    // playback is, whatever the frame's physics steps did with the body.
    const float played = 31.0f / 60.0f;
    // 31 frames have passed since the update, about 0.517 s. Less the 0.075 s of waiting, 0.442 s
    // at speed 5 adds about 2.21, so x is near 6.21.
    EXPECT_NEAR(move.GetTransform().Position().x, 4.0f + 5.0f * (played - 0.075f), 1e-3f);
    std::vector<float> steps;
    for (int i = 0; i < 12; ++i) {
        // Measures frame by frame, because a pawn that jerks could still end at the right place.
        const float before = move.GetTransform().Position().x;
        host.Frames(1);
        steps.push_back(move.GetTransform().Position().x - before);
    }
    for (float step : steps) {
        EXPECT_NEAR(step, 5.0f / 60.0f, 1e-4f) << "an even step every frame";
    }
    EXPECT_NEAR(move.rigidBody->Velocity().x, 5.0f, 1e-4f);
    EXPECT_TRUE(move.IsMove());
}

TEST_F(MoveComponentTest, AFrozenRemotePawnDoesNotSlideOn) {
    MoveComponent& move = Pawn(false);
    move.UpdateProxyMoveData(Update(1, 0, 5, 0.0f));
    owner.state = 1;
    Seconds(1.0f);
    // Without the hold, the reported velocity would carry it to about 1 + 5 * 0.925 = 5.6 in this
    // second.
    EXPECT_NEAR(move.GetTransform().Position().x, 1.0f, 1e-3f);
    EXPECT_EQ(move.rigidBody->Velocity(), engine::vec3::Zero);
}

TEST_F(MoveComponentTest, AReshownPawnStartsClean) {
    MoveComponent& move = Pawn(false);
    move.UpdateProxyMoveData(Update(9, 9, 5, 0.0f));
    Seconds(0.5f);
    // The position has to be set before Init, which takes the proxy's starting position from the
    // transform.
    move.GetTransform().SetPosition({1, 0, 1});
    move.Init(false, &owner);
    EXPECT_FALSE(move.syncBuffer->HasKeyframes());
    EXPECT_EQ(move.proxyMoveData->Pos, Vector3(1, 0, 1));
    host.Frames(2);
    EXPECT_NEAR(move.GetTransform().Position().x, 1.0f, 1e-3f);
}

TEST_F(MoveComponentTest, UpdatesForThePlayerOrWithNonFiniteValuesAreIgnored) {
    MoveComponent& player = Pawn(true);
    player.UpdateProxyMoveData(Update(5, 5, 0, 0.1f));
    EXPECT_FALSE(player.syncBuffer->HasKeyframes());
    MoveComponent& remote = Pawn(false);
    // The first update has a bad position and the second a bad timestamp; either is enough for the
    // whole update to be refused before it reaches the buffer.
    remote.UpdateProxyMoveData(Update(NAN, 5, 0, 0.1f));
    remote.UpdateProxyMoveData(Update(1, 5, 0, INFINITY));
    EXPECT_FALSE(remote.syncBuffer->HasKeyframes());
}

}  // namespace

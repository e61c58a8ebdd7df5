/*
 * Shows a prop in a test world, calls its trigger handler with pawn colliders and reads the
 * resulting requests at the server end, then follows its bobbing height over frames. Each read of
 * the peer also empties it, so what happened before a check has to be read away first.
 */
#include "game/world/entities/prop_entity.h"

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "ptm/game.pb.h"
#include "tests/game/world/entities/request_peer.h"
#include "tests/game/world/entities/world_fixture.h"

namespace {

class PropEntityTest : public testing::Test, public WorldFixture {
protected:
    static constexpr std::uint64_t kProp = 700;

    // Kind 2 is the prop that loads the PropPower asset.
    PropEntity* ShowProp() {
        Send({Entered(Prop(kProp, 2))});
        Settle();
        return ShownAs<PropEntity>(kProp);
    }
    static engine::Collider& ColliderOf(const PawnEntity& pawn) {
        return *pawn.GetGameObject().GetComponentInChildren<engine::Collider>(true);
    }
    float Height() const { return Shown(kProp)->Handle()->GetTransform().Position().y; }

    // Built from the base fixture's host, which exists by then and is destroyed later.
    RequestPeer peer{host};
};

TEST_F(PropEntityTest, EveryEntryOfTheLocalPlayerAsksForTheProp) {
    PlayerEntity* player = ShowPlayer();
    Send({Entered(Pawn(20, "remote"))});
    PropEntity* prop = ShowProp();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(Shown(kProp)->EntityAssetName(), "Assets/ProjectRes/Entity/PropPower.morv");
    // The two pawns stand on one spot, so the player's trigger has reported the touch.
    peer.Sent();

    prop->OnTriggerEnter(ColliderOf(*ShownAs<PawnEntity>(20)));
    EXPECT_TRUE(peer.Sent().empty());

    prop->OnTriggerEnter(ColliderOf(*player));
    // The second entry must send a second request: the prop does not remember that it has asked.
    prop->OnTriggerEnter(ColliderOf(*player));
    const auto sent = peer.Sent();
    ASSERT_EQ(sent.size(), 2u);
    for (const TestPeer::Frame& frame : sent) {
        EXPECT_EQ(frame.id, ptm::Cmd_TakePropReq);
        ptm::TakePropReq request;
        ASSERT_TRUE(request.ParseFromString(frame.body));
        EXPECT_EQ(request.propentityid(), kProp);
    }
}

// Frame 58 is close to the top and frame 118 close to the bottom, so one rise or fall takes about
// a second.
TEST_F(PropEntityTest, BobsToHalfAUnitAndBackAndStopsWhenHidden) {
    PropEntity* prop = ShowProp();
    ASSERT_NE(prop, nullptr);
    EXPECT_LT(Height(), 0.1f);
    host.Frames(58);
    EXPECT_GT(Height(), 0.35f);
    host.Frames(60);
    EXPECT_LT(Height(), 0.2f);

    // Keeps the tween reachable, since hiding clears the prop's own handle.
    const engine::TweenPtr tween = prop->tweenHandle;
    host.Frames(20);
    const float frozenAt = Height();
    Send({Left(kProp)});
    Settle();
    EXPECT_FALSE(tween->IsActive());
    // Inactive but not complete means the tween was stopped on its way, so the height stays near
    // where it was.
    EXPECT_FALSE(tween->IsComplete());
    EXPECT_EQ(prop->tweenHandle, nullptr);
    EXPECT_NEAR(prop->GetGameObject().GetTransform().Position().y, frozenAt, 0.1f);
}

}  // namespace

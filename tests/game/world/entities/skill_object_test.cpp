/*
 * Throws projectiles from a hidden template and checks their flight, their end and the request a
 * bomb hit sends. Init gives a projectile its owner and lifetime before Fly sends it along a
 * direction, while FlyToTarget throws a hat at an entity. A finished projectile leaves the live
 * list, so the tests look there before they use a reference to it.
 */
#include "game/world/entities/skill_object.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/physics/collider.h"
#include "engine/scene/scene.h"
#include "game/world/entities/bomb_entity.h"
#include "game/world/entities/entity_dump.h"
#include "ptm/game.pb.h"
#include "tests/game/world/entities/request_peer.h"
#include "tests/game/world/entities/world_fixture.h"

namespace {

class SkillObjectTest : public testing::Test, public WorldFixture {
protected:
    static constexpr std::uint64_t kRemote = 20;
    static constexpr std::uint64_t kBomb = 500;

    // The peer member is connected before this body runs, so the channel is ready when the first
    // entity appears.
    SkillObjectTest() {
        player = ShowPlayer(2.5f, 2.5f);
        Send({Entered(Pawn(kRemote, "remote")), Entered(Bomb(kBomb, 1, 0, 6.5f, 2.5f))});
        Settle();
        engine::GameObject& object = host.Scene().CreateGameObject("Projectile");
        object.AddComponent<SkillObject>();
        // Only copies should fly; the inactive template does not appear in the live list.
        object.SetActive(false);
        projectileTemplate = &object;
    }

    // A projectile thrown from (x, 0.5, z).
    SkillObject& Throw(float x = 2.5f, float z = 2.5f) {
        // The copy takes over the template's position, so moving the template sets the start of
        // the throw.
        projectileTemplate->GetTransform().SetPosition({x, 0.5f, z});
        SkillObject* projectile = SkillObject::Spawn(*projectileTemplate);
        EXPECT_NE(projectile, nullptr);
        return *projectile;
    }
    static engine::Collider& ColliderOf(const framework::EntityLogic& logic) {
        return *logic.GetGameObject().GetComponentInChildren<engine::Collider>(true);
    }
    // Compares addresses only, so it still works when the projectile has been destroyed.
    static bool Gone(const SkillObject& projectile) {
        const auto& live = SkillObject::Live();
        return std::find(live.begin(), live.end(), &projectile) == live.end();
    }
    static engine::Vector3 At(const SkillObject& projectile) {
        return projectile.GetTransform().Position();
    }
    void Seconds(float seconds) { host.Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    RequestPeer peer{host};
    PlayerEntity* player = nullptr;
    engine::GameObject* projectileTemplate = nullptr;
};

// A zero direction falls back to forward, which is +z here: one second at speed 8 goes from 2.5 to
// 10.5. After 10.1 seconds in all, the lifetime of 10 given to Init has passed.
TEST_F(SkillObjectTest, DartsWithoutADirectionFlyForwardAtTheirSpeed) {
    SkillObject& darts = Throw().Init(player, 10);
    darts.Fly(8, engine::Vector3(0.0f));
    EXPECT_EQ(darts.FlightKind(), SkillObject::Kind::Darts);
    Seconds(1);
    EXPECT_NEAR(At(darts).x, 2.5f, 1e-4f);
    EXPECT_NEAR(At(darts).z, 2.5f + 8.0f, 0.3f);
    Seconds(9.1f);
    EXPECT_TRUE(Gone(darts));
}

// Both darts end on the bomb, but only the player's ask the server to detonate it. The trigger is
// called directly, so no flight is needed.
TEST_F(SkillObjectTest, OnlyTheLocalPlayersDartsAskForADetonation) {
    auto* bomb = ShownAs<BombEntity>(kBomb);
    ASSERT_NE(bomb, nullptr);
    SkillObject& remote = Throw().Init(ShownAs<PawnEntity>(kRemote), 10);
    remote.OnTriggerEnter(ColliderOf(*bomb));
    // Destruction takes effect with the next frame.
    host.Frames(1);
    EXPECT_TRUE(Gone(remote));
    EXPECT_TRUE(peer.Sent().empty());

    SkillObject& own = Throw().Init(player, 10);
    own.OnTriggerEnter(ColliderOf(*bomb));
    host.Frames(1);
    EXPECT_TRUE(Gone(own));
    const auto sent = peer.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, ptm::Cmd_DetonateBoomReq);
    ptm::DetonateBoomReq request;
    ASSERT_TRUE(request.ParseFromString(sent[0].body));
    EXPECT_EQ(request.boomentityid(), kBomb);
}

TEST_F(SkillObjectTest, PawnsArePassedAndAnythingElseEndsTheFlight) {
    SkillObject& darts = Throw().Init(player, 10);
    darts.Fly(8, {1.0f, 0.0f, 0.0f});
    darts.OnTriggerEnter(ColliderOf(*ShownAs<PawnEntity>(kRemote)));
    darts.OnTriggerEnter(ColliderOf(*player));
    host.Frames(2);
    EXPECT_FALSE(Gone(darts));
    // A bare collider without an entity is enough to end the flight.
    engine::GameObject& wall = host.Scene().CreateGameObject("Wall");
    auto& collider = wall.AddComponent<engine::BoxCollider>();
    darts.OnTriggerEnter(collider);
    host.Frames(1);
    EXPECT_TRUE(Gone(darts));
}

// A time of 1 gives 0.5 s up and 0.1 s down. The top is 3 above the midpoint of start and target
// height: (0.5 + 0) / 2 + 3 = 3.25. The hat is still there at 0.55 s and gone by 0.65 s.
TEST_F(SkillObjectTest, AHatOnItsThrowerArcsThreeUpAndLandsBackOnIt) {
    SkillObject& hat = Throw(2.5f, 2.5f);
    hat.FlyToTarget(*player->GetEntity(), 1);
    EXPECT_EQ(hat.Owner(), nullptr);
    Seconds(0.5f);
    EXPECT_NEAR(At(hat).y, (0.5f + 0.0f) / 2 + 3.0f, 0.05f);
    EXPECT_NEAR(At(hat).x, 2.5f, 1e-3f);
    Seconds(0.05f);
    EXPECT_FALSE(Gone(hat));
    Seconds(0.1f);
    EXPECT_TRUE(Gone(hat));
}

TEST_F(SkillObjectTest, AHatWhoseTargetIsHiddenLandsWhereTheTargetWasLastSeen) {
    SkillObject& hat = Throw(2.5f, 2.5f);
    // Copied before the target is hidden, since it cannot be looked up afterwards.
    const engine::Vector3 target = ShownAs<PawnEntity>(kRemote)->GetTransform().Position();
    // A slow throw: 5 s up, 1 s down.
    hat.FlyToTarget(*Shown(kRemote), 10);
    Seconds(2.0f);
    Send({Left(kRemote)});
    // That makes 5.9 of the 6 seconds: the hat is almost down but still live, so its position can
    // be read.
    Seconds(3.9f);
    ASSERT_FALSE(Gone(hat));
    EXPECT_NEAR(At(hat).x, target.x, 0.1f);
    EXPECT_NEAR(At(hat).z, target.z, 0.1f);
    Seconds(0.2f);
    EXPECT_TRUE(Gone(hat));
}

// Hiding the thrower clears the owner while the darts remain, so a bomb hit afterwards has no
// player to send for.
TEST_F(SkillObjectTest, AProjectileWhoseThrowerWasHiddenHasNoOwnerAndSendsNothing) {
    SkillObject& darts = Throw().Init(ShownAs<PawnEntity>(kRemote), 10);
    EXPECT_NE(darts.Owner(), nullptr);
    Send({Left(kRemote)});
    Settle();
    EXPECT_EQ(darts.Owner(), nullptr);
    darts.OnTriggerEnter(ColliderOf(*ShownAs<BombEntity>(kBomb)));
    EXPECT_TRUE(peer.Sent().empty());
}

TEST_F(SkillObjectTest, TheDumpListsEachProjectile) {
    Throw(1.5f, 2.5f).Init(player, 10).Fly(8, {1.0f, 0.0f, 0.0f});
    Throw(2.5f, 2.5f).FlyToTarget(*Shown(kRemote), 1);
    const nlohmann::json section = EntityDump::ProjectilesSection();
    ASSERT_EQ(section.size(), 2u);
    EXPECT_EQ(section[0]["kind"], "darts");
    EXPECT_EQ(section[0]["owner_server_id"], kPlayerId);
    // No frame has passed since the throw, so this is still the starting point.
    EXPECT_EQ(section[0]["position"], (nlohmann::json{1.5f, 0.5f, 2.5f}));
    EXPECT_EQ(section[1]["kind"], "hat");
    // FlyToTarget was called without Init, so the hat has no owner and the dump writes 0.
    EXPECT_EQ(section[1]["owner_server_id"], 0);
}

}  // namespace

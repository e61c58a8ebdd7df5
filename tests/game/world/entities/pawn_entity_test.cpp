/*
 * Shows remote pawns and the local player in a test world, changes their properties or makes them
 * cast skills, and checks model, shield, animation, position and notices. Remote pawns are driven
 * by server messages that must be sent and settled before the result is read, while the player
 * shares its property record with the PlayerData singleton. A second fixture adds a connected
 * peer, which reads the requests the client sends. Config tables, player data and the client API
 * are global, so the fixture sets them up and clears them for each test.
 */
#include "game/world/entities/pawn_entity.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/world/entities/particle_effect.h"
#include "game/world/entities/skill_object.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/physics/circle_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "game/network/client/client_api.h"
#include "game/network/client/sync_buffer.h"
#include "game/services/asset_utility.h"
#include "game/world/config/config_tables.h"
#include "game/world/config/role_cfg_reader.h"
#include "game/world/entities/anime_component.h"
#include "game/world/entities/entity_dump.h"
#include "game/world/entities/player_entity.h"
#include "tests/game/network/main_channel.h"
#include "tests/game/world/entities/world_fixture.h"

namespace {

constexpr std::uint64_t kPawnId = 77;

// Loads the role table from the project's own assets, so expected models, base values and skills
// depend on the rows in that file.
class PawnEntityTest : public testing::Test, public WorldFixture {
protected:
    PawnEntityTest() {
        auto roles = std::make_shared<RoleCfgReader>();
        std::ifstream file(host.AssetDir() / "ProjectRes/Config/RoleCfg.bytes");
        std::stringstream text;
        text << file.rdbuf();
        roles->Init(text.str());
        // Replaces the whole dictionary, so no table other than RoleCfg is available through it in
        // these tests.
        ConfigTables::Dict() = {{"RoleCfg", roles}};
        ClientAPI::Reset();
    }
    // These singletons outlive the fixture; without the clearing, the next test would start with
    // this one's tables and player entity.
    ~PawnEntityTest() override {
        ConfigTables::Dict().clear();
        PlayerData::Instance().Entity = {};
        ClientAPI::Reset();
    }

    // Places the pawn at x 10.5, z 3.5, seven units from where ShowPlayer puts the local player,
    // so the two do not touch by themselves.
    static ptm::EnterAOI RemotePawn(std::uint64_t id, std::uint32_t roleID) {
        StreamBuilder props;
        props.Entry("RoleID", "uint32").U32(roleID).Entry("State", "uint32").U32(0);
        return Enter(id, "Player", props, 2, 10.5f, 3.5f);
    }
    // Settle lets the entity and its model finish loading; the result is null if no pawn is shown,
    // so callers assert on it first.
    PawnEntity* ShowRemote(std::uint32_t roleID = 1) {
        Send({Entered(RemotePawn(kPawnId, roleID))});
        Settle();
        return ShownAs<PawnEntity>(kPawnId);
    }
    // The local player, shown as the game procedure shows it, with a recording label.
    PlayerEntity* ShowPlayer(std::uint32_t roleID = 1) {
        PlayerData& data = PlayerData::Instance();
        // Set before the entity is shown, because the entity gets this same record at its start.
        // The values match the base values of role 1, so later changes can be compared with them.
        data.Propertys.RoleID = roleID;
        data.Propertys.Speed = 4.0f;
        data.Propertys.Count = 1;
        data.Propertys.Power = 1;
        // The deleter does nothing because the record belongs to the singleton. Sharing it this
        // way lets a test write to PlayerData and have the entity see the change.
        std::shared_ptr<Propertys> record(&data.Propertys, [](Propertys*) {});
        GameEntry::Entity().ShowEntity(
            EntityIDMap::GetNewID(kPlayerId), framework::EntityLogicType::Of<PlayerEntity>(),
            AssetUtility::GetEntityAsset("Role"), Constant::EntityGroup::Pawn,
            framework::ResourceManager::kDefaultPriority,
            PawnEntity::PawnInitParam(engine::Vector3(3.5f, 0.0f, 3.5f), record));
        Settle();
        PlayerEntity* player = ShownAs<PlayerEntity>(kPlayerId);
        if (player != nullptr) {
            // The panel's callback appends to taps, so a test can read which notices were shown
            // and in what order.
            player->SetTopPanel({nullptr, [this](int tap) { taps.push_back(tap); }});
        }
        return player;
    }
    // Takes the path of a server message and then pumps the events, so the pawn has handled the
    // new value when this returns. A model load it starts still needs Settle.
    void SyncU32(std::uint64_t id, const std::string& name, std::uint32_t value) {
        StreamBuilder props;
        props.Entry(name, "uint32").U32(value);
        Sync(id, props, 1);
        GameEntry::Event().Update();
    }
    // Hands the encoded property straight to the player, without a message or an event, so its
    // effect can be checked at once.
    static void SyncPlayer(PlayerEntity& player, const std::string& name, std::uint32_t value) {
        StreamBuilder props;
        props.Entry(name, "uint32").U32(value);
        player.UpdateProps(1, props.bytes);
    }
    static std::string AnimState(const PawnEntity& pawn) {
        return pawn.animeComponent->ani->GetCurrentStateInfo().name;
    }
    // Counts direct children whose name starts with "Role". It exposes a model left behind by a
    // reload, which roleModel alone would not show.
    static std::size_t Models(const PawnEntity& pawn) {
        std::size_t count = 0;
        for (engine::Transform* child : pawn.GetGameObject().GetTransform().Children()) {
            count += child->GetGameObject().Name().rfind("Role", 0) == 0 ? 1 : 0;
        }
        return count;
    }

    // Collects over the whole test; cases that compare it exactly clear it first.
    std::vector<int> taps;
};

// State 1 is frozen and 2 is dead. The shield follows the state, while the frozen animation is a
// single clip that returns to idle although the state is still 1.
TEST_F(PawnEntityTest, FrozenShowsTheShieldAndPlaysFrozenOnceThenDeathHidesIt) {
    PawnEntity* pawn = ShowRemote();
    ASSERT_NE(pawn, nullptr);
    ASSERT_NE(pawn->roleModel.Get(), nullptr);
    EXPECT_EQ(pawn->ModelName(), "Role1");
    ASSERT_NE(pawn->shieldObj.Get(), nullptr);
    EXPECT_FALSE(pawn->shieldObj->ActiveSelf());

    SyncU32(kPawnId, "State", 1);
    EXPECT_TRUE(pawn->shieldObj->ActiveSelf());
    host.Frames(2);
    EXPECT_EQ(AnimState(*pawn), "frozen");
    // The frozen clip ends itself (ActionDone) while the pawn is still frozen.
    host.Frames(90);
    EXPECT_EQ(AnimState(*pawn), "idle");
    EXPECT_FALSE(pawn->animeComponent->bFrozen);
    EXPECT_TRUE(pawn->shieldObj->ActiveSelf());

    SyncU32(kPawnId, "State", 2);
    EXPECT_FALSE(pawn->shieldObj->ActiveSelf());
    host.Frames(2);
    EXPECT_EQ(AnimState(*pawn), "dead");
    // Another second passes to show that the dead clip, unlike the frozen one, does not fall back
    // to idle.
    host.Frames(60);
    EXPECT_EQ(AnimState(*pawn), "dead") << "stays down while dead";

    nlohmann::json item = {{"visible", true}};
    EntityDump::Details(*Shown(kPawnId), item);
    EXPECT_EQ(item["pawn"]["state"], 2);
    EXPECT_EQ(item["pawn"]["shield"], false);
    EXPECT_EQ(item["pawn"]["model"], "Role1");
    EXPECT_EQ(item["pawn"]["anim"], "dead");
    // The dump leaves this key out for a remote pawn.
    EXPECT_FALSE(item["pawn"].contains("can_move"));
}

TEST_F(PawnEntityTest, ABrokenShieldGoesWithTheFrozenState) {
    PawnEntity* pawn = ShowRemote();
    ASSERT_NE(pawn, nullptr);
    SyncU32(kPawnId, "State", 1);
    SyncU32(kPawnId, "State", 0);
    EXPECT_FALSE(pawn->shieldObj->ActiveSelf());
}

TEST_F(PawnEntityTest, OnlyANewRoleReloadsTheModelAndItsBaseValues) {
    PawnEntity* pawn = ShowRemote();
    ASSERT_NE(pawn, nullptr);
    // Kept to compare identity: the same address after the sync means the model was not loaded
    // again.
    const engine::GameObject* first = pawn->roleModel.Get();
    SyncU32(kPawnId, "RoleID", 1);
    Settle();
    EXPECT_EQ(pawn->roleModel.Get(), first);

    // The config row changes at once, before Settle, but the new model arrives only after loading.
    SyncU32(kPawnId, "RoleID", 5);
    ASSERT_NE(pawn->Cfg, nullptr);
    EXPECT_EQ(pawn->Cfg->Id, 5);
    Settle();
    EXPECT_EQ(pawn->ModelName(), "Role5");
    EXPECT_EQ(pawn->roleModel->Name(), "Role5");
    // One model means the old one was removed when the new one was put on.
    EXPECT_EQ(Models(*pawn), 1u);
    EXPECT_FALSE(pawn->shieldObj->ActiveSelf());
}

// Both role changes are sent before anything settles, so the load for role 2 is overtaken by the
// one for role 3. Its late result must be dropped, or the pawn would wear two models.
TEST_F(PawnEntityTest, OnlyTheLatestModelRequestOfTheShowDressesThePawn) {
    PawnEntity* pawn = ShowRemote();
    ASSERT_NE(pawn, nullptr);
    SyncU32(kPawnId, "RoleID", 2);
    SyncU32(kPawnId, "RoleID", 3);
    Settle();
    EXPECT_EQ(pawn->roleModel->Name(), "Role3");
    EXPECT_EQ(Models(*pawn), 1u);

    // Hidden while its model loads: the pooled object must not be dressed later.
    SyncU32(kPawnId, "RoleID", 4);
    Send({Left(kPawnId)});
    Settle();
    ASSERT_EQ(ShownAs<PawnEntity>(kPawnId), nullptr);
    // The pawn pointer is still usable because hiding returns the object to its pool instead of
    // destroying it.
    EXPECT_EQ(Models(*pawn), 0u);
}

// Role 42 has no row in the table, so Cfg is null. The entity is still shown, and both the model
// step and DoSkill must cope with that.
TEST_F(PawnEntityTest, ARoleWithoutARowWearsNothingAndCastsNothing) {
    PawnEntity* pawn = ShowRemote(42);
    ASSERT_NE(pawn, nullptr);
    EXPECT_EQ(pawn->Cfg, nullptr);
    EXPECT_EQ(pawn->roleModel.Get(), nullptr);
    const engine::Vector3 before = pawn->GetGameObject().GetTransform().Position();
    ptm::UseSkillResp skill;
    // A real target makes the check meaningful: a pawn that teleported would end at x 8.5.
    skill.mutable_targetpos()->set_x(8.5f);
    pawn->DoSkill(skill);
    EXPECT_EQ(pawn->GetGameObject().GetTransform().Position(), before);
}

// An empty response has no target, so the role 4 pawn stays put and the effect can be compared
// with its starting position.
TEST_F(PawnEntityTest, ASkillPlaysItsRolesEffectWhereThePawnStood) {
    PawnEntity* pawn = ShowRemote(4);
    ASSERT_NE(pawn, nullptr);
    const engine::Vector3 at = pawn->GetGameObject().GetTransform().Position();
    pawn->DoSkill(ptm::UseSkillResp());
    host.Frames(2);
    const ParticleEffect* effect = host.Scene().FindObjectOfType<ParticleEffect>();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetGameObject().Name(), "SkillTeleport");
    EXPECT_EQ(effect->GetTransform().Position(), at);
    ASSERT_NE(effect->particle.Get(), nullptr);
    EXPECT_TRUE(effect->particle->IsPlaying());
}

TEST_F(PawnEntityTest, TheHatterThrowsAHatOntoItsTargetOrItself) {
    PawnEntity* pawn = ShowRemote(3);
    ASSERT_NE(pawn, nullptr);
    // Without a target in the response, the hat comes down on the thrower itself.
    pawn->DoSkill(ptm::UseSkillResp());
    ASSERT_EQ(SkillObject::Live().size(), 1u);
    const SkillObject* hat = SkillObject::Live().front();
    EXPECT_EQ(hat->FlightKind(), SkillObject::Kind::Hat);
    EXPECT_EQ(hat->GetGameObject().GetComponent<engine::MeshRenderer>()->mesh,
              engine::PrimitiveMesh::Cylinder)
        << "the hat template, not the darts";
    EXPECT_NE(&hat->GetGameObject(), &pawn->GetGameObject()) << "a copy, not the template";
    // The hat is destroyed as it lands: follow it while it lives.
    engine::Vector3 landed = hat->GetTransform().Position();
    // Fetches the hat from the live list on every pass, since an earlier pointer would dangle once
    // it lands. The limit of 90 frames stops the loop if it never does.
    for (int frame = 0; frame < 90 && !SkillObject::Live().empty(); ++frame) {
        landed = SkillObject::Live().front()->GetTransform().Position();
        host.Frames(1);
    }
    EXPECT_TRUE(SkillObject::Live().empty()) << "the hat ends when it lands";
    const engine::Vector3 at = pawn->GetGameObject().GetTransform().Position();
    EXPECT_NEAR(landed.x, at.x, 0.01f);
    EXPECT_NEAR(landed.z, at.z, 0.01f);
}

TEST_F(PawnEntityTest, TheThrowerSendsDartsFromTheStartAlongTheGridDirection) {
    PawnEntity* pawn = ShowRemote(5);
    ASSERT_NE(pawn, nullptr);
    ptm::UseSkillResp skill;
    skill.mutable_targetpos()->set_x(4.5f);
    skill.mutable_targetpos()->set_z(2.5f);
    // A yaw of 100 lies between 45 and 135, so it snaps to +x instead of flying at an angle.
    skill.mutable_direction()->set_y(100.0f);
    pawn->DoSkill(skill);
    ASSERT_EQ(SkillObject::Live().size(), 1u);
    const SkillObject* darts = SkillObject::Live().front();
    EXPECT_EQ(darts->FlightKind(), SkillObject::Kind::Darts);
    EXPECT_EQ(darts->GetGameObject().GetComponent<engine::MeshRenderer>()->mesh,
              engine::PrimitiveMesh::Cone)
        << "the darts template, not the hat";
    EXPECT_EQ(darts->Owner(), pawn);
    const float startX = darts->GetTransform().Position().x;
    EXPECT_NEAR(startX, 4.5f, 0.01f);
    // 30 frames are half a second, and 8 units per second give 4 units. The tolerance of 0.2
    // covers about one and a half frames of flight.
    host.Frames(30);
    EXPECT_NEAR(darts->GetTransform().Position().x - startX, 4.0f, 0.2f) << "8 per second along +x";
    EXPECT_NEAR(darts->GetTransform().Position().z, 2.5f, 0.01f);
}

// A response without a target must leave the pawn where it is. With one, both the position and the
// movement playback have to change, or old keyframes would draw the pawn back.
TEST_F(PawnEntityTest, TeleportMovesThePawnOnlyToARealTarget) {
    PawnEntity* pawn = ShowRemote(4);
    ASSERT_NE(pawn, nullptr);
    // Gives the sync buffer a keyframe at the old place, which is what the teleport must get rid
    // of.
    Move(kPawnId, 10.5f, 3.5f);
    GameEntry::Event().Update();
    ptm::UseSkillResp skill;
    pawn->DoSkill(skill);
    EXPECT_EQ(pawn->GetGameObject().GetTransform().Position(), engine::Vector3(10.5f, 0.0f, 3.5f));

    skill.mutable_targetpos()->set_x(20.5f);
    skill.mutable_targetpos()->set_z(9.5f);
    pawn->DoSkill(skill);
    // Half a second of playback gives a leftover keyframe time to move the pawn.
    host.Frames(30);
    // Playback restarted at the target instead of pulling the pawn back.
    EXPECT_EQ(pawn->GetGameObject().GetTransform().Position(), engine::Vector3(20.5f, 0.0f, 9.5f));
    EXPECT_FALSE(pawn->GetGameObject().GetComponent<SyncBuffer>()->HasKeyframes());
}

TEST_F(PawnEntityTest, InvisibilityHidesTheBodyForTwoSecondsAndHoldsThePlayer) {
    PlayerEntity* player = ShowPlayer(2);
    ASSERT_NE(player, nullptr);
    // Taken before the skill, so the same renderers can be checked while hidden and after their
    // return.
    const auto bodies = player->roleModel->GetTransform()
                            .Find("Body")
                            ->GetGameObject()
                            .GetComponentsInChildren<engine::MeshRenderer>(true);
    ASSERT_FALSE(bodies.empty());
    player->DoSkill(ptm::UseSkillResp());
    EXPECT_TRUE(player->IsInvisible());
    EXPECT_FALSE(player->CanMove());
    for (const engine::MeshRenderer* mesh : bodies) {
        EXPECT_FALSE(mesh->Enabled());
    }
    // 125 frames are about 2.08 seconds, just past the two seconds of invisibility.
    host.Frames(125);
    EXPECT_FALSE(player->IsInvisible());
    EXPECT_TRUE(player->CanMove());
    for (const engine::MeshRenderer* mesh : bodies) {
        EXPECT_TRUE(mesh->Enabled());
    }
}

// A notice depends on the role's base value, not on whether the value rose or fell. The cases run
// in order on one player, so each starts from the value before it.
TEST_F(PawnEntityTest, PlayerNoticesCompareWithTheRolesBaseValues) {
    PlayerEntity* player = ShowPlayer(1);  // base speed 4, count 1, power 1
    ASSERT_NE(player, nullptr);
    struct Case {
        const char* prop;
        std::uint32_t value;
        std::vector<int> taps;
    };
    const Case cases[] = {
        {"Count", 3, {PawnNotice::Count}},
        {"Count", 2, {PawnNotice::Count}},  // lowered, still not the base
        {"Count", 1, {}},
        {"Power", 2, {PawnNotice::Power}},
        {"Power", 1, {}},
    };
    for (const Case& c : cases) {
        taps.clear();
        SyncPlayer(*player, c.prop, c.value);
        EXPECT_EQ(taps, c.taps) << c.prop << " " << c.value;
    }
    // With a base of 4, speed 5 gives a notice but 4.5 does not, so being slightly above the base
    // is not enough.
    const std::pair<float, std::vector<int>> speeds[] = {
        {5.0f, {PawnNotice::Speed}}, {4.5f, {}}, {4.0f, {}}};
    for (const auto& [speed, expected] : speeds) {
        taps.clear();
        StreamBuilder props;
        props.Entry("Speed", "float32").F32(speed);
        player->UpdateProps(1, props.bytes);
        EXPECT_EQ(taps, expected) << speed;
    }
}

// A boundary belongs to the sector below it: 45 gives +z and 45.5 gives +x, 135 is still +x, 225
// still -z and 315 still -x. Above 315 the result is +z again, up to 360. The yaw is not wrapped
// first, so -10 and 400 both give -x.
TEST_F(PawnEntityTest, GetDirectionSnapsTheYawToTheGrid) {
    const std::pair<float, engine::Vector3> cases[] = {
        {0.0f, {0, 0, 1}},    {45.0f, {0, 0, 1}},   {45.5f, {1, 0, 0}},   {135.0f, {1, 0, 0}},
        {180.0f, {0, 0, -1}}, {225.0f, {0, 0, -1}}, {315.0f, {-1, 0, 0}}, {316.0f, {0, 0, 1}},
        {360.0f, {0, 0, 1}},  {-10.0f, {-1, 0, 0}}, {400.0f, {-1, 0, 0}},
    };
    for (const auto& [yaw, expected] : cases) {
        EXPECT_EQ(PawnEntity::GetDirection({0.0f, yaw, 0.0f}), expected) << yaw;
    }
}

// Adds a server end to the pawn fixture. The base constructor resets the client API first, so the
// connection made here is the one the test uses.
class PawnRequestTest : public PawnEntityTest {
protected:
    PawnRequestTest() { channel = ConnectMainChannel(host, peer); }
    // The ids of every request the peer received so far; a debug AOI request marks the end.
    std::vector<int> Requests() {
        // Requests arrive in order, so once this marker is read, everything sent earlier has been
        // read too. An empty result therefore needs no time-out.
        ClientAPI::Instance().RequestDebugAOIData();
        host.Frames(1);
        std::vector<int> ids;
        for (;;) {
            const TestPeer::Frame frame = TestPeer::Split(peer.ReadFrame());
            if (frame.id == ptm::Cmd_DebugAOIReq) {
                return ids;
            }
            // Move requests are left out because the tests compare the list exactly and movement
            // is not their subject.
            if (frame.id != ptm::Cmd_MoveReq) {
                ids.push_back(frame.id);
            }
        }
    }

    TestPeer peer;
    framework::NetworkChannel* channel = nullptr;
};

// States 1 and 2 send nothing and 0 sends one request. The state is written to the singleton's
// record, which the player shares, so no sync is needed.
TEST_F(PawnRequestTest, DropBoomOnlyFromANormalPlayer) {
    ASSERT_NE(channel, nullptr);
    PlayerEntity* player = ShowPlayer();
    ASSERT_NE(player, nullptr);
    for (const auto& [state, sent] :
         {std::pair{1u, false}, std::pair{2u, false}, std::pair{0u, true}}) {
        PlayerData::Instance().Propertys.State = state;
        player->DropBoom();
        EXPECT_EQ(Requests(), sent ? std::vector<int>{ptm::Cmd_DropBoomReq} : std::vector<int>{})
            << state;
    }
}

// The shield request goes out in all three cases, whatever the states are. The kill notice needs
// the touched pawn to be frozen and the player not to be: touched 1 with player 0 counts, 1 with 1
// does not.
TEST_F(PawnRequestTest, ATouchAsksForTheShieldAndCountsAKillOnlyOnAFrozenPawn) {
    ASSERT_NE(channel, nullptr);
    PlayerEntity* player = ShowPlayer();
    PawnEntity* pawn = ShowRemote();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(pawn, nullptr);
    auto* body = player->GetGameObject().GetComponent<engine::CircleCollider>();
    ASSERT_NE(body, nullptr);
    struct Case {
        std::uint32_t touched, player;
        bool kill;
    };
    for (const Case& c : {Case{0, 0, false}, Case{1, 1, false}, Case{1, 0, true}}) {
        pawn->Property->State = c.touched;
        PlayerData::Instance().Propertys.State = c.player;
        taps.clear();
        pawn->OnTouched(*body);
        EXPECT_EQ(Requests(), std::vector<int>{ptm::Cmd_TouchShieldReq});
        EXPECT_EQ(taps, c.kill ? std::vector<int>{PawnNotice::Kill} : std::vector<int>{})
            << c.touched << c.player;
    }
    // A remote pawn touching another remote pawn is not this client's business.
    PawnEntity* other = nullptr;
    // Shown only now, so that the cases above deal with a single remote pawn.
    Send({Entered(RemotePawn(78, 1))});
    Settle();
    other = ShownAs<PawnEntity>(78);
    ASSERT_NE(other, nullptr);
    pawn->OnTouched(*other->GetGameObject().GetComponent<engine::CircleCollider>());
    EXPECT_TRUE(Requests().empty());
}

}  // namespace

/*
 * Plays the server's part for the game procedure: the fixture starts ProcedureGame on a headless
 * host, and the tests fire protocol messages through the event service and inspect the pawn, the
 * HUD and the log. Fired messages are followed by frames or an event update before their effect is
 * checked. PlayerData and ConfigTables are global, so the fixture fills them before the procedure
 * starts and resets them afterwards. The scene failure test builds its own host, because its asset
 * has to be gone before the start.
 */
#include "game/procedures/procedure_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "framework/procedure/procedure_manager.h"
#include "game/network/event_args.h"
#include "game/services/asset_utility.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"
#include "game/services/player_data.h"
#include "game/ui/ui_group_helper.h"
#include "game/world/config/config_tables.h"
#include "game/world/config/role_cfg_reader.h"
#include "game/world/entities/entity_id_map.h"
#include "game/world/entities/player_entity.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "tests/game/services/game_host.h"
#include "tests/support/log_capture.h"

namespace {

// The login's entity id; the tests use other ids such as 1234 and 777 to tell this player from
// what a message names.
constexpr std::uint64_t kPlayerId = 4242;

// A headless game that has entered the game procedure straight away, with the role table.
class ProcedureGameTest : public testing::Test {
protected:
    ProcedureGameTest() {
        PlayerData::Instance().EntityId = kPlayerId;
        host.StartServices();
        // Installed before the group is added, so that "Main" gets a helper that works on the
        // host's scene. The lambda keeps this fixture's pointer, which holds as host is a member
        // and dies with it.
        host.Framework().UI().SetGroupHelperFactory([this](const std::string& group, int) {
            return std::make_unique<UIGroupHelper>(host.Scene(), group);
        });
        host.Framework().UI().AddUIGroup("Main", 10);
        GameEntry::Sound().AddSoundGroup("UI", 5);
        for (const char* group : {Constant::EntityGroup::Pawn, Constant::EntityGroup::Block}) {
            GameEntry::Entity().AddEntityGroup(group, 60.0f, 60, 60.0f, 1);
        }
        auto roles = std::make_shared<RoleCfgReader>();
        // The role table is parsed straight from the asset file, since no ProcedureInit runs here
        // to fill the dictionary.
        std::ifstream file(host.AssetDir() / "ProjectRes/Config/RoleCfg.bytes");
        std::stringstream text;
        text << file.rdbuf();
        roles->Init(text.str());
        ConfigTables::Dict() = {{"RoleCfg", roles}};
        framework::ProcedureManager& procedures = host.Framework().Procedures();
        procedures.AddProcedure(std::make_unique<ProcedureGame>());
        EXPECT_TRUE(procedures.StartProcedure<ProcedureGame>());
    }
    // The body runs before host is destroyed, so the global player data lets go of the pawn while
    // the game still exists. The next test then starts without this one's id, properties or
    // tables.
    ~ProcedureGameTest() override {
        PlayerData::Instance().EntityId = 0;
        PlayerData::Instance().Propertys = Propertys();
        PlayerData::Instance().Entity = {};
        ConfigTables::Dict().clear();
    }

    // Wraps a message as the network would deliver it, keyed by its command. M must be the type
    // that the handler of cmd expects, because nothing here checks the pair.
    template <class M>
    static void Receive(ptm::ECmd cmd, std::shared_ptr<M> message) {
        GameEntry::Event().Fire(nullptr, std::make_shared<EventArgs>(cmd, EventUserData(message)));
    }
    static void EnterCellOk(std::uint64_t entityId, float x, float z) {
        auto ok = std::make_shared<ptm::EnterCellOk>();
        ok->set_entityid(entityId);
        ok->mutable_pos()->set_x(x);
        ok->mutable_pos()->set_z(z);
        Receive(ptm::Cmd_EnterCellOk, ok);
    }
    // Finds the pawn by the login's id, not by an id from a message. Null means that no such
    // entity is shown or that its logic is not a PlayerEntity.
    static PlayerEntity* Player() {
        framework::Entity* entity = EntityIDMap::GetEntity(GameEntry::Entity(), kPlayerId);
        return entity != nullptr ? dynamic_cast<PlayerEntity*>(entity->Logic()) : nullptr;
    }

    GameHost host;
};

TEST_F(ProcedureGameTest, RolesPassThroughEachOtherButNotThroughOthers) {
    const int role = GameEntry::Layers()->NameToLayer(ProcedureGame::RoleLayer);
    ASSERT_GE(role, 0);
    EXPECT_FALSE(host.Physics().LayersCollide(role, role));
    EXPECT_TRUE(host.Physics().LayersCollide(role, 0));
}

TEST_F(ProcedureGameTest, ThePlayerIsShownUnderTheLoginsIdOnceAndOpensTheHud) {
    // The server's id 1234 differs from the login's 4242. The pawn has to be registered under
    // 4242, so 1234 maps to 0 below.
    EnterCellOk(1234, 5.5f, 6.5f);
    host.Frames(8);
    PlayerEntity* player = Player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(EntityIDMap::GetID(std::uint64_t{1234}), 0);
    EXPECT_EQ(player->GetGameObject().GetTransform().Position(), engine::Vector3(5.5f, 0, 6.5f));
    // Compared by address: the pawn shares the player's properties, so a change made in PlayerData
    // is seen by the pawn without copying.
    EXPECT_EQ(player->Property.get(), &PlayerData::Instance().Propertys);
    EXPECT_EQ(PlayerData::Instance().Entity.Get(), player);
    EXPECT_EQ(GameEntry::UI().GetUIForms(AssetUtility::GetUIFormAsset("UIGame")).size(), 1u);

    // An enter again (a connection taken back) keeps the pawn and puts it where the server
    // has it.
    EnterCellOk(kPlayerId, 1.5f, 1.5f);
    host.Frames(8);
    EXPECT_EQ(GameEntry::Entity().GetAllLoadedEntities().size(), 1u);
    // The same pointer proves that the pawn was moved, not hidden and shown again.
    EXPECT_EQ(Player(), player);
    EXPECT_EQ(player->GetGameObject().GetTransform().Position(), engine::Vector3(1.5f, 0, 1.5f));
    EXPECT_EQ(GameEntry::UI().GetUIForms(AssetUtility::GetUIFormAsset("UIGame")).size(), 1u);
}

TEST_F(ProcedureGameTest, ReliveMovesAShownPawnAndIgnoresOthers) {
    EnterCellOk(kPlayerId, 5.5f, 6.5f);
    host.Frames(8);
    auto relive = std::make_shared<ptm::ReliveResp>();
    // Id 777 is no shown pawn, so the 20 in this message must not reach the player, who stays at
    // 5.5, 6.5.
    relive->set_entityid(777);
    relive->mutable_newpos()->set_x(20.0f);
    Receive(ptm::Cmd_ReliveResp, relive);
    host.Frames(1);
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(Player()->GetGameObject().GetTransform().Position(), engine::Vector3(5.5f, 0, 6.5f));

    Player()->bLive = false;
    // A new message is made from the old one instead of changing the one already fired. It keeps x
    // = 20, and z was never set, so the pawn lands at (20, 0, 0).
    relive = std::make_shared<ptm::ReliveResp>(*relive);
    relive->set_entityid(kPlayerId);
    relive->set_roleid(3);
    Receive(ptm::Cmd_ReliveResp, relive);
    host.Frames(1);
    EXPECT_EQ(Player()->GetGameObject().GetTransform().Position(), engine::Vector3(20.0f, 0, 0));
    EXPECT_TRUE(Player()->bLive);
    ASSERT_NE(Player()->Cfg, nullptr);
    EXPECT_EQ(Player()->Cfg->Id, 3);
}

TEST_F(ProcedureGameTest, ASkillOfTheLocalPlayerPlaysLikeAnyPawnsAndAnUnknownOneIsLogged) {
    // The role is chosen before the pawn is shown, so the pawn starts out with role 2 in its
    // shared properties.
    PlayerData::Instance().Propertys.RoleID = 2;
    EnterCellOk(kPlayerId, 5.5f, 6.5f);
    host.Frames(8);
    ASSERT_NE(Player(), nullptr);
    // Taken as a baseline, because sounds started by entering the game may still be loading.
    const std::size_t before = GameEntry::Sound().LoadingSoundCount();
    LogCapture log;
    auto skill = std::make_shared<ptm::UseSkillResp>();
    skill->set_spellerentityid(kPlayerId);
    Receive(ptm::Cmd_UseSkillResp, skill);
    auto unknown = std::make_shared<ptm::UseSkillResp>();
    unknown->set_spellerentityid(31337);
    Receive(ptm::Cmd_UseSkillResp, unknown);
    // Only the events are pumped, not a whole frame, so that the skill sound is still counted as
    // loading. The unknown speller adds no sound, hence one more and not two.
    GameEntry::Event().Update();
    EXPECT_EQ(GameEntry::Sound().LoadingSoundCount(), before + 1);  // the role's skill sound
    EXPECT_TRUE(log.Contains("error 找不到实体"));
}

// The fixture cannot be used here: its constructor already enters the procedure, which would be
// too early to remove the scene file.
TEST(ProcedureGameSceneTest, AGameSceneThatFailsToLoadIsLogged) {
    GameHost host;
    std::filesystem::remove(host.AssetDir() / "Scenes/Game.vexal");
    host.StartServices();
    LogCapture log;
    host.Framework().Procedures().AddProcedure(std::make_unique<ProcedureGame>());
    ASSERT_TRUE(host.Framework().Procedures().StartProcedure<ProcedureGame>());
    host.Frames(4);
    const auto lines = log.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        // Only the start of the line is compared, which leaves the loader free to append its
        // reason.
        return line.starts_with(
            "error ProcedureGame: scene 'Assets/Scenes/Game.vexal' failed to load");
    })) << testing::PrintToString(lines);
}

}  // namespace

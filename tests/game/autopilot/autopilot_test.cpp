#include "game/autopilot/autopilot.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>

#include "game/network/event_args.h"
#include "game/services/asset_utility.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"
#include "game/services/player_data.h"
#include "game/ui/monetizatio_utility.h"
#include "game/ui/ui_game.h"
#include "game/ui/ui_group_helper.h"
#include "game/world/config/map_cfg_reader.h"
#include "game/world/entities/player_entity.h"
#include "game/world/map/map_block_data.h"
#include "tests/game/services/game_host.h"
#include "tests/game/ui/fake_ads.h"
#include "tests/support/log_capture.h"

namespace {

// A corridor along x at z = 1: walls at x = 0 and x = 6, a crate at (5, 1), open between.
constexpr const char* kCorridor = R"([{"Id": 1, "BlockItem": [
    {"X": 0, "Y": 1, "Type": 0}, {"X": 6, "Y": 1, "Type": 0}, {"X": 5, "Y": 1, "Type": 1},
    {"X": 1, "Y": 0, "Type": 0}, {"X": 2, "Y": 0, "Type": 0}, {"X": 3, "Y": 0, "Type": 0},
    {"X": 4, "Y": 0, "Type": 0}, {"X": 5, "Y": 0, "Type": 0},
    {"X": 1, "Y": 2, "Type": 0}, {"X": 2, "Y": 2, "Type": 0}, {"X": 3, "Y": 2, "Type": 0},
    {"X": 4, "Y": 2, "Type": 0}, {"X": 5, "Y": 2, "Type": 0}]}])";

// The HUD opened from its layout over a headless game with no channel, the local player's
// pawn standing in a corridor, and the autopilot on the scripted stick. Requests show as
// "dropped" warnings, which is what the tests count.
class AutopilotTest : public testing::Test {
protected:
    AutopilotTest() {
        host.App().services().Provide<framework::AdsBackend>(&ads);
        host.App().services().Provide(&stick);
        host.StartServices();
        host.Framework().UI().SetGroupHelperFactory([this](const std::string& group, int) {
            return std::make_unique<UIGroupHelper>(host.Scene(), group);
        });
        host.Framework().UI().AddUIGroup("Main", 10);
        GameEntry::Sound().AddSoundGroup("UI", 5);
        host.Scene().CreateGameObject("Ads").AddComponent<MonetizatioUtility>();
        EXPECT_TRUE(maps.Init(kCorridor));
        MapBlockData::SetCurrent(std::make_shared<MapBlockData>(&maps));
        player = &host.Scene().CreateGameObject("Player").AddComponent<PlayerEntity>();
        player->GetTransform().SetPosition({4.5f, 0.0f, 1.5f});
        player->Property = std::make_shared<Propertys>();
        PlayerData::Instance().Entity = player;
        Propertys& record = PlayerData::Instance().Propertys;
        record.Speed = 4.0f;
        record.Power = 1;
        record.Count = 1;
        GameEntry::UI().OpenUIForm(AssetUtility::GetUIFormAsset("UIGame"), "Main");
        host.Frames(3);
        hud = host.Scene().FindObjectOfType<UIGame>();
    }
    ~AutopilotTest() override {
        pilot.reset();
        MapBlockData::SetCurrent(nullptr);
        PlayerData::Instance().Propertys = Propertys();
        PlayerData::Instance().Entity = {};
    }

    void Start() { pilot = std::make_unique<Autopilot>(host.App(), host.Scene(), stick, 9); }
    int Sent(const std::string& request) const {
        const auto lines = log.Lines();
        const std::string line = "warning ClientAPI: no channel \"main\"; " + request + " dropped";
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    void Seconds(double s) { host.Frames(static_cast<int>(s * 60.0 + 0.5)); }
    void Die() {
        PlayerData::Instance().Propertys.State = 2;
        GameEntry::Event().Fire(
            nullptr, std::make_shared<EventArgs>(Constant::EventDef::PlayerDead, EventUserData()));
    }

    LogCapture log;
    FakeAds ads;
    framework::ScriptedStick stick;
    MapCfgReader maps;
    GameHost host;
    PlayerEntity* player = nullptr;
    UIGame* hud = nullptr;
    std::unique_ptr<Autopilot> pilot;
};

// Beside the crate with a bomb to drop, it presses the bomb button once and steers away
// from the crate, out of the blast, along the corridor.
TEST_F(AutopilotTest, BesideACrateItPressesTheBombButtonAndRunsFromTheBlast) {
    ASSERT_NE(hud, nullptr);
    Start();
    host.Frames(1);
    EXPECT_EQ(Sent("DropBoomReq"), 1);
    ASSERT_TRUE(stick.Held());
    EXPECT_LT(stick.Direction().x, -0.9f);
    host.Frames(10);
    EXPECT_EQ(Sent("DropBoomReq"), 1) << "the bomb asked for counts until it shows";
    const nlohmann::json state = pilot->DumpSection();
    EXPECT_EQ(state["bombs"], 1);
    EXPECT_EQ(state["intent"], "flee");
    EXPECT_EQ(state["seed"], 9);
}

TEST_F(AutopilotTest, ItCastsOnlyARoleThatHasASkillAndOnlyWhenTheButtonAllows) {
    ASSERT_NE(hud, nullptr);
    PlayerData::Instance().Propertys.Count = 0;
    Start();
    host.Frames(5);
    EXPECT_EQ(Sent("UseSkillReq"), 0) << "the role has no skill";
    RoleCfg hatter;
    hatter.Skill = "SkillHat";
    player->Cfg = &hatter;
    Seconds(1);
    EXPECT_EQ(Sent("UseSkillReq"), 1) << "then once, while the cooldown runs";
    EXPECT_EQ(pilot->DumpSection()["skills"], 1);
    player->Cfg = nullptr;
}

// Frozen it lets go of the stick; dead, it takes the relive the panel offers, watches the
// advert, and the reward asks the server for the relive.
TEST_F(AutopilotTest, FrozenItLetsGoAndDeadItRelivesThroughTheAdvert) {
    ASSERT_NE(hud, nullptr);
    PlayerData::Instance().Propertys.Count = 0;
    PlayerData::Instance().Propertys.State = 1;
    stick.Hold(1, 0);
    Start();
    host.Frames(2);
    EXPECT_FALSE(stick.Held());

    Die();
    Seconds(2.9);
    EXPECT_TRUE(ads.shown.empty()) << "no panel yet";
    Seconds(0.2);
    ASSERT_TRUE(hud->RelivePanelShown() || !ads.shown.empty());
    ASSERT_EQ(ads.shown.size(), 1u);
    EXPECT_EQ(ads.shown.front(), "rewardedVideo");
    Seconds(1.0);
    EXPECT_EQ(ads.shown.size(), 1u) << "no second press while the advert runs";
    ads.Finish("rewardedVideo", framework::AdsShowResult::Finished);
    host.Frames(2);
    EXPECT_EQ(Sent("ReliveReq"), 1);
    EXPECT_FALSE(hud->RelivePanelShown());
    const nlohmann::json state = pilot->DumpSection();
    EXPECT_EQ(state["relives"], 1);
    EXPECT_EQ(state["deaths"], 1);
    EXPECT_EQ(state["freezes"], 1);
}

}  // namespace

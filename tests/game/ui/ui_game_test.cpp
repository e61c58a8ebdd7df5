/*
 * Runs the in-game HUD through its timers, buttons and events. The fixture opens the form and
 * steps the host frame by frame; the tests then set the state in the shared PlayerData, fire
 * events as the network or the player would, and press buttons. Outgoing requests are counted from
 * the log, and the fake ads backend lets a test decide how a video ends. Order matters throughout:
 * the state is set before the event or press that reads it, and frames must run before a delayed
 * effect can be seen.
 */
#include "game/ui/ui_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "framework/ads/ads_backend.h"
#include "game/network/event_args.h"
#include "game/services/asset_utility.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"
#include "game/services/player_data.h"
#include "game/ui/monetizatio_utility.h"
#include "game/ui/ui_group_helper.h"
#include "game/world/entities/player_entity.h"
#include "ptm/cmd.pb.h"
#include "ptm/game.pb.h"
#include "tests/game/services/game_host.h"
#include "tests/game/ui/fake_ads.h"
#include "tests/support/log_capture.h"

namespace {

// The HUD opened from its layout over a headless game with no channel: every request it
// makes shows as a "dropped" warning, which is what the tests count.
class UIGameTest : public testing::Test {
protected:
    UIGameTest() {
        // The fake backend has to be in place before the services start and the ads component is
        // created, so that no other backend is picked up.
        host.App().services().Provide<framework::AdsBackend>(&ads);
        host.StartServices();
        host.Framework().UI().SetGroupHelperFactory([this](const std::string& group, int) {
            return std::make_unique<UIGroupHelper>(host.Scene(), group);
        });
        host.Framework().UI().AddUIGroup("Main", 10);
        GameEntry::Sound().AddSoundGroup("UI", 5);
        monetization = &host.Scene().CreateGameObject("Ads").AddComponent<MonetizatioUtility>();
        player = &host.Scene().CreateGameObject("Player").AddComponent<PlayerEntity>();
        // The player is registered before the HUD opens, so the form finds it from its first frame
        // on.
        PlayerData::Instance().Entity = player;
        serial = GameEntry::UI().OpenUIForm(AssetUtility::GetUIFormAsset("UIGame"), "Main");
        host.Frames(3);
        hud = host.Scene().FindObjectOfType<UIGame>();
    }
    // PlayerData outlives the test, so a dead state or a reference to a destroyed player would
    // otherwise carry over into the next one.
    ~UIGameTest() override {
        PlayerData::Instance().Propertys = Propertys();
        PlayerData::Instance().Entity = {};
    }

    // Compares whole lines, so a request counts only if the full warning matches.
    int Sent(const std::string& request) const {
        const auto lines = log.Lines();
        const std::string line = "warning ClientAPI: no channel \"main\"; " + request + " dropped";
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // Converts at 60 frames a second. Adding 0.5 rounds to the nearest frame: 1.9 s is 114 frames
    // even if the product comes out slightly below that.
    void Seconds(double s) { host.Frames(static_cast<int>(s * 60.0 + 0.5)); }
    void Fire(int id, EventUserData data = EventUserData()) {
        GameEntry::Event().Fire(nullptr, std::make_shared<EventArgs>(id, std::move(data)));
    }
    // The state is set before the event, and the wait goes just past the three-second delay, so
    // the relive panel is up on return.
    void Die() {
        PlayerData::Instance().Propertys.State = 2;
        Fire(Constant::EventDef::PlayerDead);
        Seconds(3.1);
    }
    static void Press(const engine::Ref<engine::Button>& button) { button->Press(); }

    // Declared before the host, so that it also catches what is logged while the host starts.
    LogCapture log;
    // Outlives the scene, whose ads wrapper leaves it as it goes.
    FakeAds ads;
    GameHost host;
    MonetizatioUtility* monetization = nullptr;
    PlayerEntity* player = nullptr;
    int serial = 0;
    UIGame* hud = nullptr;
};

TEST_F(UIGameTest, TheFirstRankRequestLeavesAtOpenThenOneEveryTwoSecondsUntilClose) {
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(Sent("RankBoardReq"), 1);
    // The three frames of the fixture add 0.05 s, so this stops at 1.95 s, before the second
    // request; the next 0.2 s cross the two-second mark.
    Seconds(1.9);
    EXPECT_EQ(Sent("RankBoardReq"), 1);
    Seconds(0.2);
    EXPECT_EQ(Sent("RankBoardReq"), 2);
    EXPECT_FALSE(ads.initTestMode);

    GameEntry::UI().CloseUIForm(serial);
    host.Frames(2);
    // Four seconds cover two periods, so a timer that survived the close would show.
    Seconds(4.0);
    EXPECT_EQ(Sent("RankBoardReq"), 2) << "the form's timers stop at close";
}

TEST_F(UIGameTest, ARankAnswerFillsTheBoard) {
    ASSERT_NE(hud, nullptr);
    auto resp = std::make_shared<ptm::RankBoardResp>();
    ptm::BoardItem* item = resp->add_items();
    item->set_playername("Bot-1");
    item->set_score(12);
    // A network answer reaches the HUD as an event whose id is the message's command number.
    Fire(ptm::Cmd_RankBoardResp, EventUserData(resp));
    host.Frames(1);
    // The single answered item is shown at index 1 of the list, not at 0.
    const UIRankItem* first = hud->rankBoard->itemList[1].Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->nameLab->text, "Bot-1");
    EXPECT_EQ(first->scoreLab->text, "12");
}

TEST_F(UIGameTest, ASkillSendsAndCoolsDownOnlyInTheNormalState) {
    ASSERT_NE(hud, nullptr);
    // In any state but 0 the press must have no effect at all: no request, and no cooldown that
    // would lock the button.
    PlayerData::Instance().Propertys.State = 1;
    Press(hud->skillBtn);
    EXPECT_EQ(Sent("UseSkillReq"), 0);
    EXPECT_FALSE(hud->cdComp->IsRunning());

    PlayerData::Instance().Propertys.State = 0;
    Press(hud->skillBtn);
    EXPECT_EQ(Sent("UseSkillReq"), 1);
    EXPECT_TRUE(hud->cdComp->IsRunning());
    EXPECT_FALSE(hud->skillBtn->interactable);
    Press(hud->skillBtn);
    EXPECT_EQ(Sent("UseSkillReq"), 1) << "a locked button takes no press";
}

TEST_F(UIGameTest, ThePanelComesThreeSecondsAfterDeathAndEachKeepLyingHidesItForSix) {
    ASSERT_NE(hud, nullptr);
    PlayerData::Instance().Propertys.State = 2;
    Fire(Constant::EventDef::PlayerDead);
    Seconds(2.9);
    EXPECT_FALSE(hud->RelivePanelShown());
    Seconds(0.2);
    EXPECT_TRUE(hud->RelivePanelShown());
    // Two rounds show that the six-second timer is armed again by each press, not just by the
    // first. The waits of 5.9 and 0.2 s enclose the six-second mark.
    for (int round = 0; round < 2; ++round) {
        Press(hud->keepLyingBtn);
        EXPECT_FALSE(hud->RelivePanelShown()) << round;
        Seconds(5.9);
        EXPECT_FALSE(hud->RelivePanelShown()) << round;
        Seconds(0.2);
        EXPECT_TRUE(hud->RelivePanelShown()) << round;
    }
}

TEST_F(UIGameTest, AWatchedVideoRelivesOnceAndNothingElseDoes) {
    ASSERT_NE(hud, nullptr);
    // The player's state is still the default, so no video may start.
    Press(hud->reliveBtn);
    EXPECT_TRUE(ads.shown.empty()) << "not dead: only the click";

    Die();
    ads.ready = false;
    Press(hud->reliveBtn);
    EXPECT_TRUE(ads.shown.empty()) << "not ready: nothing shown";

    // The panel stays up after a skipped or failed video, which is what lets the loop, and the
    // final try after it, press the same button again.
    ads.ready = true;
    for (const auto result :
         {framework::AdsShowResult::Skipped, framework::AdsShowResult::Failed}) {
        Press(hud->reliveBtn);
        ads.Finish("rewardedVideo", result);
        host.Frames(2);
        EXPECT_EQ(Sent("ReliveReq"), 0);
        EXPECT_TRUE(hud->RelivePanelShown());
    }

    Press(hud->reliveBtn);
    ads.Finish("rewardedVideo", framework::AdsShowResult::Finished);
    // The second end of the same show finds no reward waiting, so it must not send another
    // request.
    ads.Finish("rewardedVideo", framework::AdsShowResult::Finished);
    host.Frames(2);
    EXPECT_EQ(Sent("ReliveReq"), 1) << "one reward per show";
    EXPECT_FALSE(hud->RelivePanelShown());
    // One show each for the skipped, the failed and the finished try; the presses made while alive
    // and while no ad was ready add none.
    EXPECT_EQ(ads.shown.size(), 3u);
    EXPECT_EQ(monetization->Rewards(), 1);
}

TEST_F(UIGameTest, TheEndOfAnotherPlacementIsLoggedAndAClosedHudGetsNoReward) {
    ASSERT_NE(hud, nullptr);
    // This placement carries no relive reward, so its end is merely logged, at error level.
    monetization->ShowVideo();
    ads.Finish("video", framework::AdsShowResult::Finished);
    host.Frames(1);
    EXPECT_TRUE(log.Contains("error video"));

    Die();
    Press(hud->reliveBtn);
    // The HUD closes while its video is still running, so the result arrives when the form that
    // asked for it is gone. It must be dropped without a request.
    GameEntry::UI().CloseUIForm(serial);
    host.Frames(1);
    ads.Finish("rewardedVideo", framework::AdsShowResult::Finished);
    host.Frames(2);
    EXPECT_EQ(Sent("ReliveReq"), 0);
}

}  // namespace

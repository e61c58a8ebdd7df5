/*
 * Checks the list of red and green alerts: how they stack, when they fade and which font they use.
 * Show adds an alert modelled on a template child, puts it at the bottom and leaves older ones a
 * step higher. Each alert then runs out on its own time and leaves itemList, which is ordered from
 * oldest to newest. The tests step frames of a sixtieth of a second to reach the moments in
 * between.
 */
#include "game/ui/ui_red_alert.h"

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"
#include "game/services/game_entry.h"
#include "game/ui/ui_form_base.h"
#include "tests/game/services/game_host.h"

namespace {

// An alert list with a 40-pixel template, measured one frame after it starts.
class UIRedAlertTest : public testing::Test {
protected:
    UIRedAlertTest() {
        host.StartServices();
        GameEntry::Sound().AddSoundGroup("UI", 5);
        engine::GameObject& listObject = host.Scene().CreateGameObject("RedAlert");
        listObject.AddComponent<engine::RectTransform>();
        engine::GameObject& item =
            host.Scene().CreateGameObject("Template", &listObject.GetTransform());
        item.AddComponent<engine::RectTransform>().sizeDelta = {300.0f, 40.0f};
        item.AddComponent<engine::Image>();
        host.Scene()
            .CreateGameObject("Label", &item.GetTransform())
            .AddComponent<engine::RichText>();
        list = &listObject.AddComponent<UIRedAlert>();
        // Set before the first frame runs, because the list measures and hides its template when
        // it starts.
        list->alertTemplate = item;
        host.Frames(3);
    }
    // Height of the i-th oldest alert above the list's anchor; the entry must be alive.
    float Y(std::size_t i) const {
        return list->itemList[i]->GetComponent<engine::RectTransform>()->anchoredPosition.y;
    }

    GameHost host;
    UIRedAlert* list = nullptr;
};

TEST_F(UIRedAlertTest, AlertsStackUpwardsAndEachFadesOutThreeSecondsAfterItCame) {
    EXPECT_EQ(list->itemHeight, 40.0f);
    EXPECT_FALSE(list->alertTemplate->ActiveSelf());
    for (int i = 0; i < 3; ++i) {
        list->Show(UIRedAlert::ShowParam("alert " + std::to_string(i), i == 1));
        host.Frames(24);  // 0.4 s
    }
    ASSERT_EQ(list->itemList.size(), 3u);
    // A step is the template's height plus a gap of 10. The oldest of three has been pushed up
    // twice, to 100, and the newest stays at 0.
    EXPECT_EQ(Y(0), 2 * (40.0f + 10.0f));
    EXPECT_EQ(Y(1), 40.0f + 10.0f);
    EXPECT_EQ(Y(2), 0.0f);
    EXPECT_EQ(list->itemList[1]->GetComponent<engine::Image>()->color.r, list->red.r);
    EXPECT_EQ(list->itemList[0]->GetComponent<engine::Image>()->color.g, list->green.g);
    EXPECT_EQ(list->itemList[2]->GetComponentInChildren<engine::RichText>()->text, "alert 2");

    // 186 frames, or 3.1 s, after the first alert. The second is then 2.7 s old and the third 2.3
    // s, so two remain.
    host.Frames(180 - 3 * 24 + 6);  // just past 3 s after the first
    EXPECT_EQ(list->itemList.size(), 2u);
    // Now the second is 3.5 s old and the third 3.1 s, so both have run out.
    host.Frames(24 * 2);
    EXPECT_TRUE(list->itemList.empty());
}

TEST_F(UIRedAlertTest, AnAlertDestroyedElsewhereIsDroppedAtTheNextShow) {
    list->Show(UIRedAlert::ShowParam("first", false));
    host.Scene().Destroy(*list->itemList[0].Get());
    // The frame lets the destruction take effect, which leaves a dead entry in the list for the
    // next Show to drop.
    host.Frames(1);
    list->Show(UIRedAlert::ShowParam("second", false));
    ASSERT_EQ(list->itemList.size(), 1u);
    EXPECT_EQ(Y(0), 0.0f);
}

// The layout cannot name a font found through fontconfig: the list gives its template the
// game's main font, or the alerts would be blank bars.
TEST(UIRedAlertFontTest, TheTemplatesTextGetsTheMainFontUnlessItsLayoutNamesOne) {
    // The main font is static and outlives the host, so it is put back at the end for the tests
    // that follow.
    const engine::Font previous = UIFormBase::MainFont();
    const engine::Font main{"/fonts/main.ttc", 1};
    UIFormBase::SetMainFont(main);
    // An empty layout font must become the main font, while "/fonts/own.ttf" must stay. Each case
    // gets its own host, because the choice is made when a list starts.
    for (const engine::Font& layout : {engine::Font{}, engine::Font{"/fonts/own.ttf", 0}}) {
        GameHost host;
        host.StartServices();
        engine::GameObject& listObject = host.Scene().CreateGameObject("RedAlert");
        listObject.AddComponent<engine::RectTransform>();
        engine::GameObject& item =
            host.Scene().CreateGameObject("Template", &listObject.GetTransform());
        item.AddComponent<engine::RectTransform>();
        engine::RichText& label = host.Scene()
                                      .CreateGameObject("Label", &item.GetTransform())
                                      .AddComponent<engine::RichText>();
        label.font = layout;
        listObject.AddComponent<UIRedAlert>().alertTemplate = item;
        host.Frames(3);
        EXPECT_EQ(label.font, layout.Empty() ? main : layout) << layout.file;
    }
    UIFormBase::SetMainFont(previous);
}

}  // namespace

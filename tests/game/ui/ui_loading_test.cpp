/*
 * Drives the loading screen through simulated frames and checks how its bar, target and caption
 * move. The fixture builds a screen with a slider and a caption by hand. A test then calls Show,
 * adds shares to the target and steps frames while the bar climbs towards that target. Show must
 * come before AddTargetValue, as shares added to a hidden screen are dropped.
 */
#include "game/ui/ui_loading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "framework/resource/font_resolver.h"
#include "tests/game/services/game_host.h"

namespace {

class UILoadingTest : public ::testing::Test {
protected:
    UILoadingTest() {
        engine::GameObject& object = host_.Scene().CreateGameObject("UILoading");
        // Inactive until slider and loadingText are set, so that the screen does not wake up with
        // either reference missing.
        object.SetActive(false);
        object.AddComponent<engine::RectTransform>();
        object.AddComponent<engine::Canvas>();
        engine::GameObject& bar = host_.Scene().CreateGameObject("Bar", &object.GetTransform());
        bar.AddComponent<engine::RectTransform>();
        engine::GameObject& caption =
            host_.Scene().CreateGameObject("Caption", &object.GetTransform());
        caption.AddComponent<engine::RectTransform>();
        loading_ = &object.AddComponent<UILoading>();
        loading_->slider = bar.AddComponent<engine::Slider>();
        loading_->loadingText = caption.AddComponent<engine::Text>();
        object.SetActive(true);
    }

    // Frames until the screen hides itself, at most `limit`.
    int FramesUntilHidden(int limit) {
        int frames = 0;
        // The limit ends the loop for a bar that stalls below one; the caller then sees Visible
        // still true.
        while (loading_->Visible() && frames < limit) {
            host_.Frames(1);
            ++frames;
        }
        return frames;
    }

    GameHost host_;
    UILoading* loading_ = nullptr;
};

TEST_F(UILoadingTest, HidesItselfWhenCreatedAndIgnoresSharesWhileHidden) {
    EXPECT_FALSE(loading_->Visible());
    loading_->AddTargetValue(0.5f);
    loading_->Show();
    EXPECT_TRUE(loading_->Visible());
    EXPECT_EQ(loading_->targetValue, 0.0f);
    EXPECT_EQ(loading_->Value(), 0.0f);
}

TEST_F(UILoadingTest, ItsTextsTakeTheInstalledFaceBeforeTheMainFontLoads) {
    const auto face = framework::FontResolver::Match(framework::FontResolver::kFallbackFamily);
    if (!face) {
        GTEST_SKIP() << "fontconfig knows no font here";
    }
    EXPECT_EQ(loading_->loadingText->font, (engine::Font{face->file.string(), face->index}));
}

TEST_F(UILoadingTest, TargetNeverPassesOneAndTheFullBarHidesTheScreen) {
    loading_->Show();
    loading_->AddTargetValue(0.7f);
    loading_->AddTargetValue(0.7f);
    EXPECT_EQ(loading_->targetValue, 1.0f);
    const int frames = FramesUntilHidden(1000);
    EXPECT_FALSE(loading_->Visible());
    // The bar climbs over many frames and does not jump to its target. Its value stays at one
    // after hiding, since Show is what resets it.
    EXPECT_GE(frames, 50);
    EXPECT_EQ(loading_->Value(), 1.0f);
}

TEST_F(UILoadingTest, BarStopsAtTheTargetAndShowingAgainStartsFromZero) {
    loading_->Show();
    loading_->AddTargetValue(0.1f);
    host_.Frames(30);
    EXPECT_EQ(loading_->Value(), loading_->targetValue);
    EXPECT_TRUE(loading_->Visible());
    // A target of 0.1 never fills the bar, so the screen has to be hidden by hand before it can be
    // shown afresh.
    loading_->GetGameObject().SetActive(false);
    loading_->Show();
    EXPECT_EQ(loading_->Value(), 0.0f);
    EXPECT_EQ(loading_->targetValue, 0.0f);
}

TEST_F(UILoadingTest, TheFiveSharesInAnyOrderFillTheBarAndCloseTheScreen) {
    std::array<float, 5> shares{0.1f, 0.1f, 0.1f, 0.2f, 0.5f};
    // next_permutation walks upwards from sorted order and returns false after the last one. With
    // three equal shares that makes 20 distinct orders. Float sums depend on their order, yet the
    // target must be exactly 1.0f after each.
    std::sort(shares.begin(), shares.end());
    do {
        loading_->Show();
        for (float share : shares) {
            loading_->AddTargetValue(share);
        }
        EXPECT_EQ(loading_->targetValue, 1.0f);
        FramesUntilHidden(1000);
        EXPECT_FALSE(loading_->Visible());
    } while (std::next_permutation(shares.begin(), shares.end()));
}

TEST_F(UILoadingTest, CaptionRevealsLoadingOverOneSecond) {
    loading_->Show();
    host_.Frames(20);
    const std::string partial = loading_->CaptionText();
    EXPECT_LT(partial.size(), std::string(UILoading::Caption).size());
    // A search that may start no later than position 0 is a prefix test.
    EXPECT_EQ(std::string(UILoading::Caption).rfind(partial, 0), 0u);
    // 65 frames in total, a little over one second at 60 frames a second.
    host_.Frames(45);
    EXPECT_EQ(loading_->CaptionText(), "Loading...");

    loading_->ShowFailure("Assets/ProjectRes/Config/MapCfg.bytes");
    EXPECT_EQ(loading_->CaptionText(), "Loading failed: Assets/ProjectRes/Config/MapCfg.bytes");
}

}  // namespace

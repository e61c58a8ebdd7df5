/*
 * Checks the on-screen side of a simulated advert by playing it over a game screen and tapping it
 * as a person would. Make builds both, waits for the backend and starts an advert; Frame then runs
 * the application and the backend in step. Taps go in through the input script, and the outcome
 * comes back through a listener holding the last finish. The application ticks before the backend
 * is polled, so the screen shows a change in the backend one frame later.
 */
#include "framework/ads/simulated_advert_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using framework::AdsShowResult;
using framework::SimulatedAdsBackend;
using framework::SimulatedAdvertScreen;

// Both fields are empty until a finish arrives, so a test can tell no result yet from a result.
// Assigning a fresh LastFinish makes it ready for the next advert.
struct LastFinish : framework::AdsListener {
    void OnAdsReady(const std::string&) override {}
    void OnAdsError(const std::string&) override {}
    void OnAdsStart(const std::string&) override {}
    void OnAdsFinish(const std::string& placement, AdsShowResult result) override {
        finished = placement;
        // The parameter hides the field of the same name, hence the explicit this.
        this->result = result;
    }
    std::optional<std::string> finished;
    std::optional<AdsShowResult> result;
};

// The advert screen over a game screen whose own button covers everything, as a person
// clicks it: taps at the buttons' places, not calls into them.
class SimulatedAdvertScreenTest : public UiFixture {
protected:
    void Make(bool watched) {
        SimulatedAdsBackend::Options options;
        options.readySeconds = 0.1;
        options.showSeconds = 1.0;
        options.watched = watched;
        backend = std::make_unique<SimulatedAdsBackend>(options);
        backend->AddListener(&heard);
        backend->Initialize("game", false);
        // A form's order: its group's depth times 10000 and more.
        engine::GameObject& game = RootCanvas("Game", 100000);
        engine::GameObject& under = Widget("Under", game, {0, 0}, {800, 600});
        under.AddComponent<engine::Image>();
        under.AddComponent<engine::Button>().AddListener([this] { ++underClicks; });
        SimulatedAdvertScreen::Create(scene, *backend);
        // A failed assertion here leaves only Make, not the test that called it, and the advert is
        // then not shown.
        ASSERT_TRUE(FramesUntil([&] { return backend->IsReady("rewardedVideo"); }));
        backend->Show("rewardedVideo");
    }
    // Unloads the scene while the backend still exists, since the advert screen in it was created
    // with a reference to that backend; the members go only after this body.
    ~SimulatedAdvertScreenTest() override { scene.Unload(false); }

    void Frame() {
        app.Tick();
        now += 1.0 / 60.0;
        backend->Poll(now);
        // The backend's thread steps after each poll.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    bool FramesUntil(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames && !done(); ++i) {
            Frame();
        }
        return done();
    }
    // The name is a path below the advert's root, such as "Backdrop/Card/Placement". A null result
    // means the part is not there, which the tests use to check for absent buttons.
    engine::GameObject* Part(const std::string& name) const {
        return scene.Find(std::string(SimulatedAdvertScreen::RootName) + "/" + name);
    }
    // Takes the centre of the part's screen rectangle, so whatever lies on top there receives the
    // tap. The two frames afterwards let the scripted tap be played.
    void Click(const std::string& name) {
        engine::GameObject* part = Part(name);
        ASSERT_NE(part, nullptr) << name;
        const engine::Rect rect = part->GetComponent<engine::RectTransform>()->ScreenRect();
        script.Tap(1, rect.Center());
        Frame();
        Frame();
    }
    // Reads through Part without a null check, so call it only while the countdown is present.
    std::string Countdown() const { return Part("Countdown")->GetComponent<engine::Text>()->text; }

    std::unique_ptr<SimulatedAdsBackend> backend;
    LastFinish heard;
    double now = 0.0;
    int underClicks = 0;
};

TEST_F(SimulatedAdvertScreenTest, SkipEndsTheAdvertSkippedAndCloseAtTheEndFinishesIt) {
    Make(true);
    // The show was requested after the last tick, so the screen needs a frame to build the advert.
    Frame();
    ASSERT_NE(Part("SkipBtn"), nullptr);
    EXPECT_EQ(Part("CloseBtn"), nullptr) << "Close waits for the end";
    EXPECT_EQ(Countdown(), "Ends in 1 s");
    EXPECT_EQ(Part("Backdrop/Card/Placement")->GetComponent<engine::Text>()->text, "rewardedVideo");
    Click("Backdrop");
    EXPECT_EQ(underClicks, 0) << "the advert covers the game";
    Click("SkipBtn");
    // Only a handful of frames have run by now, against about 60 for the 1 s advert, so this end
    // can only come from the Skip button.
    ASSERT_TRUE(FramesUntil([&] { return heard.result.has_value(); }, 5));
    EXPECT_EQ(heard.result, AdsShowResult::Skipped);
    Frame();
    EXPECT_EQ(Part("Backdrop"), nullptr) << "gone with the advert";

    // Without this the skipped result would still be there and the later waits would succeed at
    // once.
    heard = LastFinish();
    ASSERT_TRUE(FramesUntil([&] { return backend->IsReady("rewardedVideo"); }));
    backend->Show("rewardedVideo");
    // 120 frames are 2 s of game time, twice the advert's length.
    ASSERT_TRUE(FramesUntil([&] { return Part("CloseBtn") != nullptr; }, 120));
    EXPECT_EQ(Part("SkipBtn"), nullptr);
    EXPECT_EQ(Part("Countdown"), nullptr);
    EXPECT_FALSE(heard.result.has_value()) << "a person closes it";
    Click("CloseBtn");
    ASSERT_TRUE(FramesUntil([&] { return heard.result.has_value(); }, 5));
    EXPECT_EQ(heard.result, AdsShowResult::Finished);
    EXPECT_EQ(heard.finished, "rewardedVideo");
    Frame();
    EXPECT_EQ(Part("CloseBtn"), nullptr);
}

TEST_F(SimulatedAdvertScreenTest, UnattendedAdvertsCountDownWithoutButtonsAndEndByThemselves) {
    Make(false);
    bool counted = false;
    int buttons = 0;
    ASSERT_TRUE(FramesUntil([&] {
        // The presence check must come first, because Countdown reads the part directly. Once
        // seen, the text stays counted.
        counted = counted || (Part("Countdown") != nullptr && Countdown() == "Ends in 1 s");
        // Adds up over every check, so a button that appears for a single checked frame also makes
        // the total non-zero.
        buttons += (Part("SkipBtn") != nullptr) + (Part("CloseBtn") != nullptr);
        return heard.result.has_value();
    }));
    EXPECT_TRUE(counted);
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(heard.result, AdsShowResult::Finished);
    Frame();
    EXPECT_EQ(Part("Countdown"), nullptr);
}

}  // namespace

/*
 * Checks a cooldown overlay that locks a button, drains the fill of its own image and unlocks the
 * button once the fill is used up. Tests start it with StartCounter, step the application's clock
 * frame by frame and watch fillAmount, interactable and IsRunning.
 */
#include "game/ui/cd_component.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

// A skill button with its overlay, on a 60 fps clock.
class CDComponentTest : public UiFixture {
protected:
    CDComponentTest() {
        engine::GameObject& canvas = RootCanvas("UIGame", 0);
        engine::GameObject& buttonObject = Widget("SkillBtn", canvas, {0, 0}, {100, 100});
        buttonObject.AddComponent<engine::Image>();
        button = &buttonObject.AddComponent<engine::Button>();
        engine::GameObject& overlay = Widget("CD", buttonObject, {0, 0}, {100, 100});
        image = &overlay.AddComponent<engine::Image>();
        // A half-full image makes the reset to 0 visible in the first test.
        image->fillAmount = 0.5f;
        cd = &overlay.AddComponent<CDComponent>();
        cd->SetButton(button);
    }

    // Seconds from now until the cooldown ends, frame by frame.
    double RunUntilIdle(double limit) {
        const double start = app.time().TimeSinceStart();
        // The limit ends the loop if the cooldown does not, and the caller then gets about that
        // many seconds.
        while (cd->IsRunning() && app.time().TimeSinceStart() - start < limit) {
            app.Tick();
        }
        return app.time().TimeSinceStart() - start;
    }

    engine::Button* button = nullptr;
    engine::Image* image = nullptr;
    CDComponent* cd = nullptr;
};

TEST_F(CDComponentTest, TheOverlayIsItsOwnImageAndStartsEmpty) {
    EXPECT_EQ(cd->fillImage.Get(), image);
    EXPECT_EQ(image->fillAmount, 0.0f);
}

TEST_F(CDComponentTest, FifteenSecondsLockTheButtonUntilThe151stTick) {
    int ticks = 0;
    // The fill StartCounter sets, so the first drop already counts as a tick.
    float last = 1.0f;
    cd->StartCounter(15.0f);
    EXPECT_FALSE(button->interactable);
    EXPECT_TRUE(image->Enabled());
    EXPECT_EQ(image->fillAmount, 1.0f);
    const double start = app.time().TimeSinceStart();
    while (cd->IsRunning() && ticks < 1000) {
        app.Tick();
        // Ticks are rarer than frames, so one is counted when the fill changes. 151 changes in 15
        // s fit 150 intervals of 0.1 s plus one change near the start.
        if (image->fillAmount != last) {
            ++ticks;
            last = image->fillAmount;
        }
        if (cd->IsRunning()) {
            EXPECT_GT(image->fillAmount, 0.0f);
            EXPECT_FALSE(button->interactable);
        }
    }
    EXPECT_EQ(ticks, 151);
    EXPECT_NEAR(app.time().TimeSinceStart() - start, 15.0, 1.0 / 60.0 + 1e-6);
    // Not an exact 0, since the last step may take the fill below it.
    EXPECT_LE(image->fillAmount, 0.0f);
    EXPECT_TRUE(button->interactable);
    EXPECT_FALSE(image->Enabled());
}

TEST_F(CDComponentTest, ARestartWhileRunningReplacesTheTickInsteadOfDoublingTheSpeed) {
    cd->StartCounter(15.0f);
    app.RunFrames(300);  // 5 s
    cd->StartCounter(15.0f);
    EXPECT_EQ(image->fillAmount, 1.0f);
    // The full 15 s count from the restart. Were the old tick still running beside the new one,
    // the fill would drain twice as fast and end after about 7.5 s.
    EXPECT_NEAR(RunUntilIdle(30.0), 15.0, 1.0 / 60.0 + 1e-6);
    EXPECT_TRUE(button->interactable);
}

TEST_F(CDComponentTest, WithoutAButtonOnlyTheOverlayRunsAndStopEndsItAtOnce) {
    cd->SetButton(nullptr);
    button->interactable = true;
    cd->StartCounter(1.0f);
    EXPECT_TRUE(button->interactable);
    app.RunFrames(10);
    EXPECT_TRUE(cd->IsRunning());
    cd->Stop();
    EXPECT_FALSE(cd->IsRunning());
    EXPECT_FALSE(image->Enabled());
    // The loop is not entered once the cooldown is stopped, so no time passes.
    EXPECT_NEAR(RunUntilIdle(1.0), 0.0, 1e-9);
}

}  // namespace

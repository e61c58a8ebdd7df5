/*
 * Checks when the pacer lets the next frame start, using a fake wall clock so that nothing really
 * sleeps. A headless schedule keeps its original grid and catches up after a slow frame, a window
 * cap shifts its schedule after a stall, and an unpaced run does not wait. The fake records each
 * deadline, so the number of sleeps tells whether the pacer waited and the last one tells until
 * when. A table at the end checks which mode and rate follow from the run's options.
 */
#include "engine/core/frame_pacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/case_table.h"

namespace {

using engine::FramePacer;
using engine::FramePacing;
using engine::WallTimer;
using std::chrono::microseconds;

// A wall clock that moves only when slept on or told to.
class FakeTimer final : public WallTimer {
public:
    TimePoint Now() override { return now; }
    // Jumps straight to the deadline. One that has already passed is still recorded, but does not
    // turn the clock back.
    void SleepUntil(TimePoint deadline) override {
        sleeps.push_back(deadline);
        if (deadline > now)
            now = deadline;
    }
    microseconds SinceStart(TimePoint t) const {
        return std::chrono::duration_cast<microseconds>(t - TimePoint{});
    }

    // Public so that a test can add time itself and so play a slow frame.
    TimePoint now{};
    std::vector<TimePoint> sleeps;
};

TEST(FramePacer, HeadlessFrameNeverStartsBeforeItsSimulatedTime) {
    FakeTimer timer;
    FramePacer pacer(FramePacing::Headless(60.0, false), timer);
    // 120 frames are enough to expose rounding that adds up: steps of 16667 microseconds would put
    // frame 120 at 2000040 instead of 2000000, far outside the tolerance of 1.
    for (int n = 1; n <= 120; ++n) {
        pacer.AwaitNextFrame();
        ASSERT_EQ(timer.sleeps.size(), static_cast<std::size_t>(n));
        // Frame n starts at n / 60 s, to the microsecond, however long the run.
        EXPECT_NEAR(static_cast<double>(timer.SinceStart(timer.now).count()), n * 1e6 / 60.0, 1.0)
            << "frame " << n;
    }
}

TEST(FramePacer, HeadlessCatchesUpAfterASlowFrameWithoutMovingTheSchedule) {
    FakeTimer timer;
    FramePacer pacer(FramePacing::Headless(10.0, false), timer);
    pacer.AwaitNextFrame();                       // frame 1 at 100 ms
    timer.now += std::chrono::milliseconds(350);  // frame 1 took until 450 ms
    pacer.AwaitNextFrame();                       // frames 2, 3 and 4 were due: no wait
    pacer.AwaitNextFrame();
    pacer.AwaitNextFrame();
    EXPECT_EQ(timer.sleeps.size(), 1u);
    pacer.AwaitNextFrame();  // frame 5 at 500 ms
    ASSERT_EQ(timer.sleeps.size(), 2u);
    // Still on the original grid, 5 x 100 ms. A schedule restarted at 450 ms would have given 550
    // ms.
    EXPECT_EQ(timer.SinceStart(timer.sleeps.back()), microseconds(500'000));
}

TEST(FramePacer, WindowCapMovesTheScheduleAfterAStall) {
    FakeTimer timer;
    // No vsync and no rate asked for, so the cap is the 50 Hz refresh rate, 20 ms a frame.
    FramePacer pacer(FramePacing::Windowed(false, false, 0.0, 50.0), timer);
    pacer.AwaitNextFrame();                       // 20 ms
    timer.now += std::chrono::milliseconds(100);  // a stall: 120 ms
    pacer.AwaitNextFrame();  // late: starts at once, and the next is 20 ms later, no burst
    pacer.AwaitNextFrame();
    // Only the first and third calls slept. On an unmoved schedule the frames due at 40, 60, 80,
    // 100 and 120 ms would all have started at once.
    ASSERT_EQ(timer.sleeps.size(), 2u);
    EXPECT_EQ(timer.SinceStart(timer.sleeps.back()), microseconds(140'000));
}

TEST(FramePacer, UnpacedNeverWaits) {
    // The ways to run unpaced: headless fast, a window with vsync, and a window in fast mode.
    for (const FramePacing pacing :
         {FramePacing::Headless(60.0, true), FramePacing::Windowed(true, false, 0.0, 60.0),
          FramePacing::Windowed(false, true, 0.0, 60.0)}) {
        FakeTimer timer;
        FramePacer pacer(pacing, timer);
        for (int n = 0; n < 100; ++n)
            pacer.AwaitNextFrame();
        EXPECT_TRUE(timer.sleeps.empty());
    }
}

// The label becomes part of the test's name, so it has to be unique and hold only letters, digits
// and underscores.
struct ChoiceCase {
    std::string label;
    FramePacing chosen;
    FramePacing::Mode mode;
    double fps;
};

class PacingChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(PacingChoice, ModeAndRate) {
    EXPECT_EQ(GetParam().chosen.mode, GetParam().mode);
    EXPECT_DOUBLE_EQ(GetParam().chosen.fps, GetParam().fps);
}

using Mode = FramePacing::Mode;
// For a window, a rate asked for gives a cap even with vsync. Without one, vsync means unpaced,
// and no vsync means a cap at the refresh rate, or at 60 when that is unknown and passed as 0.
// Unpaced windows report a rate of 0, while headless fast keeps its 60.
INSTANTIATE_TEST_SUITE_P(
    Cases, PacingChoice,
    testing::Values(
        ChoiceCase{"headless", FramePacing::Headless(60.0, false), Mode::Schedule, 60.0},
        ChoiceCase{"headless_fps", FramePacing::Headless(30.0, false), Mode::Schedule, 30.0},
        ChoiceCase{"headless_fast", FramePacing::Headless(60.0, true), Mode::Unpaced, 60.0},
        ChoiceCase{"window_vsync", FramePacing::Windowed(true, false, 0.0, 144.0), Mode::Unpaced,
                   0.0},
        ChoiceCase{"window_no_vsync_at_refresh", FramePacing::Windowed(false, false, 0.0, 144.0),
                   Mode::Cap, 144.0},
        ChoiceCase{"window_no_vsync_refresh_unknown", FramePacing::Windowed(false, false, 0.0, 0.0),
                   Mode::Cap, 60.0},
        ChoiceCase{"window_fps_caps_even_with_vsync",
                   FramePacing::Windowed(true, false, 25.0, 60.0), Mode::Cap, 25.0},
        ChoiceCase{"window_fast", FramePacing::Windowed(false, true, 0.0, 60.0), Mode::Unpaced,
                   0.0}),
    [](const auto& info) { return info.param.label; });

}  // namespace

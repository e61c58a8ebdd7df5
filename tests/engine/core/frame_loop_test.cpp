/*
 * Runs the application frame by frame on clocks whose steps are known beforehand, and checks stage
 * order, the number of fixed steps a frame owes, time scale, the limits on a stall, changes to the
 * systems while a frame runs, and quitting. Small lambdas registered as systems count or log what
 * ran. Expected counts follow from the frame length divided by the fixed step of 0.02 s.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/manual_clock.h"

namespace {

using namespace engine;

TEST(FrameLoop, RunsStagesInDesignOrderWithFixedStepsBetweenTimersAndLateUpdates) {
    Application app(std::make_unique<ManualClock>(0.045));  // owes 2 fixed steps, then 2 or 3
    std::vector<std::string> log;
    auto add = [&](FrameStage s, int order, const char* name) {
        app.AddSystem(s, order, [&log, name] { log.push_back(name); });
    };
    // The systems are added in exactly the reverse of the order expected below, so the log is
    // right only if the loop sorts by stage and then by order number within a stage.
    add(FrameStage::EndOfFrame, 0, "end");
    add(FrameStage::Render, 0, "render");
    add(FrameStage::LateUpdate, stage_order::kLateUpdate, "late");
    add(FrameStage::LateUpdate, stage_order::kAnimation, "animation");
    add(FrameStage::FixedStep, stage_order::kFixedUpdate, "fixed");
    add(FrameStage::FixedStep, stage_order::kPhysics, "physics");
    add(FrameStage::Timers, stage_order::kTweens, "tweens");
    add(FrameStage::Update, 0, "update");
    add(FrameStage::Framework, 0, "framework");
    add(FrameStage::Input, 0, "input");
    app.Tick();
    // 0.045 / 0.02 gives two whole steps with 0.005 s left over. Each step runs its physics and
    // fixed systems as a pair before the next step begins.
    EXPECT_EQ(
        log, (std::vector<std::string>{"input", "framework", "update", "tweens", "physics", "fixed",
                                       "physics", "fixed", "animation", "late", "render", "end"}));
}

TEST(FrameLoop, HeadlessClockIsExactlyOneSixtiethAndFixedStepsKeepPace) {
    Application app;  // simulated 60 fps
    int fixedSteps = 0;
    float fixedDelta = 0.0f;
    app.AddSystem(FrameStage::FixedStep, 0, [&] {
        ++fixedSteps;
        // Must be read in here: during a fixed step DeltaTime reports the step length, and
        // afterwards the frame's own delta again, as the last checks show.
        fixedDelta = app.time().DeltaTime();
        EXPECT_TRUE(app.time().InFixedTimeStep());
    });
    app.RunFrames(600);
    EXPECT_FLOAT_EQ(app.time().UnscaledDeltaTime(), 1.0f / 60.0f);
    EXPECT_EQ(app.time().FrameCount(), 600u);
    // 10 s of 0.02 s steps, to the step.
    EXPECT_EQ(fixedSteps, 500);
    EXPECT_FLOAT_EQ(fixedDelta, 0.02f);
    EXPECT_FALSE(app.time().InFixedTimeStep());
    EXPECT_FLOAT_EQ(app.time().DeltaTime(), 1.0f / 60.0f);
}

TEST(FrameLoop, TimeScaleScalesDeltaButNotUnscaledAndPausesFixedSteps) {
    Application app(std::make_unique<SimulatedClock>(30.0));
    int fixedSteps = 0;
    app.AddSystem(FrameStage::FixedStep, 0, [&] { ++fixedSteps; });
    app.time().SetTimeScale(0.5f);
    app.Tick();
    EXPECT_FLOAT_EQ(app.time().DeltaTime(), 0.5f / 30.0f);
    EXPECT_FLOAT_EQ(app.time().UnscaledDeltaTime(), 1.0f / 30.0f);
    app.time().SetTimeScale(0.0f);
    fixedSteps = 0;
    // At scale 0 no scaled time builds up, so ten frames owe no fixed step.
    app.RunFrames(10);
    EXPECT_EQ(fixedSteps, 0);
    EXPECT_FLOAT_EQ(app.time().DeltaTime(), 0.0f);
}

TEST(FrameLoop, SlowHeadlessFramesAreNeitherClampedNorShortOfSteps) {
    Application app(std::make_unique<SimulatedClock>(2.0));
    int steps = 0;
    app.AddSystem(FrameStage::FixedStep, 0, [&] { ++steps; });
    app.Tick();
    EXPECT_FLOAT_EQ(app.time().DeltaTime(), 0.5f);
    // Half a second at 0.02 s a step is 25 steps. The limit of a third of a second that applies to
    // a ManualClock stall below does not cut in on a simulated clock.
    EXPECT_EQ(steps, 25);
}

TEST(FrameLoop, RealTimeCatchUpIsBoundedPerFrame) {
    auto clock = std::make_unique<ManualClock>(5.0);  // a stall
    Application app(std::move(clock));
    app.time().SetMaxFixedStepsPerFrame(4);
    int steps = 0;
    app.AddSystem(FrameStage::FixedStep, 0, [&] { ++steps; });
    app.Tick();
    EXPECT_FLOAT_EQ(app.time().DeltaTime(), 1.0f / 3.0f);  // clamped to MaximumDeltaTime
    EXPECT_FLOAT_EQ(app.time().UnscaledDeltaTime(), 5.0f);
    // The clamped third of a second would owe 16 steps; the limit set above cuts that to 4.
    EXPECT_EQ(steps, 4);
    // The rest of the stall is dropped, not owed to later frames.
    static_cast<ManualClock&>(app.clock()).SetDelta(0.01);
    steps = 0;
    app.Tick();
    // Even the fraction has to be gone. 16 steps take 0.32 s of the clamped 0.3333 s, and the
    // remaining 0.0133 s plus this frame's 0.01 s would be enough for one step.
    EXPECT_EQ(steps, 0);
}

TEST(FrameLoop, SystemsAddedOrRemovedDuringAFrame) {
    Application app;
    std::vector<std::string> log;
    // Captured by reference because the id exists only after the lambda that uses it has been
    // registered.
    SystemId second = 0;
    app.AddSystem(FrameStage::Update, 0, [&] {
        log.push_back("first");
        if (second)
            app.RemoveSystem(second);
        // True in the first frame and once more after the log is cleared below. The copy added
        // then stays out of the final log, because a system added during a frame first runs in the
        // next one.
        if (log.size() == 1) {
            app.AddSystem(FrameStage::Update, 5, [&] { log.push_back("added"); });
        }
    });
    second = app.AddSystem(FrameStage::Update, 1, [&] { log.push_back("second"); });
    app.Tick();
    app.Tick();
    // In frame 1 "second" is removed before its turn, and "added" waits a frame although its order
    // number 5 is still to come. Frame 2 runs "first" and "added".
    EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "added"}));
    {
        // Leaving the block destroys the registration, which removes the system, so the last frame
        // logs no "scoped".
        SystemRegistration scoped(
            app, app.AddSystem(FrameStage::Render, 0, [&] { log.push_back("scoped"); }));
        app.Tick();
    }
    log.clear();
    app.Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
}

TEST(FrameLoop, RunSecondsUntilAndQuit) {
    Application app;
    app.RunSeconds(1.0);
    EXPECT_EQ(app.time().FrameCount(), 60u);
    int frames = 0;
    // The condition holds at its fifth call, well within the 100 frames allowed. The next one
    // never holds, so false comes back after its 3 frames.
    EXPECT_TRUE(app.RunUntil([&] { return ++frames == 5; }, 100));
    EXPECT_FALSE(app.RunUntil([] { return false; }, 3));
    app.AddSystem(FrameStage::Update, 0, [&] {
        // An exact match, so the runs above have to leave the count below 70; otherwise Quit would
        // never be called and Run would not return.
        if (app.time().FrameCount() == 70)
            app.Quit(3);
    });
    EXPECT_EQ(app.Run(), 3);
    EXPECT_EQ(app.time().FrameCount(), 70u);
}

TEST(FrameLoop, ServicesAreFoundByType) {
    // A type local to this test, so no service registered elsewhere can answer for it.
    struct Audio {
        int id;
    };
    Application app;
    Audio audio{7};
    EXPECT_EQ(app.services().Get<Audio>(), nullptr);
    app.services().Provide(&audio);
    ASSERT_NE(app.services().Get<Audio>(), nullptr);
    EXPECT_EQ(app.services().Get<Audio>()->id, 7);
    app.services().Remove(&audio);
    EXPECT_EQ(app.services().Get<Audio>(), nullptr);
}

}  // namespace

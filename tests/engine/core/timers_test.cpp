/*
 * Drives the scheduler's delayed and repeating calls and the coroutine routines one frame at a
 * time at a simulated 60 fps. Callbacks and routines write to a shared log, often with the frame
 * number, and a test compares the whole log, so order and timing are checked together. Work is
 * started under an owner, which can later cancel all of its work in one go.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/application.h"

namespace {

using namespace engine;

// Frame numbers at 60 fps: a call made in frame 1 with a delay of d seconds runs in the frame
// whose start time reaches 1/60*(frame-1) >= d.
class Timers : public ::testing::Test {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            app.Tick();
    }
    void Note(const std::string& what) {
        log.push_back(what + "@" + std::to_string(app.time().FrameCount()));
    }
    Application app;
    std::vector<std::string> log;
    // Only the addresses of these two matter: they are the keys under which calls and routines are
    // grouped and cancelled.
    int owner = 0;
    int other = 0;
};

TEST_F(Timers, DelayedCallsRunInDueOrderThenCreationOrder) {
    app.Tick();  // frame 1
    app.scheduler().Invoke(&owner, 0.1f, [&] { Note("b"); });
    app.scheduler().Invoke(&owner, 0.05f, [&] { Note("a"); });
    app.scheduler().Invoke(&owner, 0.1f, [&] { Note("c"); });
    // Frame 1 is already over, so even a delay of 0 waits for frame 2.
    app.scheduler().Invoke(&owner, 0.0f, [&] { Note("now"); });
    Frames(10);
    // 0.05 s after frame 1 starts is frame 4 (t = 0.05); 0.1 s is frame 7.
    EXPECT_EQ(log, (std::vector<std::string>{"now@2", "a@4", "b@7", "c@7"}));
}

TEST_F(Timers, CallMadeDuringThePassWaitsForTheNextPass) {
    app.scheduler().Invoke(&owner, 0.0f, [&] {
        Note("first");
        // Due at once, yet it runs in frame 2. If the current pass took it in, a call that keeps
        // scheduling itself would never let the frame end.
        app.scheduler().Invoke(&owner, 0.0f, [&] { Note("chained"); });
    });
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"first@1", "chained@2"}));
}

TEST_F(Timers, RepeatingCallsStartAtOnceOrAfterDelayThenEveryIntervalAndCatchUp) {
    app.scheduler().InvokeRepeating(&owner, 0.0f, 0.05f, [&] { Note("r"); });
    app.scheduler().InvokeRepeating(&owner, 0.1f, 1.0f, [&] { Note("late"); });
    Frames(10);
    // 0.05 s is three frames, hence 1, 4, 7 and 10. In frame 7 both calls are due at 0.1 s and the
    // one created first goes first.
    EXPECT_EQ(log, (std::vector<std::string>{"r@1", "r@4", "r@7", "late@7", "r@10"}));

    log.clear();
    app.scheduler().CancelAll(&owner);
    // An interval shorter than a frame catches up within the frame.
    app.scheduler().InvokeRepeating(&owner, 0.0f, 0.005f, [&] { Note("fast"); });
    Frames(2);
    // The call was made at frame 10's time, 0.15 s. Frame 11 is at 0.1667 s and owes the runs due
    // at 0.15, 0.155, 0.16 and 0.165; frame 12 at 0.1833 s owes 0.17, 0.175 and 0.18.
    EXPECT_EQ(std::count(log.begin(), log.end(), "fast@11"), 4);
    EXPECT_EQ(std::count(log.begin(), log.end(), "fast@12"), 3);
}

TEST_F(Timers, CancelByHandleByOwnerAndFromInsideTheCall) {
    // 0.02 s falls between frame 2 (0.0167 s) and frame 3 (0.0333 s), so this runs in frame 3.
    TimerId keep = app.scheduler().Invoke(&other, 0.02f, [&] { Note("other"); });
    TimerId gone = app.scheduler().Invoke(&owner, 0.02f, [&] { Note("gone"); });
    // An interval of 0 means once per frame; catching up must not apply to it, or the pass would
    // never end.
    app.scheduler().InvokeRepeating(&owner, 0.0f, 0.0f, [&] { Note("every"); });
    TimerId self = 0;
    self = app.scheduler().InvokeRepeating(&other, 0.0f, 0.0f, [&] {
        Note("once");
        // A repeating call still counts as pending while it runs, so cancelling itself succeeds
        // and no second "once" follows.
        EXPECT_TRUE(app.scheduler().Cancel(self));
    });
    EXPECT_TRUE(app.scheduler().Cancel(gone));
    EXPECT_FALSE(app.scheduler().Cancel(gone));
    EXPECT_TRUE(app.scheduler().IsPending(keep));
    Frames(2);
    EXPECT_TRUE(app.scheduler().HasCalls(&owner));
    // Only the "every" call is left for this owner, since "gone" was cancelled by its handle.
    EXPECT_EQ(app.scheduler().CancelAll(&owner), 1u);
    EXPECT_FALSE(app.scheduler().HasCalls(&owner));
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"every@1", "once@1", "every@2", "other@3"}));
    EXPECT_EQ(app.scheduler().Count(), 0u);
}

TEST_F(Timers, ACallCancelledByAnEarlierCallOfTheSamePassDoesNotRun) {
    TimerId second = 0;
    app.scheduler().Invoke(&owner, 0.0f, [&] {
        Note("first");
        // The id is still 0 when this lambda is created, but it is set by the time the first frame
        // runs it.
        app.scheduler().Cancel(second);
    });
    second = app.scheduler().Invoke(&owner, 0.0f, [&] { Note("second"); });
    int repeats = 0;
    // Frame 2 owes four runs (every 0.004 s up to t = 1/60); the second one cancels the rest.
    app.scheduler().InvokeRepeating(&other, 0.0f, 0.004f, [&] {
        Note("repeat");
        // The first run comes in frame 1 at t = 0, so the second is the first of the four that
        // frame 2 owes, and the other three are dropped.
        if (++repeats == 2)
            app.scheduler().CancelAll(&other);
    });
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"first@1", "repeat@1", "repeat@2"}));
}

TEST_F(Timers, DelayedCallsFollowScaledTime) {
    app.time().SetTimeScale(0.5f);
    app.scheduler().Invoke(&owner, 0.05f, [&] { Note("half speed"); });
    Frames(8);
    // At half speed a frame adds 1/120 s of scaled time, so 0.05 s takes six frames after frame 1.
    EXPECT_EQ(log, (std::vector<std::string>{"half speed@7"}));
}

// The name is taken by value because parameters are copied into the coroutine, where they outlast
// each wait. The log and time are only pointed to, so they must outlive the routine.
Routine Steps(std::vector<std::string>* log, const Time* time, std::string name) {
    log->push_back(name + " start@" + std::to_string(time->FrameCount()));
    co_await NextFrame();
    log->push_back(name + " next@" + std::to_string(time->FrameCount()));
    co_await WaitFrames(2);
    log->push_back(name + " two@" + std::to_string(time->FrameCount()));
    co_await WaitSeconds(0.05);
    log->push_back(name + " seconds@" + std::to_string(time->FrameCount()));
}

TEST_F(Timers, RoutineRunsToFirstWaitAtStartThenOncePerFrame) {
    app.Tick();  // frame 1: started between frames, as from a component update
    RoutineId id = app.routines().Start(&owner, Steps(&log, &app.time(), "r"));
    EXPECT_NE(id, 0u);
    // Start itself runs the routine up to its first wait, before another frame is ticked.
    EXPECT_EQ(log, (std::vector<std::string>{"r start@1"}));
    Frames(10);
    // Two frames after frame 2 is frame 4, and 0.05 s is three frames more, frame 7.
    EXPECT_EQ(log, (std::vector<std::string>{"r start@1", "r next@2", "r two@4", "r seconds@7"}));
    EXPECT_FALSE(app.routines().IsRunning(id));
    EXPECT_EQ(app.routines().Count(), 0u);
}

Routine UntilFlag(std::vector<std::string>* log, const Time* time, const bool* flag) {
    co_await WaitUntil([flag] { return *flag; });
    log->push_back("until@" + std::to_string(time->FrameCount()));
    co_await WaitWhile([flag] { return *flag; });
    log->push_back("while@" + std::to_string(time->FrameCount()));
}

TEST_F(Timers, RoutineWaitsOnACondition) {
    bool flag = true;  // already true: still resumes on the next frame, not in Start
    app.routines().Start(&owner, UntilFlag(&log, &app.time(), &flag));
    EXPECT_TRUE(log.empty());
    Frames(3);
    // Runs in frame 4, and the routine sees the change in that same frame: delayed calls come
    // before routines within a frame.
    app.scheduler().Invoke(&owner, 0.0f, [&] { flag = false; });
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"until@1", "while@4"}));
}

Routine Inner(std::vector<std::string>* log, const Time* time) {
    log->push_back("inner@" + std::to_string(time->FrameCount()));
    co_await NextFrame();
    log->push_back("inner done@" + std::to_string(time->FrameCount()));
}

Routine Outer(std::vector<std::string>* log, const Time* time) {
    log->push_back("outer@" + std::to_string(time->FrameCount()));
    // Awaiting another routine costs no frame of its own. The inner one starts at once, and the
    // outer one goes on in the frame where the inner one ends.
    co_await Inner(log, time);
    log->push_back("outer done@" + std::to_string(time->FrameCount()));
}

TEST_F(Timers, RoutineAwaitsANestedRoutine) {
    app.Tick();
    app.routines().Start(&owner, Outer(&log, &app.time()));
    Frames(3);
    EXPECT_EQ(log,
              (std::vector<std::string>{"outer@1", "inner@1", "inner done@2", "outer done@2"}));
}

// Never returns by itself, so it ends only when it is stopped or its runner goes away.
Routine Forever(std::vector<std::string>* log, std::string name) {
    for (;;) {
        log->push_back(name);
        co_await NextFrame();
    }
}

TEST_F(Timers, RoutinesStopByHandleByOwnerAndThemselvesInStartOrder) {
    RoutineId a = app.routines().Start(&owner, Forever(&log, "a"));
    app.routines().Start(&owner, Forever(&log, "b"));
    app.routines().Start(&other, Forever(&log, "c"));
    // Start has already logged each name once; cleared so that only the frame's own steps are
    // compared.
    log.clear();
    app.Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(app.routines().Stop(a));
    EXPECT_FALSE(app.routines().Stop(a));
    log.clear();
    app.Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "c"}));
    // One, because "a" was already stopped by its handle and "c" belongs to the other owner.
    EXPECT_EQ(app.routines().StopAll(&owner), 1u);
    // A routine that stops every routine of its owner, itself included, from inside.
    app.routines().Start(
        &other,
        [](RoutineRunner* runner, const void* who, std::vector<std::string>* out) -> Routine {
            co_await NextFrame();
            out->push_back("stopper");
            // Stops "c" too, which has the same owner. It had its turn earlier in this frame, so
            // it is logged once and then no more.
            runner->StopAll(who);
            out->push_back("rest of step");  // a stop from inside takes effect at the next wait
            co_await NextFrame();
            out->push_back("after stop");
        }(&app.routines(), &other, &log));
    log.clear();
    app.Tick();
    app.Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"c", "stopper", "rest of step"}));
    EXPECT_EQ(app.routines().Count(), 0u);
}

// Calls that ran and routines that ended leave their owner, while others keep theirs.
TEST_F(Timers, WhatRanOrEndedNoLongerCountsForItsOwner) {
    app.scheduler().Invoke(&owner, 0.0f, [&] { Note("once"); });
    app.scheduler().Invoke(&other, 10.0f, [&] { Note("later"); });
    // The log is passed as a parameter, not captured. Captures live in the lambda object, here a
    // temporary that is gone before the routine resumes, while parameters are kept in the
    // coroutine.
    app.routines().Start(&owner, [](std::vector<std::string>* out) -> Routine {
        co_await NextFrame();
        out->push_back("ended");
    }(&log));
    app.routines().Start(&other, Forever(&log, "c"));
    Frames(3);
    EXPECT_FALSE(app.scheduler().HasCalls(&owner));
    EXPECT_EQ(app.scheduler().CancelAll(&owner), 0u);
    EXPECT_EQ(app.scheduler().CancelAll(&other), 1u);
    EXPECT_EQ(app.routines().StopAll(&owner), 0u);
    EXPECT_EQ(app.routines().StopAll(&other), 1u);
    // The first "c" comes from Start, before any frame. In frame 1 the delayed call runs first,
    // then the routines in start order.
    EXPECT_EQ(log, (std::vector<std::string>{"c", "once@1", "ended", "c", "c", "c"}));
}

TEST_F(Timers, RoutineThatNeverWaitsEndsInStart) {
    auto once = [](std::vector<std::string>* out) -> Routine {
        out->push_back("ran");
        co_return;
    };
    // An id of 0 means that nothing is left to stop, because the routine has already finished.
    EXPECT_EQ(app.routines().Start(&owner, once(&log)), 0u);
    EXPECT_EQ(log, (std::vector<std::string>{"ran"}));
    EXPECT_EQ(app.routines().Count(), 0u);
}

TEST(TimersTeardown, ManyApplicationsWithPendingWorkComeAndGo) {
    for (int i = 0; i < 50; ++i) {
        // The log and owner are declared before the application so that they outlive it. It is
        // destroyed with a repeating call and a suspended routine still pending, and both refer to
        // the log.
        std::vector<std::string> log;
        int owner = 0;
        Application app;
        app.scheduler().InvokeRepeating(&owner, 0.0f, 0.1f, [&log] { log.push_back("t"); });
        app.routines().Start(&owner, Forever(&log, "x"));
        app.RunFrames(3);
    }
}

}  // namespace

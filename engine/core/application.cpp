/*
 * Drives the program frame by frame: Tick advances time, then runs the systems registered for each
 * stage in a set sequence, with the fixed-step stage repeated as often as the elapsed time asks.
 * Delayed calls and routines are themselves systems of the Timers stage. The Run methods differ
 * only in when they stop calling Tick, and they share the quit flag, which is checked between
 * frames.
 */
#include "engine/core/application.h"

#include <algorithm>

namespace engine {

Application::Application(std::unique_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<SimulatedClock>()),
      scheduler_(time_),
      routines_(time_) {
    AddSystem(
        FrameStage::Timers, stage_order::kDelayedCalls, [this] { scheduler_.Run(); },
        "delayed calls");
    AddSystem(
        FrameStage::Timers, stage_order::kRoutines, [this] { routines_.Step(); }, "routines");
}

Application::~Application() {
    // Routines and calls may capture systems that are torn down with their owners; drop them
    // before anything else goes.
    routines_.Clear();
    scheduler_.Clear();
}

SystemId Application::AddSystem(FrameStage stage, int order, std::function<void()> fn,
                                std::string name) {
    SystemId id = nextSystem_++;
    auto& list = stages_[static_cast<int>(stage)];
    auto sys = std::make_shared<System>(System{id, order, std::move(fn), std::move(name)});
    // upper_bound places a system after those of equal order, so ties run in the order they were
    // added. With orders 10 and 20 present, another 10 goes between them.
    auto pos =
        std::upper_bound(list.begin(), list.end(), order,
                         [](int o, const std::shared_ptr<System>& s) { return o < s->order; });
    list.insert(pos, std::move(sys));
    return id;
}

// Erasing changes only the live list. The removed flag reaches a stage that is already running,
// whose snapshot still holds the system, and keeps it from being called later in that pass.
bool Application::RemoveSystem(SystemId id) {
    for (auto& list : stages_) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->removed = true;
                list.erase(it);
                return true;
            }
        }
    }
    return false;
}

void Application::RunStage(FrameStage stage) {
    stage_ = stage;
    // A snapshot: systems may add or remove systems while they run.
    StageList snapshot = stages_[static_cast<int>(stage)];
    // Systems added to this stage during the pass are not in the snapshot and first run the next
    // time the stage does.
    for (const auto& sys : snapshot) {
        if (!sys->removed)
            sys->fn();
    }
}

void Application::Tick() {
    time_.BeginFrame(clock_->NextFrameDelta(), clock_->IsRealTime());
    RunStage(FrameStage::Input);
    RunStage(FrameStage::Framework);
    RunStage(FrameStage::Update);
    RunStage(FrameStage::Timers);
    // May be zero or several per frame, so fixed-step systems must not count on running once per
    // Tick.
    int steps = time_.TakeFixedSteps();
    for (int i = 0; i < steps; ++i) {
        time_.BeginFixedStep();
        RunStage(FrameStage::FixedStep);
        time_.EndFixedStep();
    }
    RunStage(FrameStage::LateUpdate);
    RunStage(FrameStage::Render);
    RunStage(FrameStage::EndOfFrame);
}

void Application::RunFrames(std::uint64_t frames) {
    for (std::uint64_t i = 0; i < frames && !quitRequested_; ++i)
        Tick();
}

void Application::RunSeconds(double seconds) {
    // Time() reads the start of the frame; the frame that ends past the goal is the last.
    double goal = time_.TimeSinceStart() + time_.DeltaTime() + seconds - 1e-9;
    // At least one frame runs, even for zero seconds. A time scale of zero ends the loop, since
    // the goal might otherwise never be reached.
    do {
        Tick();
    } while (!quitRequested_ && time_.TimeSinceStart() + time_.DeltaTime() < goal &&
             time_.TimeScale() > 0.0f);
}

// Asks `done` after each frame, never before the first. False means the frame limit or a quit came
// first.
bool Application::RunUntil(const std::function<bool()>& done, std::uint64_t maxFrames) {
    for (std::uint64_t i = 0; i < maxFrames && !quitRequested_; ++i) {
        Tick();
        if (done())
            return true;
    }
    return false;
}

int Application::Run() {
    while (!quitRequested_)
        Tick();
    return exitCode_;
}

// Only sets the flag, so the current frame still finishes its remaining stages. A later call
// replaces the exit code.
void Application::Quit(int exitCode) {
    quitRequested_ = true;
    exitCode_ = exitCode;
}

}  // namespace engine

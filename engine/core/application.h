#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/frame_stage.h"
#include "engine/core/routine_runner.h"
#include "engine/core/scheduler.h"
#include "engine/core/service_registry.h"
#include "engine/core/simulated_clock.h"
#include "engine/core/system_registration.h"
#include "engine/core/time.h"

namespace engine {

// The frame loop of one engine instance. Systems (the scene, physics, tweens, the animator,
// input, the framework's managers, the renderer) register a callback at a stage and an order;
// Tick runs one frame through every stage. Owns the clock, time, delayed calls and routines.
// Any number of Applications may be built and torn down in one process.
class Application {
public:
    explicit Application(std::unique_ptr<Clock> clock = std::make_unique<SimulatedClock>());
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    RoutineRunner& routines() { return routines_; }
    ServiceRegistry& services() { return services_; }
    Clock& clock() { return *clock_; }

    // Runs `fn` at `stage` every frame (FixedStep: every fixed step), lower orders first and
    // equal orders in registration order. Registering or removing during a frame is safe; a
    // system added during its own stage first runs at that stage's next pass.
    SystemId AddSystem(FrameStage stage, int order, std::function<void()> fn,
                       std::string name = {});
    bool RemoveSystem(SystemId id);

    // One frame.
    void Tick();
    void RunFrames(std::uint64_t frames);
    // Frames until `seconds` of scaled game time have passed (at least one frame; just one
    // while time is paused).
    void RunSeconds(double seconds);
    // Frames until `done` returns true (checked after each frame) or `maxFrames` ran.
    bool RunUntil(const std::function<bool()>& done, std::uint64_t maxFrames);
    // Frames until Quit; returns the exit code.
    int Run();
    void Quit(int exitCode = 0);
    bool QuitRequested() const { return quitRequested_; }
    int ExitCode() const { return exitCode_; }

    // The stage running now (EndOfFrame between frames).
    FrameStage CurrentStage() const { return stage_; }

private:
    struct System {
        SystemId id;
        int order;
        std::function<void()> fn;
        std::string name;
        bool removed = false;
    };
    using StageList = std::vector<std::shared_ptr<System>>;

    void RunStage(FrameStage stage);

    std::unique_ptr<Clock> clock_;
    Time time_;
    Scheduler scheduler_;
    RoutineRunner routines_;
    ServiceRegistry services_;
    std::array<StageList, kFrameStageCount> stages_;
    SystemId nextSystem_ = 1;
    FrameStage stage_ = FrameStage::EndOfFrame;
    bool quitRequested_ = false;
    int exitCode_ = 0;
};

}  // namespace engine

#pragma once

#include <cstdint>

namespace engine {

// The frame's clock readings, owned by one Application. Timers and routines count in the
// scaled frame time; fixed updates read FixedDeltaTime through DeltaTime.
class Time {
public:
    static constexpr float kDefaultFixedDeltaTime = 0.02f;

    // Scaled seconds of this frame; inside a fixed step, the fixed step.
    float DeltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    float TimeScale() const { return timeScale_; }
    // Negative scales are taken as 0.
    void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }

    float FixedDeltaTime() const { return fixedDeltaTime_; }
    void SetFixedDeltaTime(float step) { fixedDeltaTime_ = step > 1e-4f ? step : 1e-4f; }
    // On a real-time clock, a frame longer than this is clamped before scaling, so a stall
    // does not flood the frame with catch-up work. Simulated frames are never clamped.
    float MaximumDeltaTime() const { return maximumDeltaTime_; }
    void SetMaximumDeltaTime(float seconds) { maximumDeltaTime_ = seconds; }
    // Fixed steps run per frame at most on a real-time clock; time beyond that is dropped.
    // A simulated frame runs every step it owes, so a headless run at any --fps simulates the
    // same game time.
    int MaxFixedStepsPerFrame() const { return maxFixedStepsPerFrame_; }
    void SetMaxFixedStepsPerFrame(int steps) { maxFixedStepsPerFrame_ = steps < 1 ? 1 : steps; }

    // Scaled seconds since the first frame, at the beginning of this frame.
    double TimeSinceStart() const { return time_; }
    double UnscaledTimeSinceStart() const { return unscaledTime_; }
    // Scaled seconds simulated by fixed steps so far (at the start of the running step).
    double FixedTime() const { return fixedTime_; }
    // Frames begun so far; 1 during the first frame.
    std::uint64_t FrameCount() const { return frameCount_; }
    bool InFixedTimeStep() const { return inFixedStep_; }

    // Driven by the Application.
    void BeginFrame(double unscaledDelta, bool realTime);
    // Number of fixed steps this frame owes, bounded by MaxFixedStepsPerFrame.
    int TakeFixedSteps();
    void BeginFixedStep() { inFixedStep_ = true; }
    void EndFixedStep();

private:
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    float fixedDeltaTime_ = kDefaultFixedDeltaTime;
    float maximumDeltaTime_ = 1.0f / 3.0f;
    int maxFixedStepsPerFrame_ = 8;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    double fixedTime_ = 0.0;
    double fixedAccumulator_ = 0.0;
    std::uint64_t frameCount_ = 0;
    bool inFixedStep_ = false;
    bool realTime_ = false;
};

}  // namespace engine

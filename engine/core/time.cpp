/*
 * Advances the frame clock and works out how many fixed steps a frame owes. BeginFrame must run
 * before TakeFixedSteps, which banks the scaled delta it set; the remainder carries over to later
 * frames.
 */
#include "engine/core/time.h"

#include <algorithm>
#include <limits>

namespace engine {

void Time::BeginFrame(double unscaledDelta, bool realTime) {
    realTime_ = realTime;
    if (frameCount_ > 0) {
        // Adds the previous frame's delta, so the totals read as of this frame's start.
        time_ += deltaTime_;
        unscaledTime_ += unscaledDeltaTime_;
    }
    double d = std::max(unscaledDelta, 0.0);
    if (realTime)
        d = std::min(d, static_cast<double>(maximumDeltaTime_));
    unscaledDeltaTime_ = static_cast<float>(std::max(unscaledDelta, 0.0));
    deltaTime_ = static_cast<float>(d * timeScale_);
    ++frameCount_;
}

int Time::TakeFixedSteps() {
    // Accumulate in double so that 1/60 frames against 0.02 steps stay exact over long runs;
    // the small tolerance keeps 3 frames of 1/60 from owing 2.9999 steps.
    fixedAccumulator_ += deltaTime_;
    constexpr double kTolerance = 1e-9;
    const int bound = realTime_ ? maxFixedStepsPerFrame_ : std::numeric_limits<int>::max();
    int steps = 0;
    while (fixedAccumulator_ + kTolerance >= fixedDeltaTime_ && steps < bound) {
        fixedAccumulator_ -= fixedDeltaTime_;
        ++steps;
    }
    // At the default settings a delta of 0.33 runs 8 steps (0.16), and the 0.17 left is dropped
    // whole.
    if (steps == bound && fixedAccumulator_ >= fixedDeltaTime_)
        fixedAccumulator_ = 0.0;
    if (fixedAccumulator_ < 0.0)
        fixedAccumulator_ = 0.0;
    return steps;
}

void Time::EndFixedStep() {
    inFixedStep_ = false;
    fixedTime_ += fixedDeltaTime_;
}

}  // namespace engine

#pragma once

#include "engine/core/clock.h"

namespace engine {

// Headless: every frame lasts exactly 1/fps seconds and nothing sleeps, so runs repeat.
class SimulatedClock final : public Clock {
public:
    explicit SimulatedClock(double fps = 60.0) : frameSeconds_(1.0 / (fps > 0.0 ? fps : 60.0)) {}
    double NextFrameDelta() override { return frameSeconds_; }
    bool IsRealTime() const override { return false; }
    double FrameSeconds() const { return frameSeconds_; }

private:
    double frameSeconds_;
};

}  // namespace engine

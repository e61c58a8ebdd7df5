#pragma once

#include "engine/core/clock.h"

namespace engine {

// Tests: stands in for a real-time clock whose next frames last whatever was set.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double delta = 1.0 / 60.0) : delta_(delta) {}
    void SetDelta(double delta) { delta_ = delta; }
    double NextFrameDelta() override { return delta_; }
    bool IsRealTime() const override { return true; }

private:
    double delta_;
};

}  // namespace engine

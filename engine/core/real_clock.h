#pragma once

#include <chrono>
#include <optional>

#include "engine/core/clock.h"

namespace engine {

// Windowed: wall-clock time between frames (the first frame reads 0).
class RealClock final : public Clock {
public:
    double NextFrameDelta() override {
        auto now = std::chrono::steady_clock::now();
        double d = last_ ? std::chrono::duration<double>(now - *last_).count() : 0.0;
        last_ = now;
        return d;
    }
    bool IsRealTime() const override { return true; }

private:
    std::optional<std::chrono::steady_clock::time_point> last_;
};

}  // namespace engine

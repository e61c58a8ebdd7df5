#pragma once

#include <chrono>
#include <optional>

namespace engine {

// Where a frame's unscaled delta comes from. Chosen once when the Application is built.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the previous frame; called once at the start of every frame.
    virtual double NextFrameDelta() = 0;
    virtual bool IsRealTime() const = 0;
};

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

// Tests: the next frames last whatever was set.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double delta = 1.0 / 60.0) : delta_(delta) {}
    void SetDelta(double delta) { delta_ = delta; }
    double NextFrameDelta() override { return delta_; }
    bool IsRealTime() const override { return false; }

private:
    double delta_;
};

}  // namespace engine

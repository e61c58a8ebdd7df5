#pragma once

#include <chrono>
#include <cstdint>

#include "engine/core/system_registration.h"

namespace engine {

class Application;

// The wall clock a FramePacer reads and sleeps on; tests put a fake in its place.
class WallTimer {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~WallTimer() = default;
    virtual TimePoint Now() = 0;
    virtual void SleepUntil(TimePoint deadline) = 0;
};

class SteadyWallTimer final : public WallTimer {
public:
    TimePoint Now() override;
    void SleepUntil(TimePoint deadline) override;
};

// How frames keep pace with the wall clock.
struct FramePacing {
    enum class Mode {
        // As fast as the machine goes: headless --fast, or a window whose swaps wait for vsync.
        Unpaced,
        // Frame n never starts before n / fps seconds after the first: a simulated clock
        // that a server's real time can rely on. A late frame is caught up, not skipped.
        Schedule,
        // At most fps frames a second: a window without vsync. A late frame moves the
        // schedule, so that no burst follows a stall.
        Cap,
    };
    Mode mode = Mode::Unpaced;
    double fps = 60.0;

    static constexpr double kUnknownRefreshRate = 60.0;

    // Headless: the schedule at `fps`, unless `fast`.
    static FramePacing Headless(double fps, bool fast);
    // Windowed: unpaced with vsync or `fast`; else capped at `fps` when given, else at the
    // display's refresh rate (0 when unknown).
    static FramePacing Windowed(bool vsync, bool fast, double fps, double refreshRate);
};

// Called at the end of every frame, waits until the next frame may start.
class FramePacer {
public:
    FramePacer(FramePacing pacing, WallTimer& timer);

    void AwaitNextFrame();
    // Runs AwaitNextFrame as the last of each of the application's frames.
    SystemRegistration Attach(Application& app);
    const FramePacing& Pacing() const { return pacing_; }

private:
    WallTimer::TimePoint Deadline(std::uint64_t frame) const;

    FramePacing pacing_;
    WallTimer& timer_;
    bool started_ = false;
    WallTimer::TimePoint origin_{};
    // Frames counted from origin_; Cap moves origin_ to a late frame's start.
    std::uint64_t frame_ = 0;
};

}  // namespace engine

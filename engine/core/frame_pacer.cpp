/*
 * Holds each frame back until its wall-clock start time, reckoned from an origin and a frame
 * count. Attach hooks AwaitNextFrame in at the end of the frame; its first paced call sets the
 * origin, and each paced call then sleeps until Deadline, or returns at once when that has passed.
 */
#include "engine/core/frame_pacer.h"

#include "engine/core/application.h"

#include <cstdint>
#include <thread>

namespace engine {

WallTimer::TimePoint SteadyWallTimer::Now() {
    return std::chrono::steady_clock::now();
}

void SteadyWallTimer::SleepUntil(TimePoint deadline) {
    std::this_thread::sleep_until(deadline);
}

FramePacing FramePacing::Headless(double fps, bool fast) {
    return {fast ? Mode::Unpaced : Mode::Schedule, fps};
}

FramePacing FramePacing::Windowed(bool vsync, bool fast, double fps, double refreshRate) {
    // A given fps still counts under vsync: vsync with fps 30 falls through to Cap at 30, with fps
    // 0 it is Unpaced.
    if (fast || (vsync && fps <= 0.0))
        return {Mode::Unpaced, fps};
    if (fps > 0.0)
        return {Mode::Cap, fps};
    return {Mode::Cap, refreshRate > 0.0 ? refreshRate : kUnknownRefreshRate};
}

FramePacer::FramePacer(FramePacing pacing, WallTimer& timer) : pacing_(pacing), timer_(timer) {}

WallTimer::TimePoint FramePacer::Deadline(std::uint64_t frame) const {
    // From the origin each time, so that rounding never accumulates over a long run.
    return origin_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(static_cast<double>(frame) / pacing_.fps));
}

SystemRegistration FramePacer::Attach(Application& app) {
    // The callback captures `this`, so the pacer must stay at its address while registered.
    return SystemRegistration(app, app.AddSystem(
                                       FrameStage::EndOfFrame, stage_order::kFramePacing,
                                       [this] { AwaitNextFrame(); }, "frame pacing"));
}

void FramePacer::AwaitNextFrame() {
    if (pacing_.mode == FramePacing::Mode::Unpaced)
        return;
    if (!started_) {
        // The frame that just ended was frame 0; it started about now.
        started_ = true;
        origin_ = timer_.Now();
    }
    ++frame_;
    const WallTimer::TimePoint deadline = Deadline(frame_);
    const WallTimer::TimePoint now = timer_.Now();
    if (now >= deadline) {
        // At 50 fps, Schedule keeps its origin, so late frames run unslept until caught up; Cap
        // restarts here, making the next deadline now + 0.02 s.
        if (pacing_.mode == FramePacing::Mode::Cap) {
            origin_ = now;
            frame_ = 0;
        }
        return;
    }
    timer_.SleepUntil(deadline);
}

}  // namespace engine

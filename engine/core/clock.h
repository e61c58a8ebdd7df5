#pragma once

namespace engine {

// Where a frame's unscaled delta comes from. Chosen once when the Application is built.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the previous frame; called once at the start of every frame.
    virtual double NextFrameDelta() = 0;
    virtual bool IsRealTime() const = 0;
};

}  // namespace engine

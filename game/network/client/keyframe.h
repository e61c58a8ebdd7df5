#pragma once

#include "engine/math/math.h"

// One pose of a remote pawn in its playback buffer.
struct Keyframe {
    // Playback seconds from the previous keyframe to this one (0 for the first).
    float InterpolationTime = 0.0f;
    engine::Vector3 Position{0.0f};
    engine::Vector3 Velocity{0.0f};
    engine::Vector3 Acceleration{0.0f};
    engine::Quaternion Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Euler degrees per second, and per second squared.
    engine::Vector3 AngularVelocity{0.0f};
    engine::Vector3 AngularAcceleration{0.0f};
};

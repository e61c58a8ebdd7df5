#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class ClipProperty { LocalPosition, LocalEulerAngles, LocalScale };

// Keyframes of one property of one transform, sampled with linear interpolation and held
// at both ends.
struct TransformCurve {
    struct Key {
        float time = 0.0f;
        glm::vec3 value{0.0f};
    };

    // Chain of child names below the animator's object ("Body/Head"); empty: the object itself.
    std::string path;
    ClipProperty property = ClipProperty::LocalPosition;
    std::vector<Key> keys;  // sorted by time

    glm::vec3 Sample(float time) const;
};

// A procedural animation: curves over the transforms below the animator.
struct TransformClip {
    std::string name;
    float length = 1.0f;  // seconds
    bool loop = true;
    std::vector<TransformCurve> curves;

    // Clip-local time for `secondsInState` seconds of playback (wrapped or held at the end).
    float LocalTime(float secondsInState) const;
};

}  // namespace engine

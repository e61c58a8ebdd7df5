/*
 * Evaluates keyframed vector curves and maps playback time to clip time, wrapping looped clips and
 * clamping the rest.
 */
#include "engine/animation/transform_clip.h"

#include <algorithm>
#include <cmath>

namespace engine {

glm::vec3 TransformCurve::Sample(float time) const {
    if (keys.empty())
        return glm::vec3(0.0f);
    if (time <= keys.front().time)
        return keys.front().value;
    if (time >= keys.back().time)
        return keys.back().value;
    // The end checks above guarantee a key on both sides here. With keys at 0 and 2 and time 0.5,
    // next is the key at 2 and f is 0.25.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Key& k) { return t < k.time; });
    auto prev = next - 1;
    const float span = next->time - prev->time;
    const float f = span > 0.0f ? (time - prev->time) / span : 1.0f;
    return prev->value + (next->value - prev->value) * f;
}

float TransformClip::LocalTime(float secondsInState) const {
    if (length <= 0.0f)
        return 0.0f;
    if (!loop)
        return std::clamp(secondsInState, 0.0f, length);
    return std::fmod(std::max(secondsInState, 0.0f), length);
}

}  // namespace engine

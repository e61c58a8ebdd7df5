/*
 * Turns the listener's pose and a sound's position into a gain and a pan, keeping no state.
 */
#include "engine/audio/audio_backend.h"

#include <algorithm>

namespace engine {

SpatialMix ComputeSpatialMix(const Vector3& listenerPosition, const Quaternion& listenerRotation,
                             const Vector3& sourcePosition, float maxDistance) {
    Vector3 offset = sourcePosition - listenerPosition;
    float distance = glm::length(offset);
    // 20 away with maxDistance 50 gives 1 - 0.4 = 0.6.
    float gain = maxDistance > 0.0f ? std::clamp(1.0f - distance / maxDistance, 0.0f, 1.0f) : 0.0f;
    // Bearing in the listener's frame: its +x is the right ear.
    Vector3 local = glm::inverse(listenerRotation) * offset;
    float flat = std::sqrt(local.x * local.x + local.z * local.z);
    // Straight above, below or at the listener there is no bearing to divide out, so the sound is
    // centred.
    float pan = flat > 1e-5f ? std::clamp(local.x / flat, -1.0f, 1.0f) : 0.0f;
    return {gain, pan};
}

}  // namespace engine

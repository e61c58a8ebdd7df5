#pragma once

namespace framework {

// How one sound plays.
struct PlaySoundParams {
    static constexpr float kDefaultMaxDistance = 100.0f;

    bool loop = false;
    float volumeInSoundGroup = 1.0f;
    // 0 plays plain stereo; above 0 the sound is positional.
    float spatialBlend = 0.0f;
    float maxDistance = kDefaultMaxDistance;
    // When every agent of the group is busy, the sound replaces the lowest-priority one.
    int priority = 0;
};

}  // namespace framework

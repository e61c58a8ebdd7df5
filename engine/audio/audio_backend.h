#pragma once

#include <string>

#include "engine/math/math.h"

namespace engine {

struct PlayParams {
    float volume = 1.0f;
    bool loop = false;
    // Positional sounds fade linearly to silence at maxDistance from the listener and are
    // panned by their bearing.
    bool spatial = false;
    Vector3 position{0.0f};
    float maxDistance = 50.0f;
};

// Plays clips (asset paths) on mixer channels. Chosen once at start-up: the SDL mixer in
// windowed runs, NullAudioBackend headless.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual int ChannelCount() const = 0;
    // Grows or shrinks the channel set; sound groups ask for their agents through this.
    virtual void SetChannelCount(int count) = 0;
    // On `channel`, or on a free one for -1; returns the channel used, or -1 when none is
    // free, the channel is out of range, or the clip cannot be played.
    virtual int Play(int channel, const std::string& clip, const PlayParams& params) = 0;
    virtual void Stop(int channel) = 0;
    virtual bool IsPlaying(int channel) const = 0;
    virtual void SetVolume(int channel, float volume) = 0;
    virtual void SetPosition(int channel, const Vector3& position) = 0;
    virtual void SetListener(const Vector3& position, const Quaternion& rotation) = 0;
    virtual void SetMasterVolume(float volume) = 0;
    // Once per frame, with the unscaled frame time.
    virtual void Update(float unscaledDeltaTime) = 0;
};

// Gain and pan of a positional sound: gain falls linearly from 1 at the listener to 0 at
// maxDistance; pan is -1 (left) to 1 (right) by the bearing in the listener's ground plane.
struct SpatialMix {
    float gain;
    float pan;
};
SpatialMix ComputeSpatialMix(const Vector3& listenerPosition, const Quaternion& listenerRotation,
                             const Vector3& sourcePosition, float maxDistance);

}  // namespace engine

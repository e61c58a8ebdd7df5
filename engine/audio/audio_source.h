#pragma once

#include <string>

#include "engine/scene/component.h"

namespace engine {

// Plays its clip through the application's AudioBackend; positional sounds follow the
// object while they play.
class AudioSource final : public Cloneable<AudioSource> {
public:
    std::string clip;
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    bool spatial = false;
    float maxDistance = 50.0f;
    int channel = -1;  // -1: any free channel

    void Start() override;
    void OnDisable() override;
    void LateUpdate() override;

    void Play();
    void Stop();
    bool IsPlaying() const;
    void SetVolume(float v);

private:
    int playing_ = -1;  // the channel in use
};

}  // namespace engine

#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/particles/particle_system.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"

// A sound of an effect that starts some time after the effect.
struct AudioWithDelay {
    // Path of names from the effect's object; "" is the object itself.
    std::string SourcePath;
    float DelayTime = 0.0f;
    engine::Ref<engine::AudioSource> ASource;
};

// Plays an effect's particles and sounds, and removes the effect once its particles have
// played unless it loops or is kept.
class ParticleEffect : public engine::Cloneable<ParticleEffect> {
public:
    bool dontDestroy = false;
    std::vector<AudioWithDelay> soundList;
    // Path of names from the effect's object; empty: the first particle system found.
    std::string particlePath;
    engine::Ref<engine::ParticleSystem> particle;

    ParticleEffect() = default;
    // Paths are copied and resolved again in the copy's own tree.
    ParticleEffect(const ParticleEffect& other);

    void Awake() override;
    ParticleEffect& Init() { return *this; }
    virtual void Play();
    void PlaySound();
};

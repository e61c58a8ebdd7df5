/*
 * Plays a particle system together with its sounds and destroys the game object afterwards if the
 * effect is a one-shot. Awake turns the configured paths into references, which Play and PlaySound
 * then use.
 */
#include "game/world/entities/particle_effect.h"

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"

namespace {

template <class T>
T* Resolve(const engine::Transform& root, const std::string& path) {
    // An empty path means the root object itself.
    const engine::Transform* at = path.empty() ? &root : root.Find(path);
    return at != nullptr ? at->GetGameObject().GetComponent<T>() : nullptr;
}

}  // namespace

// The resolved references are deliberately left empty: a clone has to find its own sources and
// particle system in Awake, or it would play those of the object it was copied from.
ParticleEffect::ParticleEffect(const ParticleEffect& other)
    : Cloneable(other), dontDestroy(other.dontDestroy), particlePath(other.particlePath) {
    for (const AudioWithDelay& sound : other.soundList) {
        soundList.push_back({sound.SourcePath, sound.DelayTime, {}});
    }
}

void ParticleEffect::Awake() {
    const engine::Transform& root = GetTransform();
    for (AudioWithDelay& sound : soundList) {
        sound.ASource = Resolve<engine::AudioSource>(root, sound.SourcePath);
        if (sound.ASource.Get() == nullptr) {
            spdlog::warn("effect {}: no audio source at \"{}\"", GetGameObject().Name(),
                         sound.SourcePath);
        }
    }
    if (!particlePath.empty()) {
        particle = Resolve<engine::ParticleSystem>(root, particlePath);
    }
}

void ParticleEffect::Play() {
    // The search prefers a system on this object over one in its children and stores the result,
    // so a later Play skips it.
    if (particle.Get() == nullptr) {
        engine::ParticleSystem* own = GetGameObject().GetComponent<engine::ParticleSystem>();
        particle =
            own != nullptr ? own : GetGameObject().GetComponentInChildren<engine::ParticleSystem>();
    }
    engine::ParticleSystem* system = particle.Get();
    if (system != nullptr) {
        system->Play();
    }
    PlaySound();
    // Without a system there is no duration to wait for, so such an effect stays, as do looping
    // ones and those marked dontDestroy.
    if (system == nullptr || system->Main().looping || dontDestroy) {
        return;
    }
    GetScene().Destroy(GetGameObject(), system->Main().duration);
}

void ParticleEffect::PlaySound() {
    if (soundList.empty()) {
        if (engine::AudioSource* own = GetGameObject().GetComponent<engine::AudioSource>()) {
            own->Play();
        }
        return;
    }
    for (const AudioWithDelay& sound : soundList) {
        // The timer holds its own copy of the reference and checks it when it fires, since the
        // source may be destroyed during the delay. A sound delayed past the effect's destruction
        // is not played: with a duration of 1 second, a delay of 1.5 is too late.
        engine::Ref<engine::AudioSource> source = sound.ASource;
        // Timers of this component: they die with the effect.
        Invoke(sound.DelayTime, [source] {
            if (engine::AudioSource* s = source.Get()) {
                s->Play();
            }
        });
    }
}

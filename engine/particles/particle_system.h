#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

// One particle, in world space, for the renderer to draw.
struct Particle {
    Vector3 position{0.0f};
    Vector3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 0.1f;
    Color color{1.0f};
};

// Emits simple particles from its object's position, at the frame's component update, for
// display only. A cycle lasts `duration`; a looping system starts the next one, a non-looping
// one stops emitting and stops playing once its last particle has died. Stop ends emission and
// lets the living particles run out (or clears them).
class ParticleSystem : public Cloneable<ParticleSystem> {
public:
    struct MainModule {
        float duration = 1.0f;
        bool looping = false;
        bool playOnAwake = true;
        float startLifetime = 1.0f;
        float startSpeed = 1.0f;
        float startSize = 0.1f;
        Color startColor{1.0f};
        // Particles per second, and particles at the start of each cycle.
        float emissionRate = 10.0f;
        int burst = 0;
        int maxParticles = 100;
        // Particles start inside a sphere of this radius and fly outward.
        float shapeRadius = 0.0f;
        // Fades the alpha to 0 over each particle's life.
        bool fadeOut = true;
        std::uint32_t seed = 1;
    };

    ParticleSystem() = default;
    ParticleSystem(const ParticleSystem& other) : Cloneable(other), main_(other.main_) {}

    MainModule& Main() { return main_; }
    const MainModule& Main() const { return main_; }

    void Play();
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return emitting_; }
    // Seconds into the current cycle.
    float Time() const { return time_; }
    const std::vector<Particle>& Particles() const { return particles_; }

    // Moves the system on by dt seconds (the component update does this every frame).
    void Simulate(float dt);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Emit(int count);

    MainModule main_;
    std::vector<Particle> particles_;
    std::minstd_rand rng_;
    float time_ = 0.0f;
    float pending_ = 0.0f;  // fraction of a particle owed by the emission rate
    bool playing_ = false;
    bool emitting_ = false;
};

}  // namespace engine

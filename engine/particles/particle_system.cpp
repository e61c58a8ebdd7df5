/*
 * Simulates particles from a seeded random sequence. Play starts a cycle, and Update hands the
 * frame time to Simulate, which ages, moves and removes living particles before it emits new ones.
 * Bursts and steady emission both go through Emit, so they share the maxParticles limit.
 */
#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/scene/transform.h"

namespace engine {

void ParticleSystem::Play() {
    // A system that has stopped emitting but still has living particles restarts here and keeps
    // them.
    if (playing_ && emitting_)
        return;
    // Reseeding makes each start draw the same random sequence for the same seed.
    rng_.seed(main_.seed);
    playing_ = true;
    emitting_ = true;
    time_ = 0.0f;
    pending_ = 0.0f;
    Emit(main_.burst);
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    emitting_ = false;
    if (clear)
        particles_.clear();
}

void ParticleSystem::OnEnable() {
    if (main_.playOnAwake)
        Play();
}

void ParticleSystem::OnDisable() {
    Stop(true);
}

void ParticleSystem::Update() {
    Simulate(GetTime().DeltaTime());
}

void ParticleSystem::Emit(int count) {
    if (count <= 0 || GetGameObjectPtr() == nullptr)
        return;
    const Vector3 origin = GetTransform().Position();
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // A negative limit would become a huge unsigned number, so it is raised to 0 before the cast.
    const auto cap = static_cast<std::size_t>(std::max(main_.maxParticles, 0));
    const std::size_t room = cap > particles_.size() ? cap - particles_.size() : 0;
    const std::size_t n = std::min(static_cast<std::size_t>(count), room);
    for (std::size_t i = 0; i < n; ++i) {
        // A direction drawn uniformly from the sphere by rejection.
        Vector3 d;
        // Very short vectors are also redrawn, since they have no reliable direction to normalize.
        do {
            d = Vector3(unit(rng_), unit(rng_), unit(rng_));
        } while (vec3::SqrMagnitude(d) > 1.0f || vec3::SqrMagnitude(d) < 1e-6f);
        d = vec3::Normalized(d);
        Particle p;
        p.position = origin + d * (main_.shapeRadius * std::fabs(unit(rng_)));
        p.velocity = d * main_.startSpeed;
        p.lifetime = std::max(main_.startLifetime, 1e-3f);
        p.size = main_.startSize;
        p.color = main_.startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0.0f)
        return;
    for (Particle& p : particles_) {
        p.age += dt;
        p.position += p.velocity * dt;
        if (main_.fadeOut) {
            // Computed from the start alpha, not the current one, so the fade does not compound:
            // 0.8 at a quarter of the lifetime gives 0.6.
            p.color.a = main_.startColor.a * std::max(0.0f, 1.0f - p.age / p.lifetime);
        }
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (emitting_) {
        float left = dt;
        // Cycle by cycle, so that a long frame still bursts at each cycle start.
        while (left > 0.0f && emitting_) {
            // Without this floor, a looping system of duration 0 would take steps of 0 and never
            // leave the loop.
            const float duration = std::max(main_.duration, 1e-3f);
            const float step = std::min(left, duration - time_);
            // The fraction is carried over: at 10 per second, a step of 0.25 owes 2.5, emits 2 and
            // keeps 0.5.
            pending_ += main_.emissionRate * step;
            const int n = static_cast<int>(pending_);
            pending_ -= static_cast<float>(n);
            Emit(n);
            time_ += step;
            left -= step;
            if (time_ >= duration) {
                if (main_.looping) {
                    time_ = 0.0f;
                    Emit(main_.burst);
                } else {
                    time_ = duration;
                    emitting_ = false;
                }
            }
        }
    }
    if (!emitting_ && particles_.empty())
        playing_ = false;
}

}  // namespace engine

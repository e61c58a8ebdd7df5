#pragma once

namespace engine {

class ComponentRegistry;

// Template type "ParticleSystem" with the main module's fields: duration, looping,
// playOnAwake, startLifetime, startSpeed, startSize, startColor, emissionRate, burst,
// maxParticles, shapeRadius, fadeOut, seed.
void RegisterParticleComponents(ComponentRegistry& registry);

}  // namespace engine

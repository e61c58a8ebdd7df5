/*
 * Registers ParticleSystem with the component registry and ties each JSON field name to a member
 * of its main module. The fields write plain settings, so nothing is emitted until the system is
 * played.
 */
#include "engine/particles/particle_components.h"

#include <nlohmann/json.hpp>

#include "engine/asset/component_registry.h"
#include "engine/asset/component_type_builder.h"
#include "engine/particles/particle_system.h"

namespace engine {

namespace {

// M is deduced from the member pointer, so FieldReader<M> parses by the member's declared type.
// The lambda copies the pointer, which lets it run after this function returns.
template <class M>
void MainField(ComponentTypeBuilder<ParticleSystem>& b, const char* name,
               M ParticleSystem::MainModule::*member) {
    b.Field(name, [member](ParticleSystem& ps, const nlohmann::json& j) {
        ps.Main().*member = FieldReader<M>::Read(j);
    });
}

}  // namespace

void RegisterParticleComponents(ComponentRegistry& registry) {
    auto b = registry.Register<ParticleSystem>("ParticleSystem");
    using Main = ParticleSystem::MainModule;
    MainField(b, "duration", &Main::duration);
    MainField(b, "looping", &Main::looping);
    MainField(b, "playOnAwake", &Main::playOnAwake);
    MainField(b, "startLifetime", &Main::startLifetime);
    MainField(b, "startSpeed", &Main::startSpeed);
    MainField(b, "startSize", &Main::startSize);
    MainField(b, "startColor", &Main::startColor);
    MainField(b, "emissionRate", &Main::emissionRate);
    MainField(b, "burst", &Main::burst);
    MainField(b, "maxParticles", &Main::maxParticles);
    MainField(b, "shapeRadius", &Main::shapeRadius);
    MainField(b, "fadeOut", &Main::fadeOut);
    MainField(b, "seed", &Main::seed);
}

}  // namespace engine

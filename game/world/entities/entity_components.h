#pragma once

#include "engine/asset/component_registry.h"

// Registers the components that effect and projectile templates carry (ParticleEffect,
// SkillObject).
void RegisterGameEntityComponents(engine::ComponentRegistry& registry);

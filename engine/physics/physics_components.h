#pragma once

namespace engine {

class ComponentRegistry;

// Template types "RigidBody" (bodyType, isKinematic, fixedRotation, linearDamping),
// "BoxCollider" (isTrigger, center, size) and "CircleCollider" (isTrigger, center, radius).
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine

/*
 * Connects a collider to its application's physics system while it is enabled. Setters store their
 * value and rebuild the shape if the collider is registered.
 */
#include "engine/physics/collider.h"

#include "engine/physics/physics_system.h"

namespace engine {

Collider::~Collider() {
    // RemoveCollider clears system_, so a collider that was already disabled is not removed twice.
    if (system_ != nullptr)
        system_->RemoveCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
    if (trigger == isTrigger_)
        return;
    isTrigger_ = trigger;
    if (system_ != nullptr)
        system_->BuildCollider(*this, true);
}

void Collider::SetCenter(const Vector3& center) {
    center_ = center;
    Rebuild();
}

void Collider::Rebuild() {
    if (system_ != nullptr)
        system_->BuildCollider(*this, true);
}

void Collider::OnEnable() {
    system_ = PhysicsSystem::Of(*this);
    if (system_ != nullptr)
        system_->AddCollider(*this);
}

void Collider::OnDisable() {
    if (system_ != nullptr)
        system_->RemoveCollider(*this);
}

}  // namespace engine

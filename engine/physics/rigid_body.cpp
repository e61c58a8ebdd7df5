/*
 * Keeps a body's settings in the component and passes changes on to the Box2D body while there is
 * one. body_ is not assigned here: OnEnable looks up the system and registers with it, OnDisable
 * and the destructor unregister. Setters store the value first, so they also work without a body.
 */
#include "engine/physics/rigid_body.h"

#include "engine/physics/ground_plane.h"
#include "engine/physics/physics_system.h"
#include "engine/scene/transform.h"

namespace engine {

b2BodyType RigidBody::Box2DType(RigidBodyType type) {
    switch (type) {
        case RigidBodyType::Dynamic:
            return b2_dynamicBody;
        case RigidBodyType::Kinematic:
            return b2_kinematicBody;
        case RigidBodyType::Static:
            return b2_staticBody;
    }
    return b2_staticBody;
}

RigidBody::~RigidBody() {
    if (system_ != nullptr)
        system_->RemoveBody(*this);
}

void RigidBody::SetBodyType(RigidBodyType type) {
    type_ = type;
    if (body_ != nullptr && system_ != nullptr) {
        // Goes through the physics world, not body_ directly, because the world keeps its own list
        // of kinematic bodies.
        system_->World().SetBodyType(body_, Box2DType(type));
    }
}

void RigidBody::SetFixedRotation(bool fixed) {
    fixedRotation_ = fixed;
    if (body_ != nullptr)
        body_->SetFixedRotation(fixed);
}

void RigidBody::SetLinearDamping(float damping) {
    linearDamping_ = damping;
    if (body_ != nullptr)
        body_->SetLinearDamping(damping);
}

Vector3 RigidBody::Velocity() const {
    if (body_ == nullptr)
        return velocity_;
    const b2Vec2 v = body_->GetLinearVelocity();
    // Box2D's y is the world's z: (3, 4) becomes (3, 0, 4).
    return Vector3(v.x, 0.0f, v.y);
}

void RigidBody::SetVelocity(const Vector3& velocity) {
    velocity_ = Vector3(velocity.x, 0.0f, velocity.z);
    if (body_ != nullptr)
        body_->SetLinearVelocity(b2Vec2(velocity.x, velocity.z));
}

void RigidBody::SetPosition(const Vector3& position) {
    Transform& t = GetTransform();
    t.SetPosition(position);
    if (body_ == nullptr)
        return;
    // Read back from the transform, so the copies match what it reports.
    syncedPosition_ = t.Position();
    syncedRotation_ = t.Rotation();
    body_->SetTransform(ground_plane::ToBox2D(syncedPosition_),
                        ground_plane::ToBox2DAngle(syncedRotation_));
    // SetTransform does not wake a sleeping body.
    body_->SetAwake(true);
}

void RigidBody::OnEnable() {
    system_ = PhysicsSystem::Of(*this);
    if (system_ != nullptr)
        system_->AddBody(*this);
}

void RigidBody::OnDisable() {
    if (system_ != nullptr)
        system_->RemoveBody(*this);
}

}  // namespace engine

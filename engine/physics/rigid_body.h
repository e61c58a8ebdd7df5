#pragma once

#include <box2d/box2d.h>

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace engine {

class PhysicsSystem;

enum class RigidBodyType { Dynamic, Kinematic, Static };

// A Box2D body for the object and the colliders below it. Before each step a transform that
// was moved by game code moves the body; after the step the body's x and z (and, without
// fixed rotation, its turn about y) are written back to the transform. Velocities are world
// units per second on the ground plane (y is always 0).
class RigidBody : public Cloneable<RigidBody> {
public:
    RigidBody() = default;
    RigidBody(const RigidBody& other)
        : Cloneable(other),
          type_(other.type_),
          fixedRotation_(other.fixedRotation_),
          linearDamping_(other.linearDamping_) {}
    ~RigidBody() override;

    RigidBodyType BodyType() const { return type_; }
    void SetBodyType(RigidBodyType type);
    bool IsKinematic() const { return type_ == RigidBodyType::Kinematic; }
    bool FixedRotation() const { return fixedRotation_; }
    void SetFixedRotation(bool fixed);
    float LinearDamping() const { return linearDamping_; }
    void SetLinearDamping(float damping);

    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    // Places the body (and the transform) at once.
    void SetPosition(const Vector3& position);

    b2Body* Body() const { return body_; }
    static b2BodyType Box2DType(RigidBodyType type);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;

    RigidBodyType type_ = RigidBodyType::Dynamic;
    bool fixedRotation_ = false;
    float linearDamping_ = 0.0f;
    Vector3 velocity_{0.0f};  // kept while there is no body
    PhysicsSystem* system_ = nullptr;
    b2Body* body_ = nullptr;
    std::size_t index_ = 0;  // in the system's body list
    Vector3 syncedPosition_{0.0f};
    Quaternion syncedRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace engine

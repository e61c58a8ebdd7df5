#pragma once

#include <box2d/box2d.h>

#include "engine/math/math.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/component.h"

namespace engine {

class PhysicsSystem;
class RigidBody;

// A shape on the ground plane. It joins the body of the nearest enabled RigidBody on its
// object or a parent (at its pose relative to that body when it joins), or else gets a static
// body of its own that follows its transform. A trigger (sensor) reports enter/exit and does
// not block; a solid collider reports collisions. The shape's size is taken from the
// transform's scale when the shape is built.
class Collider : public Component {
public:
    ~Collider() override;

    bool IsTrigger() const { return isTrigger_; }
    // At run time the shape is rebuilt: contacts of the old kind end (exit events), those of
    // the new kind begin at the next step.
    void SetTrigger(bool trigger);
    // Offset of the shape in the object's local space (x and z are used).
    Vector3 Center() const { return center_; }
    void SetCenter(const Vector3& center);

    RigidBody* AttachedRigidBody() const { return attached_; }
    // The Box2D shape, null while the collider is not in a world.
    b2Fixture* Fixture() const { return fixture_; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    Collider() = default;
    Collider(const Collider& other)
        : Component(other), isTrigger_(other.isTrigger_), center_(other.center_) {}

    // Fills `shape` for a body-local offset and angle (radians) and the object's scale;
    // returns the shape to put in the fixture.
    virtual const b2Shape& BuildShape(const b2Vec2& offset, float angle, const Vector3& scale) = 0;
    // Rebuilds the shape after a change of its dimensions.
    void Rebuild();

private:
    friend class PhysicsSystem;
    friend class RigidBody;

    bool isTrigger_ = false;
    Vector3 center_{0.0f};
    ShapeTag tag_;
    PhysicsSystem* system_ = nullptr;
    RigidBody* attached_ = nullptr;
    b2Body* ownBody_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    std::size_t index_ = 0;  // in the system's collider list
    Vector3 syncedPosition_{0.0f};
    Quaternion syncedRotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace engine

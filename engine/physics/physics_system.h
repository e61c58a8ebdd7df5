#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/application.h"
#include "engine/math/math.h"
#include "engine/physics/physics_world.h"

namespace engine {

class Collider;
class Component;
class LayerNames;
class RigidBody;

// The physics of one Application: registered at the physics order of the fixed step and
// provided as a service, where colliders and rigid bodies find it. Each fixed step moves
// bodies whose transforms were moved, steps Box2D, writes the bodies back to their
// transforms, then delivers trigger and collision callbacks to the components of both
// colliders' objects. A collider disabled or destroyed meanwhile gets no further callbacks.
class PhysicsSystem {
public:
    explicit PhysicsSystem(Application& app);
    ~PhysicsSystem();
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    // The system of the component's Application; logs an error once when there is none.
    static PhysicsSystem* Of(const Component& component);

    PhysicsWorld& World() { return world_; }
    void SetLayerCollision(int layerA, int layerB, bool collide) {
        world_.SetLayerCollision(layerA, layerB, collide);
    }
    // By layer name; false (and an error line) for an unknown name.
    bool SetLayerCollision(const LayerNames& names, std::string_view layerA,
                           std::string_view layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const {
        return world_.LayersCollide(layerA, layerB);
    }

    // One fixed step of Time::FixedDeltaTime (run by the Application).
    void Step();
    void Step(float dt);

    std::size_t ColliderCount() const { return colliders_.size(); }
    std::size_t BodyCount() const { return bodies_.size(); }

private:
    friend class Collider;
    friend class RigidBody;

    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    // (Re)creates the collider's fixture on the right body; `reportEnds` for a rebuild.
    void BuildCollider(Collider& c, bool reportEnds);
    void DropShape(Collider& c, bool reportEnds);
    void AddBody(RigidBody& rb);
    void RemoveBody(RigidBody& rb);
    // Colliders below `rb` that should move onto (or off) its body.
    void ReattachBelow(RigidBody& rb);
    void SyncIn();
    void SyncOut();
    void Deliver();

    Application& app_;
    PhysicsWorld world_;
    SystemRegistration registration_;
    std::vector<Collider*> colliders_;
    std::vector<RigidBody*> bodies_;
    std::unordered_map<std::uint64_t, Collider*> byId_;
    std::uint64_t nextId_ = 1;
};

}  // namespace engine

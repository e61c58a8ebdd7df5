/*
 * Keeps scene transforms and a Box2D world in agreement and turns contact events into component
 * callbacks. Colliders and rigid bodies enter through AddCollider and AddBody, and BuildCollider
 * puts each shape on the nearest body or on a static one of its own. Both are held as raw pointers
 * and store their own list index, so they must be removed before they are destroyed. Synced poses
 * remember what was last exchanged, which lets SyncIn tell outside moves from the simulation's
 * own.
 */
#include "engine/physics/physics_system.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/ground_plane.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layer_names.h"

namespace engine {

namespace {

// Deliveries may rebuild shapes (a trigger turned solid), which ends contacts at once; their
// events are delivered in further rounds of the same step, up to this many.
constexpr int kDeliveryRounds = 4;

// The nearest rigid body at or above the collider that has a body in this world.
RigidBody* BodyFor(const Collider& c) {
    for (RigidBody* rb : c.GetGameObject().GetComponentsInParent<RigidBody>()) {
        // RemoveBody clears body_ before it rebuilds colliders, so the search passes over the
        // departing body and goes on outward.
        if (rb->Body() != nullptr)
            return rb;
    }
    return nullptr;
}

}  // namespace

PhysicsSystem::PhysicsSystem(Application& app) : app_(app) {
    registration_ = SystemRegistration(
        app, app.AddSystem(
                 FrameStage::FixedStep, stage_order::kPhysics, [this] { Step(); }, "physics"));
    app.services().Provide<PhysicsSystem>(this);
}

PhysicsSystem::~PhysicsSystem() {
    app_.services().Remove(this);
    // Components that outlive the system forget it; the world takes every body with it.
    for (Collider* c : colliders_) {
        // With system_ null, a later OnDisable or destructor of the collider does not call back
        // into this destroyed system.
        c->system_ = nullptr;
        c->fixture_ = nullptr;
        c->ownBody_ = nullptr;
        c->attached_ = nullptr;
    }
    for (RigidBody* rb : bodies_) {
        rb->system_ = nullptr;
        rb->body_ = nullptr;
    }
}

PhysicsSystem* PhysicsSystem::Of(const Component& component) {
    PhysicsSystem* system = component.App().services().Get<PhysicsSystem>();
    if (system == nullptr) {
        // The flag is static, so the error appears once per process, even with several
        // applications.
        static bool reported = false;
        if (!reported) {
            reported = true;
            spdlog::error("no physics system: colliders and rigid bodies of '{}' stay inert",
                          component.GetGameObject().Name());
        }
    }
    return system;
}

bool PhysicsSystem::SetLayerCollision(const LayerNames& names, std::string_view layerA,
                                      std::string_view layerB, bool collide) {
    const int a = names.NameToLayer(layerA);
    const int b = names.NameToLayer(layerB);
    if (a < 0 || b < 0) {
        spdlog::error("unknown layer '{}' in a collision setting", a < 0 ? layerA : layerB);
        return false;
    }
    world_.SetLayerCollision(a, b, collide);
    return true;
}

void PhysicsSystem::AddCollider(Collider& c) {
    c.system_ = this;
    // Ids are not reused, so an event still queued for a removed collider cannot reach one added
    // later. Enabling a collider again gives it a new id.
    c.tag_.id = nextId_++;
    c.index_ = colliders_.size();
    colliders_.push_back(&c);
    byId_[c.tag_.id] = &c;
    BuildCollider(c, false);
}

void PhysicsSystem::RemoveCollider(Collider& c) {
    DropShape(c, false);
    // The last entry fills the gap, so removal takes constant time but changes the order. Removing
    // B from A, B, C moves C to slot 1 and sets its index_ to 1.
    Collider* last = colliders_.back();
    colliders_[c.index_] = last;
    last->index_ = c.index_;
    colliders_.pop_back();
    byId_.erase(c.tag_.id);
    c.system_ = nullptr;
}

void PhysicsSystem::DropShape(Collider& c, bool reportEnds) {
    if (c.ownBody_ != nullptr) {
        // Contact ends are reported through DestroyFixture, so for a rebuild the fixture goes
        // before the body that holds it.
        if (reportEnds)
            world_.DestroyFixture(c.fixture_, true);
        world_.DestroyBody(c.ownBody_);
    } else if (c.fixture_ != nullptr) {
        world_.DestroyFixture(c.fixture_, reportEnds);
    }
    c.fixture_ = nullptr;
    c.ownBody_ = nullptr;
    c.attached_ = nullptr;
}

void PhysicsSystem::BuildCollider(Collider& c, bool reportEnds) {
    DropShape(c, reportEnds);
    const Transform& t = c.GetTransform();
    const Vector3 scale = t.LossyScale();
    b2Body* body = nullptr;
    b2Vec2 offset;
    float angle = 0.0f;
    if (RigidBody* rb = BodyFor(c)) {
        const Transform& bt = rb->GetTransform();
        // The offset is turned into the body's axes but keeps its world size, since a Box2D body
        // has no scale. If the centre lies 2 units from an unrotated body along x, the offset is
        // (2, 0).
        const Vector3 local =
            bt.InverseTransformDirection(t.TransformPoint(c.center_) - bt.Position());
        offset = b2Vec2(local.x, local.z);
        // The shape's angle is relative to its body: a collider at yaw 90 on a body at yaw 30 gets
        // -90 - (-30) = -60 degrees, held in radians.
        angle =
            ground_plane::ToBox2DAngle(t.Rotation()) - ground_plane::ToBox2DAngle(bt.Rotation());
        body = rb->body_;
        c.attached_ = rb;
    } else {
        c.syncedPosition_ = t.Position();
        c.syncedRotation_ = t.Rotation();
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position = ground_plane::ToBox2D(c.syncedPosition_);
        def.angle = ground_plane::ToBox2DAngle(c.syncedRotation_);
        body = world_.CreateBody(def);
        c.ownBody_ = body;
        // The static body already carries position and rotation, so just the scale is applied here
        // and the angle stays 0.
        offset = b2Vec2(c.center_.x * scale.x, c.center_.z * scale.z);
    }
    // Set before the fixture is created with this tag. SyncIn compares against this copy to notice
    // a layer change.
    c.tag_.layer = c.GetGameObject().Layer();
    b2FixtureDef fd;
    fd.shape = &c.BuildShape(offset, angle, scale);
    fd.isSensor = c.isTrigger_;
    fd.density = 1.0f;
    fd.friction = 0.0f;
    fd.restitution = 0.0f;
    c.fixture_ = world_.CreateFixture(body, fd, &c.tag_);
}

void PhysicsSystem::AddBody(RigidBody& rb) {
    const Transform& t = rb.GetTransform();
    rb.syncedPosition_ = t.Position();
    rb.syncedRotation_ = t.Rotation();
    b2BodyDef def;
    def.type = RigidBody::Box2DType(rb.type_);
    def.position = ground_plane::ToBox2D(rb.syncedPosition_);
    def.angle = ground_plane::ToBox2DAngle(rb.syncedRotation_);
    def.fixedRotation = rb.fixedRotation_;
    def.linearDamping = rb.linearDamping_;
    // RemoveBody saves the velocity, so a body that is removed and added again continues at its
    // former speed.
    def.linearVelocity = b2Vec2(rb.velocity_.x, rb.velocity_.z);
    rb.body_ = world_.CreateBody(def);
    rb.system_ = this;
    rb.index_ = bodies_.size();
    bodies_.push_back(&rb);
    // Must come last, because BodyFor accepts a rigid body only once body_ is set.
    ReattachBelow(rb);
}

void PhysicsSystem::RemoveBody(RigidBody& rb) {
    if (rb.body_ == nullptr)
        return;
    rb.velocity_ = rb.Velocity();
    std::vector<Collider*> moved;
    for (Collider* c : rb.GetGameObject().GetComponentsInChildren<Collider>(true)) {
        if (c->attached_ == &rb) {
            // Destroying the body also frees its fixtures. Clearing the pointers first keeps the
            // rebuild below from destroying them again.
            c->fixture_ = nullptr;
            c->attached_ = nullptr;
            moved.push_back(c);
        }
    }
    world_.DestroyBody(rb.body_);
    rb.body_ = nullptr;
    RigidBody* last = bodies_.back();
    bodies_[rb.index_] = last;
    last->index_ = rb.index_;
    bodies_.pop_back();
    rb.system_ = nullptr;
    // Its colliders fall back to an outer body or a static one of their own.
    for (Collider* c : moved)
        BuildCollider(*c, false);
}

void PhysicsSystem::ReattachBelow(RigidBody& rb) {
    for (Collider* c : rb.GetGameObject().GetComponentsInChildren<Collider>()) {
        // A collider with a nearer body keeps it, because BodyFor then returns that one. Colliders
        // that are not registered have no matching system_ and are skipped.
        if (c->system_ == this && c->attached_ != &rb && BodyFor(*c) == &rb) {
            BuildCollider(*c, false);
        }
    }
}

void PhysicsSystem::SyncIn() {
    for (RigidBody* rb : bodies_) {
        const Transform& t = rb->GetTransform();
        const Vector3 p = t.Position();
        const Quaternion q = t.Rotation();
        if (p == rb->syncedPosition_ && q == rb->syncedRotation_)
            continue;
        rb->syncedPosition_ = p;
        rb->syncedRotation_ = q;
        rb->body_->SetTransform(ground_plane::ToBox2D(p), ground_plane::ToBox2DAngle(q));
        // A sleeping body would neither react to its new surroundings nor be written back by
        // SyncOut.
        rb->body_->SetAwake(true);
    }
    for (Collider* c : colliders_) {
        const int layer = c->GetGameObject().Layer();
        if (layer != c->tag_.layer) {
            c->tag_.layer = layer;
            world_.Refilter(c->fixture_);
        }
        if (c->ownBody_ == nullptr)
            continue;
        const Transform& t = c->GetTransform();
        const Vector3 p = t.Position();
        const Quaternion q = t.Rotation();
        if (p == c->syncedPosition_ && q == c->syncedRotation_)
            continue;
        c->syncedPosition_ = p;
        c->syncedRotation_ = q;
        c->ownBody_->SetTransform(ground_plane::ToBox2D(p), ground_plane::ToBox2DAngle(q));
    }
}

void PhysicsSystem::SyncOut() {
    for (RigidBody* rb : bodies_) {
        b2Body* body = rb->body_;
        // Static and sleeping bodies are not moved by the simulation, so their transforms are left
        // alone.
        if (body->GetType() == b2_staticBody || !body->IsAwake())
            continue;
        Transform& t = rb->GetTransform();
        const b2Vec2 bp = body->GetPosition();
        // The plane has no height, so y is kept from the transform, and Box2D's y becomes world z.
        const Vector3 p = t.Position();
        if (p.x != bp.x || p.z != bp.y)
            t.SetPosition(Vector3(bp.x, p.y, bp.y));
        // With fixed rotation the transform keeps its full rotation. Otherwise a differing angle
        // replaces it with a pure turn about the up axis.
        if (!rb->fixedRotation_) {
            const Quaternion q = ground_plane::FromBox2DAngle(body->GetAngle());
            if (ground_plane::ToBox2DAngle(t.Rotation()) != body->GetAngle())
                t.SetRotation(q);
        }
        // Read back from the transform, not the body, so that rounding on the way does not look
        // like an outside move in the next SyncIn.
        rb->syncedPosition_ = t.Position();
        rb->syncedRotation_ = t.Rotation();
    }
}

void PhysicsSystem::Step() {
    Step(app_.time().FixedDeltaTime());
}

void PhysicsSystem::Step(float dt) {
    SyncIn();
    world_.Step(dt);
    SyncOut();
    Deliver();
}

namespace {

void Send(Collider& self, Collider& other, ContactEvent::Type type) {
    // Both references are tested before each callback, so delivery stops once an earlier callback
    // has destroyed either collider.
    const Ref<Collider> selfRef(self), otherRef(other);
    GameObject& go = self.GetGameObject();
    // By index: a callback may add components to the object.
    for (std::size_t i = 0; selfRef && otherRef && i < go.Components().size(); ++i) {
        Component* comp = go.Components()[i].get();
        if (comp->IsDestroying())
            continue;
        switch (type) {
            case ContactEvent::Type::TriggerEnter:
                comp->OnTriggerEnter(other);
                break;
            case ContactEvent::Type::TriggerExit:
                comp->OnTriggerExit(other);
                break;
            case ContactEvent::Type::CollisionEnter:
                comp->OnCollisionEnter(other);
                break;
            case ContactEvent::Type::CollisionExit:
                comp->OnCollisionExit(other);
                break;
        }
    }
}

}  // namespace

void PhysicsSystem::Deliver() {
    auto find = [this](std::uint64_t id) -> Collider* {
        auto it = byId_.find(id);
        return it == byId_.end() ? nullptr : it->second;
    };
    // Callbacks that keep causing new events cannot hold up the step forever, since the loop ends
    // after the last allowed round.
    for (int round = 0; round < kDeliveryRounds && world_.PendingEvents() != 0; ++round) {
        for (const ContactEvent& e : world_.TakeEvents()) {
            Collider* a = find(e.a);
            Collider* b = find(e.b);
            // A side removed since the event was recorded is no longer in byId_, and then neither
            // side is told.
            if (a == nullptr || b == nullptr)
                continue;
            Send(*a, *b, e.type);
            // The first side may have disabled either collider.
            if (find(e.a) != a || find(e.b) != b)
                continue;
            Send(*b, *a, e.type);
        }
    }
}

}  // namespace engine

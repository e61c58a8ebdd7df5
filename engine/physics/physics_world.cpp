/*
 * Steps a Box2D world and turns its contacts into a queue of events that callers collect with
 * TakeEvents. Two sources feed the queue through Record: the listener, called back by Box2D, and
 * UpdateKinematicTriggers, which runs after the Box2D step and finds overlaps of kinematic bodies
 * itself. Both obey the layer matrix by way of ShouldPair. kinematicBodies_ and kinematicPairs_
 * hold raw pointers, so bodies and fixtures have to be created, retyped and destroyed through the
 * methods here.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <functional>

namespace engine {

// Begin and end apply the same sensor test, so an enter gets an exit of the same kind while the
// sensor flags stay unchanged.
class PhysicsWorld::Listener : public b2ContactListener {
public:
    explicit Listener(PhysicsWorld& w) : w_(w) {}
    void BeginContact(b2Contact* c) override {
        const bool trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
        w_.Record(trigger ? ContactEvent::Type::TriggerEnter : ContactEvent::Type::CollisionEnter,
                  c->GetFixtureA(), c->GetFixtureB());
    }
    void EndContact(b2Contact* c) override {
        const bool trigger = c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor();
        w_.Record(trigger ? ContactEvent::Type::TriggerExit : ContactEvent::Type::CollisionExit,
                  c->GetFixtureA(), c->GetFixtureB());
    }

private:
    PhysicsWorld& w_;
};

// Replaces Box2D's default filter, so the category, mask and group values of a fixture def do not
// decide contacts; the layer matrix does.
class PhysicsWorld::Filter : public b2ContactFilter {
public:
    explicit Filter(PhysicsWorld& w) : w_(w) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return w_.ShouldPair(a, b); }

private:
    PhysicsWorld& w_;
};

PhysicsWorld::PhysicsWorld()
    : world_(b2Vec2(0.0f, 0.0f)),
      listener_(std::make_unique<Listener>(*this)),
      filter_(std::make_unique<Filter>(*this)) {
    matrix_.fill(0xFFFFFFFFu);
    world_.SetContactListener(listener_.get());
    world_.SetContactFilter(filter_.get());
    // The only dynamic bodies are pawns, which move a fraction of their radius per step; the
    // time-of-impact pass would cost over a quarter of the step and catch nothing.
    world_.SetContinuousPhysics(false);
}

PhysicsWorld::~PhysicsWorld() {
    // Bodies still in the world go without events.
    silent_ = true;
    // listener_ is declared after world_ and is destroyed first, so the world must not keep
    // pointing at it.
    world_.SetContactListener(nullptr);
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount)
        return;
    // Both rows are written to keep the matrix symmetric: for layers 2 and 5, matrix_[2] changes
    // the bit worth 32 and matrix_[5] the bit worth 4.
    const std::uint32_t bitA = 1u << a, bitB = 1u << b;
    if (collide) {
        matrix_[a] |= bitB;
        matrix_[b] |= bitA;
    } else {
        matrix_[a] &= ~bitB;
        matrix_[b] &= ~bitA;
    }
    // Box2D does not ask the filter again for an existing contact unless it is flagged. Kinematic
    // pairs need no flag, since each pass asks ShouldPair again.
    for (b2Body* body = world_.GetBodyList(); body; body = body->GetNext()) {
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            f->Refilter();
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount)
        return false;
    return (matrix_[a] & (1u << b)) != 0;
}

// An untagged fixture pairs with nothing, which is why Record can read the tags without a null
// check.
bool PhysicsWorld::ShouldPair(const b2Fixture* a, const b2Fixture* b) const {
    const ShapeTag* ta = Tag(a);
    const ShapeTag* tb = Tag(b);
    if (ta == nullptr || tb == nullptr)
        return false;
    return LayersCollide(ta->layer, tb->layer);
}

void PhysicsWorld::Record(ContactEvent::Type type, const b2Fixture* a, const b2Fixture* b) {
    if (silent_)
        return;
    // Older collider first, so that delivery order does not depend on Box2D's pair order.
    std::uint64_t ia = Tag(a)->id, ib = Tag(b)->id;
    if (ib < ia)
        std::swap(ia, ib);
    events_.push_back({type, ia, ib});
}

b2Body* PhysicsWorld::CreateBody(const b2BodyDef& def) {
    b2Body* body = world_.CreateBody(&def);
    if (def.type == b2_kinematicBody)
        kinematicBodies_.push_back(body);
    return body;
}

void PhysicsWorld::DestroyBody(b2Body* body) {
    if (body == nullptr)
        return;
    // Must come before the destruction, because the search reads the body of the fixtures in the
    // pairs.
    ForgetKinematicPairs(body);
    std::erase(kinematicBodies_, body);
    silent_ = true;
    world_.DestroyBody(body);
    silent_ = false;
}

void PhysicsWorld::SetBodyType(b2Body* body, b2BodyType type) {
    if (body == nullptr || body->GetType() == type)
        return;
    if (body->GetType() == b2_kinematicBody) {
        ForgetKinematicPairs(body);
        std::erase(kinematicBodies_, body);
    }
    body->SetType(type);
    if (type == b2_kinematicBody)
        kinematicBodies_.push_back(body);
}

b2Fixture* PhysicsWorld::CreateFixture(b2Body* body, const b2FixtureDef& def, ShapeTag* tag) {
    b2FixtureDef d = def;
    d.userData.pointer = reinterpret_cast<uintptr_t>(tag);
    return body->CreateFixture(&d);
}

void PhysicsWorld::DestroyFixture(b2Fixture* fixture, bool reportEnds) {
    if (fixture == nullptr)
        return;
    ForgetKinematicPairs(fixture, reportEnds);
    // Box2D calls EndContact from inside DestroyFixture for touching contacts, so this flag
    // decides whether those exits are recorded.
    silent_ = !reportEnds;
    fixture->GetBody()->DestroyFixture(fixture);
    silent_ = false;
}

void PhysicsWorld::Refilter(b2Fixture* fixture) {
    if (fixture != nullptr)
        fixture->Refilter();
}

void PhysicsWorld::Step(float dt) {
    world_.Step(dt, 8, 3);
    // Runs after the solver, so the overlap tests see the transforms this step ended with, and
    // their events follow Box2D's in the queue.
    UpdateKinematicTriggers();
}

std::vector<ContactEvent> PhysicsWorld::TakeEvents() {
    std::vector<ContactEvent> out;
    out.swap(events_);
    return out;
}

void PhysicsWorld::UpdateKinematicTriggers() {
    if (kinematicBodies_.empty() && kinematicPairs_.empty())
        return;
    // Mark and sweep: clear the marks, set them again for overlaps found now, then end the pairs
    // left unmarked.
    for (auto& [pair, seen] : kinematicPairs_)
        seen = false;

    struct Query : b2QueryCallback {
        PhysicsWorld* w;
        b2Fixture* self;
        bool ReportFixture(b2Fixture* other) override {
            b2Body* ob = other->GetBody();
            // Pairs with a dynamic body are Box2D's own; a kinematic pair is found once.
            if (ob == self->GetBody() || ob->GetType() == b2_dynamicBody)
                return true;
            // std::less gives a total order over unrelated pointers. With bodies at A < B the pair
            // is taken while A is scanned and skipped from B, so its map key stays the same
            // between passes.
            if (ob->GetType() == b2_kinematicBody &&
                std::less<const b2Body*>{}(ob, self->GetBody())) {
                return true;
            }
            if (!self->IsSensor() && !other->IsSensor())
                return true;
            if (!w->ShouldPair(self, other))
                return true;
            // The AABB query gives coarse hits; this tests the real shapes. Child 0 covers shapes
            // that have one child, such as circles and polygons.
            if (!b2TestOverlap(self->GetShape(), 0, other->GetShape(), 0,
                               self->GetBody()->GetTransform(), ob->GetTransform())) {
                return true;
            }
            // emplace leaves an existing entry alone, so a pair that goes on overlapping is marked
            // again without a second enter event.
            auto [it, added] = w->kinematicPairs_.emplace(Pair(self, other), true);
            if (added) {
                w->Record(ContactEvent::Type::TriggerEnter, self, other);
            } else {
                it->second = true;
            }
            return true;
        }
    } query;
    query.w = this;
    for (b2Body* body : kinematicBodies_) {
        // A disabled body has no broad-phase proxies, and GetAABB needs one. Its old pairs stay
        // unmarked and end below.
        if (!body->IsEnabled())
            continue;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            query.self = f;
            world_.QueryAABB(&query, f->GetAABB(0));
        }
    }
    for (auto it = kinematicPairs_.begin(); it != kinematicPairs_.end();) {
        if (!it->second) {
            Record(ContactEvent::Type::TriggerExit, it->first.first, it->first.second);
            it = kinematicPairs_.erase(it);
        } else {
            ++it;
        }
    }
}

void PhysicsWorld::ForgetKinematicPairs(const b2Fixture* fixture, bool reportEnds) {
    for (auto it = kinematicPairs_.begin(); it != kinematicPairs_.end();) {
        if (it->first.first == fixture || it->first.second == fixture) {
            if (reportEnds)
                Record(ContactEvent::Type::TriggerExit, it->first.first, it->first.second);
            it = kinematicPairs_.erase(it);
        } else {
            ++it;
        }
    }
}

void PhysicsWorld::ForgetKinematicPairs(const b2Body* body) {
    for (auto it = kinematicPairs_.begin(); it != kinematicPairs_.end();) {
        if (it->first.first->GetBody() == body || it->first.second->GetBody() == body) {
            it = kinematicPairs_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine

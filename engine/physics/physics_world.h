#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <box2d/box2d.h>

namespace engine {

// What a fixture carries: the collider it stands for and the layer it is filtered by.
struct ShapeTag {
    std::uint64_t id = 0;
    int layer = 0;
};

struct ContactEvent {
    enum class Type { TriggerEnter, TriggerExit, CollisionEnter, CollisionExit };
    Type type;
    std::uint64_t a;
    std::uint64_t b;
};

// Box2D on the ground plane, without gravity. Filters contacts through a 32x32 layer matrix,
// records contact begin/end as events (never acting inside Box2D's callbacks) and hands them
// out after the step. Box2D only pairs shapes when one body is dynamic; a trigger on a
// kinematic body is matched against static and kinematic shapes here, so that a moved
// projectile still notices a bomb.
class PhysicsWorld {
public:
    static constexpr int kLayerCount = 32;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    b2World& World() { return world_; }

    // Symmetric; every pair collides until told otherwise. Refilters existing contacts.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;

    b2Body* CreateBody(const b2BodyDef& def);
    // Without contact events for its shapes.
    void DestroyBody(b2Body* body);
    void SetBodyType(b2Body* body, b2BodyType type);
    // `tag` must outlive the fixture.
    b2Fixture* CreateFixture(b2Body* body, const b2FixtureDef& def, ShapeTag* tag);
    // With reportEnds, touching contacts end with exit events (a shape that is rebuilt);
    // without, they vanish silently (a shape that is disabled or destroyed).
    void DestroyFixture(b2Fixture* fixture, bool reportEnds);
    // After the tag's layer changed.
    void Refilter(b2Fixture* fixture);

    void Step(float dt);
    // Events since the last call, in the order they happened.
    std::vector<ContactEvent> TakeEvents();
    std::size_t PendingEvents() const { return events_.size(); }

private:
    class Listener;
    class Filter;
    using Pair = std::pair<b2Fixture*, b2Fixture*>;

    static const ShapeTag* Tag(const b2Fixture* f) {
        // Box2D has no const accessor for user data.
        return reinterpret_cast<const ShapeTag*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
    }
    bool ShouldPair(const b2Fixture* a, const b2Fixture* b) const;
    void Record(ContactEvent::Type type, const b2Fixture* a, const b2Fixture* b);
    void UpdateKinematicTriggers();
    void ForgetKinematicPairs(const b2Fixture* fixture, bool reportEnds);
    void ForgetKinematicPairs(const b2Body* body);

    std::array<std::uint32_t, kLayerCount> matrix_;
    b2World world_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<Filter> filter_;
    std::vector<ContactEvent> events_;
    std::vector<b2Body*> kinematicBodies_;
    std::map<Pair, bool> kinematicPairs_;  // value: seen in the current pass
    bool silent_ = false;
};

}  // namespace engine

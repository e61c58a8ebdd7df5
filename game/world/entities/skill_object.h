#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "framework/entity/entity.h"

class PawnEntity;

// A thrown projectile: a hat that arcs onto an entity, or darts that fly straight. The local
// player's projectile that hits a bomb asks the server to set it off.
class SkillObject : public engine::Cloneable<SkillObject> {
public:
    enum class Kind { None, Hat, Darts };
    static constexpr float kArcHeight = 3.0f;
    static constexpr float kFlightReach = 50.0f;

    SkillObject() = default;
    SkillObject(const SkillObject& other) : Cloneable(other) {}

    // An active copy of a projectile template at the template's world pose, in the scene's
    // root, so that it flies on when its thrower moves or goes.
    static SkillObject* Spawn(const engine::GameObject& projectileTemplate);
    // The live projectiles, oldest first.
    static const std::vector<SkillObject*>& Live();

    SkillObject& Init(PawnEntity* pawn, float autoDestroyTime);
    void FlyToTarget(const framework::Entity& e, float time);
    void Fly(float speed, engine::Vector3 direction);

    // The thrower while it is still the show it was at Init; null for hats and once it went.
    PawnEntity* Owner() const;
    Kind FlightKind() const { return kind; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    engine::Vector3 TargetPosition();
    void Land(float seconds);

    int ownerId = 0;
    int targetId = 0;
    engine::Vector3 targetLastSeen{0.0f};
    Kind kind = Kind::None;
};

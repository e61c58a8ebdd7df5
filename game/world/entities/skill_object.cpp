/*
 * Runs thrown projectiles: Spawn wakes a copy of an inactive template, and the caller then sends
 * it off with FlyToTarget, which arcs to an entity, or Fly, which goes straight. Owner and target
 * are kept as entity ids and looked up when needed, so either may vanish in flight. Enabled
 * projectiles are also listed in one shared list.
 */
#include "game/world/entities/skill_object.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/tween/transform_tweens.h"
#include "game/network/client/client_api.h"
#include "game/services/game_entry.h"
#include "game/world/entities/bomb_entity.h"
#include "game/world/entities/entity_id_map.h"
#include "game/world/entities/pawn_entity.h"

namespace {

// The pointers do not own: OnEnable adds an object and OnDisable takes it out, so an entry lasts
// only while its projectile is enabled.
std::vector<SkillObject*>& LiveList() {
    static std::vector<SkillObject*> live;
    return live;
}

}  // namespace

SkillObject* SkillObject::Spawn(const engine::GameObject& projectileTemplate) {
    const engine::Transform& pose = projectileTemplate.GetTransform();
    engine::GameObject& copy = projectileTemplate.GetScene().Instantiate(
        projectileTemplate, pose.Position(), pose.Rotation());
    // The copy is inactive like its template until this call. The result is null if the template
    // has no SkillObject.
    copy.SetActive(true);
    return copy.GetComponent<SkillObject>();
}

const std::vector<SkillObject*>& SkillObject::Live() {
    return LiveList();
}

void SkillObject::OnEnable() {
    LiveList().push_back(this);
}

void SkillObject::OnDisable() {
    auto& live = LiveList();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

SkillObject& SkillObject::Init(PawnEntity* pawn, float autoDestroyTime) {
    const framework::Entity* entity = pawn != nullptr ? pawn->GetEntity() : nullptr;
    ownerId = entity != nullptr ? entity->Id() : 0;
    // A time of zero or less sets no timed removal.
    if (autoDestroyTime > 0) {
        GetScene().Destroy(GetGameObject(), autoDestroyTime);
    }
    return *this;
}

PawnEntity* SkillObject::Owner() const {
    if (ownerId == 0) {
        return nullptr;
    }
    const framework::Entity* entity = GameEntry::Entity().GetEntity(ownerId);
    return entity != nullptr ? dynamic_cast<PawnEntity*>(entity->Logic()) : nullptr;
}

// Half of time goes to the rise and a tenth to the fall: a time of 1 gives 0.5 and 0.1 seconds.
// The top is fixed at the throw, kArcHeight above the midpoint, so from x 0 to a target at x 4 it
// lies at x 2.
void SkillObject::FlyToTarget(const framework::Entity& e, float time) {
    kind = Kind::Hat;
    targetId = e.Id();
    targetLastSeen = e.Handle()->GetTransform().Position();
    engine::Transform& self = GetTransform();
    const engine::Vector3 mid = (targetLastSeen + self.Position()) * 0.5f;
    engine::TweenMove(self, engine::Vector3(mid.x, mid.y + kArcHeight, mid.z), time / 10 * 5)
        ->OnComplete([this, time] { Land(time / 10); });
}

// The landing point is read as the fall begins, so movement during the rise is followed but
// movement during the fall is not.
void SkillObject::Land(float seconds) {
    engine::TweenMove(GetTransform(), TargetPosition(), seconds)->OnComplete([this] {
        GetScene().Destroy(GetGameObject());
    });
}

engine::Vector3 SkillObject::TargetPosition() {
    // A target hidden during the flight is landed on where it was last seen.
    const framework::Entity* target =
        targetId != 0 ? GameEntry::Entity().GetEntity(targetId) : nullptr;
    if (target != nullptr && target->Handle() != nullptr) {
        targetLastSeen = target->Handle()->GetTransform().Position();
    }
    return targetLastSeen;
}

void SkillObject::Update() {
    if (kind == Kind::Hat) {
        // Called for its side effect: it refreshes targetLastSeen each frame, so a target that
        // disappears leaves a recent position.
        TargetPosition();
    }
}

void SkillObject::Fly(float speed, engine::Vector3 direction) {
    kind = Kind::Darts;
    // Without a direction the end point would equal the start, so +Z is used instead.
    if (direction == engine::Vector3(0.0f)) {
        direction = engine::Vector3(0.0f, 0.0f, 1.0f);
    }
    engine::Transform& self = GetTransform();
    engine::TweenMoveBySpeed(self, self.Position() + direction * kFlightReach, speed)
        ->SetEase(engine::Ease::Linear);
}

void SkillObject::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& hit = other.GetGameObject();
    // Projectiles pass through objects tagged Role. The second test lets only the first of several
    // hits count.
    if (hit.CompareTag("Role") || GetGameObject().IsDestroying()) {
        return;
    }
    GetScene().Destroy(GetGameObject());
    const PawnEntity* owner = Owner();
    const auto* bomb = hit.GetComponent<BombEntity>();
    // Only the client whose player threw it reports the bomb, so other clients showing the same
    // flight send no duplicates. The projectile is removed in either case.
    if (owner == nullptr || !owner->IsPlayer() || bomb == nullptr || bomb->GetEntity() == nullptr) {
        return;
    }
    ClientAPI::Instance().RequestDetonateBoom(EntityIDMap::GetID(bomb->GetEntity()->Id()));
}

#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/math.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/ref.h"
#include "framework/entity/entity_logic.h"
#include "game/world/entities/placed_entity.h"
#include "game/world/properties/boom_property.h"

class PawnEntity;

// A bomb on the grid: it lets the pawn that dropped it walk off, then blocks everyone, and
// shows its blast when it goes.
class BombEntity final : public PlacedEntity<BombEntity, BoomProperty> {
public:
    std::int32_t power = 0;
    engine::Ref<engine::BoxCollider> boxCollider;

    // The dropper while it is still the same show; null once that pawn was hidden.
    PawnEntity* Owner() const;

    void OnInit(const std::any& userData) override;
    void OnShow(const std::any& userData) override;
    void OnHide(bool isShutdown, const std::any& userData) override;
    void OnTriggerExit(engine::Collider& other) override;

    void Explode();
    std::vector<engine::Vector3> GetExplodePositions() const;
    static bool CheckCanExplode(std::int32_t x, std::int32_t z);

private:
    // The owner's local entity id, so that a pooled pawn object showing someone else later
    // is never taken for the dropper.
    int ownerId = 0;
    bool templateTrigger = false;
};

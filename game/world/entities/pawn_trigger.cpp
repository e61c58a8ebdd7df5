/*
 * Passes colliders that enter the trigger to the PawnEntity above it, if there is one.
 */
#include "game/world/entities/pawn_trigger.h"

#include "engine/scene/game_object.h"
#include "game/world/entities/pawn_entity.h"

void PawnTrigger::OnTriggerEnter(engine::Collider& other) {
    if (auto* pawn = GetGameObject().GetComponentInParent<PawnEntity>()) {
        pawn->OnTouched(other);
    }
}

/*
 * Carries a placed bomb from its appearance to its blast. While the owner is a shown pawn, OnShow
 * makes the collider a trigger, so that pawn can walk off the bomb, and OnTriggerExit makes it
 * solid once the pawn has left. The blast hangs on hiding: OnHide calls Explode, which shows one
 * ExplosionEntity in each cell that the blast walk returns.
 */
#include "game/world/entities/bomb_entity.h"

#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "framework/entity/entity.h"
#include "game/services/asset_utility.h"
#include "game/services/constant.h"
#include "game/services/game_entry.h"
#include "game/services/sound_configs.h"
#include "game/world/entities/entity_id_map.h"
#include "game/world/entities/explosion_entity.h"
#include "game/world/entities/pawn_entity.h"
#include "game/world/map/map_block_data.h"
#include "game/world/rules/blast_walk.h"
#include "game/world/rules/cell_rules.h"

void BombEntity::OnInit(const std::any&) {
    boxCollider = GetGameObject().GetComponentInChildren<engine::BoxCollider>(true);
    if (const engine::BoxCollider* collider = boxCollider.Get()) {
        // Remembered before any use, because later showings change the setting on this same
        // instance.
        templateTrigger = collider->IsTrigger();
    }
}

void BombEntity::OnShow(const std::any& userData) {
    // Reset before the early return, so a failed placement does not keep the owner of the last
    // use.
    ownerId = 0;
    if (!Place(userData)) {
        return;
    }
    // Taken once, so the blast uses the power that the bomb had when it was shown.
    power = Property->Power;
    engine::BoxCollider* collider = boxCollider.Get();
    // A pooled bomb would otherwise keep the setting of its last use when its owner is not
    // shown.
    if (collider != nullptr) {
        collider->SetTrigger(templateTrigger);
    }
    // Property->Owner goes through EntityIDMap to find the entity. What is kept is that entity's
    // own Id, which Owner later looks up in the entity manager.
    const framework::Entity* owner = EntityIDMap::GetEntity(GameEntry::Entity(), Property->Owner);
    if (owner != nullptr && dynamic_cast<PawnEntity*>(owner->Logic()) != nullptr) {
        ownerId = owner->Id();
        if (collider != nullptr) {
            collider->SetTrigger(true);
        }
    }
}

void BombEntity::OnHide(bool isShutdown, const std::any&) {
    // A clear or a shutdown empties the manager: no blast is shown into it.
    if (!isShutdown && !GameEntry::Entity().IsClearing()) {
        Explode();
    }
    ownerId = 0;
}

// Looks the pawn up anew on each call instead of keeping a pointer, so an owner that is no longer
// found gives null.
PawnEntity* BombEntity::Owner() const {
    if (ownerId == 0) {
        return nullptr;
    }
    const framework::Entity* entity = GameEntry::Entity().GetEntity(ownerId);
    return entity != nullptr ? dynamic_cast<PawnEntity*>(entity->Logic()) : nullptr;
}

void BombEntity::OnTriggerExit(engine::Collider& other) {
    const PawnEntity* owner = Owner();
    engine::BoxCollider* collider = boxCollider.Get();
    if (owner == nullptr || collider == nullptr) {
        return;
    }
    // The search goes up through the parents, so a collider on a child of the owner counts. Other
    // pawns that leave do not make the bomb solid.
    if (other.GetGameObject().GetComponentInParent<PawnEntity>(true) == owner) {
        collider->SetTrigger(false);
    }
}

void BombEntity::Explode() {
    SoundConfigs::PlaySound("bomb", GetGameObject().GetTransform().Position());
    for (const engine::Vector3& position : GetExplodePositions()) {
        GameEntry::Entity().ShowEntity<ExplosionEntity>(
            EntityIDMap::GetNewID(), AssetUtility::GetEntityAsset("BombExplosion"),
            Constant::EntityGroup::NatureRes, ExplosionEntity::InitParam{position});
    }
}

std::vector<engine::Vector3> BombEntity::GetExplodePositions() const {
    const engine::Vector3 p = GetGameObject().GetTransform().Position();
    // The lambda turns the answer round: it returns true for a cell that holds a block. Power and
    // the bomb's own cell are the walk's other inputs.
    const BlastWalk::Result blast =
        BlastWalk::Walk(CellRules::CellOf(p.x, p.z), power,
                        [](Cell cell) { return !CheckCanExplode(cell.X, cell.Y); });
    std::vector<engine::Vector3> positions;
    positions.reserve(blast.cells.size());
    for (const Cell& cell : blast.cells) {
        // At the cell's centre, where the blocks of the cell stand.
        positions.emplace_back(CellRules::CentreX(cell), 0.0f, CellRules::CentreZ(cell));
    }
    return positions;
}

bool BombEntity::CheckCanExplode(std::int32_t x, std::int32_t z) {
    MapBlockData* grid = MapBlockData::Current();
    // Without a current map no cell counts as blocked. The z passed here is the Cell's Y, the
    // map's row.
    return grid == nullptr || !grid->CheckBlock(x, z);
}

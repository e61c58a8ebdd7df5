/*
 * Builds JSON for a state dump out of the live world, reading game state without changing it.
 * Details extends an item the caller has already begun, while the grid and projectile sections are
 * returned as values of their own.
 */
#include "game/world/entities/entity_dump.h"

#include "engine/animation/animator.h"
#include "game/world/entities/anime_component.h"
#include "game/world/entities/block_entity.h"
#include "game/world/entities/bomb_entity.h"
#include "game/world/entities/entity_id_map.h"
#include "game/world/entities/pawn_entity.h"
#include "game/world/entities/player_entity.h"
#include "game/world/entities/prop_entity.h"
#include "game/world/entities/skill_object.h"
#include "game/world/map/map_block_data.h"
#include "game/world/properties/property_json.h"

namespace {

// The result tells whether the logic is of this type, not whether a record was written: a matching
// logic with a null Property returns true and leaves properties as it was.
template <class Logic>
bool RecordOf(const framework::EntityLogic* logic, nlohmann::json& properties) {
    const auto* typed = dynamic_cast<const Logic*>(logic);
    if (typed == nullptr) {
        return false;
    }
    if (typed->Property != nullptr) {
        properties = ToJson(*typed->Property);
    }
    return true;
}

nlohmann::json PawnSection(const PawnEntity& pawn) {
    const engine::GameObject* shield = pawn.shieldObj.Get();
    const AnimeComponent* anime = pawn.animeComponent.Get();
    // Each step of the chain may be empty, so a pawn without an anime component, animator or
    // controller gets a null "anim" and the dump goes on.
    const engine::Animator* animator = anime != nullptr ? anime->ani.Get() : nullptr;
    nlohmann::json section = {
        {"state", pawn.State()},
        {"shield", shield != nullptr && shield->ActiveInHierarchy()},
        {"invisible", pawn.IsInvisible()},
        {"dimmed", pawn.IsDimmed()},
        {"model", pawn.roleModel.Get() != nullptr ? nlohmann::json(pawn.ModelName()) : nullptr},
        {"anim", animator != nullptr && animator->HasController()
                     ? nlohmann::json(animator->GetCurrentStateInfo().name)
                     : nullptr}};
    // Only a PlayerEntity gets this key; for other pawns it is absent, not false.
    if (dynamic_cast<const PlayerEntity*>(&pawn) != nullptr) {
        section["can_move"] = pawn.CanMove();
    }
    return section;
}

}  // namespace

namespace EntityDump {

void Details(const framework::Entity& entity, nlohmann::json& item) {
    // GetID is overloaded on the id's type. The cast to int32_t selects the lookup from local to
    // server id; a uint64_t argument would run the opposite lookup.
    item["server_id"] = EntityIDMap::GetID(static_cast<std::int32_t>(entity.Id()));
    // Indexing creates the key with a null value, so "properties" is present even when none of the
    // types below match.
    nlohmann::json& properties = item["properties"];
    const framework::EntityLogic* logic = entity.Logic();
    // The chain is used for its short circuit: it stops at the first type that matches, and the
    // final result is not needed.
    RecordOf<PawnEntity>(logic, properties) || RecordOf<BlockEntity>(logic, properties) ||
        RecordOf<BombEntity>(logic, properties) || RecordOf<PropEntity>(logic, properties);
    if (const auto* pawn = dynamic_cast<const PawnEntity*>(logic)) {
        item["pawn"] = PawnSection(*pawn);
    }
    // A destroyed block stays shown with its body and collider switched off.
    if (const auto* block = dynamic_cast<const BlockEntity*>(logic)) {
        // The caller must have set "visible" to a bool beforehand, since get throws on any other
        // type. The flag can only be turned off here, never on.
        item["visible"] = item["visible"].get<bool>() && block->Standing();
    }
}

nlohmann::json GridSection() {
    const MapBlockData* grid = MapBlockData::Current();
    if (grid == nullptr) {
        return nullptr;
    }
    return {{"blocks", grid->Count()}, {"destroyed_marks", grid->DestroyedMarks()}};
}

nlohmann::json ProjectilesSection() {
    nlohmann::json list = nlohmann::json::array();
    for (const SkillObject* projectile : SkillObject::Live()) {
        const engine::Vector3 p = projectile->GetTransform().Position();
        const PawnEntity* owner = projectile->Owner();
        // Either step can come up empty, a projectile without an owner or an owner without an
        // entity, and both are reported as 0.
        const framework::Entity* thrower = owner != nullptr ? owner->GetEntity() : nullptr;
        list.push_back(
            {{"position", {p.x, p.y, p.z}},
             {"kind", projectile->FlightKind() == SkillObject::Kind::Hat ? "hat" : "darts"},
             {"owner_server_id", thrower != nullptr ? EntityIDMap::GetID(thrower->Id()) : 0}});
    }
    return list;
}

}  // namespace EntityDump

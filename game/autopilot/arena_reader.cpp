/*
 * Turns the block grid and the loaded entities into one ArenaReading for the planner. The ground
 * is not copied: the view keeps the grid pointer and asks GroundOf anew on each query, so the grid
 * must outlive the reading. Entities are sorted by the type of their logic and entered by the cell
 * they stand on.
 */
#include "game/autopilot/arena_reader.h"

#include "game/autopilot/pawn_state.h"

#include "framework/entity/entity.h"
#include "game/world/entities/bomb_entity.h"
#include "game/world/entities/explosion_entity.h"
#include "game/world/entities/pawn_entity.h"
#include "game/world/entities/prop_entity.h"
#include "game/world/map/map_block_data.h"

namespace {

constexpr std::int32_t kDestroyedState = 1;

// A missing grid or block gives open ground. Type 0 is a wall whatever its state; any other type
// is a crate until its state is 1, and open from then on.
Ground GroundOf(const MapBlockData* grid, Cell cell) {
    const MapBlockData::Block* block = grid != nullptr ? grid->Find(cell.X, cell.Y) : nullptr;
    if (block == nullptr) {
        return Ground::Open;
    }
    if (block->Type == 0) {
        return Ground::Wall;
    }
    return block->State == kDestroyedState ? Ground::Open : Ground::Crate;
}

Cell CellOf(const framework::EntityLogic& logic) {
    const engine::Vector3 p = logic.GetTransform().Position();
    return CellRules::CellOf(p.x, p.z);
}

}  // namespace

ArenaReading ArenaReader::Read(const MapBlockData* grid, const framework::EntityManager& entities,
                               std::uint64_t ownerServerId) {
    ArenaReading reading{ArenaView([grid](Cell cell) { return GroundOf(grid, cell); })};
    for (const framework::Entity* entity : entities.GetAllLoadedEntities()) {
        // An entity with null logic fails each cast below and is left out.
        const framework::EntityLogic* logic = entity->Logic();
        if (const auto* bomb = dynamic_cast<const BombEntity*>(logic)) {
            reading.arena.AddBomb(CellOf(*bomb), bomb->power);
            if (bomb->Property != nullptr && bomb->Property->Owner == ownerServerId) {
                ++reading.ownBombs;
            }
        } else if (dynamic_cast<const ExplosionEntity*>(logic) != nullptr) {
            reading.arena.AddBlast(CellOf(*logic));
        } else if (dynamic_cast<const PropEntity*>(logic) != nullptr) {
            reading.arena.AddProp(CellOf(*logic));
        } else if (const auto* pawn = dynamic_cast<const PawnEntity*>(logic);
                   pawn != nullptr && !pawn->IsPlayer() && !pawn->IsDead()) {
            reading.arena.AddPawn(CellOf(*pawn),
                                  static_cast<std::uint32_t>(pawn->State()) == PawnState::kFrozen);
        }
    }
    return reading;
}
